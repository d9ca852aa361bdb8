// A live two-factor code: asks every second while on screen and while the page is visible.
import { useEffect, useRef, useState } from "react";
import { api } from "../../bridge/api";
import { errorText } from "../../bridge/errorText";
import type { TotpCode as Code } from "../../wire/records";
import { useStore } from "../../store/store";
import { CopyIcon } from "./icons";
import { LOCKBOX_LOCKED, refreshVaultStatus, run_lockbox_command } from "./lockboxCommand";
import { copiedText, ringFraction, splitCode } from "./logins";

export const TOTP_TICK_MS = 1000;
const RADIUS = 8;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;

function useOnScreen(ref: React.RefObject<HTMLElement | null>): boolean {
  const [onScreen, setOnScreen] = useState(typeof IntersectionObserver === "undefined");
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver((entries) => {
      for (const e of entries) setOnScreen(e.isIntersecting);
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return onScreen;
}

function usePageVisible(): boolean {
  const [visible, setVisible] = useState(document.visibilityState !== "hidden");
  useEffect(() => {
    const on = () => setVisible(document.visibilityState !== "hidden");
    document.addEventListener("visibilitychange", on);
    return () => document.removeEventListener("visibilitychange", on);
  }, []);
  return visible;
}

export function TotpCode({ id, compact = false }: { id: string; compact?: boolean }) {
  const ref = useRef<HTMLDivElement>(null);
  const onScreen = useOnScreen(ref);
  const visible = usePageVisible();
  const [code, setCode] = useState<Code | null>(null);
  const [problem, setProblem] = useState<string | null>(null);

  useEffect(() => {
    if (!onScreen || !visible) return;
    let live = true;
    const ask = () => {
      api.vaultTotp(id).then(
        (c) => {
          if (!live) return;
          if (c) setCode(c);
          else setProblem("No 2FA seed");
        },
        (e) => {
          if (!live) return;
          const text = errorText(e);
          if (text === LOCKBOX_LOCKED) void refreshVaultStatus();
          setProblem(text);
        },
      );
    };
    ask();
    const timer = setInterval(ask, TOTP_TICK_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [id, onScreen, visible]);

  // Copied natively, as passwords are: kept out of clipboard history and cleared after the delay.
  const copy = async () => {
    const seconds = await run_lockbox_command(() => api.vaultCopy(id, "code"));
    if (seconds !== undefined) useStore.getState().toast(copiedText("Code", seconds));
  };

  const seconds = code?.secondsLeft ?? 0;
  const late = code !== null && seconds <= 5;
  const fill = code ? ringFraction(seconds, code.period) : 0;
  return (
    <div ref={ref} className={`totp${compact ? " compact" : ""}${late ? " late" : ""}`}>
      {code === null && problem !== null ? (
        <span className="totp-problem">{problem}</span>
      ) : (
        <>
          <span className="totp-digits">{code ? splitCode(code.code) : "··· ···"}</span>
          <svg className="totp-ring" width="18" height="18" viewBox="0 0 20 20" role="img" aria-label={`${seconds} seconds left`}>
            <circle cx="10" cy="10" r={RADIUS} className="ring-track" />
            <circle cx="10" cy="10" r={RADIUS} className="ring-fill" transform="rotate(-90 10 10)"
              strokeDasharray={CIRCUMFERENCE} strokeDashoffset={CIRCUMFERENCE * (1 - fill)} />
          </svg>
          <button type="button" className="vault-icon-button" onClick={() => void copy()} aria-label="Copy code" title="Copy code">
            <CopyIcon />
          </button>
        </>
      )}
    </div>
  );
}

// The quick-access window: find a login by typing, copy from it, and hide again.
import { type FormEvent, useCallback, useEffect, useRef, useState } from "react";
import { api } from "../../bridge/api";
import { errorText } from "../../bridge/errorText";
import { listenEvent, listenEventPayload } from "../../bridge/events";
import { FRAMEWORK_EVENTS } from "../../bridge/framework";
import { hideWindow } from "../../bridge/windowControls";
import { APP_LOCKED } from "../../wire/commands";
import { applyLook, holdCustomCssOff } from "../../hooks/applyLook";
import { normalizeAppearance } from "../../look/normalize";
import type { Item, SecurityStatus } from "../../store/types";
import { copiedText, monogram, splitCode, summaryOf } from "../../views/vault/logins";
import { flashMs, type QuickState, quickLogins, quickRows, rowLine, unlockPlan } from "./quickLogic";
import { chordKey } from "../../keys/keyNames";
import "./quick.css";

interface Flash {
  text: string;
  code: string | null;
}

// Every load wears the whole stored look, so a theme changed in the main window shows the next time.
function applyStored(appearance: unknown): void {
  applyLook(normalizeAppearance(appearance));
  document.documentElement.dataset.window = "quick";
}

const Lock = () => (
  <svg width="22" height="22" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" aria-hidden="true">
    <rect x="4.5" y="10.5" width="15" height="10" rx="2.5" /><path d="M8 10.5V7.5a4 4 0 0 1 8 0v3" />
  </svg>
);

export function QuickWindow() {
  const [state, setState] = useState<QuickState>("loading");
  const [security, setSecurity] = useState<SecurityStatus | null>(null);
  const [logins, setLogins] = useState<Item[]>([]);
  const [query, setQuery] = useState("");
  const [index, setIndex] = useState(0);
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [flash, setFlash] = useState<Flash | null>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  const passwordRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const flashTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const loadRun = useRef(0);

  // A reload after a failed copy keeps the failure on screen.
  const load = useCallback(async (keepError = false) => {
    const run = ++loadRun.current;
    if (!keepError) setError(null);
    try {
      const [settings, sec] = await Promise.all([api.settings(), api.securityStatus().catch(() => null)]);
      if (run !== loadRun.current) return;
      applyStored((settings as { appearance?: unknown } | null)?.appearance);
      setSecurity(sec);
      if (sec?.locked) {
        setLogins([]);
        setState("app-locked");
        return;
      }
      const vault = await api.vaultStatus();
      if (run !== loadRun.current) return;
      if (!vault.initialized || !vault.unlocked) {
        setLogins([]);
        setState(vault.initialized ? "vault-locked" : "no-vault");
        return;
      }
      const items = await api.items();
      if (run !== loadRun.current) return;
      setLogins(quickLogins(items));
      setState("ready");
    } catch (e) {
      if (run !== loadRun.current) return;
      const text = errorText(e);
      if (text === APP_LOCKED) {
        setLogins([]);
        setState("app-locked");
      } else setError(text);
    }
  }, []);

  const reset = useCallback((next: QuickState) => {
    setLogins([]);
    setQuery("");
    setIndex(0);
    setPassword("");
    setState(next);
  }, []);

  useEffect(() => {
    void load();
    const stops = [
      listenEvent("vesk://quick-open", () => { reset("loading"); void load(); }),
      listenEvent("vesk://app-locked", () => { reset("app-locked"); void load(); }),
      listenEvent("vesk://vault-locked", () => { reset("vault-locked"); void load(); }),
      listenEventPayload(FRAMEWORK_EVENTS.focus, (payload) => {
        const focused = (payload as { focused?: unknown } | null)?.focused;
        if (focused === true) void load();
        else if (focused === false) {
          setLogins([]);
          hideWindow();
        }
      }),
    ];
    return () => {
      stops.forEach((stop) => stop());
      if (flashTimer.current) clearTimeout(flashTimer.current);
    };
  }, [load, reset]);

  useEffect(() => {
    if (state === "ready") searchRef.current?.focus();
    if (state === "app-locked" || state === "vault-locked") passwordRef.current?.focus();
  }, [state]);

  const rows = quickRows(logins, query);
  const selected = rows[index] ?? null;

  useEffect(() => {
    listRef.current?.querySelector<HTMLElement>(".quick-row.selected")?.scrollIntoView?.({ block: "nearest" });
  }, [index, query]);

  const showFlash = (f: Flash) => {
    setFlash(f);
    if (flashTimer.current) clearTimeout(flashTimer.current);
    flashTimer.current = setTimeout(() => {
      setFlash(null);
      hideWindow();
    }, flashMs(f.code !== null));
  };

  const copyField = async (item: Item, field: "password" | "username") => {
    try {
      const seconds = await api.vaultCopy(item.id, field);
      showFlash({ text: copiedText(field === "password" ? "Password" : "Username", seconds), code: null });
    } catch (e) {
      setError(errorText(e));
      void load(true);
    }
  };

  const copyCode = async (item: Item) => {
    try {
      const code = await api.vaultTotp(item.id);
      if (!code) {
        setError("This login has no one-time code.");
        return;
      }
      const seconds = await api.vaultCopy(item.id, "code");
      showFlash({ text: copiedText("Code", seconds), code: code.code });
    } catch (e) {
      setError(errorText(e));
    }
  };

  const openSite = async (item: Item) => {
    const url = summaryOf(item).url;
    if (!url) return;
    try {
      await api.openUrl(url);
      hideWindow();
    } catch (e) {
      setError(errorText(e));
    }
  };

  const lock = async () => {
    try {
      await api.vaultLock();
    } catch (e) {
      setError(errorText(e));
    }
    void load();
  };

  const unlock = async (e: FormEvent) => {
    e.preventDefault();
    if (busy || password === "") return;
    setBusy(true);
    setError(null);
    const text = password;
    try {
      if (state === "app-locked") {
        let last: unknown = null;
        let status: SecurityStatus | null = null;
        for (const way of unlockPlan(text, security?.pinSet === true)) {
          try {
            status = way === "pin" ? await api.appUnlockPin(text) : await api.appUnlock(text);
            break;
          } catch (err) {
            last = err;
          }
        }
        if (!status) throw last;
        setSecurity(status);
      } else {
        await api.vaultUnlock(text);
      }
      setPassword("");
      await load();
    } catch (err) {
      setError(errorText(err));
      setPassword("");
    } finally {
      setBusy(false);
    }
  };

  const onKey = (e: KeyboardEvent) => {
    if (e.key === "Escape") {
      e.preventDefault();
      hideWindow();
      return;
    }
    if (state !== "ready") return;
    if (e.key === "ArrowDown") {
      e.preventDefault();
      setIndex((i) => Math.min(Math.max(rows.length - 1, 0), i + 1));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setIndex((i) => Math.max(0, i - 1));
    } else if (e.key === "Enter" && selected) {
      e.preventDefault();
      if (e.ctrlKey || e.metaKey || e.altKey) void copyCode(selected);
      else if (e.shiftKey) void copyField(selected, "username");
      else void copyField(selected, "password");
    } else if ((e.ctrlKey || e.metaKey) && chordKey(e) === "o" && selected) {
      e.preventDefault();
      void openSite(selected);
    }
  };

  const keyHandler = useRef(onKey);
  keyHandler.current = onKey;
  useEffect(() => {
    const listener = (e: KeyboardEvent) => keyHandler.current(e);
    window.addEventListener("keydown", listener);
    return () => window.removeEventListener("keydown", listener);
  }, []);

  const locked = state === "app-locked" || state === "vault-locked";
  useEffect(() => (locked ? holdCustomCssOff() : undefined), [locked]);
  return (
    <div className="quick">
      <header className="quick-head" data-drag-region="">
        <span className="quick-logo" aria-hidden="true">V</span>
        <span className="quick-title">Quick access</span>
        <span className="quick-spacer" />
        {state === "ready" && (
          <button type="button" className="quick-icon" aria-label="Lock the lockbox" title="Lock the lockbox" onClick={() => void lock()}>
            <Lock />
          </button>
        )}
        <button type="button" className="quick-icon" aria-label="Close" title="Close (Esc)" onClick={() => hideWindow()}>×</button>
      </header>

      {state === "loading" && <p className="quick-center">Opening…</p>}
      {state === "no-vault" && (
        <div className="quick-center">
          <h2>No lockbox yet.</h2>
          <p>Open Vesk and set a master password in the Lockbox to use quick access.</p>
        </div>
      )}
      {locked && (
        <form className="quick-unlock" onSubmit={(e) => void unlock(e)}>
          <span className="quick-lock"><Lock /></span>
          <h2>{state === "app-locked" ? "Vesk is locked." : "The lockbox is shut."}</h2>
          <input ref={passwordRef} type="password" value={password} autoComplete="current-password"
            aria-label={state === "app-locked" && security?.pinSet ? "PIN or master password" : "Master password"}
            placeholder={state === "app-locked" && security?.pinSet ? "PIN or master password" : "Master password"}
            onChange={(e) => setPassword(e.target.value)} />
          <button type="submit" className="quick-primary" disabled={busy || password === ""}>{busy ? "Opening…" : "Unlock"}</button>
        </form>
      )}
      {state === "ready" && (
        <>
          <input ref={searchRef} className="quick-search" type="search" placeholder="Find a login" aria-label="Find a login"
            value={query} onChange={(e) => { setQuery(e.target.value); setIndex(0); }} />
          <ul ref={listRef} className="quick-list" role="listbox" aria-label="Logins">
            {rows.length === 0 && <li className="quick-empty">{logins.length > 0 ? "No login by that name." : "The lockbox is empty."}</li>}
            {rows.map((it, i) => {
              const s = summaryOf(it);
              return (
                <li key={it.id} role="option" aria-selected={i === index} className={`quick-row${i === index ? " selected" : ""}`}
                  onMouseMove={() => i !== index && setIndex(i)} onDoubleClick={() => void copyField(it, "password")}>
                  <span className="quick-mono" aria-hidden="true">{monogram(it.title)}</span>
                  <span className="quick-text">
                    <span className="quick-name">{it.title || "Untitled"}</span>
                    <span className="quick-sub">{rowLine(it)}</span>
                  </span>
                  {s.hasTotp && <span className="quick-shield" role="img" aria-label="Has 2FA">2FA</span>}
                  <span className="quick-actions">
                    {s.username && <button type="button" aria-label="Copy username" title="Copy username (Shift Enter)" onClick={() => void copyField(it, "username")}>User</button>}
                    {s.hasPassword && <button type="button" aria-label="Copy password" title="Copy password (Enter)" onClick={() => void copyField(it, "password")}>Password</button>}
                    {s.hasTotp && <button type="button" aria-label="Copy 2FA code" title="Copy 2FA code (Ctrl Enter)" onClick={() => void copyCode(it)}>Code</button>}
                    {s.url && <button type="button" aria-label="Open website" title="Open website (Ctrl O)" onClick={() => void openSite(it)}>Open</button>}
                  </span>
                </li>
              );
            })}
          </ul>
          <footer className="quick-foot">
            <span><kbd>Enter</kbd> password</span>
            <span><kbd>Shift Enter</kbd> username</span>
            <span><kbd>Ctrl Enter</kbd> 2FA</span>
            <span><kbd>Ctrl O</kbd> open</span>
            <span className="quick-spacer" />
            <span><kbd>Esc</kbd> close</span>
          </footer>
        </>
      )}
      {error && <p className="quick-error" role="alert">{error}</p>}
      {flash && (
        <div className="quick-flash" role="status">
          <span>{flash.text}</span>
          {flash.code && <strong className="quick-flash-code">{splitCode(flash.code)}</strong>}
        </div>
      )}
    </div>
  );
}

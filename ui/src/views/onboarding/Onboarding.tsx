// The first-start setup: nine steps over a working look that styles the whole
// window while it shows; nothing is stored until the user finishes or skips.
import { useEffect, useRef, useState } from "react";
import { Backdrop } from "../../backdrop/Backdrop";
import { applyLook } from "../../hooks/applyLook";
import { normalizeAppearance } from "../../look/normalize";
import { HOMES } from "../../look/names";
import { AppPreview } from "../../appearance/AppPreview";
import { Field } from "../../appearance/blocks";
import { AccentControl, FontControl, LookCodeControl, LookPresets, ThemeControl, type LookChange } from "../../appearance/lookControls";
import {
  BackgroundControl, FeelControl, GlassControl, HomeLayoutControl, HomeWidgetsControl, ShapeControl, SurfaceControl,
  WindowMaterialControl,
} from "../../appearance/panelControls";
import { lookSummary } from "../../appearance/logic";
import { api } from "../../bridge/api";
import { errorText } from "../../bridge/errorText";
import type { DetectedTools, ProjectSessions } from "../../wire/records";
import { useStore } from "../../store/store";
import { WindowButtons } from "../../frame/WindowButtons";
import { usePainted } from "../../widgets/hooks";
import { BrandMark } from "../../widgets/Layout";
import { terminalChoices } from "../../widgets/terminalChoices";
import { editLook, enterMoves, finish, historyCandidates, type LookEdit, ownFontsOf, skip, skipAsks, STEPS, titleParts, type Working } from "./flow";
import { LaunchStep, type Load } from "./LaunchStep";
import { ReadySummary } from "./ReadySummary";
import "./onboarding.css";

function Title({ title, name }: { title: string; name: string }) {
  const t = titleParts(title, name);
  return <>{t.before}{t.name && <em>{t.name}</em>}{t.after}</>;
}

export function Onboarding() {
  const stored = useStore((s) => s.settings.appearance);
  const storedTerminal = useStore((s) => s.settings.terminal);
  const platform = useStore((s) => s.platform);
  const confirmOpen = useStore((s) => s.confirmRequest !== null);
  const [start] = useState(() => normalizeAppearance(stored));
  const [working, setWorking] = useState<Working>(() => ({ look: start, ownFonts: ownFontsOf(start) }));
  const [index, setIndex] = useState(0);
  const [direction, setDirection] = useState<"forward" | "back">("forward");
  const [terminal, setTerminal] = useState(storedTerminal || "auto");
  const [picked, setPicked] = useState<string[]>([]);
  const [tools, setTools] = useState<Load<DetectedTools>>({ state: "idle" });
  const [history, setHistory] = useState<Load<ProjectSessions[]>>({ state: "idle" });
  const [finishing, setFinishing] = useState(false);
  // The live preview is most of the first screen's render: it follows the steps' first frame, so
  // the window shows that much sooner.
  const previewDrawn = usePainted();
  const finished = useRef(false);
  const titleRef = useRef<HTMLHeadingElement>(null);
  const nameRef = useRef<HTMLInputElement>(null);
  const moved = useRef(false);
  const look = working.look;
  const step = STEPS[index];

  // The working look styles the window while the setup shows.
  useEffect(() => {
    useStore.getState().setPreviewing(true);
    document.documentElement.dataset.onboarding = "";
    return () => {
      delete document.documentElement.dataset.onboarding;
      useStore.getState().setPreviewing(false);
    };
  }, []);
  useEffect(() => {
    applyLook(look);
    if (look.mode !== "system" || typeof window.matchMedia !== "function") return;
    const query = window.matchMedia("(prefers-color-scheme: dark)");
    const again = () => applyLook(look);
    query.addEventListener("change", again);
    return () => query.removeEventListener("change", again);
  }, [look]);

  useEffect(() => {
    if (moved.current) titleRef.current?.focus();
    else nameRef.current?.focus();
  }, [index]);

  useEffect(() => {
    if (step.id !== "launch" || tools.state !== "idle") return;
    setTools({ state: "loading" });
    setHistory({ state: "loading" });
    api.tools().then((value) => setTools({ state: "ready", value }), (e: unknown) => setTools({ state: "error", error: errorText(e) }));
    api.agentOverview().then(
      (o) => setHistory({ state: "ready", value: historyCandidates(o.projects, useStore.getState().items) }),
      (e: unknown) => setHistory({ state: "error", error: errorText(e) }),
    );
  }, [step.id, tools.state]);

  const edit = (e: LookEdit) => setWorking((w) => editLook(w, e));
  const change = (c: LookChange) => edit({ type: "change", change: c });
  const goTo = (next: number) => {
    if (next < 0 || next >= STEPS.length || next === index) return;
    moved.current = true;
    setDirection(next > index ? "forward" : "back");
    setIndex(next);
  };

  const done = async () => {
    if (finished.current) return;
    finished.current = true;
    setFinishing(true);
    const s = useStore.getState();
    await finish(s, look, terminal, picked);
  };
  const onSkip = async () => {
    if (finished.current) return;
    if (skipAsks(start, look, picked.length)) {
      const yes = await useStore.getState().confirm({
        title: "Skip the rest of setup?",
        body: "What you've picked here won't be kept. All of it is in Settings whenever you want it.",
        confirm: "Skip setup",
      });
      if (!yes) return;
    }
    finished.current = true;
    await skip(useStore.getState(), start, look.name);
  };
  const next = () => (index === STEPS.length - 1 ? void done() : goTo(index + 1));

  // Enter anywhere in the window moves on, unless the focused control owns it.
  const onKey = useRef<(e: KeyboardEvent) => void>(() => {});
  onKey.current = (e) => {
    const t = e.target instanceof HTMLElement ? e.target : null;
    const target = t && t !== document.body
      ? { tagName: t.tagName, type: (t as HTMLInputElement).type, role: t.getAttribute("role"), isContentEditable: t.isContentEditable, isNameField: t === nameRef.current }
      : null;
    if (e.defaultPrevented || !enterMoves(e, target, confirmOpen)) return;
    e.preventDefault();
    next();
  };
  useEffect(() => {
    const listen = (e: KeyboardEvent) => onKey.current(e);
    window.addEventListener("keydown", listen);
    return () => window.removeEventListener("keydown", listen);
  }, []);

  const home = HOMES.find((h) => h.id === look.home)!;
  const choices = terminalChoices(platform, tools.state === "ready" ? tools.value : null, terminal);
  const body = (() => {
    switch (step.id) {
      case "welcome":
        return (
          <>
            <Field label="What should we call you?" htmlFor="ob-name" hint="Vesk greets you by name on the Today page. Leave it empty if you'd rather it didn't.">
              <input
                id="ob-name" ref={nameRef} className="ap-input" type="text" placeholder="Your name" maxLength={40}
                autoComplete="given-name" spellCheck={false} value={look.name}
                onChange={(e) => change({ name: e.currentTarget.value })}
              />
            </Field>
            <ul className="ob-lines">
              <li>A few short steps. The preview, and the whole window, follow every choice.</li>
              <li>Press <kbd>Enter</kbd> to move on. The dots up top jump to any step.</li>
              <li>Everything is optional, and all of it lives in Settings later.</li>
            </ul>
          </>
        );
      case "look":
        return (
          <>
            <LookPresets look={look} onPick={(id) => edit({ type: "preset", id })} />
            <details className="ob-fold">
              <summary>Bring a look from another computer</summary>
              <p className="ap-hint">Paste a look code copied from Vesk on another computer. Codes work between Windows and Linux.</p>
              <LookCodeControl look={look} onChange={(decoded) => edit({ type: "code", look: normalizeAppearance({ ...look, ...decoded }) })} />
            </details>
          </>
        );
      case "theme":
        return (
          <>
            <ThemeControl look={look} onChange={change} withMode />
            <p className="ap-hint">
              {working.ownFonts
                ? "You've picked your own fonts, so they stay put when you switch themes."
                : "Each theme brings its own fonts. You can change them on the next step."}
            </p>
          </>
        );
      case "type":
        return (
          <>
            <h3 className="ob-head">Accent</h3>
            <AccentControl look={look} onChange={change} />
            <h3 className="ob-head">Type</h3>
            <FontControl look={look} onChange={change} name={look.name} />
          </>
        );
      case "glass":
        return (
          <>
            <SurfaceControl look={look} onChange={change} />
            <h3 className="ob-head">Backdrop</h3>
            <BackgroundControl look={look} onChange={change} />
            <GlassControl look={look} onChange={change} />
            <h3 className="ob-head">Window material</h3>
            <WindowMaterialControl look={look} onChange={change} platform={platform} />
          </>
        );
      case "shape":
        return (
          <>
            <ShapeControl look={look} onChange={change} />
            <FeelControl look={look} onChange={change} />
          </>
        );
      case "home":
        return (
          <>
            <HomeLayoutControl look={look} onChange={change} />
            <h3 className="ob-head">On the {home.name} page</h3>
            <HomeWidgetsControl look={look} onChange={change} only={home.widgets} label={`What ${home.name} shows`} />
          </>
        );
      case "launch":
        return (
          <LaunchStep
            tools={tools} history={history} choices={choices} terminal={terminal} onTerminal={setTerminal}
            platform={platform} picked={picked} onPicked={setPicked}
          />
        );
      default:
        return (
          <ReadySummary
            look={look} platform={platform} terminal={choices.find((c) => c.value === terminal)?.label ?? terminal}
            projects={picked.length} onChange={(id) => goTo(STEPS.findIndex((s) => s.id === id))}
          />
        );
    }
  })();

  const last = index === STEPS.length - 1;
  return (
    <div className="ob-root">
      <Backdrop appearance={look} />
      <header className="ob-top" data-drag-region={look.titlebar === "native" ? undefined : ""}>
        <span className="ob-brand"><BrandMark size={22} /> vesk</span>
        <nav className="ob-dots" aria-label="Setup steps">
          {STEPS.map((s, i) => (
            <button
              key={s.id} type="button" className="ob-dot" aria-current={i === index ? "step" : undefined}
              aria-label={`Step ${i + 1} of ${STEPS.length}: ${s.name}`} onClick={() => goTo(i)}
            />
          ))}
        </nav>
        <span className="ob-count">{index + 1}/{STEPS.length} <span>{step.name}</span></span>
        <button type="button" className="ap-button ob-skip" onClick={() => void onSkip()}>Skip setup</button>
        <WindowButtons />
      </header>
      <div className="ob-body">
        <section className="ob-panel" aria-labelledby="ob-title">
          <div key={step.id} className="ob-step" data-direction={direction}>
            <div className="ob-eyebrow">Step {index + 1} of {STEPS.length}</div>
            <h1 id="ob-title" ref={titleRef} tabIndex={-1} className="ob-title"><Title title={step.title} name={look.name} /></h1>
            <p className="ob-lede">{step.lede}</p>
            <div className="ob-content">{body}</div>
          </div>
          <footer className="ob-nav">
            {index > 0 && <button type="button" className="ap-button" onClick={() => goTo(index - 1)}>Back</button>}
            <span className="ob-enter"><kbd>Enter</kbd> {last ? "to finish" : "to continue"}</span>
            <button type="button" className="ap-button ap-primary" disabled={finishing} onClick={next}>
              {last ? (finishing ? "Setting the table…" : "Start cooking") : "Continue"}
            </button>
          </footer>
        </section>
        <aside className="ob-stage" aria-label="Preview">
          <div className="ob-stage-label">Preview</div>
          {previewDrawn ? <AppPreview look={look} name={look.name} platform={platform} /> : <div className="apv-box" aria-hidden="true" />}
          <p className="ob-caption">{[step.caption, ...lookSummary(look)].join(" · ")}</p>
        </aside>
      </div>
    </div>
  );
}

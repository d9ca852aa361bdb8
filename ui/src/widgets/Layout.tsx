// Small building blocks every view uses. Props are listed with each one.
import type { ReactNode } from "react";
import { Copy } from "@phosphor-icons/react";
import { middleCut } from "../format/text";
import { api } from "../bridge/api";
import { useStore } from "../store/store";
import type { Provider } from "./items";
import mark from "./assets/mark-small.svg";
import claudeLogo from "./assets/claude.png";
import codexLogo from "./assets/codex.png";

/** The program's small mark. size: pixels (28). */
export function BrandMark({ size = 28 }: { size?: number }) {
  return <img className="w-brand-mark" src={mark} width={size} height={size} alt="" draggable={false} />;
}

/** The page header. eyebrow?, title (the page's h1), lede?, actions? */
export function PageHead({ eyebrow, title, lede, actions }: {
  eyebrow?: ReactNode; title: ReactNode; lede?: ReactNode; actions?: ReactNode;
}) {
  return (
    <header className="w-page-head">
      <div className="w-page-head-text">
        {eyebrow && <div className="w-eyebrow">{eyebrow}</div>}
        <h1>{title}</h1>
        {lede && <p className="w-lede">{lede}</p>}
      </div>
      {actions && <div className="w-head-actions">{actions}</div>}
    </header>
  );
}

/** A second-level heading. title, count?, actions?, eyebrow? */
export function SectionHead({ title, count, actions, eyebrow }: {
  title: ReactNode; count?: number; actions?: ReactNode; eyebrow?: ReactNode;
}) {
  return (
    <div className="w-section-head">
      <div>
        {eyebrow && <div className="w-eyebrow">{eyebrow}</div>}
        <h2>
          {title}
          {count !== undefined && <span className="w-count">{count}</span>}
        </h2>
      </div>
      {actions && <div className="w-head-actions">{actions}</div>}
    </div>
  );
}

/** An empty-state block. line (the main sentence), text?, actions?, center?, mark? (the brand mark at 44). */
export function EmptyState({ line, text, actions, center, mark: withMark }: {
  line: ReactNode; text?: ReactNode; actions?: ReactNode; center?: boolean; mark?: boolean;
}) {
  return (
    <div className={`w-empty${center ? " center" : ""}`}>
      {withMark && <BrandMark size={44} />}
      <p className="w-empty-line">{line}</p>
      {text && <p className="w-empty-text">{text}</p>}
      {actions && <div className="w-empty-actions">{actions}</div>}
    </div>
  );
}

export interface SegmentedOption<T extends string> {
  value: T;
  label: ReactNode;
  title?: string;
}

/** A group of buttons named by label; the current value's button is pressed. */
export function Segmented<T extends string>({ value, options, onChange, label }: {
  value: T; options: SegmentedOption<T>[]; onChange: (value: T) => void; label: string;
}) {
  return (
    <div className="w-segmented" role="group" aria-label={label}>
      {options.map((o) => (
        <button
          key={o.value}
          type="button"
          aria-pressed={o.value === value}
          title={o.title}
          onClick={() => onChange(o.value)}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
}

/** A switch named by label; a press reports the opposite state. */
/** With an id, a label tied to it (a settings line's) names the switch; its own label is then the tooltip. */
export function Switch({ on, onChange, label, id }: { on: boolean; onChange: (on: boolean) => void; label: string; id?: string }) {
  return (
    <button
      type="button"
      role="switch"
      id={id}
      aria-checked={on}
      aria-label={id ? undefined : label}
      title={id ? label : undefined}
      className={`w-switch${on ? " on" : ""}`}
      onClick={() => onChange(!on)}
    >
      <span className="w-switch-knob" />
    </button>
  );
}

/** A path cut in the middle, copied whole by a press on it or its button. path, max (60). */
export function PathLine({ path, max = 60 }: { path: string; max?: number }) {
  const copy = () => void useStore.getState().runWithToast(() => api.copy(path), "Path copied");
  return (
    <span className="w-path-line">
      <button type="button" className="w-path-text" title={path} aria-label={`Copy path ${path}`} onClick={copy}>
        {middleCut(path, max)}
      </button>
      <button type="button" className="w-icon-button small" aria-label="Copy path" title="Copy path" onClick={copy}>
        <Copy size={13} />
      </button>
    </span>
  );
}

const SCOPE_TONE: Record<string, string> = { project: "accent", local: "saffron", auto: "herb", user: "accent" };

/** A scope word as a stamp: project, local, auto, user, nested, plugin, system. */
export function ScopeStamp({ scope }: { scope: string }) {
  return <span className={`w-stamp tone-${SCOPE_TONE[scope] ?? "plain"}`}>{scope}</span>;
}

/** A spinner and a label, announced as a status. label ("Loading…"). */
export function LoadingLine({ label = "Loading…" }: { label?: string }) {
  return (
    <div className="w-loading" role="status">
      <span className="w-spinner" aria-hidden />
      {label}
    </div>
  );
}

/** The agent's logo. provider ("claude"), size (18), decorative? (no name, beside a text that says it). */
export function AgentMark({ provider = "claude", size = 18, decorative }: { provider?: Provider; size?: number; decorative?: boolean }) {
  const name = provider === "codex" ? "Codex" : "Claude";
  return (
    <img
      className="w-agent-mark"
      src={provider === "codex" ? codexLogo : claudeLogo}
      width={size}
      height={size}
      alt={decorative ? "" : name}
      draggable={false}
    />
  );
}

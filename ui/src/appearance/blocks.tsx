// The building blocks of the look controls, shared with the settings panes.
import { type ReactNode, useEffect, useId, useRef, useState } from "react";
import { readout, showsReset } from "./logic";
import "./appearance.css";

/** A labelled row: label (tied to htmlFor when given), aside, content, hint. */
export function Field({ label, htmlFor, aside, hint, children }: {
  label: ReactNode; htmlFor?: string; aside?: ReactNode; hint?: ReactNode; children?: ReactNode;
}) {
  return (
    <div className="ap-field">
      <div className="ap-field-head">
        {htmlFor ? <label htmlFor={htmlFor}>{label}</label> : <span className="ap-label">{label}</span>}
        {aside && <span className="ap-aside">{aside}</span>}
      </div>
      {children}
      {hint && <p className="ap-hint">{hint}</p>}
    </div>
  );
}

/** A short paragraph with an icon: tone "info" or "warn". */
export function Note({ tone = "info", children }: { tone?: "info" | "warn"; children: ReactNode }) {
  return (
    <p className={`ap-note ap-note-${tone}`} role={tone === "warn" ? "alert" : undefined}>
      <span className="ap-note-icon" aria-hidden>{tone === "warn" ? "!" : "i"}</span>
      <span>{children}</span>
    </p>
  );
}

export function Swatch({ colour, size = 16 }: { colour: string; size?: number }) {
  return <span className="ap-swatch" style={{ background: colour, width: size, height: size }} aria-hidden />;
}

interface SliderProps {
  label: string;
  value: number;
  min: number;
  max: number;
  step?: number;
  onChange: (value: number) => void;
  format?: (value: number) => string;
  unit?: string;
  hint?: ReactNode;
  disabled?: boolean;
  defaultValue?: number;
  commit?: "live" | "release";
}

/** A range with a readout; "release" reports once, when the thumb is let go. */
export function Slider({
  label, value, min, max, step = 0.01, onChange, format, unit = "", hint, disabled, defaultValue, commit = "live",
}: SliderProps) {
  const id = useId();
  const [draft, setDraft] = useState(value);
  const draftRef = useRef(value);
  // The last value reported or given, so that pointer-up and blur report once.
  const sent = useRef(value);
  useEffect(() => {
    draftRef.current = value;
    sent.current = value;
    setDraft(value);
  }, [value]);
  const shown = commit === "release" ? draft : value;
  const release = () => {
    if (commit !== "release" || draftRef.current === sent.current) return;
    sent.current = draftRef.current;
    onChange(draftRef.current);
  };
  const text = format ? format(shown) : readout(shown, unit);
  return (
    <Field
      label={label}
      htmlFor={id}
      hint={hint}
      aside={
        <>
          <output htmlFor={id} className="ap-readout">{text}</output>
          {showsReset(shown, defaultValue, step) && (
            <button
              type="button"
              className="ap-reset"
              title="Back to the default"
              disabled={disabled}
              onClick={() => {
                draftRef.current = defaultValue!;
                sent.current = defaultValue!;
                setDraft(defaultValue!);
                onChange(defaultValue!);
              }}
            >
              Reset {label.toLowerCase()}
            </button>
          )}
        </>
      }
    >
      <input
        id={id}
        className="ap-range"
        type="range"
        min={min}
        max={max}
        step={step}
        value={shown}
        disabled={disabled}
        onChange={(e) => {
          const v = Number(e.currentTarget.value);
          if (commit === "release") {
            draftRef.current = v;
            setDraft(v);
          } else onChange(v);
        }}
        onPointerUp={release}
        onPointerCancel={release}
        onKeyUp={release}
        onBlur={release}
      />
    </Field>
  );
}

export interface ChoiceOption<T extends string> {
  value: T;
  label: ReactNode;
  icon?: ReactNode;
  title?: string;
  disabled?: boolean;
}

/** A radio group as chips, or joined as a segmented control. */
export function ChoiceChips<T extends string>({
  label, value, options, onChange, hint, hideLabel, disabled, variant = "chips",
}: {
  label: string; value: T; options: ReadonlyArray<ChoiceOption<T>>; onChange: (value: T) => void;
  hint?: ReactNode; hideLabel?: boolean; disabled?: boolean; variant?: "chips" | "seg";
}) {
  const name = useId();
  return (
    <div className="ap-field">
      <div className="ap-field-head">
        <span className={hideLabel ? "ap-hidden" : "ap-label"} id={`${name}-l`}>{label}</span>
      </div>
      <div role="radiogroup" aria-labelledby={`${name}-l`} className={`ap-chips ap-${variant}`}>
        {options.map((o) => (
          <label key={o.value} className="ap-chip" title={o.title} data-checked={o.value === value || undefined}>
            <input
              type="radio"
              name={name}
              value={o.value}
              checked={o.value === value}
              disabled={disabled || o.disabled}
              onChange={() => onChange(o.value)}
            />
            {o.icon}
            <span>{o.label}</span>
          </label>
        ))}
      </div>
      {hint && <p className="ap-hint">{hint}</p>}
    </div>
  );
}

export function SwitchRow({ icon, label, hint, checked, onChange, disabled }: {
  icon?: ReactNode; label: string; hint?: ReactNode; checked: boolean; onChange: (on: boolean) => void; disabled?: boolean;
}) {
  const id = useId();
  return (
    <div className="ap-switch-row">
      {icon && <span className="ap-switch-icon" aria-hidden>{icon}</span>}
      <label htmlFor={id} className="ap-switch-text">
        <span className="ap-switch-label">{label}</span>
        {hint && <span className="ap-hint">{hint}</span>}
      </label>
      <input
        id={id}
        type="checkbox"
        role="switch"
        className="ap-switch"
        checked={checked}
        disabled={disabled}
        onChange={(e) => onChange(e.currentTarget.checked)}
      />
    </div>
  );
}

/** A radio button shaped as a card, with a check mark when chosen; hovering or focusing runs onHover. */
export function OptionCard({ group, checked, onSelect, disabled, title, onHover, children, className }: {
  group: string; checked: boolean; onSelect: () => void; disabled?: boolean; title?: string;
  onHover?: () => void; children: ReactNode; className?: string;
}) {
  return (
    <label
      className={`ap-card${className ? ` ${className}` : ""}`}
      data-checked={checked || undefined}
      title={title}
      onPointerEnter={onHover}
    >
      <input
        type="radio"
        name={group}
        checked={checked}
        disabled={disabled}
        onChange={onSelect}
        onFocus={onHover}
      />
      {children}
      {checked && <span className="ap-check" aria-hidden>✓</span>}
    </label>
  );
}

/** A headed group of controls. */
export function Section({ title, children, off }: { title: string; children: ReactNode; off?: boolean }) {
  return (
    <section className="ap-section" data-off={off || undefined} aria-label={title}>
      <h3 className="ap-section-title">{title}</h3>
      {children}
    </section>
  );
}

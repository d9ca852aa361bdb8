// The pieces every settings pane is made of: the pane head, blocks, lines, the found chip and the reset link.
import { type ReactNode, useId } from "react";
import { Check, X } from "@phosphor-icons/react";
import { AppPreview } from "../../appearance/AppPreview";
import { type Appearance, defaultAppearance } from "../../look/appearance";
import { useStore } from "../../store/store";
import { paneInfo, type PaneId } from "./panes";
import "./settings.css";

/** The pane's number, its title (the focusable heading "set-sec-title"), lede, extra, aside and an optional live preview. */
export function PaneHead({ pane, extra, aside, preview }: {
  pane: PaneId; extra?: ReactNode; aside?: ReactNode; preview?: boolean;
}) {
  const info = paneInfo(pane);
  const look = useStore((s) => s.settings.appearance);
  const platform = useStore((s) => s.platform);
  return (
    <header className="set-pane-head">
      <div className="set-pane-head-text">
        <span className="set-pane-n" aria-hidden>{info.n}</span>
        <h2 id="set-sec-title" tabIndex={-1}>{info.title}</h2>
        <p className="set-pane-lede">{info.lede}</p>
        {extra}
      </div>
      {aside && <div className="set-pane-aside">{aside}</div>}
      {preview && (
        <figure className="set-preview">
          <AppPreview look={look} name={look.name} platform={platform} label="Live preview of Vesk in this look" />
          <figcaption>Live preview</figcaption>
        </figure>
      )}
    </header>
  );
}

/** A card section "set-" + id with its focusable heading, hint and aside. */
export function Block({ id, title, hint, aside, children }: {
  id: string; title: ReactNode; hint?: ReactNode; aside?: ReactNode; children?: ReactNode;
}) {
  return (
    <section id={`set-${id}`} className="set-block" aria-labelledby={`set-${id}-title`}>
      <div className="set-block-head">
        <div>
          <h3 id={`set-${id}-title`} tabIndex={-1}>{title}</h3>
          {hint && <p className="set-block-hint">{hint}</p>}
        </div>
        {aside && <div className="set-block-aside">{aside}</div>}
      </div>
      <div className="set-block-body">{children}</div>
    </section>
  );
}

/**
 * A label with an optional hint and its control. Give htmlFor to tie the label to the control;
 * or pass a function as children to get a fresh id for it.
 */
export function Line({ label, htmlFor, hint, wide, children }: {
  label: ReactNode; htmlFor?: string; hint?: ReactNode; wide?: boolean;
  children?: ReactNode | ((id: string) => ReactNode);
}) {
  const own = useId();
  const id = htmlFor ?? (typeof children === "function" ? own : undefined);
  const control = typeof children === "function" ? children(id ?? own) : children;
  return (
    <div className={`set-line${wide ? " is-wide" : ""}`}>
      <div className="set-line-text">
        {id ? <label htmlFor={id} className="set-line-label">{label}</label> : <span className="set-line-label">{label}</span>}
        {hint && <p className="set-line-hint">{hint}</p>}
      </div>
      {control !== undefined && <div className="set-line-control">{control}</div>}
    </div>
  );
}

/** "{} found" with a check mark when a path is known, else "{} not found". */
export function FoundChip({ name, path }: { name: string; path: string | null | undefined }) {
  const found = !!path;
  return (
    <span className={`set-found ${found ? "is-found" : "is-missing"}`} title={path ?? undefined}>
      {found ? <Check size={12} weight="bold" aria-hidden /> : <X size={12} weight="bold" aria-hidden />}
      {found ? `${name} found` : `${name} not found`}
    </span>
  );
}

const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

/** Whether any of the keys differs from how Vesk ships. */
export function differsFromShipped(look: Appearance, keys: readonly (keyof Appearance)[]): boolean {
  const shipped = defaultAppearance();
  return keys.some((k) => !same(look[k], shipped[k]));
}

/** "Reset {group}" while one of the keys differs from the shipped look; Undo restores the look before. */
export function ResetLink({ keys, group }: { keys: readonly (keyof Appearance)[]; group: string }) {
  const look = useStore((s) => s.settings.appearance);
  if (!differsFromShipped(look, keys)) return null;
  const reset = () => {
    const before = useStore.getState().settings.appearance;
    const shipped = defaultAppearance();
    const change: Partial<Appearance> = {};
    for (const k of keys) (change as Record<string, unknown>)[k] = shipped[k];
    const store = useStore.getState();
    store.setAppearance(change);
    store.toast(`${group} back to how Vesk ships.`, "info", {
      label: "Undo",
      run: () => useStore.getState().setAppearance(before),
    });
  };
  return (
    <button type="button" className="set-reset-link" onClick={reset}>
      Reset {group.toLowerCase()}
    </button>
  );
}

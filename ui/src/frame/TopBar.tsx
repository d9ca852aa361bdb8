// The top bar: back, breadcrumbs, the palette's search field and the window buttons.
import { ArrowLeft, MagnifyingGlass } from "@phosphor-icons/react";
import { useStore } from "../store/store";
import { breadcrumbs } from "./nav";
import { WindowButtons } from "./WindowButtons";

export function TopBar() {
  const route = useStore((s) => s.route);
  const items = useStore((s) => s.items);
  const canGoBack = useStore((s) => s.history.length > 0);
  const custom = useStore((s) => s.settings.appearance.titlebar !== "native");
  const drag = custom ? "" : undefined;
  const crumbs = breadcrumbs(route, items);
  return (
    <div className="f-topbar" data-drag-region={drag}>
      <button
        type="button"
        className="f-back"
        aria-label="Back"
        title="Back (Alt ←)"
        disabled={!canGoBack}
        onClick={() => useStore.getState().back()}
      >
        <ArrowLeft size={16} aria-hidden />
      </button>
      <nav className="f-crumbs" aria-label="Breadcrumbs" data-drag-region={drag}>
        {crumbs.map((c, i) => (
          <span key={i} className="f-crumb">
            {i > 0 && <span className="f-crumb-sep" aria-hidden>/</span>}
            {c.to
              ? <button type="button" className="f-crumb-link" dir="auto" onClick={() => useStore.getState().go(c.to!)}>{c.label}</button>
              : <span className={i === crumbs.length - 1 ? "f-crumb-here" : undefined} dir="auto">{c.label}</span>}
          </span>
        ))}
      </nav>
      <button type="button" className="f-search" onClick={() => useStore.getState().setPalette(true)}>
        <MagnifyingGlass size={15} aria-hidden />
        <span>Find anything, or fire…</span>
        <kbd>Ctrl K</kbd>
      </button>
      <div className="f-topbar-end">{custom && <WindowButtons />}</div>
    </div>
  );
}

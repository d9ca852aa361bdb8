// The home layout switch: a button and its two-dimensional menu of layouts and widget chips.
import { type KeyboardEvent, useEffect, useRef, useState } from "react";
import { useStore } from "../../store/store";
import { boxesOf, gridMove } from "./gridNav";
import { LayoutGlyph } from "./LayoutGlyph";
import { LAYOUTS, layoutOf, WIDGETS } from "./layouts";

// After a layout change the new layout's switch takes the focus.
let focusSwitchNext = false;

export function LayoutSwitch() {
  const home = useStore((s) => s.settings.appearance.home);
  const widgets = useStore((s) => s.settings.appearance.widgets);
  const layout = layoutOf(home);
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (focusSwitchNext) {
      focusSwitchNext = false;
      button.current?.focus();
    }
  }, []);

  useEffect(() => {
    if (!open) return;
    menu.current?.querySelector<HTMLElement>('[aria-checked="true"]')?.focus();
    const outside = (e: MouseEvent) => {
      if (!menu.current?.contains(e.target as Node) && !button.current?.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", outside);
    return () => document.removeEventListener("mousedown", outside);
  }, [open]);

  const close = (refocus: boolean) => {
    setOpen(false);
    if (refocus) button.current?.focus();
  };

  const onMenuKey = (e: KeyboardEvent) => {
    if (e.key === "Escape") { e.preventDefault(); e.stopPropagation(); close(true); return; }
    if (e.key === "Tab") { setOpen(false); return; }
    const all = [...(menu.current?.querySelectorAll<HTMLElement>("[data-menu-item]") ?? [])];
    const at = all.indexOf(document.activeElement as HTMLElement);
    const to = gridMove(boxesOf(all), Math.max(0, at), e.key);
    if (to === null) return;
    e.preventDefault();
    all[to]?.focus();
  };

  const pick = (id: string) => {
    if (id === layout.id) { close(true); return; }
    focusSwitchNext = true;
    setOpen(false);
    useStore.getState().setAppearance({ home: id as typeof home });
  };

  return (
    <div className="today-switch">
      <button
        ref={button}
        type="button"
        className="today-switch-button"
        aria-label={`Home layout: ${layout.name}`}
        title="Change the home layout"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        onKeyDown={(e) => { if (e.key === "ArrowDown") { e.preventDefault(); setOpen(true); } }}
      >
        <LayoutGlyph id={layout.id} small />
        <span>{layout.name}</span>
        <span aria-hidden="true" className="today-caret">▾</span>
      </button>
      {open && (
        <div ref={menu} className="today-switch-menu" role="menu" aria-label="Home layout" onKeyDown={onMenuKey}>
          <div className="today-switch-grid">
            {LAYOUTS.map((l) => (
              <button
                key={l.id}
                type="button"
                role="menuitemradio"
                aria-checked={l.id === layout.id}
                data-menu-item
                className="today-switch-item"
                title={l.blurb}
                onClick={() => pick(l.id)}
              >
                <LayoutGlyph id={l.id} />
                <span>{l.name}</span>
              </button>
            ))}
          </div>
          {layout.widgets.length > 0 && (
            <div className="today-switch-widgets">
              <div className="today-switch-label">On this layout</div>
              <div className="today-switch-chips">
                {layout.widgets.map((w) => (
                  <button
                    key={w}
                    type="button"
                    role="menuitemcheckbox"
                    aria-checked={widgets[w]}
                    data-menu-item
                    className="w-chip"
                    aria-pressed={widgets[w]}
                    title="Show on this layout"
                    onClick={() => useStore.getState().setAppearance((cur) => ({ ...cur, widgets: { ...cur.widgets, [w]: !cur.widgets[w] } }))}
                  >
                    {WIDGETS[w].name}
                  </button>
                ))}
              </div>
            </div>
          )}
          <button
            type="button"
            role="menuitem"
            data-menu-item
            className="today-switch-more"
            onClick={() => { setOpen(false); useStore.getState().go({ view: "settings", tab: "home" }); }}
          >
            More in Settings
          </button>
        </div>
      )}
    </div>
  );
}

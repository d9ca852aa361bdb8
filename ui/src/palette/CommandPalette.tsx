// The find-anything box: actions, views, items, launch entries and full-text hits.
import { Fragment, type KeyboardEvent, useEffect, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { ArrowDown, ArrowUp, KeyReturn, MagnifyingGlass } from "@phosphor-icons/react";
import { linkFolder, newNote, newSticky } from "../store/actions";
import { api } from "../bridge/api";
import { errorText } from "../bridge/errorText";
import { useStore } from "../store/store";
import "./palette.css";
import { useEscape, useModalFocus } from "../widgets/Modal";
import { useGrowingCount } from "../widgets/hooks";
import { launchActions } from "../widgets/launch";
import { IconLook } from "../itemlook/IconLook";
import { readLook } from "../itemlook/readLook";
import { createEntryCache, type EntryInputs, type PaletteDeps, type PaletteEntry } from "./entries";
import { chooseEntries, createHays, type Hays } from "./choose";
import { hitEntries } from "./hits";
import { HitSnippet } from "./HitSnippet";
import { isDark, withLook } from "./looks";
import { useSearchHits } from "./useSearchHits";

// User timings the palette benchmark reads: the last scoring, and one entry per rebuild of the list.
const SCORE_MEASURE = "vesk-palette-score";
const BUILD_MARK = "vesk-palette-entries";

function paletteDeps(): PaletteDeps {
  const store = () => useStore.getState();
  const ignore = () => {};
  return {
    go: (route) => store().go(route),
    newNote: (title) => void newNote(title),
    newSticky: () => void newSticky(),
    linkFolder: () => void linkFolder(),
    setAppearance: (change) => store().setAppearance(change),
    withLook,
    openHelp: () => store().setHelp(true),
    quickOpen: () => void api.quickOpen().catch(ignore),
    lockApp: () => void api.appLock().then((s) => store().setSecurity(s), (e) => store().toast(errorText(e), "error")),
    lockVault: () => void api.vaultLock().then((s) => store().setVault(s), (e) => store().toast(errorText(e), "error")),
    launch: {
      claude: (p, t) => void launchActions.claude(p, t),
      continueLast: (p, t) => void launchActions.continueLast(p, t),
      codex: (p, t) => void launchActions.codex(p, t),
      continueCodex: (p, t) => void launchActions.continueCodex(p, t),
      editor: (p) => void launchActions.editor(p),
      terminal: (p, t) => void launchActions.terminal(p, t),
      explorer: (p) => void launchActions.explorer(p),
    },
  };
}

// One cache for the page's life: an opening finds the entries made, or only the changed items' made again.
let cache: ReturnType<typeof createEntryCache> | null = null;
let made: PaletteEntry[] | null = null;

function paletteEntries(input: EntryInputs): PaletteEntry[] {
  cache ??= createEntryCache(paletteDeps());
  const entries = cache.entries(input);
  if (entries !== made) performance.mark?.(BUILD_MARK);
  made = entries;
  return entries;
}

function storeInputs(): EntryInputs {
  const s = useStore.getState();
  return {
    items: s.items,
    vaultUnlocked: s.vault.unlocked,
    appLockEnabled: s.security?.config.enabled === true,
    dark: isDark({ mode: s.settings.appearance.mode }),
    platform: s.platform,
  };
}

/** Brings the kept entries up to date while the page is idle, so that an opening finds them made. */
export function warmPalette(): () => void {
  // An item the entries can't be made of fails the opening instead, inside the palette's screen guard.
  const warm = () => {
    try {
      paletteEntries(storeInputs());
    } catch {
      /* made again at the opening */
    }
  };
  const idle = (window as { requestIdleCallback?: (f: () => void, o?: { timeout: number }) => number }).requestIdleCallback;
  if (idle) {
    const id = idle(warm, { timeout: 2000 });
    return () => (window as { cancelIdleCallback?: (id: number) => void }).cancelIdleCallback?.(id);
  }
  const id = window.setTimeout(warm, 300);
  return () => window.clearTimeout(id);
}

// The item entries' texts are made in short slices once the palette is open, so the first
// keystroke finds them made; they go with the palette when it closes.
const HAY_SLICE_MS = 4;

function prepareHays(hays: Hays, entries: PaletteEntry[]): () => void {
  let at = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const slice = () => {
    const end = performance.now() + HAY_SLICE_MS;
    while (at < entries.length) {
      hays.of(entries[at++]);
      if (at % 64 === 0 && performance.now() > end) break;
    }
    if (at < entries.length) timer = setTimeout(slice, 0);
  };
  timer = setTimeout(slice, 0);
  return () => clearTimeout(timer);
}

function timed<T>(work: () => T): T {
  const start = performance.now();
  const result = work();
  if (typeof performance.measure === "function") {
    performance.clearMeasures(SCORE_MEASURE);
    performance.measure(SCORE_MEASURE, { start, end: performance.now() });
  }
  return result;
}

function Row({ entry, active, typed, onPoint, onRun, id }: {
  entry: PaletteEntry; active: boolean; typed: boolean; onPoint: () => void; onRun: () => void; id: string;
}) {
  const Glyph = entry.icon;
  const look = entry.lookItem ? readLook(entry.lookItem).icon : undefined;
  const side = entry.hint ? <kbd>{entry.hint}</kbd> : typed ? <span className="p-where">{entry.where ?? entry.group}</span> : null;
  return (
    <li
      id={id}
      role="option"
      aria-selected={active}
      className={`p-row${active ? " active" : ""}${entry.snippet !== undefined ? " hit" : ""}`}
      onMouseMove={onPoint}
      onMouseDown={(e) => e.preventDefault()}
      onClick={onRun}
    >
      <span className="p-icon">
        {look ? <IconLook icon={look} size={18} /> : <Glyph size={18} weight={entry.group === "Fire" ? "fill" : "duotone"} aria-hidden />}
      </span>
      <span className="p-text">
        <span className="p-label" dir="auto">{entry.label}</span>
        {entry.snippet && <HitSnippet snippet={entry.snippet} />}
      </span>
      {entry.meta && <span className="pal-meta">{entry.meta}</span>}
      <span className="p-side">{side}</span>
      {active && <KeyReturn className="p-enter" size={14} aria-label="Enter" />}
    </li>
  );
}

export function CommandPalette() {
  const items = useStore((s) => s.items);
  const vaultUnlocked = useStore((s) => s.vault.unlocked);
  const appLockEnabled = useStore((s) => s.security?.config.enabled === true);
  const mode = useStore((s) => s.settings.appearance.mode);
  const platform = useStore((s) => s.platform);
  const dark = isDark({ mode });
  const [query, setQuery] = useState("");
  const [active, setActive] = useState(0);
  const dialog = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const close = () => useStore.getState().setPalette(false);
  useEscape(close);
  useModalFocus(dialog);

  // A fresh count of list rebuilds for each opening.
  useState(() => performance.clearMarks?.(BUILD_MARK));
  const entries = useMemo(
    () => paletteEntries({ items, vaultUnlocked, appLockEnabled, dark, platform }),
    [items, vaultUnlocked, appLockEnabled, dark, platform],
  );
  const hays = useMemo(() => createHays(), []);
  useEffect(() => prepareHays(hays, entries), [hays, entries]);
  const shown = useMemo(() => timed(() => chooseEntries(entries, query, hays)), [entries, query, hays]);
  const hits = useSearchHits(query);
  const rows = useMemo(() => {
    const ids = new Set(shown.map((s) => s.entry.id));
    const hitRows = hitEntries(hits, ids, items, {
      go: (route) => useStore.getState().go(route),
      openSession: (session, projectTitle) =>
        useStore.getState().openDrawer({ kind: "session", session, projectTitle }),
    });
    return [...shown, ...hitRows.map((entry) => ({ entry, group: entry.group }))];
  }, [shown, hits, items]);

  // The box shows about a dozen rows; the rest follow the first frame.
  const drawn = useGrowingCount(rows.length, 14, 60);
  useEffect(() => setActive(0), [query]);
  const current = Math.min(active, Math.max(0, rows.length - 1));
  useEffect(() => {
    list.current?.querySelector(".p-row.active")?.scrollIntoView?.({ block: "nearest" });
  }, [current, rows]);

  const run = (entry: PaletteEntry) => {
    close();
    entry.run();
  };
  const typed = query.trim() !== "";
  const onKey = (e: KeyboardEvent) => {
    if (e.key === "ArrowDown") {
      e.preventDefault();
      setActive(Math.min(rows.length - 1, current + 1));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setActive(Math.max(0, current - 1));
    } else if (e.key === "Enter") {
      e.preventDefault();
      const row = rows[current];
      if (row) run(row.entry);
    }
  };

  return createPortal(
    <div className="w-overlay p-overlay" onMouseDown={(e) => { if (e.target === e.currentTarget) close(); }}>
      <div ref={dialog} className="p-dialog" role="dialog" aria-modal="true" aria-label="Command palette">
        <div className="p-input-row">
          <MagnifyingGlass size={18} aria-hidden />
          <input
            className="p-input"
            placeholder="Find anything, or fire…"
            aria-label="Find anything, or fire…"
            role="combobox"
            aria-expanded="true"
            aria-controls="palette-list"
            aria-activedescendant={rows.length > 0 ? `palette-row-${current}` : undefined}
            autoComplete="off"
            spellCheck={false}
            value={query}
            onChange={(e) => setQuery(e.target.value)}
            onKeyDown={onKey}
          />
        </div>
        {rows.length === 0 ? (
          <div className="p-none">
            <p>Nothing by that name.</p>
            <button
              type="button"
              className="p-start-note"
              onClick={() => {
                const title = query.trim();
                close();
                void newNote(title);
              }}
            >
              Start a note called “{query.trim()}”
            </button>
          </div>
        ) : (
          <ul ref={list} id="palette-list" className="p-list" role="listbox" aria-label="Results">
            {rows.slice(0, drawn).map((row, i) => {
              const isHit = row.entry.snippet !== undefined || row.entry.id.startsWith("s:") || row.entry.id.startsWith("t:");
              const heading = (i === 0 || rows[i - 1].group !== row.group) && (!typed || isHit);
              return (
                <Fragment key={row.entry.id}>
                  {heading && <li className="p-group" role="presentation">{row.group}</li>}
                  <Row
                    id={`palette-row-${i}`}
                    entry={row.entry}
                    active={i === current}
                    typed={typed}
                    onPoint={() => { if (i !== current) setActive(i); }}
                    onRun={() => run(row.entry)}
                  />
                </Fragment>
              );
            })}
          </ul>
        )}
        <div className="p-foot">
          <span><ArrowUp size={12} aria-hidden /><ArrowDown size={12} aria-hidden /> move</span>
          <span><KeyReturn size={12} aria-hidden /> open</span>
          <span><kbd>&gt;</kbd> actions only</span>
          <span><kbd>Esc</kbd> close</span>
        </div>
      </div>
    </div>,
    document.body,
  );
}

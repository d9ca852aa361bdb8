// The launcher layout: search first, with stations, folders and actions laid out like apps.
import { type KeyboardEvent as ReactKeyboardEvent, type ReactElement, useEffect, useMemo, useRef, useState } from "react";
import {
  Cube, FolderPlus, FolderSimple, Gear, LockKey, LockKeyOpen, NotePencil, Receipt, Robot, TrayArrowDown,
} from "@phosphor-icons/react";
import { middleCut } from "../../format/text";
import { isBlocked } from "../../hooks/blocked";
import { linkFolder, newNote } from "../../store/actions";
import { useStore } from "../../store/store";
import { FireMini } from "../../widgets/FireBar";
import { EmptyState } from "../../widgets/Layout";
import { SessionRail } from "../../widgets/SessionRail";
import { fileManagerName, launchActions } from "../../widgets/launch";
import { boxesOf, gridMove } from "./gridNav";
import type { HomeProps } from "./homeProps";
import {
  isNoteTile, launcherTiles, resultsText, searchHeading, searchTiles, type Tile, tileKind, tileLabel, typedCharacter,
} from "./launcher";
import { go, HomeHead, lockLockbox, Panel, RefreshButton } from "./pieces";

const ACTION_ICONS: Record<string, ReactElement> = {
  "action:New note": <NotePencil size={22} aria-hidden />,
  "action:New project": <Cube size={22} aria-hidden />,
  "action:Link a folder": <FolderPlus size={22} aria-hidden />,
  "action:Lock the lockbox": <LockKeyOpen size={22} aria-hidden />,
  "action:Lockbox": <LockKey size={22} aria-hidden />,
  "action:Subscriptions": <Receipt size={22} aria-hidden />,
  "action:Agents": <Robot size={22} aria-hidden />,
  "action:Import from Claude": <TrayArrowDown size={22} aria-hidden />,
  "action:Settings": <Gear size={22} aria-hidden />,
  "new-note-query": <NotePencil size={22} aria-hidden />,
};

/** Does the tile: Claude in its folder when fired and it can, else its open action. */
function runTile(tile: Tile, fire: boolean): void {
  if (fire && tile.fire && tile.path) {
    void launchActions.claude(tile.path, tile.title);
    return;
  }
  const a = tile.action;
  switch (a.do) {
    case "route": go(a.route); break;
    case "reveal": void launchActions.explorer(a.path); break;
    case "newNote": void newNote(a.title); break;
    case "linkFolder": void linkFolder(); break;
    case "lock": void lockLockbox(); break;
  }
}

/** A path that wraps only after its separators. */
function PathText({ path }: { path: string }) {
  const parts = path.split(/([\\/])/);
  return <>{parts.map((p, i) => (i % 2 === 1 ? <span key={i}>{p}<wbr /></span> : p))}</>;
}

function TileMark({ tile }: { tile: Tile }) {
  const glyph = tile.group === "Stations" ? tile.mark
    : tile.group === "Pantry shelves" ? <FolderSimple size={22} weight="fill" aria-hidden />
      : ACTION_ICONS[tile.id] ?? tile.mark;
  return <span className={`ln-mark tone-${tile.tone}`} aria-hidden="true">{glyph}</span>;
}

export function LauncherLayout({ home }: { home: HomeProps }) {
  const { widgets: w, greeting, stations, items, recent } = home;
  const platform = useStore((s) => s.platform);
  const vault = useStore((s) => s.vault);
  const [query, setQuery] = useState("");
  const [lit, setLit] = useState(0);
  const field = useRef<HTMLInputElement>(null);
  const grid = useRef<HTMLDivElement>(null);
  const toField = useRef(false);

  const tiles = useMemo(
    () => launcherTiles({ stations, items, fileManager: fileManagerName(platform), vault }),
    [stations, items, platform, vault],
  );
  const results = useMemo(() => searchTiles(tiles, query), [tiles, query]);
  const searching = query.trim() !== "";
  const highlighted = results[lit] ?? null;

  useEffect(() => {
    setLit(0);
    if (!toField.current) return;
    toField.current = false;
    const el = field.current;
    if (!el) return;
    el.focus();
    el.setSelectionRange(el.value.length, el.value.length);
  }, [query]);

  const typeInto = (change: (q: string) => string) => {
    toField.current = true;
    setQuery(change);
  };

  // A character typed with nothing focused starts the search.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const ch = typedCharacter(e);
      if (ch === null || ch === "?") return;
      const active = document.activeElement;
      if (active && active !== document.body && active !== document.documentElement) return;
      if (isBlocked(e)) return;
      e.preventDefault();
      e.stopPropagation();
      typeInto((q) => q + ch);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, []);

  const tileButtons = () => [...(grid.current?.querySelectorAll<HTMLElement>("[data-tile-index]") ?? [])];
  const focusTile = (i: number) => tileButtons()[i]?.focus();

  const onFieldKey = (e: ReactKeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") {
      e.preventDefault();
      if (highlighted) runTile(highlighted, e.ctrlKey || e.metaKey);
    } else if (e.key === "ArrowDown") {
      e.preventDefault();
      focusTile(lit);
    } else if (e.key === "Escape" && query !== "") {
      e.preventDefault();
      e.stopPropagation();
      setQuery("");
    }
  };

  const onTileKey = (e: ReactKeyboardEvent<HTMLElement>, i: number) => {
    const tile = results[i];
    if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      runTile(tile, e.key === "Enter" && (e.ctrlKey || e.metaKey));
      return;
    }
    if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      field.current?.focus();
      return;
    }
    if (e.key === "Backspace") {
      e.preventDefault();
      typeInto((q) => q.slice(0, -1));
      return;
    }
    const ch = typedCharacter(e);
    if (ch !== null) {
      e.preventDefault();
      e.stopPropagation();
      typeInto((q) => q + ch);
      return;
    }
    const buttons = tileButtons();
    const to = gridMove(boxesOf(buttons), i, e.key);
    if (to === null) return;
    e.preventDefault();
    if (e.key === "ArrowUp" && to === i) field.current?.focus();
    else buttons[to]?.focus();
  };

  const tileView = (tile: Tile, i: number) => {
    const on = i === lit;
    return (
      <div key={tile.id} className={`ln-tile${on ? " lit" : ""}${tile.path ? " has-path" : ""}${isNoteTile(tile) ? " note-tile" : ""}`}>
        <button
          type="button"
          className="ln-tile-main"
          data-tile-index={i}
          aria-label={tileLabel(tile)}
          onFocus={() => setLit(i)}
          onClick={() => runTile(tile, false)}
          onKeyDown={(e) => onTileKey(e, i)}
        >
          <TileMark tile={tile} />
          <span className="ln-tile-text">
            <span className="ln-tile-title">{tile.title}</span>
            <span className={`ln-tile-sub${tile.path ? " mono" : ""}`}>
              {tile.subtitle ? (tile.path ? <PathText path={middleCut(tile.subtitle, 34)} /> : tile.subtitle)
                : tile.group === "Stations" ? "No folder linked" : ""}
            </span>
            {searching && <span className="ln-tile-kind">{tileKind(tile)}</span>}
          </span>
          {on && <span className="ln-enter" aria-hidden="true">↵</span>}
        </button>
        {tile.path && <span className="ln-tile-fire"><FireMini path={tile.path} title={tile.title} /></span>}
      </div>
    );
  };

  const groups: { name: string; count?: number; from: number; list: Tile[] }[] = [];
  if (!searching) {
    let from = 0;
    for (const name of ["Stations", "Pantry shelves", "Actions"] as const) {
      const list = results.filter((t) => t.group === name);
      if (list.length > 0) groups.push({ name, count: name === "Actions" ? undefined : list.length, from, list });
      from += list.length;
    }
  }

  return (
    <div className="today-launcher">
      <HomeHead greeting={greeting} />
      <div className="ln-search">
        <input
          ref={field}
          className="ln-field"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={onFieldKey}
          placeholder="Open a project or a folder, or say what to do…"
          aria-label="Search projects, folders and actions"
        />
        {query !== "" ? (
          <button type="button" className="w-icon-button ln-clear" aria-label="Clear the search" title="Clear the search"
            onClick={() => { setQuery(""); field.current?.focus(); }}>×</button>
        ) : (
          <span className="ln-hint">Everything else: <kbd>Ctrl K</kbd></span>
        )}
      </div>
      <div className="ln-legend">
        <span><kbd>Enter</kbd> {highlighted?.verb ?? "open"}</span>
        <span><kbd>Ctrl</kbd><kbd>Enter</kbd> fire Claude</span>
        <span><kbd>↓</kbd> browse</span>
        {query !== "" && <span><kbd>Esc</kbd> clear</span>}
      </div>
      <div className="ln-live" aria-live="polite">{resultsText(results, highlighted)}</div>
      <div className="ln-results" ref={grid}>
        {searching ? (
          <section className="ln-group" aria-label={searchHeading(query, results)}>
            <h2 className="ln-group-head">{searchHeading(query, results)}</h2>
            <div className="ln-grid">{results.map(tileView)}</div>
          </section>
        ) : groups.map((g) => (
          <section key={g.name} className="ln-group" aria-label={g.name}>
            <h2 className="ln-group-head">{g.name}{g.count !== undefined && <span className="today-panel-count">{g.count}</span>}</h2>
            <div className="ln-grid">{g.list.map((t, k) => tileView(t, g.from + k))}</div>
          </section>
        ))}
      </div>
      {w.rail && (
        <Panel
          title="Recent tickets"
          className="today-rail ln-rail"
          icon={<span className="today-eyebrow today-panel-eyebrow">Claude Code</span>}
          actions={<RefreshButton onClick={() => void recent.reload()} />}
        >
          <SessionRail
            sessions={recent.sessions?.slice(0, 8)}
            loading={recent.loading}
            showTable
            empty={<EmptyState line="No Claude Code sessions yet." text="Fire Claude in a project and it shows up here." />}
          />
        </Panel>
      )}
    </div>
  );
}

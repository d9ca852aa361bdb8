// "Find a setting": the box, its results and the live count.
import { type KeyboardEvent, type MouseEvent, useMemo, useRef } from "react";
import { MagnifyingGlass, X } from "@phosphor-icons/react";
import { openSettingsPane } from "./navigation";
import { paneInfo } from "./panes";
import { findSettings, foundText, type SettingRow } from "./settingsIndex";

/** query/setQuery live with the page, which also empties the box on a press outside the top bar. */
export function SettingsFinder({ query, setQuery }: { query: string; setQuery: (q: string) => void }) {
  const boxRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const trimmed = query.trim();
  const results = useMemo(() => findSettings(query), [query]);
  const resultButtons = () => Array.from(listRef.current?.querySelectorAll<HTMLButtonElement>("button") ?? []);

  const open = (row: SettingRow, focus: boolean) => {
    setQuery("");
    openSettingsPane(row.pane, { block: row.block, focus });
  };

  const onBoxKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") {
      e.preventDefault();
      if (results[0]) open(results[0], true);
    } else if (e.key === "Escape") {
      if (!query) return;
      e.preventDefault();
      e.stopPropagation();
      setQuery("");
    } else if (e.key === "ArrowDown") {
      const first = resultButtons()[0];
      if (!first) return;
      e.preventDefault();
      first.focus();
    }
  };

  const onResultKey = (e: KeyboardEvent<HTMLButtonElement>, index: number) => {
    const buttons = resultButtons();
    if (e.key === "ArrowDown") {
      e.preventDefault();
      buttons[Math.min(index + 1, buttons.length - 1)]?.focus();
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      if (index === 0) boxRef.current?.focus();
      else buttons[index - 1]?.focus();
    } else if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      setQuery("");
      boxRef.current?.focus();
    }
  };

  const clear = () => {
    setQuery("");
    boxRef.current?.focus();
  };

  return (
    <div className="set-finder">
      <div className="set-finder-box">
        <MagnifyingGlass size={15} aria-hidden className="set-finder-glass" />
        <input
          ref={boxRef}
          type="text"
          className="set-finder-input"
          aria-label="Find a setting"
          placeholder="Find a setting"
          spellCheck={false}
          autoComplete="off"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={onBoxKey}
        />
        {query && (
          <button type="button" className="w-icon-button small set-finder-clear" aria-label="Clear search" title="Clear search" onClick={clear}>
            <X size={13} aria-hidden />
          </button>
        )}
      </div>
      <p className="set-finder-count" role="status" aria-live="polite">{trimmed ? foundText(results.length) : ""}</p>
      {trimmed && (
        <div className="set-finder-results">
          {results.length === 0 ? (
            <p className="set-finder-none">Nothing matches “{trimmed}”.</p>
          ) : (
            <ul ref={listRef} aria-label="Matching settings">
              {results.map((row, i) => (
                <li key={`${row.pane}:${row.label}`}>
                  <button
                    type="button"
                    className="set-finder-result"
                    onClick={(e: MouseEvent) => open(row, e.detail === 0)}
                    onKeyDown={(e) => onResultKey(e, i)}
                  >
                    <span className="set-finder-label">{row.label}</span>
                    <span className="set-finder-pane">{paneInfo(row.pane).title}</span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}

// An instruction file shown as a document: contents, find, front matter and foldable sections.
import { type KeyboardEvent, useEffect, useMemo, useRef, useState } from "react";
import { CaretDown, CaretRight, CaretUp, Copy } from "@phosphor-icons/react";
import { AgentMarkdownView } from "../markdown/MarkdownView";
import { api } from "../bridge/api";
import { useStore } from "../store/store";
import { useMedia } from "../widgets/hooks";
import { matchingSections, parseInstructionDocument } from "./instructionDocument";

// Where the contents stop standing beside the document (drawers.css says the same).
const NARROW = "(max-width: 900px)";

function copy(text: string, message: string) {
  void useStore.getState().runWithToast(() => api.copy(text), message);
}

function Highlighted({ text, query }: { text: string; query: string }) {
  const q = query.trim();
  if (q === "") return <>{text}</>;
  const lower = text.toLowerCase();
  const needle = q.toLowerCase();
  const parts: (string | { mark: string })[] = [];
  let at = 0;
  for (let i = lower.indexOf(needle); i >= 0; i = lower.indexOf(needle, at)) {
    if (i > at) parts.push(text.slice(at, i));
    parts.push({ mark: text.slice(i, i + q.length) });
    at = i + q.length;
  }
  parts.push(text.slice(at));
  return <>{parts.map((p, i) => (typeof p === "string" ? p : <mark key={i}>{p.mark}</mark>))}</>;
}

export function InstructionDocument({ source, name = "Instructions" }: { source: string; name?: string }) {
  const doc = useMemo(() => parseInstructionDocument(source), [source]);
  const [query, setQuery] = useState("");
  const [folded, setFolded] = useState<Set<string>>(new Set());
  const [selected, setSelected] = useState<string | null>(null);
  const [matchAt, setMatchAt] = useState(0);
  const root = useRef<HTMLDivElement>(null);
  // Narrow windows fold the contents under "Contents"; wide ones always show them.
  const narrow = useMedia(NARROW);
  const [contentsOpen, setContentsOpen] = useState(!narrow);
  useEffect(() => setContentsOpen(!narrow), [narrow]);
  const matches = useMemo(() => matchingSections(doc, query), [doc, query]);
  const count = doc.sections.length;
  const firstLevel = doc.sections.reduce((m, s) => Math.min(m, s.level), Infinity);

  const reveal = (id: string, focus = false) => {
    setSelected(id);
    setFolded((f) => {
      if (!f.has(id)) return f;
      const next = new Set(f);
      next.delete(id);
      return next;
    });
    requestAnimationFrame(() => {
      const el = root.current?.querySelector<HTMLElement>(`[data-section="${id}"]`);
      el?.scrollIntoView({ block: "nearest" });
      if (focus) el?.querySelector<HTMLElement>(".doc-section-toggle, h3")?.focus();
    });
  };

  useEffect(() => {
    setMatchAt(0);
    if (matches.length > 0) reveal(matches[0]);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [query, source]);

  const step = (by: number) => {
    if (matches.length === 0) return;
    const next = (matchAt + by + matches.length) % matches.length;
    setMatchAt(next);
    reveal(matches[next]);
  };
  const findKeys = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "Enter") {
      e.preventDefault();
      step(e.shiftKey ? -1 : 1);
    } else if (e.key === "Escape" && query !== "") {
      e.preventDefault();
      e.stopPropagation();
      setQuery("");
    }
  };
  const toggle = (id: string) =>
    setFolded((f) => {
      const next = new Set(f);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  if (source.trim() === "") return <p className="doc-empty">This document is empty.</p>;

  const contents = (
    <nav className="doc-contents" aria-label={`${name} sections`}>
      {doc.frontmatter && (
        <button type="button" className={selected === "metadata" ? "selected" : ""} onClick={() => reveal("metadata", true)}>
          Metadata
        </button>
      )}
      {doc.sections.map((s) => (
        <button
          key={s.id}
          type="button"
          className={selected === s.id ? "selected" : ""}
          style={{ paddingLeft: 8 + 10 * Math.max(0, s.level - firstLevel) }}
          onClick={() => reveal(s.id, true)}
        >
          {s.title}
        </button>
      ))}
      {count === 0 && !doc.frontmatter && <p className="doc-muted">No sections yet</p>}
    </nav>
  );

  return (
    <div className="instruction-doc" ref={root}>
      <header className="doc-head">
        <div>
          <div className="w-eyebrow">Recipe book</div>
          <h3 className="doc-name">{name}</h3>
          <div className="doc-muted">{count} {count === 1 ? "section" : "sections"} · Original content</div>
        </div>
        <div className="doc-head-actions">
          <button type="button" className="w-button small" onClick={() => setFolded(new Set())}>Expand all</button>
          <button type="button" className="w-button small" onClick={() => setFolded(new Set(doc.sections.map((s) => s.id)))}>Collapse all</button>
          <button type="button" className="w-icon-button" aria-label="Copy original document" title="Copy original document" onClick={() => copy(source, "Document copied")}>
            <Copy size={16} />
          </button>
        </div>
      </header>
      <div className="doc-find">
        <input
          type="search"
          aria-label="Find in document"
          placeholder="Find in document"
          value={query}
          onChange={(e) => setQuery(e.target.value)}
          onKeyDown={findKeys}
        />
        {query.trim() !== "" && (
          <span className="doc-muted" role="status">
            {matches.length === 0 ? 0 : matchAt + 1}/{matches.length} matching sections
          </span>
        )}
        <button type="button" className="w-icon-button" aria-label="Previous matching section" title="Previous matching section" disabled={matches.length === 0} onClick={() => step(-1)}>
          <CaretUp size={15} />
        </button>
        <button type="button" className="w-icon-button" aria-label="Next matching section" title="Next matching section" disabled={matches.length === 0} onClick={() => step(1)}>
          <CaretDown size={15} />
        </button>
      </div>
      <div className="doc-layout">
        <details className="doc-contents-fold" open={contentsOpen} onToggle={(e) => setContentsOpen(e.currentTarget.open)}>
          <summary>Contents</summary>
          {contents}
        </details>
        <div className="doc-body">
          {doc.frontmatter && (
            <section className={`doc-meta${selected === "metadata" ? " selected" : ""}`} data-section="metadata">
              <div className="doc-section-head">
                <h3 tabIndex={-1}>Metadata</h3>
                <button type="button" className="w-icon-button small" aria-label="Copy frontmatter" title="Copy frontmatter" onClick={() => copy(doc.frontmatter!.raw, "Metadata copied")}>
                  <Copy size={14} />
                </button>
              </div>
              {doc.frontmatter.fields.length === 0 ? (
                <p className="doc-muted">Empty frontmatter</p>
              ) : (
                <dl>
                  {doc.frontmatter.fields.map((f, i) => (
                    <div key={i} className="doc-field">
                      <dt><Highlighted text={f.label} query={query} /></dt>
                      <dd><Highlighted text={f.value.trim()} query={query} /></dd>
                    </div>
                  ))}
                </dl>
              )}
            </section>
          )}
          {doc.sections.map((s) => {
            const open = !folded.has(s.id);
            return (
              <section key={s.id} className={`doc-section level-${s.level}${selected === s.id ? " selected" : ""}`} data-section={s.id}>
                <div className="doc-section-head">
                  <button type="button" className="doc-section-toggle" aria-expanded={open} onClick={() => toggle(s.id)}>
                    {open ? <CaretDown size={13} aria-hidden /> : <CaretRight size={13} aria-hidden />}
                    <span>{s.title}</span>
                  </button>
                  <button type="button" className="w-icon-button small" aria-label={`Copy section ${s.title}`} title={`Copy section ${s.title}`} onClick={() => copy(s.raw, "Section copied")}>
                    <Copy size={14} />
                  </button>
                </div>
                {open && s.body.trim() !== "" && <AgentMarkdownView source={s.body} query={query} />}
              </section>
            );
          })}
        </div>
      </div>
    </div>
  );
}

// The home's widgets, shared by its layouts.
import { type FormEvent, type ReactNode, useRef, useState } from "react";
import { longDate, relativeTime } from "../../format/time";
import { baseName, folderKey } from "../../format/paths";
import { projectsByFolder } from "../../widgets/projectTitle";
import { firstLine, ticketNumber } from "../../format/text";
import { money } from "../../format/numbers";
import { displayTitle, itemSubLine } from "../../markdown/itemWords";
import { api } from "../../bridge/api";
import { errorText } from "../../bridge/errorText";
import type { SessionSummary } from "../../wire/records";
import { useStore } from "../../store/store";
import { routeForItem } from "../../store/routes";
import type { Item, Route } from "../../store/types";
import { FireMini } from "../../widgets/FireBar";
import { KindIcon } from "../../itemlook/KindIcon";
import { SiteIcon } from "../../itemlook/SiteIcon";
import { resumeSession } from "../../widgets/launch";
import { whenText, type Upcoming } from "../../money/subMaths";
import { type Counts, type Greeting, minutesSeconds, plainCount, quickNote, type Station } from "./homeData";
import { LayoutSwitch } from "./LayoutSwitch";
import { layoutOf, type LayoutId } from "./layouts";

export const go = (route: Route) => useStore.getState().go(route);
export const openSub = (item: Item) => go({ view: "subs", id: item.id });

/** Files a quick note in the inbox; whether one was made. */
export async function fileQuickNote(text: string): Promise<boolean> {
  const input = quickNote(text);
  if (!input) return false;
  const made = await useStore.getState().create(input);
  if (!made) return false;
  useStore.getState().toast("Filed in Notes under #inbox");
  return true;
}

export const PRODUCT_PHRASE = "Vesk · your kitchen";

export function HomeBar({ phraseOnly }: { phraseOnly?: boolean }) {
  return (
    <div className="today-bar">
      <div className="today-eyebrow">{PRODUCT_PHRASE}{!phraseOnly && ` · ${longDate()}`}</div>
      <LayoutSwitch />
    </div>
  );
}

export function GreetingHead({ greeting, className = "" }: { greeting: Greeting; className?: string }) {
  return (
    <h1 className={`today-greeting ${className}`}>
      {greeting.name ? <>{greeting.text}, <em>{greeting.name}</em>.</> : greeting.text}
    </h1>
  );
}

/** The head most layouts open with: the home bar, the greeting and whatever follows it. */
export function HomeHead({ greeting, children }: { greeting: Greeting; children?: ReactNode }) {
  return (
    <header className="today-head">
      <HomeBar />
      <GreetingHead greeting={greeting} />
      {children}
    </header>
  );
}

export function AllOff({ layout }: { layout: LayoutId }) {
  const shown = layoutOf(layout);
  const bringBack = () => useStore.getState().setAppearance((cur) => ({
    ...cur, widgets: { ...cur.widgets, ...Object.fromEntries(shown.widgets.map((w) => [w, true])) },
  }));
  return (
    <div className="today-all-off">
      <p className="today-all-off-line">A clear counter.</p>
      <p>
        Every {layout === "bento" ? "tile" : "section"} on this layout is switched off. Turn them on again from the Layout menu above, or in Settings.
      </p>
      <button type="button" className="w-button primary" onClick={bringBack}>Bring everything back</button>
    </div>
  );
}

export function QuickNoteBox() {
  const [text, setText] = useState("");
  const busy = useRef(false);
  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (busy.current) return;
    busy.current = true;
    try {
      if (await fileQuickNote(text)) setText("");
    } finally {
      busy.current = false;
    }
  };
  return (
    <form className={`today-capture${text.trim() !== "" ? " has-text" : ""}`} onSubmit={submit}>
      <input
        value={text}
        onChange={(e) => setText(e.target.value)}
        placeholder="Jot it down before it goes cold…"
        aria-label="Quick note"
      />
      {text.trim() !== "" && <kbd className="today-enter">Enter</kbd>}
    </form>
  );
}

export function StatusDot({ status }: { status: string }) {
  return <span className={`today-dot status-${status}`} title={status} />;
}

export function StationRow({ station, compact, now }: { station: Station; compact?: boolean; now: number }) {
  const { item, path } = station;
  const open = () => go({ view: "project", id: item.id });
  const url = typeof item.data.url === "string" ? item.data.url : "";
  const sub = station.sessions > 0
    ? `${plainCount(station.sessions, "ticket")} · last ${relativeTime(station.lastActive, now)}`
    : path ?? "No folder linked";
  return (
    <li
      className={`today-station${compact ? " compact" : ""}`}
      tabIndex={0}
      onClick={open}
      onKeyDown={(e) => { if ((e.key === "Enter" || e.key === " ") && e.target === e.currentTarget) { e.preventDefault(); open(); } }}
    >
      <StatusDot status={station.status} />
      {url && <SiteIcon address={url} size={18} />}
      <span className="today-station-text">
        <span className="today-station-title">
          {displayTitle(item)}
          {item.pinned && <span className="today-pin" aria-label="Pinned" title="Pinned">●</span>}
        </span>
        <span className="today-station-sub">{sub}</span>
      </span>
      {path && <FireMini path={path} title={displayTitle(item)} stop />}
    </li>
  );
}

export function NoteCard({ note, now, line = false }: { note: Item; now: number; line?: boolean }) {
  const text = firstLine(note.body, line ? 90 : 120) || "Empty note";
  return (
    <button type="button" className={line ? "today-note-line" : "today-note-card"} onClick={() => go(routeForItem(note))}>
      <span className="today-note-title">{displayTitle(note)}</span>
      <span className="today-note-text">{text}</span>
      <span className="today-note-age">{relativeTime(note.updatedAt, now)}</span>
    </button>
  );
}

export function DueRow({ due }: { due: Upcoming }) {
  return (
    <button type="button" className={`today-due-row${due.days <= 1 ? " urgent" : ""}`} onClick={() => openSub(due.item)}>
      <span className="today-due-title">{due.item.title}</span>
      <span className="subs-money">{money(due.amount, due.currency)}</span>
      <span className="today-due-when">{whenText(due.days)}</span>
    </button>
  );
}

/** Locks the lockbox now; a failure shows as an error toast. */
export async function lockLockbox(): Promise<void> {
  try {
    useStore.getState().setVault(await api.vaultLock());
  } catch (error) {
    useStore.getState().toast(errorText(error), "error");
  }
}

export function LockboxPanel({ left }: { left: number | null }) {
  const vault = useStore((s) => s.vault);
  const state = !vault.initialized ? "Not set up" : vault.unlocked ? "Open" : "Locked";
  const text = !vault.initialized ? "One master password seals your logins."
    : vault.unlocked ? (left !== null ? `Locks itself in ${minutesSeconds(left)}` : "Stays open until you lock it.")
      : "Logins and codes are sealed.";
  return (
    <div className={`today-lockbox state-${state.replace(/ /g, "-").toLowerCase()}`}>
      <div className="today-lockbox-state">{state}</div>
      <p className="today-lockbox-text">{text}</p>
      <div className="today-lockbox-actions">
        {vault.unlocked ? (
          <>
            <button type="button" className="w-button small" onClick={() => go({ view: "vault" })}>Logins</button>
            <button type="button" className="w-button small" onClick={() => void lockLockbox()}>Lock now</button>
          </>
        ) : (
          <button type="button" className="w-button small" onClick={() => go({ view: "vault" })}>
            {vault.initialized ? "Open lockbox" : "Set up the lockbox"}
          </button>
        )}
      </div>
    </div>
  );
}

export function CountsPanel({ counts }: { counts: Counts }) {
  const locked = useStore((s) => !s.vault.unlocked);
  const figures: [keyof Counts, string, string, Route][] = [
    ["projects", "project", "projects", { view: "projects" }],
    ["notes", "note", "notes", { view: "notes" }],
    ["logins", "login", "logins", { view: "vault" }],
    ["subscriptions", "subscription", "subscriptions", { view: "subs" }],
    ["folders", "folder", "folders", { view: "folders" }],
  ];
  return (
    <div className="today-counts">
      {figures.map(([key, one, many, route]) => {
        const n = counts[key];
        const sealed = key === "logins" && locked;
        return (
          <button key={key} type="button" className="today-count" onClick={() => go(route)}
            aria-label={sealed ? "Logins (lockbox locked)" : undefined}>
            <strong>{sealed ? "🔒" : n}</strong>
            <span>{n === 1 ? one : many}</span>
          </button>
        );
      })}
    </div>
  );
}

export function ItemLine({ item }: { item: Item }) {
  const path = (item.kind === "project" || item.kind === "folder") && typeof item.data.path === "string" && item.data.path.trim()
    ? item.data.path : null;
  return (
    <li className="today-item-line">
      <button type="button" className="today-item-open" onClick={() => go(routeForItem(item))}>
        <span className={`today-kind tone-${kindTone(item.kind)}`}><KindIcon kind={item.kind} size={16} /></span>
        <span className="today-item-title">{displayTitle(item)}</span>
        <span className="today-item-sub">{itemSubLine(item)}</span>
      </button>
      {path && <FireMini path={path} title={displayTitle(item)} />}
    </li>
  );
}

function kindTone(kind: string): string {
  if (kind === "project") return "accent";
  if (kind === "note") return "saffron";
  if (kind === "subscription") return "herb";
  return "ink";
}

export function PickUpCard({ sessions, loading, now }: { sessions: SessionSummary[] | null; loading: boolean; now: number }) {
  const items = useStore((s) => s.items);
  const session = sessions?.[0];
  let body: ReactNode;
  if (!session) {
    body = <p className="today-muted">{loading || sessions === null ? "Reading Claude's history…" : "Nothing on the rail yet. Run claude in a project folder and it shows up here."}</p>;
  } else {
    const project = session.cwd ? projectsByFolder(items).get(folderKey(session.cwd)) : undefined;
    body = (
      <>
        <div className="today-pickup-head">
          <span className="today-ticket-no">{ticketNumber(session.id)}</span>
          <span className="today-pickup-title">{session.title}</span>
        </div>
        <div className="today-pickup-meta">
          {project ? (
            <button type="button" className="subs-link" onClick={() => go({ view: "project", id: project.id })}>{displayTitle(project)}</button>
          ) : session.cwd ? <span>{baseName(session.cwd)}</span> : null}
          {session.gitBranch && <span>{session.gitBranch}</span>}
          <span>{plainCount(session.promptCount, "prompt")}</span>
          <span>{relativeTime(session.updatedAt, now)}</span>
        </div>
        <div className="today-pickup-actions">
          <button type="button" className="w-button primary small" onClick={() => void resumeSession(session, project ? displayTitle(project) : undefined)}>Resume</button>
          <button type="button" className="w-button small" onClick={() => useStore.getState().openDrawer({ kind: "session", session, projectTitle: project ? displayTitle(project) : undefined })}>Read the ticket</button>
        </div>
      </>
    );
  }
  return (
    <section className="today-pickup" aria-label="Pick up where you left off">
      <div className="today-eyebrow">Pick up where you left off</div>
      {body}
    </section>
  );
}

export function Panel({ title, count, actions, children, className = "", icon }: {
  title: string; count?: ReactNode; actions?: ReactNode; children: ReactNode; className?: string; icon?: ReactNode;
}) {
  return (
    <section className={`today-panel ${className}`} aria-label={title}>
      <div className="today-panel-head">
        {icon}
        <h2>{title}</h2>
        {count !== undefined && <span className="today-panel-count">{count}</span>}
        <span className="today-panel-gap" />
        {actions}
      </div>
      {children}
    </section>
  );
}

export function LinkButton({ label, route }: { label: string; route: Route }) {
  return <button type="button" className="today-link" onClick={() => go(route)}>{label}</button>;
}

export function RefreshButton({ onClick, label = "Refresh sessions" }: { onClick: () => void; label?: string }) {
  return <button type="button" className="w-icon-button today-refresh" aria-label={label} title={label} onClick={onClick}>↻</button>;
}

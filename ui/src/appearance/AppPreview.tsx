// A still miniature of the main window in a given look: frame, sidebar, top
// bar and the chosen home layout with fixed sample content. It takes no focus
// and no clicks.
import { type CSSProperties, type ReactNode, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { Appearance } from "../look/appearance";
import { fontFor, loadFont } from "../look/fonts";
import { NAV_ENTRIES } from "../look/names";
import { fastRendering, isDark, lookVariables, showWindowControls } from "../look/variables";
import { Backdrop } from "../backdrop/Backdrop";
import { clockTime, greeting, longDate } from "../format/time";
import markUrl from "../widgets/assets/mark-small.svg";
import { fitScale, SAMPLE } from "./previewSample";

const STAGE_W = 1100;
const STAGE_H = 720;

function Mark() {
  return <img className="apv-mark" src={markUrl} alt="" width={18} height={18} draggable={false} />;
}

function Ticket({ t }: { t: (typeof SAMPLE.sessions)[number] }) {
  return (
    <div className="apv-ticket">
      <div className="apv-ticket-head"><span>{t.number}</span><span>{t.age}</span></div>
      <div className="apv-ticket-title">{t.title}</div>
      <div className="apv-ticket-sub">{t.project} · {t.branch}</div>
    </div>
  );
}

function Panel({ title, children, className }: { title?: string; children: ReactNode; className?: string }) {
  return (
    <div className={`apv-panel${className ? ` ${className}` : ""}`}>
      {title && <div className="apv-panel-title">{title}</div>}
      {children}
    </div>
  );
}

const Stations = () => (
  <Panel title="Stations">
    {SAMPLE.projects.slice(0, 3).map((p) => (
      <div key={p.title} className="apv-row"><span className="apv-dot" />{p.title}<span className="apv-mono">{p.branch}</span></div>
    ))}
  </Panel>
);
const Due = () => (
  <Panel title="Due soon">
    {SAMPLE.renewals.map((r) => <div key={r.name} className="apv-row">{r.name}<span className="apv-sub">{r.when} · {r.cost}</span></div>)}
  </Panel>
);
const Notes = () => (
  <Panel title="Recent notes">
    {SAMPLE.notes.map((n) => <div key={n} className="apv-row">{n}</div>)}
  </Panel>
);
const Rail = () => <div className="apv-rail">{SAMPLE.sessions.map((t) => <Ticket key={t.number} t={t} />)}</div>;

function Home({ look, name, now }: { look: Appearance; name: string; now: Date }) {
  const hello = `${greeting(now).replace(/\.$/, "")}${name ? `, ${name}` : ""}.`;
  const head = (
    <div className="apv-greeting">
      <div className="apv-date">{longDate(now)}</div>
      <div className="apv-hello">{hello}</div>
    </div>
  );
  const w = look.widgets;
  switch (look.home) {
    case "bento":
      return (
        <div className="apv-home">
          {head}
          <div className="apv-bento">
            {w.clock && <Panel className="apv-clock-tile"><div className="apv-big">{clockTime(now)}</div></Panel>}
            {w.rail && <Panel title="Ticket rail" className="apv-wide"><Rail /></Panel>}
            {w.stations && <Stations />}
            {w.due && <Due />}
            {w.notes && <Notes />}
            {w.stats && <Panel title="Counts"><div className="apv-big">{SAMPLE.count}</div><div className="apv-sub">things on the counter</div></Panel>}
          </div>
        </div>
      );
    case "focus":
      return (
        <div className="apv-home apv-focus">
          {w.clock && <div className="apv-huge">{clockTime(now)}</div>}
          <div className="apv-hello">{hello}</div>
          <Panel className="apv-pickup"><div className="apv-sub">Pick up where you left off</div><div>{SAMPLE.sessions[0].title}</div></Panel>
          {w.stations && <Stations />}
        </div>
      );
    case "launcher":
      return (
        <div className="apv-home">
          {head}
          <div className="apv-search">Search projects, folders and notes…</div>
          <div className="apv-apps">
            {[...SAMPLE.projects, ...SAMPLE.folders].map((p) => (
              <div key={p.title} className="apv-app"><span className="apv-app-icon">{p.title[0]}</span>{p.title}</div>
            ))}
          </div>
          {w.rail && <Rail />}
        </div>
      );
    case "board":
      return (
        <div className="apv-home">
          {head}
          <div className="apv-board">
            {(["Active", "Paused", "Shipped"] as const).map((status) => (
              <Panel key={status} title={status}>
                {SAMPLE.projects.filter((p) => p.status === status).map((p) => (
                  <div key={p.title} className="apv-card">{p.title}<span className="apv-mono">{p.branch}</span></div>
                ))}
              </Panel>
            ))}
          </div>
        </div>
      );
    case "timeline":
      return (
        <div className="apv-home">
          {head}
          <div className="apv-timeline">
            {SAMPLE.timeline.map((e) => <div key={e.text} className="apv-event"><span className="apv-sub">{e.when}</span>{e.text}</div>)}
          </div>
        </div>
      );
    default:
      return (
        <div className="apv-home">
          {head}
          {w.capture && <div className="apv-search">Jot something down…</div>}
          {w.rail && <Rail />}
          <div className="apv-columns">
            {w.stations && <Stations />}
            {w.due && <Due />}
            {w.notes && <Notes />}
          </div>
        </div>
      );
  }
}

export function AppPreview({ look, name = "", platform, label = "Preview of Vesk with these choices" }: {
  look: Appearance; name?: string; platform: string; label?: string;
}) {
  const box = useRef<HTMLDivElement>(null);
  const [scale, setScale] = useState(0.5);
  const stageW = STAGE_W / look.uiScale;
  const stageH = STAGE_H / look.uiScale;
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const measure = () => setScale(fitScale(el.clientWidth, el.clientHeight, stageW, stageH));
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const watch = new ResizeObserver(measure);
    watch.observe(el);
    return () => watch.disconnect();
  }, [stageW, stageH]);

  useEffect(() => {
    for (const role of ["display", "ui", "mono"] as const) void loadFont(fontFor(look.fonts[role], role)).catch(() => {});
  }, [look.fonts]);

  const dark = isDark(look);
  const vars = useMemo(() => lookVariables(look, dark), [look, dark]);
  const now = new Date();
  const native = look.titlebar === "native";
  const buttons = !native && showWindowControls(look, platform);
  const desktop = platform === "windows" && look.windowEffect !== "none" && look.surface !== "solid";
  const nav = NAV_ENTRIES.filter((n) => !look.hiddenNav.includes(n.id));
  const stage: CSSProperties = {
    ...(vars as CSSProperties),
    width: stageW,
    height: stageH,
    transform: `translate(-50%, -50%) scale(${scale})`,
    fontSize: 14,
  };

  return (
    <div className="apv-box" ref={box} role="img" aria-label={label}>
      {desktop && <div className="apv-desktop" aria-hidden />}
      <div
        className="apv-stage"
        aria-hidden
        inert
        style={stage}
        data-theme={dark ? "dark" : "light"}
        data-palette={look.theme}
        data-surface={look.surface}
        data-density={look.density}
        data-motion={look.motion}
        data-render={fastRendering(look) ? "fast" : "quality"}
        data-tickets={look.tickets}
        data-tilt={look.ticketTilt ? "on" : "off"}
        data-sidebar={look.sidebar}
        data-bg={look.background.kind}
        data-effect={look.windowEffect}
        data-titlebar={look.titlebar}
      >
        <Backdrop contained appearance={look} />
        {native && (
          <div className="apv-native-bar" data-platform={platform}>
            {platform === "windows" && <Mark />}
            <span>Vesk</span>
            <span className="apv-native-marks">{platform === "windows" ? "–  ▢  ✕" : "✕"}</span>
          </div>
        )}
        <div className="apv-window">
          <aside className="apv-sidebar">
            <div className="apv-brand"><Mark />{look.sidebar === "full" && <span>vesk</span>}</div>
            {[{ id: "today", label: "Today" }, ...nav].map((n, i) => (
              <div key={n.id} className="apv-nav" data-current={i === 0 || undefined}>
                <span className="apv-nav-icon">{n.label[0]}</span>
                {look.sidebar === "full" && <span>{n.label}</span>}
              </div>
            ))}
          </aside>
          <div className="apv-main">
            <div className="apv-top">
              <div className="apv-top-search">Search or run a command <span className="apv-key">Ctrl K</span></div>
              <span className="apv-new">New</span>
              {buttons && (
                <span className={`apv-winbuttons${platform === "linux" ? " rounded" : ""}`}>
                  <span>–</span><span>▢</span><span className="close">✕</span>
                </span>
              )}
            </div>
            <Home look={look} name={name.trim()} now={now} />
          </div>
        </div>
      </div>
    </div>
  );
}

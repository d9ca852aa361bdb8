// Look controls for panels, backdrop, window, shape, feel, sidebar and home.
import { type CSSProperties, useState } from "react";
import { GLASS_DEFAULTS, BACKGROUND_DEFAULTS, defaultAppearance, type Appearance } from "../look/appearance";
import { HOMES, NAV_ENTRIES, PACKS, WIDGETS } from "../look/names";
import { fastRendering, isDark } from "../look/variables";
import type { WidgetId } from "../look/vocabulary";
import { PackThumb } from "../backdrop/PackArt";
import { dailyPack } from "../backdrop/packs";
import { useImage } from "../backdrop/imageCache";
import { baseName } from "../format/paths";
import { api } from "../bridge/api";
import { chooseWallpaper } from "../bridge/dialogs";
import { errorText } from "../bridge/errorText";
import { ChoiceChips, Note, OptionCard, Section, Slider, SwitchRow } from "./blocks";
import { type ControlProps, sideVars } from "./lookControls";
import { BACKGROUNDS, DENSITIES, EFFECTS, percent, pixels, platformName, SURFACES } from "./logic";
import { HomeDrawing } from "./HomeDrawing";

const D = defaultAppearance();

export function SurfaceControl({ look, onChange }: ControlProps) {
  const vars = sideVars(look.theme, isDark(look));
  return (
    <div className="ap-field">
      <span className="ap-label" id="ap-surface">Panel surface</span>
      <div className="ap-cards ap-cards-three" role="radiogroup" aria-labelledby="ap-surface">
        {SURFACES.map((s) => (
          <OptionCard key={s.id} group="ap-surface" checked={look.surface === s.id} onSelect={() => onChange({ surface: s.id })}>
            <span className="ap-thumb" data-art="mesh" style={vars} aria-hidden>
              <span className="ap-specimen-pane" data-surface={s.id} />
            </span>
            <span className="ap-card-title">{s.name}</span>
            <span className="ap-card-blurb">{s.blurb}</span>
          </OptionCard>
        ))}
      </div>
    </div>
  );
}

export function GlassControl({ look, onChange, withSurface = false }: ControlProps & { withSurface?: boolean }) {
  const solid = look.surface === "solid";
  const g = look.glass;
  const set = (part: Partial<Appearance["glass"]>) => onChange({ glass: { ...g, ...part } });
  return (
    <>
      {withSurface && <SurfaceControl look={look} onChange={onChange} />}
      <Section title="Glass" off={solid}>
        {solid && <Note>These tune glass and acrylic panels. Pick one of those to use them.</Note>}
        <ChoiceChips
          label="Rendering"
          variant="seg"
          value={look.rendering}
          onChange={(rendering) => onChange({ rendering })}
          options={[{ value: "auto", label: "Auto" }, { value: "quality", label: "Quality" }, { value: "fast", label: "Fast" }]}
          hint={fastRendering(look)
            ? "No blur behind panels: the tint stays, scrolling stays smooth. Auto picks this on Linux, where blur is painted on the CPU."
            : "Blur behind panels. On Linux this makes scrolling under glass stutter; pick Fast to keep the tint and drop the blur."}
        />
        <Slider label="Blur" value={g.blur} min={0} max={48} step={1} format={pixels} defaultValue={GLASS_DEFAULTS.blur} disabled={solid} onChange={(blur) => set({ blur })} />
        <Slider label="Opacity" value={g.opacity} min={0.15} max={1} format={percent} defaultValue={GLASS_DEFAULTS.opacity} disabled={solid} onChange={(opacity) => set({ opacity })} />
        <Slider label="Saturation" value={g.saturation} min={1} max={2.2} format={percent} defaultValue={GLASS_DEFAULTS.saturation} disabled={solid} onChange={(saturation) => set({ saturation })} />
        <Slider label="Edge highlight" value={g.edge} min={0} max={1} format={percent} defaultValue={GLASS_DEFAULTS.edge} disabled={solid} onChange={(edge) => set({ edge })} />
        <Slider
          label="Noise" value={g.noise} min={0} max={1} format={percent} defaultValue={GLASS_DEFAULTS.noise}
          disabled={look.surface !== "acrylic"} hint={look.surface === "glass" ? "Acrylic only." : undefined}
          onChange={(noise) => set({ noise })}
        />
      </Section>
      <Section title="Finish">
        <Slider
          label="Sheen" value={g.sheen} min={0} max={1} format={percent} defaultValue={GLASS_DEFAULTS.sheen}
          hint={solid ? "A softer version shows on solid panels." : "A soft gloss along the top of panels."}
          onChange={(sheen) => set({ sheen })}
        />
        <Slider
          label="Accent tint" value={g.tint} min={0} max={1} format={percent} defaultValue={GLASS_DEFAULTS.tint}
          hint="Warms panels with a little of the accent." onChange={(tint) => set({ tint })}
        />
      </Section>
    </>
  );
}

export function BackgroundControl({ look, onChange }: ControlProps) {
  const bg = look.background;
  const vars = sideVars(look.theme, isDark(look));
  const set = (part: Partial<Appearance["background"]>) => onChange({ background: { ...bg, ...part } });
  return (
    <div className="ap-field">
      <span className="ap-label" id="ap-bg">Background</span>
      <div className="ap-cards ap-cards-four" role="radiogroup" aria-labelledby="ap-bg">
        {BACKGROUNDS.map((b) => (
          <OptionCard key={b.id} group="ap-bg" checked={bg.kind === b.id} onSelect={() => set({ kind: b.id })} className="ap-bg-card">
            <span className="ap-thumb" data-art={b.id} style={vars} aria-hidden>
              {b.id === "pack" && <PackThumb pack={bg.pack} />}
            </span>
            <span className="ap-card-title">{b.name}</span>
          </OptionCard>
        ))}
      </div>
      {bg.kind === "image" && <PictureControl look={look} onChange={onChange} />}
      {bg.kind === "pack" && <WallpaperControl look={look} onChange={onChange} />}
      {bg.kind !== "plain" && bg.kind !== "image" && (
        <Slider label="Strength" value={bg.intensity} min={0} max={1} format={percent} defaultValue={BACKGROUND_DEFAULTS.intensity} onChange={(intensity) => set({ intensity })} />
      )}
      {(bg.kind === "aurora" || bg.kind === "pack") && (
        <Slider
          label="Drift" value={bg.speed} min={0} max={1} defaultValue={BACKGROUND_DEFAULTS.speed}
          format={(v) => (v < 0.005 ? "Still" : percent(v))}
          hint="How fast the light moves. It stays still with reduced motion."
          onChange={(speed) => set({ speed })}
        />
      )}
      {bg.kind === "plain" && look.surface !== "solid" && (
        <Note>Glass needs something behind it to soften. Try a gradient, mesh or aurora.</Note>
      )}
    </div>
  );
}

export function WallpaperControl({ look, onChange }: ControlProps) {
  const bg = look.background;
  const vars = sideVars(look.theme, isDark(look));
  const today = PACKS.find((p) => p.id === dailyPack())?.name ?? "";
  const set = (pack: string) => onChange({ background: { ...bg, pack } });
  return (
    <div className="ap-field">
      <span className="ap-label" id="ap-packs">Wallpaper</span>
      <div className="ap-cards ap-cards-four" role="radiogroup" aria-labelledby="ap-packs">
        {PACKS.map((p) => (
          <OptionCard key={p.id} group="ap-pack" checked={bg.pack === p.id} onSelect={() => set(p.id)} title={p.name} className="ap-bg-card">
            <span className="ap-thumb" style={vars} aria-hidden><PackThumb pack={p.id} /></span>
            <span className="ap-card-title">{p.name}</span>
          </OptionCard>
        ))}
        <OptionCard group="ap-pack" checked={bg.pack === "daily"} onSelect={() => set("daily")} title={`A different one each day. Today: ${today}.`} className="ap-bg-card">
          <span className="ap-thumb" style={vars} aria-hidden><PackThumb pack="daily" /></span>
          <span className="ap-card-title">Of the day <span className="ap-badge">Today</span></span>
        </OptionCard>
      </div>
    </div>
  );
}

export function PictureControl({ look, onChange }: ControlProps) {
  const bg = look.background;
  const url = useImage(bg.image);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const set = (part: Partial<Appearance["background"]>) => onChange({ background: { ...bg, ...part } });
  const choose = async () => {
    setError(null);
    const path = await chooseWallpaper();
    if (!path) return;
    setBusy(true);
    try {
      const image = await api.wallpaperImport(path);
      onChange({ background: { ...bg, kind: "image", image } });
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="ap-picture">
      <div className="ap-picture-row">
        <span className="ap-picture-thumb" style={url ? { backgroundImage: `url("${url.replace(/["\\\n]/g, encodeURIComponent)}")` } : undefined} aria-hidden />
        <div>
          <div className="ap-card-title">{bg.image ? baseName(bg.image) : "No picture yet"}</div>
          <p className="ap-hint">{bg.image ? "Vesk keeps its own copy, so the original can move." : "PNG, JPEG, WebP or AVIF. Vesk keeps a copy."}</p>
        </div>
        <button type="button" className="ap-button" disabled={busy} onClick={() => void choose()}>
          {busy ? "Copying…" : bg.image ? "Change" : "Choose image"}
        </button>
        {bg.image && <button type="button" className="ap-button" onClick={() => set({ image: null })}>Remove</button>}
      </div>
      {error && <Note tone="warn">{error}</Note>}
      <Slider label="Veil" value={bg.veil} min={0} max={1} format={percent} defaultValue={BACKGROUND_DEFAULTS.veil} hint="Washes the picture toward your theme so text stays readable." onChange={(veil) => set({ veil })} />
      <Slider label="Blur" value={bg.blur} min={0} max={40} step={1} format={pixels} defaultValue={BACKGROUND_DEFAULTS.blur} onChange={(blur) => set({ blur })} />
    </div>
  );
}

export function WindowMaterialControl({ look, onChange, platform }: ControlProps & { platform: string }) {
  if (platform !== "windows") {
    return (
      <Note>
        Window materials are a Windows feature. On {platformName(platform)}, Vesk draws its glass itself, so your surface and background settings still apply.
      </Note>
    );
  }
  return (
    <div className="ap-field">
      <span className="ap-label" id="ap-effect">Window material</span>
      <div className="ap-rows" role="radiogroup" aria-labelledby="ap-effect">
        {EFFECTS.map((e) => (
          <label key={e.id} className="ap-radio-row" data-checked={look.windowEffect === e.id || undefined}>
            <input type="radio" name="ap-effect" checked={look.windowEffect === e.id} onChange={() => onChange({ windowEffect: e.id })} />
            <span className="ap-card-title">{e.name}</span>
            <span className="ap-card-blurb">{e.blurb}</span>
            {e.badge && <span className="ap-badge">{e.badge}</span>}
          </label>
        ))}
      </div>
      {look.windowEffect !== "none" && look.surface === "solid" && (
        <Note>Materials show through glass and acrylic panels. With solid panels you'll hardly see it.</Note>
      )}
    </div>
  );
}

function DensityIcon({ gap }: { gap: number }) {
  return (
    <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden>
      {[0, 1, 2].map((i) => <line key={i} x1="2" x2="14" y1={8 + (i - 1) * gap} y2={8 + (i - 1) * gap} stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" />)}
    </svg>
  );
}

/** Corner radius, density and interface size, without a heading of their own. */
export function ShapeFields({ look, onChange }: ControlProps) {
  const r = look.radius;
  return (
    <>
      <div className="ap-radius">
        <Slider label="Corner radius" value={r} min={0} max={22} step={1} format={pixels} defaultValue={D.radius} onChange={(radius) => onChange({ radius })} />
        <span className="ap-corners" aria-hidden>
          <span style={{ borderRadius: Math.round(r * 0.67) }} />
          <span style={{ borderRadius: r }} />
          <span style={{ borderRadius: Math.round(r * 1.55) }} />
        </span>
      </div>
      <ChoiceChips
        label="Density"
        value={look.density}
        onChange={(density) => onChange({ density })}
        hint="How much room rows, cards and lists get."
        options={DENSITIES.map((d) => ({ value: d.id, label: d.name, icon: <DensityIcon gap={d.gap} /> }))}
      />
      <Slider
        label="Interface size" value={look.uiScale} min={0.8} max={1.3} step={0.05} format={percent} defaultValue={D.uiScale}
        commit="release" hint="Everything bigger or smaller, like zooming in." onChange={(uiScale) => onChange({ uiScale })}
      />
    </>
  );
}

export function ShapeControl({ look, onChange }: ControlProps) {
  return <Section title="Shape and size"><ShapeFields look={look} onChange={onChange} /></Section>;
}

export function MotionFields({ look, onChange }: ControlProps) {
  return (
    <>
      <ChoiceChips
        label="Motion" variant="seg" value={look.motion} onChange={(motion) => onChange({ motion })}
        hint="Reduced turns animation off everywhere in Vesk, whatever your system says."
        options={[{ value: "full", label: "Full" }, { value: "reduced", label: "Reduced" }]}
      />
      <Slider label="Paper grain" value={look.grain} min={0} max={1} format={percent} defaultValue={D.grain} hint="A fine texture over everything, like matte paper." onChange={(grain) => onChange({ grain })} />
    </>
  );
}

export function TicketFields({ look, onChange }: ControlProps) {
  return (
    <>
      <ChoiceChips
        label="Tickets" variant="seg" value={look.tickets} onChange={(tickets) => onChange({ tickets })}
        options={[{ value: "paper", label: "Paper" }, { value: "glass", label: "Glass" }]}
      />
      <SwitchRow
        label="Hang them a little crooked" hint="Each ticket tilts a degree or so, like on a real rail."
        checked={look.ticketTilt} onChange={(ticketTilt) => onChange({ ticketTilt })}
      />
    </>
  );
}

export function FeelControl({ look, onChange }: ControlProps) {
  return (
    <Section title="Feel">
      <MotionFields look={look} onChange={onChange} />
      <TicketFields look={look} onChange={onChange} />
    </Section>
  );
}

export function SidebarStyleField({ look, onChange }: ControlProps) {
  return (
    <ChoiceChips
      label="Sidebar" variant="seg" value={look.sidebar} onChange={(sidebar) => onChange({ sidebar })}
      options={[{ value: "full", label: "Full" }, { value: "compact", label: "Icons only" }]}
    />
  );
}

/** Who draws the title bar, and whether Vesk's own shows window buttons. */
export function TitleBarFields({ look, onChange, platform }: ControlProps & { platform: string }) {
  const linux = platform === "linux";
  const native = look.titlebar === "native";
  return (
    <>
      <ChoiceChips
        label="Title bar" variant="seg" value={look.titlebar} onChange={(titlebar) => onChange({ titlebar })}
        hint={`Vesk's own tucks the window buttons into the top bar. ${linux
          ? "Native uses your desktop's own title bar, which suits tiling window managers."
          : "Native uses the standard Windows title bar."}`}
        options={[{ value: "custom", label: "Vesk's own" }, { value: "native", label: "Native" }]}
      />
      <ChoiceChips
        label="Window buttons" variant="seg" value={look.windowControls} disabled={native}
        onChange={(windowControls) => onChange({ windowControls })}
        hint={native
          ? "The native title bar has its own buttons, so these are off."
          : `Automatic ${linux ? "hides them, since your window manager has its own" : "shows them"}. Hidden buttons leave closing to the window manager or the tray menu.`}
        options={[{ value: "auto", label: "Automatic" }, { value: "show", label: "Show" }, { value: "hide", label: "Hide" }]}
      />
    </>
  );
}

export function WindowControl({ look, onChange, platform }: ControlProps & { platform: string }) {
  return (
    <Section title="Window">
      <SidebarStyleField look={look} onChange={onChange} />
      <TitleBarFields look={look} onChange={onChange} platform={platform} />
    </Section>
  );
}

/** One switch per hideable sidebar entry, on while it shows. */
export function SidebarEntrySwitches({ look, onChange }: ControlProps) {
  return (
    <div role="group" aria-label="Sidebar entries">
      {NAV_ENTRIES.map((n) => (
        <SwitchRow
          key={n.id} label={n.label} hint={n.hint} checked={!look.hiddenNav.includes(n.id)}
          onChange={(on) => {
            const hidden = new Set(look.hiddenNav);
            if (on) hidden.delete(n.id);
            else hidden.add(n.id);
            onChange({ hiddenNav: NAV_ENTRIES.map((e) => e.id).filter((id) => hidden.has(id)) });
          }}
        />
      ))}
    </div>
  );
}

export function SidebarEntriesControl({ look, onChange }: ControlProps) {
  return (
    <Section title="Sidebar items">
      <h4 className="ap-subhead">In the sidebar</h4>
      <SidebarEntrySwitches look={look} onChange={onChange} />
    </Section>
  );
}

export function HomeLayoutControl({ look, onChange }: ControlProps) {
  return (
    <div className="ap-field">
      <span className="ap-label" id="ap-home">Home layout</span>
      <div className="ap-cards ap-cards-three" role="radiogroup" aria-labelledby="ap-home">
        {HOMES.map((h) => (
          <OptionCard key={h.id} group="ap-home" checked={look.home === h.id} onSelect={() => onChange({ home: h.id })}>
            <span className="ap-thumb ap-home-thumb" style={sideVars(look.theme, isDark(look)) as CSSProperties} aria-hidden>
              <HomeDrawing layout={h.id} />
            </span>
            <span className="ap-card-title">{h.name}</span>
            <span className="ap-card-blurb">{h.blurb}</span>
          </OptionCard>
        ))}
      </div>
    </div>
  );
}

const WIDGET_GLYPHS: Record<WidgetId, string> = {
  clock: "◷", capture: "✎", rail: "▤", stations: "▦", pinned: "★", due: "◴", notes: "☰", lockbox: "⚿", stats: "#",
};

export function HomeWidgetsControl({ look, onChange, only, label = "Home widgets" }: ControlProps & { only?: readonly WidgetId[]; label?: string }) {
  const shown = only ? WIDGETS.filter((w) => only.includes(w.id)) : WIDGETS;
  return (
    <div role="group" aria-label={label} className="ap-field">
      {shown.map((w) => (
        <SwitchRow
          key={w.id} icon={WIDGET_GLYPHS[w.id]} label={w.name} hint={w.blurb} checked={look.widgets[w.id]}
          onChange={(on) => onChange({ widgets: { ...look.widgets, [w.id]: on } })}
        />
      ))}
    </div>
  );
}

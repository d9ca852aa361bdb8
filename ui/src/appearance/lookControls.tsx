// Look controls for the whole look: presets, light or dark, theme, accent,
// fonts and look codes. Each takes the look and reports a partial change.
import { type CSSProperties, useEffect, useRef, useState } from "react";
import type { Appearance } from "../look/appearance";
import { type Font, fontFamily, fontFor, fontsFor, loadFont } from "../look/fonts";
import { decodeLook, encodeLook, LOOK_CODE_ERROR } from "../look/lookCode";
import { LOOKS, withLook } from "../look/looks";
import { ACCENTS, paletteFor, THEMES, themeOf } from "../look/themes";
import { isDark } from "../look/variables";
import type { FontRole } from "../look/vocabulary";
import { greeting } from "../format/time";
import { api } from "../bridge/api";
import { errorText } from "../bridge/errorText";
import { ChoiceChips, Field, Note, OptionCard, Swatch } from "./blocks";
import {
  chosenPreset, contrastNotes, FONT_ROLE_NAMES, hexFromField, normalHex, SURFACES, themeChange,
} from "./logic";

export type LookChange = Partial<Appearance>;
export interface ControlProps {
  look: Appearance;
  onChange: (change: LookChange) => void;
}

const ignore = (p: Promise<unknown>) => void p.catch(() => {});
const loadFonts = (look: Appearance) => {
  ignore(loadFont(fontFor(look.fonts.display, "display")));
  ignore(loadFont(fontFor(look.fonts.ui, "ui")));
  ignore(loadFont(fontFor(look.fonts.mono, "mono")));
};

/** A theme side's colours as card-local variables. */
export function sideVars(themeId: string, dark: boolean): CSSProperties {
  const p = paletteFor(themeId, dark);
  return {
    "--t-bg": p.bg, "--t-surface": p.surface, "--t-ink": p.ink, "--t-sub": p.sub, "--t-border": p.border,
    "--t-paper": p.paper, "--t-glow1": p.glow[0], "--t-glow2": p.glow[1], "--t-glow3": p.glow[2],
  } as CSSProperties;
}

export function LookPresets({ look, onPick }: { look: Appearance; onPick: (id: string) => void }) {
  const chosen = chosenPreset(look);
  const dark = isDark(look);
  useEffect(() => {
    for (const l of LOOKS) loadFonts(withLook(look, l.id));
    // Once per showing: the presets' fonts don't change with the look.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return (
    <div className="ap-field">
      <span className="ap-label" id="ap-presets">Start from a look</span>
      <div className="ap-cards ap-cards-wide" role="radiogroup" aria-labelledby="ap-presets">
        {LOOKS.map((l) => {
          const applied = withLook(look, l.id);
          const d = l.changes.mode === "dark" || (l.changes.mode === undefined && dark);
          const p = paletteFor(applied.theme, d);
          const accent = applied.accent ?? themeOf(applied.theme).accent[d ? "dark" : "light"];
          const surface = SURFACES.find((s) => s.id === applied.surface)!;
          return (
            <OptionCard key={l.id} group="ap-preset" checked={chosen === l.id} onSelect={() => onPick(l.id)}>
              <span
                className="ap-scene"
                data-bg={applied.background.kind}
                data-surface={applied.surface}
                style={{ ...sideVars(applied.theme, d), "--t-radius": `${Math.max(2, applied.radius * 0.7)}px` } as CSSProperties}
                aria-hidden
              >
                <span className="ap-scene-pane" style={{ fontFamily: fontFamily(fontFor(applied.fonts.display, "display"), "display") }}>
                  Aa
                  <span className="ap-scene-bar" style={{ background: accent }} />
                </span>
              </span>
              <span className="ap-card-title">{l.name}</span>
              <span className="ap-card-blurb">{l.blurb}</span>
              <span className="ap-card-foot">
                <span className="ap-strip">
                  {[p.bg, p.surface, accent, p.paper].map((c, i) => <Swatch key={i} colour={c} size={12} />)}
                </span>
                <span className="ap-card-tag">{surface.name}</span>
              </span>
            </OptionCard>
          );
        })}
      </div>
    </div>
  );
}

export function ModeControl({ look, onChange }: ControlProps) {
  return (
    <ChoiceChips
      label="Light or dark"
      variant="seg"
      value={look.mode}
      onChange={(mode) => onChange({ mode })}
      options={[
        { value: "system", label: "System", title: "Follow your computer's setting" },
        { value: "light", label: "Light", title: "Morning prep" },
        { value: "dark", label: "Dark", title: "After service" },
      ]}
    />
  );
}

export function ThemeControl({ look, onChange, withMode = false }: ControlProps & { withMode?: boolean }) {
  const dark = isDark(look);
  useEffect(() => {
    for (const t of THEMES) ignore(loadFont(fontFor(t.fonts.display, "display")));
  }, []);
  return (
    <>
      {withMode && <ModeControl look={look} onChange={onChange} />}
      <div className="ap-field">
        <span className="ap-label" id="ap-themes">Theme</span>
        <div className="ap-cards" role="radiogroup" aria-labelledby="ap-themes">
          {THEMES.map((t) => (
            <OptionCard
              key={t.id}
              group="ap-theme"
              className="ap-theme-card"
              checked={look.theme === t.id}
              onSelect={() => onChange(themeChange(look, t.id))}
            >
              <span className="ap-theme-face" style={sideVars(t.id, dark)}>
                <span className="ap-theme-name" style={{ fontFamily: fontFamily(fontFor(t.fonts.display, "display"), "display") }}>
                  {t.name}
                </span>
                <span className="ap-theme-dot" style={{ background: t.accent[dark ? "dark" : "light"] }} />
              </span>
              <span className="ap-card-blurb">{t.blurb}</span>
            </OptionCard>
          ))}
        </div>
      </div>
    </>
  );
}

export function AccentControl({ look, onChange }: ControlProps) {
  const theme = themeOf(look.theme);
  const current = look.accent ? normalHex(look.accent) : null;
  const [text, setText] = useState(current ?? "");
  useEffect(() => setText(current ?? ""), [current]);
  const shown = current ?? theme.accent[isDark(look) ? "dark" : "light"];
  return (
    <div className="ap-field">
      <span className="ap-label" id="ap-accent">Accent colour</span>
      <div className="ap-accents" role="group" aria-labelledby="ap-accent">
        <button
          type="button"
          className="ap-accent-own"
          aria-pressed={current === null}
          title={`The accent ${theme.name} was made with`}
          onClick={() => onChange({ accent: null })}
        >
          <Swatch colour={theme.accent[isDark(look) ? "dark" : "light"]} size={18} /> Theme's own
        </button>
        {ACCENTS.map((a) => (
          <button
            key={a.id}
            type="button"
            className="ap-accent-dot"
            aria-label={a.name}
            title={a.name}
            aria-pressed={current === normalHex(a.hex)}
            onClick={() => onChange({ accent: normalHex(a.hex) })}
          >
            <Swatch colour={a.hex} size={22} />
          </button>
        ))}
        <span className="ap-accent-custom">
          <span className="ap-aside">Your own</span>
          <input
            type="color"
            aria-label="Pick your own accent colour"
            title="Pick your own colour"
            value={normalHex(shown)}
            onChange={(e) => onChange({ accent: normalHex(e.currentTarget.value) })}
          />
          <input
            className="ap-hex"
            type="text"
            maxLength={7}
            spellCheck={false}
            aria-label="Accent hex code"
            aria-description="A six-digit hex code, like #c0652f"
            placeholder="#c0652f"
            value={text}
            onChange={(e) => {
              const value = e.currentTarget.value;
              setText(value);
              const hex = hexFromField(value);
              if (hex && hex !== current) onChange({ accent: hex });
            }}
            onBlur={() => setText(current ?? "")}
            onKeyDown={(e) => {
              if (e.key === "Enter") e.currentTarget.blur();
            }}
          />
        </span>
      </div>
      {contrastNotes(look).map((n) => <Note key={n.mode}>{n.text}</Note>)}
    </div>
  );
}

/** Loads a font once its card comes near the visible area. */
function useNearView(load: () => void) {
  const ref = useRef<HTMLLabelElement>(null);
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof IntersectionObserver === "undefined") return;
    const seen = new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting)) {
        load();
        seen.disconnect();
      }
    }, { rootMargin: "160px" });
    seen.observe(el);
    return () => seen.disconnect();
  }, [load]);
  return ref;
}

function FontCard({ font, role, checked, onSelect }: { font: Font; role: FontRole; checked: boolean; onSelect: () => void }) {
  const load = useRef(() => ignore(loadFont(font))).current;
  const ref = useNearView(load);
  return (
    <span ref={ref as never} className="ap-font-slot">
      <OptionCard group={`ap-font-${role}`} checked={checked} onSelect={onSelect} onHover={load} className="ap-font-card">
        <span className="ap-font-name" style={{ fontFamily: fontFamily(font, role) }}>{font.name}</span>
        <span className="ap-card-blurb">{font.note}</span>
      </OptionCard>
    </span>
  );
}

export function FontControl({ look, onChange, name = "" }: ControlProps & { name?: string }) {
  const [role, setRole] = useState<FontRole>("display");
  useEffect(() => loadFonts(look), [look]);
  const theme = themeOf(look.theme);
  const names = [fontFor(look.fonts.display, "display"), fontFor(look.fonts.ui, "ui"), fontFor(look.fonts.mono, "mono")];
  const roleName = FONT_ROLE_NAMES.find((r) => r.role === role)!;
  const own = look.fonts.display !== theme.fonts.display || look.fonts.ui !== theme.fonts.ui || look.fonts.mono !== theme.fonts.mono;
  const trimmed = name.trim();
  return (
    <div className="ap-field">
      <div className="ap-specimen">
        <p className="ap-specimen-display" style={{ fontFamily: fontFamily(names[0], "display") }}>
          {greeting().replace(/\.$/, "")}{trimmed ? `, ${trimmed}` : ""}.
        </p>
        <p style={{ fontFamily: fontFamily(names[1], "ui") }}>Three sessions ran today, and one renewal is due on Friday.</p>
        <p className="ap-specimen-mono" style={{ fontFamily: fontFamily(names[2], "mono") }}>~/code/vesk · main · #A1F3</p>
        <p className="ap-aside">{names.map((f) => f.name).join(" · ")}</p>
      </div>
      <ChoiceChips
        label="Font to change"
        variant="seg"
        value={role}
        onChange={setRole}
        hint={roleName.blurb}
        options={FONT_ROLE_NAMES.map((r) => ({ value: r.role, label: r.name }))}
      />
      {own && (
        <button type="button" className="ap-button" onClick={() => onChange({ fonts: { ...theme.fonts } })}>
          Use {theme.name}'s fonts
        </button>
      )}
      <div className="ap-cards ap-font-cards" role="radiogroup" aria-label={roleName.name}>
        {fontsFor(role).map((f) => (
          <FontCard
            key={f.id}
            font={f}
            role={role}
            checked={look.fonts[role] === f.id}
            onSelect={() => onChange({ fonts: { ...look.fonts, [role]: f.id } })}
          />
        ))}
      </div>
    </div>
  );
}

export function LookCodeControl({ look, onChange }: ControlProps) {
  const [copied, setCopied] = useState(false);
  const [code, setCode] = useState("");
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    if (!copied) return;
    const t = setTimeout(() => setCopied(false), 1800);
    return () => clearTimeout(t);
  }, [copied]);
  return (
    <div className="ap-field ap-code">
      <button
        type="button"
        className="ap-button"
        onClick={() => {
          setError(null);
          api.copy(encodeLook(look)).then(() => setCopied(true), (e: unknown) => setError(errorText(e)));
        }}
      >
        {copied ? "Copied" : "Copy my look code"}
      </button>
      <form
        className="ap-code-form"
        onSubmit={(e) => {
          e.preventDefault();
          const decoded = decodeLook(code, look);
          if (!decoded) {
            setError(LOOK_CODE_ERROR);
            return;
          }
          setError(null);
          setCode("");
          onChange(decoded);
        }}
      >
        <Field label="Paste a look code" htmlFor="ap-code-input">
          <input
            id="ap-code-input"
            className="ap-input"
            type="text"
            spellCheck={false}
            autoComplete="off"
            value={code}
            onChange={(e) => setCode(e.currentTarget.value)}
          />
        </Field>
        <button type="submit" className="ap-button ap-primary" disabled={code.trim() === ""}>Use this look</button>
      </form>
      {error && <Note tone="warn">{error}</Note>}
    </div>
  );
}

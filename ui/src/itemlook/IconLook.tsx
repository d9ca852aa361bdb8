// Drawing an item's look: its icon part and its styled title.
//
// IconLook props: icon (an icon part), size (20).
// ItemIcon props: item, size (20), onlyCustom? (nothing without an icon part), fallback?.
// StyledTitle props: title (a title part), text.
// ItemTitle props: item, text (usually its display title).
import { type CSSProperties, type ReactNode, useEffect, useState } from "react";
import { FONTS, loadFont } from "../look/fonts";
import { useStore } from "../store/store";
import "./itemlook.css";
import type { Item } from "../store/types";
import { KindIcon } from "./KindIcon";
import { SiteIcon } from "./SiteIcon";
import { kindIcons } from "./kindIcons";
import { useGlyphs } from "./iconSet";
import { type IconPart, readLook, type TitlePart, tintOf, titleStyle } from "./readLook";
import { FACES } from "./vocabulary";

const loadPictures = () => import("./picture");

/** The source at once for "none"; otherwise the processed picture once ready, or the source when that fails. */
export function EffectPicture({ source, effect, size }: { source: string | Promise<string>; effect: string; size: number }) {
  const [shown, setShown] = useState<string | null>(typeof source === "string" && effect === "none" ? source : null);
  useEffect(() => {
    let live = true;
    let original: string | null = null;
    Promise.resolve(source)
      .then((src) => {
        original = src;
        if (effect === "none") return src;
        return loadPictures().then((m) => m.applyEffect(src, effect));
      })
      .then((done) => { if (live) setShown(done); }, () => { if (live) setShown(original); });
    return () => { live = false; };
  }, [source, effect]);
  if (!shown) return null;
  return <img className="ilook-picture" src={shown} width={size} height={size} alt="" draggable={false} />;
}

function EmojiPicture({ emoji, effect, size }: { emoji: string; effect: string; size: number }) {
  const [source] = useState(() => loadPictures().then((m) => m.emojiPicture(emoji)));
  return <EffectPicture source={source} effect={effect} size={size} />;
}

export function IconLook({ icon, size = 20 }: { icon: IconPart; size?: number }) {
  const glyphs = useGlyphs();
  const tint = tintOf(icon.bg);
  let bg = tint.bg;
  let fg = tint.fg;
  let tinted = tint.id !== "none";
  let inner: ReactNode;
  if (icon.kind === "icon") {
    // Until the set has loaded, an empty square of the right size holds the place.
    const Glyph = glyphs ? glyphs[icon.value] ?? kindIcons.project : null;
    if (icon.effect === "invert") {
      bg = tint.fg ?? "var(--ink, #1e1a15)";
      fg = tint.id === "none" ? "var(--bg, #f4efe6)" : tint.bg;
      tinted = true;
    }
    inner = Glyph ? <Glyph size={Math.round(size * 0.74)} weight="duotone" aria-hidden /> : null;
  } else if (icon.kind === "emoji") {
    inner = icon.effect === "dither" || icon.effect === "pixel"
      ? <EmojiPicture key={icon.value} emoji={icon.value} effect={icon.effect} size={size} />
      : <span className={`emoji fx-${icon.effect}`} aria-hidden>{icon.value}</span>;
  } else {
    inner = <EffectPicture source={icon.value} effect={icon.effect} size={size} />;
  }
  const style: Record<string, string> = { "--ilook-size": `${size}px`, "--ilook-bg": bg };
  if (fg) style["--ilook-fg"] = fg;
  const className = `ilook${tinted ? " tinted" : ""}${icon.effect === "pixel" ? " pixel" : ""}`;
  return <span className={className} style={style as CSSProperties} aria-hidden>{inner}</span>;
}

export function ItemIcon({ item, size = 20, onlyCustom, fallback }: {
  item: Item; size?: number; onlyCustom?: boolean; fallback?: ReactNode;
}) {
  const unlocked = useStore((s) => s.vault.unlocked);
  const look = readLook(item);
  if (look.icon) return <IconLook icon={look.icon} size={size} />;
  if (onlyCustom) return null;
  const behind = fallback ?? <KindIcon kind={item.kind} size={size} />;
  const url = item.data?.url;
  if (item.kind === "secret" && typeof url === "string" && url.trim() !== "" && unlocked && !item.locked) {
    return <SiteIcon address={url} size={size} fallback={behind} />;
  }
  return <>{behind}</>;
}

const WAVE_MAX = 40;

export function StyledTitle({ title, text }: { title: TitlePart; text: string }) {
  useEffect(() => loadTitleFace(title.font), [title.font]);
  const { vars, className } = titleStyle(title);
  const chars = Array.from(text);
  const wave = title.animation === "wave" && chars.length <= WAVE_MAX;
  return (
    <span className={className} style={vars as CSSProperties}>
      {wave
        ? chars.map((ch, i) => (
          <span key={i} className="t-char" style={{ "--i": i } as CSSProperties}>{ch === " " ? "\u00a0" : ch}</span>
        ))
        : text}
    </span>
  );
}

/** Links a title face's sheet from the font table, then asks for the face; failures leave the fallback face. */
export function loadTitleFace(font: string | undefined): void {
  const face = FACES.find((f) => f.id === font);
  const entry = FONTS.find((f) => f.id === font);
  if (!face || !entry?.face || typeof document === "undefined") return;
  // A family without its sheet has no faces to load, so the sheet comes first.
  loadFont(entry)
    .then(() => document.fonts?.load(`1em ${face.family}`))
    .catch(() => {});
}

export function ItemTitle({ item, text }: { item: Item; text: string }) {
  const title = readLook(item).title;
  if (!title) return <>{text}</>;
  return <StyledTitle title={title} text={text} />;
}

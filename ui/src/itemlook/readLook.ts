// Reads the look stored in an item's data, tolerating anything, and turns
// its parts into colours, faces and style variables.
import { EFFECT_IDS, type EffectId, FACES, MOTION_IDS, type MotionId, type Tint, TINTS, TITLE_COLOURS } from "./vocabulary";
import { textOn } from "../look/colour";

export type IconKind = "icon" | "emoji" | "image";

export interface IconPart {
  kind: IconKind;
  value: string;
  effect: EffectId;
  bg: string;
}

export interface TitlePart {
  color?: string;
  font?: string;
  weight?: "bold" | "medium";
  italic?: boolean;
  animation: MotionId;
  gradient?: [string, string];
}

export interface Look {
  icon?: IconPart;
  title?: TitlePart;
}

const KINDS: readonly string[] = ["icon", "emoji", "image"];
const HEX6 = /^#[0-9a-fA-F]{6}$/;

function isRecord(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

export function readIcon(v: unknown): IconPart | undefined {
  if (!isRecord(v)) return undefined;
  if (typeof v.value !== "string" || v.value === "" || typeof v.kind !== "string" || !KINDS.includes(v.kind)) {
    return undefined;
  }
  return {
    kind: v.kind as IconKind,
    value: v.value,
    effect: typeof v.effect === "string" && EFFECT_IDS.includes(v.effect) ? (v.effect as EffectId) : "none",
    bg: typeof v.bg === "string" ? v.bg : "none",
  };
}

export function readTitle(v: unknown): TitlePart | undefined {
  if (!isRecord(v)) return undefined;
  const title: TitlePart = {
    animation: typeof v.animation === "string" && MOTION_IDS.includes(v.animation) ? (v.animation as MotionId) : "none",
  };
  if (typeof v.color === "string") title.color = v.color;
  if (typeof v.font === "string") title.font = v.font;
  if (v.weight === "bold" || v.weight === "medium") title.weight = v.weight;
  if (v.italic === true) title.italic = true;
  if (Array.isArray(v.gradient) && v.gradient.length === 2) {
    title.gradient = [String(v.gradient[0]), String(v.gradient[1])];
  }
  return title;
}

export function readLook(item: { data?: unknown } | null | undefined): Look {
  const data = item?.data;
  const look = isRecord(data) ? data.look : undefined;
  if (!isRecord(look)) return {};
  const out: Look = {};
  const icon = readIcon(look.icon);
  const title = readTitle(look.title);
  if (icon) out.icon = icon;
  if (title) out.title = title;
  return out;
}

export function hasLook(item: { data?: unknown } | null | undefined): boolean {
  const look = readLook(item);
  return look.icon !== undefined || look.title !== undefined;
}

export { textOn };

/** A tint id, or a "#rrggbb" colour acting as one; anything else is no tint. */
export function tintOf(bg: string | undefined): Tint {
  const named = TINTS.find((t) => t.id === bg);
  if (named) return named;
  if (typeof bg === "string" && HEX6.test(bg)) return { id: "custom", name: "Custom", bg, fg: textOn(bg) };
  return TINTS[0];
}

export function titleColour(color: string | undefined): string | null {
  if (typeof color !== "string") return null;
  if (HEX6.test(color)) return color;
  return TITLE_COLOURS.find((c) => c.id === color)?.colour ?? null;
}

export function titleFace(font: string | undefined): string | null {
  return FACES.find((f) => f.id === font)?.family ?? null;
}

export interface TitleStyle {
  vars: Record<string, string>;
  className: string;
}

export function titleStyle(title: TitlePart): TitleStyle {
  const vars: Record<string, string> = {};
  const colour = titleColour(title.color);
  const face = titleFace(title.font);
  if (colour) vars["--t-color"] = colour;
  if (face) vars["--t-font"] = face;
  if (title.weight === "bold") vars["--t-weight"] = "700";
  else if (title.weight === "medium") vars["--t-weight"] = "600";
  if (title.italic) vars["--t-style"] = "italic";
  const [g1, g2] = title.gradient ?? [];
  vars["--t-g1"] = g1 && HEX6.test(g1) ? g1 : colour ?? "var(--accent, #c0652f)";
  vars["--t-g2"] = g2 && HEX6.test(g2) ? g2 : "var(--saffron, #c98a12)";
  const className = title.animation === "none" ? "t-styled" : `t-styled t-anim-${title.animation}`;
  return { vars, className };
}

// The words a look may use: effects, tints, title colours, motions, faces and the emoji grid.

export const EFFECTS = [
  { id: "none", name: "As is", kinds: ["icon", "emoji", "image"] },
  { id: "mono", name: "Black & white", kinds: ["emoji", "image"] },
  { id: "sepia", name: "Sepia", kinds: ["emoji", "image"] },
  { id: "invert", name: "Invert", kinds: ["icon", "emoji", "image"] },
  { id: "dither", name: "Dither", kinds: ["emoji", "image"] },
  { id: "pixel", name: "Pixel", kinds: ["emoji", "image"] },
] as const;
export type EffectId = (typeof EFFECTS)[number]["id"];
export const EFFECT_IDS: readonly string[] = EFFECTS.map((e) => e.id);

export interface Tint {
  id: string;
  name: string;
  bg: string;
  fg: string | null;
}

export const TINTS: Tint[] = [
  { id: "none", name: "None", bg: "transparent", fg: null },
  { id: "accent", name: "Accent", bg: "var(--accent-soft, rgba(192, 101, 47, 0.12))", fg: "var(--accent, #c0652f)" },
  { id: "herb", name: "Herb", bg: "var(--herb-soft, rgba(63, 138, 78, 0.12))", fg: "var(--herb, #3f8a4e)" },
  { id: "tomato", name: "Tomato", bg: "var(--tomato-soft, rgba(200, 67, 47, 0.12))", fg: "var(--tomato, #c8432f)" },
  { id: "saffron", name: "Saffron", bg: "var(--saffron-soft, rgba(201, 138, 18, 0.15))", fg: "var(--saffron, #c98a12)" },
  { id: "ink", name: "Ink", bg: "var(--ink, #1e1a15)", fg: "var(--bg, #f4efe6)" },
  { id: "paper", name: "Paper", bg: "var(--paper, #fffaf0)", fg: "var(--paper-ink, #2a2118)" },
];

export const TITLE_COLOURS = [
  { id: "default", name: "Default", colour: null },
  { id: "accent", name: "Accent", colour: "var(--accent, #c0652f)" },
  { id: "herb", name: "Herb", colour: "var(--herb, #3f8a4e)" },
  { id: "tomato", name: "Tomato", colour: "var(--tomato, #c8432f)" },
  { id: "saffron", name: "Saffron", colour: "var(--saffron, #c98a12)" },
  { id: "sub", name: "Quiet", colour: "var(--sub, #7a6e60)" },
] as const;

export const MOTIONS = [
  { id: "none", name: "Still", blurb: "No motion." },
  { id: "shimmer", name: "Shimmer", blurb: "A light passes over the letters." },
  { id: "gradient", name: "Gradient", blurb: "Two colours drift through the name." },
  { id: "glow", name: "Glow", blurb: "A soft pulse behind the letters." },
  { id: "wave", name: "Wave", blurb: "The letters bob in turn." },
] as const;
export type MotionId = (typeof MOTIONS)[number]["id"];
export const MOTION_IDS: readonly string[] = MOTIONS.map((m) => m.id);

const SERIF = '"Iowan Old Style", Georgia, serif';
const SANS = '"Segoe UI Variable Text", "Segoe UI", system-ui, "Noto Sans", "DejaVu Sans", sans-serif';
const MONO = '"Cascadia Code", Consolas, ui-monospace, "DejaVu Sans Mono", monospace';

export interface Face {
  id: string;
  name: string;
  family: string;
}

// The theme's two faces first, then the app's font families under their own ids.
const FAMILIES: [string, string, string | null, string][] = [
  ["young", "Young Serif", "Young Serif", SERIF],
  ["fraunces", "Fraunces", "Fraunces Variable", SERIF],
  ["playfair", "Playfair Display", "Playfair Display Variable", SERIF],
  ["newsreader", "Newsreader", "Newsreader Variable", SERIF],
  ["dmserif", "DM Serif Display", "DM Serif Display", SERIF],
  ["bricolage", "Bricolage Grotesque", "Bricolage Grotesque Variable", SANS],
  ["sora", "Sora", "Sora Variable", SANS],
  ["outfit", "Outfit", "Outfit Variable", SANS],
  ["hanken", "Hanken Grotesk", "Hanken Grotesk Variable", SANS],
  ["inter", "Inter", "Inter Variable", SANS],
  ["geist", "Geist", "Geist Variable", SANS],
  ["dmsans", "DM Sans", "DM Sans Variable", SANS],
  ["manrope", "Manrope", "Manrope Variable", SANS],
  ["figtree", "Figtree", "Figtree Variable", SANS],
  ["onest", "Onest", "Onest Variable", SANS],
  ["nunito", "Nunito Sans", "Nunito Sans Variable", SANS],
  ["lexend", "Lexend", "Lexend Variable", SANS],
  ["plex", "IBM Plex Sans", "IBM Plex Sans", SANS],
  ["system", "System", null, SANS],
  ["jetbrains", "JetBrains Mono", "JetBrains Mono Variable", MONO],
  ["geistmono", "Geist Mono", "Geist Mono Variable", MONO],
  ["fira", "Fira Code", "Fira Code Variable", MONO],
  ["plexmono", "IBM Plex Mono", "IBM Plex Mono", MONO],
  ["spacemono", "Space Mono", "Space Mono", MONO],
  ["systemmono", "System mono", null, MONO],
];

export const FACES: Face[] = [
  { id: "display", name: "Display face", family: `var(--font-display, ${SERIF})` },
  { id: "mono", name: "Mono face", family: `var(--font-mono, ${MONO})` },
  ...FAMILIES.map(([id, name, face, stack]) => ({ id, name, family: face ? `"${face}", ${stack}` : stack })),
];

export const EMOJI = [
  "🍳", "🥘", "🍜", "🍕", "🌮", "🍣", "🥗", "🍰", "☕", "🍵", "🍷", "🍺", "🥐", "🧀", "🍎", "🍋",
  "🥑", "🌶️", "🧄", "🍯", "💻", "🖥️", "⌨️", "🖱️", "📱", "🤖", "🧠", "⚙️", "🔧", "🔩", "🧪", "🔬",
  "🧲", "💡", "🔋", "🔌", "📡", "🛰️", "🚀", "🛸", "📁", "📂", "📝", "📒", "📚", "📖", "🗂️", "📌",
  "📎", "✂️", "🖊️", "✏️", "🖌️", "🎨", "📷", "🎬", "🎵", "🎧", "🎤", "🎮", "💼", "📈", "📊", "💰",
  "💳", "🏦", "🧾", "🏷️", "🎁", "🛒", "🏪", "🏢", "🏠", "🏡", "🏗️", "🏭", "🏫", "🏥", "⛪", "🏰",
  "✈️", "🚗", "🚲", "🚆", "🚌", "⛵", "🧭", "📍", "🗺️", "🏔️", "🏝️", "⛺", "🔥", "⚡", "☀️", "🌙",
  "⭐", "🌈", "❄️", "💧", "🌊", "🌿", "🌱", "🌳", "🌸", "🌵", "🍀", "🐾", "🐶", "🐱", "🐦", "🦋",
  "🐟", "🦊", "🐼", "🦄", "🐙", "🐝", "🦉", "🐢", "❤️", "🧡", "💛", "💚", "💙", "💜", "🖤", "🤍",
  "✨", "🎯", "🏆", "🥇", "🎉", "🎈", "🎀", "🔒", "🔑", "🛡️", "⚠️", "❓", "😀", "😎", "🤔", "🥳",
  "😴", "🤝", "👋", "👍", "🙌", "🧑\u200d🍳", "🧑\u200d💻", "👨\u200d🔬", "🧘", "🏃", "🧗", "🏋️", "🚴", "🎓", "👑", "🧙",
];

// The themes: palettes for light and dark built from shared paper and steel
// bases, each theme's accents and default fonts, and the accent swatches.
import type { Appearance } from "./appearance";
import type { ThemeId } from "./vocabulary";

export interface Palette {
  bg: string;
  surface: string;
  raised: string;
  sunken: string;
  field: string;
  rail: string;
  ink: string;
  inkDim: string;
  sub: string;
  dim: string;
  border: string;
  borderStrong: string;
  glow: [string, string, string];
  paper: string;
  paperEdge: string;
  paperInk: string;
  paperSub: string;
  steelHi: string;
  steelLo: string;
  herb: string;
  tomato: string;
  saffron: string;
}

type Base = "warm" | "cool";
type Own = Omit<Palette, "paper" | "paperEdge" | "paperInk" | "paperSub" | "steelHi" | "steelLo" | "herb" | "tomato" | "saffron">
  & { base: Base };
type Shared = Pick<Palette, "paper" | "paperEdge" | "paperInk" | "paperSub" | "steelHi" | "steelLo" | "herb" | "tomato" | "saffron">;

const STATUS = {
  light: { herb: "#3b6b43", tomato: "#a93426", saffron: "#8c5f08" },
  dark: { herb: "#8fbe8c", tomato: "#eb7c6d", saffron: "#dcae52" },
};
const PAPER = {
  warm: {
    light: { paper: "#fffcf5", paperEdge: "#efe6d3", paperInk: "#2b241b", paperSub: "#6d6252" },
    dark: { paper: "#ebe2cf", paperEdge: "#d9ccb1", paperInk: "#2b241b", paperSub: "#5f5546" },
  },
  cool: {
    light: { paper: "#fdfdfe", paperEdge: "#e4e8ef", paperInk: "#1d2230", paperSub: "#586072" },
    dark: { paper: "#e3e7ee", paperEdge: "#cdd3de", paperInk: "#1d2230", paperSub: "#515a6b" },
  },
};
const STEEL = {
  warm: { light: { steelHi: "#d8d4cd", steelLo: "#a9a399" }, dark: { steelHi: "#57524a", steelLo: "#34302b" } },
  cool: { light: { steelHi: "#d5d9e0", steelLo: "#a3aab6" }, dark: { steelHi: "#4d5462", steelLo: "#2e333d" } },
};

const OWN: Record<string, Own> = {
  "bistro light": { bg: "#f4efe6", surface: "#fbf8f2", raised: "#efe8db", sunken: "#ebe4d6", field: "#fffdf9", rail: "#efe9de", ink: "#1e1a15", inkDim: "#4a4238", sub: "#6b6254", dim: "#978d7c", border: "#dbd1c0", borderStrong: "#c7baa4", glow: ["#f0c9a2", "#e8dcc2", "#d7b98f"], base: "warm" },
  "bistro dark": { bg: "#131210", surface: "#1b1916", raised: "#24211d", sunken: "#0f0e0c", field: "#171512", rail: "#161513", ink: "#eee7da", inkDim: "#c7bdae", sub: "#9a9082", dim: "#6f675b", border: "#2f2b26", borderStrong: "#3e3932", glow: ["#5a3219", "#2a2f25", "#3a2530"], base: "warm" },
  "espresso light": { bg: "#f2ebe3", surface: "#faf6f1", raised: "#ebe1d6", sunken: "#e6dbcd", field: "#fffcf8", rail: "#ede4d9", ink: "#231a14", inkDim: "#4d3f35", sub: "#6c5c4f", dim: "#9a8878", border: "#d8c9b8", borderStrong: "#c2ae98", glow: ["#e6c3a0", "#d9b793", "#c99b72"], base: "warm" },
  "espresso dark": { bg: "#16100c", surface: "#1f1712", raised: "#291f18", sunken: "#110c09", field: "#1a130f", rail: "#19120e", ink: "#f1e6da", inkDim: "#cdbba8", sub: "#a08c79", dim: "#6f5f52", border: "#3a2c22", borderStrong: "#4a3a2d", glow: ["#5c3616", "#3b2413", "#2d1f1a"], base: "warm" },
  "matcha light": { bg: "#eef1e8", surface: "#f8faf4", raised: "#e4e9dc", sunken: "#e0e6d6", field: "#fcfdf9", rail: "#e8ece0", ink: "#18201a", inkDim: "#3c4a3f", sub: "#5a695d", dim: "#8b998d", border: "#cdd6c5", borderStrong: "#b3c0a9", glow: ["#c4dcb4", "#dfe6c8", "#a9cbb0"], base: "warm" },
  "matcha dark": { bg: "#0f1411", surface: "#161d18", raised: "#1e2721", sunken: "#0b0f0c", field: "#131915", rail: "#121814", ink: "#e6eee6", inkDim: "#bccabe", sub: "#8e9e91", dim: "#5f6e62", border: "#2a352d", borderStrong: "#37443a", glow: ["#1f4a2c", "#2c3b1c", "#18383a"], base: "warm" },
  "fjord light": { bg: "#eceff4", surface: "#f7f9fb", raised: "#e3e8ef", sunken: "#dfe4ec", field: "#fcfdfe", rail: "#e6eaf0", ink: "#1b2230", inkDim: "#3b4658", sub: "#586478", dim: "#8a95a7", border: "#cfd6e1", borderStrong: "#b6c0cf", glow: ["#b8cbe6", "#d7dff0", "#a9c6cf"], base: "cool" },
  "fjord dark": { bg: "#1d222b", surface: "#242a35", raised: "#2c3340", sunken: "#181c24", field: "#20262f", rail: "#1f242d", ink: "#e5e9f0", inkDim: "#c3cad6", sub: "#97a1b2", dim: "#677184", border: "#353d4b", borderStrong: "#434c5c", glow: ["#2b4a6e", "#34405c", "#2a5560"], base: "cool" },
  "sakura light": { bg: "#f7eef0", surface: "#fdf7f8", raised: "#f0e2e6", sunken: "#ecdce1", field: "#fffbfc", rail: "#f3e7ea", ink: "#2a1a20", inkDim: "#54404a", sub: "#735e68", dim: "#a38f98", border: "#e2ced5", borderStrong: "#cfb3bd", glow: ["#f2c3d2", "#f5dde2", "#dcb8d6"], base: "warm" },
  "sakura dark": { bg: "#170f13", surface: "#20161b", raised: "#2a1d24", sunken: "#120b0f", field: "#1b1217", rail: "#1a1116", ink: "#f5e6ec", inkDim: "#d6bcc7", sub: "#a78c98", dim: "#735d68", border: "#3a2831", borderStrong: "#4a3440", glow: ["#5e2440", "#3b1e33", "#4a2a3e"], base: "warm" },
  "midnight light": { bg: "#eef0f7", surface: "#f8f9fd", raised: "#e4e7f2", sunken: "#e0e3ef", field: "#fcfcff", rail: "#e7eaf4", ink: "#161a2b", inkDim: "#373d57", sub: "#565d7a", dim: "#8b91ab", border: "#d0d4e5", borderStrong: "#b7bcd4", glow: ["#c3c8f0", "#dcdff5", "#b9d0ea"], base: "cool" },
  "midnight dark": { bg: "#0b0d17", surface: "#121525", raised: "#1a1e31", sunken: "#07080f", field: "#0f1220", rail: "#0e1120", ink: "#e7e9f7", inkDim: "#c0c4df", sub: "#8f94b4", dim: "#5d6282", border: "#262a42", borderStrong: "#333854", glow: ["#262d6e", "#1b2a52", "#3a2560"], base: "cool" },
  "graphite light": { bg: "#f2f2f1", surface: "#fafafa", raised: "#eaeaea", sunken: "#e6e6e5", field: "#ffffff", rail: "#ededec", ink: "#161616", inkDim: "#3d3d3d", sub: "#5f5f5f", dim: "#919191", border: "#d6d6d6", borderStrong: "#bdbdbd", glow: ["#d9d9d9", "#ececec", "#c9c9c9"], base: "cool" },
  "graphite dark": { bg: "#0f0f0f", surface: "#171717", raised: "#202020", sunken: "#0a0a0a", field: "#131313", rail: "#121212", ink: "#ededed", inkDim: "#c4c4c4", sub: "#959595", dim: "#666666", border: "#2b2b2b", borderStrong: "#3a3a3a", glow: ["#2e2e2e", "#1f1f1f", "#3a3a3a"], base: "cool" },
  "solar light": { bg: "#f6eed6", surface: "#fdf6e3", raised: "#eee6cc", sunken: "#ebe2c6", field: "#fffaeb", rail: "#f1e9d0", ink: "#073642", inkDim: "#2d4f58", sub: "#52676e", dim: "#93a1a1", border: "#e0d6b8", borderStrong: "#cbbf9b", glow: ["#f2d98e", "#f4e6bc", "#e7b98a"], base: "warm" },
  "solar dark": { bg: "#00212b", surface: "#002b36", raised: "#073642", sunken: "#001a22", field: "#00252f", rail: "#00232d", ink: "#eee8d5", inkDim: "#c9c6b4", sub: "#93a1a1", dim: "#5d7378", border: "#0d4250", borderStrong: "#145362", glow: ["#0b4f5e", "#1d3f2f", "#4a3a10"], base: "cool" },
  "lagoon light": { bg: "#eaf2f2", surface: "#f5fafa", raised: "#dfeaea", sunken: "#dae6e6", field: "#fbfefe", rail: "#e3eded", ink: "#102325", inkDim: "#324a4d", sub: "#50676a", dim: "#85999b", border: "#c8d9da", borderStrong: "#aac2c4", glow: ["#a8dcd6", "#d3ece6", "#9cc8de"], base: "cool" },
  "lagoon dark": { bg: "#0a1516", surface: "#101d1f", raised: "#172729", sunken: "#071011", field: "#0d191b", rail: "#0c1719", ink: "#e2f0ef", inkDim: "#b6ccca", sub: "#86a09e", dim: "#56706e", border: "#213537", borderStrong: "#2c4446", glow: ["#0f4f52", "#12384a", "#1f4a3a"], base: "cool" },
  "glasshouse light": { bg: "#e9eef0", surface: "#f7f9fa", raised: "#e2e8eb", sunken: "#dce3e6", field: "#fdfefe", rail: "#e5ebee", ink: "#15201f", inkDim: "#374645", sub: "#566564", dim: "#8a9897", border: "#cdd7d9", borderStrong: "#b3c0c2", glow: ["#6cc3b6", "#f3c26b", "#e9a189"], base: "cool" },
  "glasshouse dark": { bg: "#0a1112", surface: "#111b1d", raised: "#182527", sunken: "#060c0d", field: "#0e1718", rail: "#0d1516", ink: "#e8f0ef", inkDim: "#bdcccb", sub: "#8ba09e", dim: "#5b6f6d", border: "#223335", borderStrong: "#2e4345", glow: ["#0f6b64", "#a0661a", "#7a3222"], base: "cool" },
};

const OVERRIDES: Record<string, Partial<Shared>> = {
  "matcha light": { paper: "#fdfef9", paperEdge: "#e6ebdc", paperInk: "#1d261f", paperSub: "#5a695d" },
  "matcha dark": { paper: "#e4ead9", paperEdge: "#cfd8c1", paperInk: "#1d261f", paperSub: "#53614f" },
  "sakura light": { paper: "#fffcfd", paperEdge: "#f0e1e6", paperInk: "#2a1a20", paperSub: "#735e68" },
  "sakura dark": { paper: "#f0e2e7", paperEdge: "#dccbd1", paperInk: "#2a1a20", paperSub: "#65505a" },
  "graphite light": {
    paper: "#ffffff", paperEdge: "#e8e8e8", paperInk: "#181818", paperSub: "#5f5f5f", steelHi: "#d6d6d6", steelLo: "#a3a3a3",
  },
  "graphite dark": {
    paper: "#e6e6e6", paperEdge: "#cfcfcf", paperInk: "#181818", paperSub: "#555555", steelHi: "#4d4d4d", steelLo: "#2c2c2c",
  },
  "solar light": { paper: "#fffdf2", paperEdge: "#efe7cc", paperInk: "#073642", paperSub: "#52676e" },
  "solar dark": { paper: "#eee8d5", paperEdge: "#dcd4bb", paperInk: "#073642", paperSub: "#45595f" },
};

export interface Theme {
  id: ThemeId;
  name: string;
  blurb: string;
  accent: { light: string; dark: string };
  fonts: { display: string; ui: string; mono: string };
}

const theme = (id: ThemeId, name: string, blurb: string, light: string, dark: string, fonts: [string, string, string]): Theme => ({
  id, name, blurb, accent: { light, dark }, fonts: { display: fonts[0], ui: fonts[1], mono: fonts[2] },
});

export const THEMES: readonly Theme[] = [
  theme("bistro", "Bistro", "Parchment and copper by day, cast iron by night. The original.", "#a24f1d", "#e08b5b", ["young", "hanken", "jetbrains"]),
  theme("espresso", "Espresso", "Latte foam and roasted beans, with a caramel accent.", "#94550f", "#dca25f", ["fraunces", "dmsans", "plexmono"]),
  theme("matcha", "Matcha", "Soft sage and fresh herbs. Calm and green.", "#3b7449", "#8fcf9a", ["newsreader", "figtree", "jetbrains"]),
  theme("fjord", "Fjord", "Nordic slate and frost. Cool, quiet, focused.", "#3a6aa3", "#88b4e6", ["sora", "inter", "geistmono"]),
  theme("sakura", "Sakura", "Blossom pink and plum ink.", "#a93c64", "#f0a0bd", ["playfair", "nunito", "jetbrains"]),
  theme("midnight", "Midnight", "Ink-blue night with a soft indigo glow.", "#4a52c4", "#9ba3ff", ["bricolage", "geist", "geistmono"]),
  theme("graphite", "Graphite", "Pure greys. Let the accent do the talking.", "#262626", "#ececec", ["geist", "geist", "geistmono"]),
  theme("solar", "Solar", "Sunlit paper and deep sea ink, after the classic Solarized.", "#b5460f", "#e39a3b", ["young", "plex", "plexmono"]),
  theme("lagoon", "Lagoon", "Teal water over white sand.", "#0d7373", "#5fd0c8", ["outfit", "manrope", "fira"]),
  theme("glasshouse", "Glasshouse", "Made for glass: deep teal and amber light behind frosted panes.", "#c2502f", "#ff9f7c", ["fraunces", "onest", "jetbrains"]),
];

export function themeOf(id: string): Theme {
  return THEMES.find((t) => t.id === id) ?? THEMES[0];
}

/** The swatches offered over the theme's accent; the look stores the colour. */
export const ACCENTS: ReadonlyArray<{ id: string; name: string; hex: string }> = [
  ["copper", "#c0652f"], ["saffron", "#c98a12"], ["tomato", "#c8432f"], ["rose", "#c24a73"], ["plum", "#8a4fb0"],
  ["indigo", "#5560d6"], ["cobalt", "#2f6fc0"], ["teal", "#138a86"], ["herb", "#3f8a4e"], ["olive", "#7a7a24"],
  ["graphite", "#4a4a4a"],
].map(([id, hex]) => ({ id, name: id[0].toUpperCase() + id.slice(1), hex }));

const built = new Map<string, Palette>();

export function paletteFor(themeId: string, dark: boolean): Palette {
  const key = `${themeOf(themeId).id} ${dark ? "dark" : "light"}`;
  let p = built.get(key);
  if (!p) {
    const { base, ...own } = OWN[key];
    const m = dark ? "dark" : "light";
    p = { ...own, ...STATUS[m], ...PAPER[base][m], ...STEEL[base][m], ...OVERRIDES[key] };
    built.set(key, p);
  }
  return p;
}

export function paletteOf(appearance: Appearance, dark: boolean): Palette {
  return paletteFor(appearance.theme, dark);
}

export function accentOf(appearance: Appearance, dark: boolean): string {
  return appearance.accent ?? themeOf(appearance.theme).accent[dark ? "dark" : "light"];
}

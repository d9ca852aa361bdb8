// The look record kept in settings.appearance, and its defaults.
import {
  BACKGROUND_KINDS, HOME_LAYOUTS, type NavId, type ThemeId, type WidgetId, WIDGET_IDS,
} from "./vocabulary";

export interface Glass {
  blur: number;
  opacity: number;
  saturation: number;
  sheen: number;
  noise: number;
  tint: number;
  edge: number;
}

export interface Background {
  kind: (typeof BACKGROUND_KINDS)[number];
  intensity: number;
  speed: number;
  image: string | null;
  veil: number;
  blur: number;
  pack: string;
}

export interface Appearance {
  version: 1;
  name: string;
  theme: ThemeId;
  mode: "system" | "light" | "dark";
  accent: string | null;
  fonts: { display: string; ui: string; mono: string };
  uiScale: number;
  density: "compact" | "cozy" | "roomy";
  radius: number;
  surface: "solid" | "glass" | "acrylic";
  glass: Glass;
  background: Background;
  windowEffect: "none" | "mica" | "acrylic" | "blur" | "tabbed";
  home: (typeof HOME_LAYOUTS)[number];
  widgets: Record<WidgetId, boolean>;
  sidebar: "full" | "compact";
  titlebar: "custom" | "native";
  windowControls: "auto" | "show" | "hide";
  hiddenNav: NavId[];
  motion: "full" | "reduced";
  rendering: "auto" | "quality" | "fast";
  grain: number;
  tickets: "paper" | "glass";
  ticketTilt: boolean;
  customCss: string;
}

export const GLASS_DEFAULTS: Glass = {
  blur: 18, opacity: 0.72, saturation: 1.4, sheen: 0.35, noise: 0.25, tint: 0.08, edge: 0.5,
};

export const BACKGROUND_DEFAULTS: Background = {
  kind: "plain", intensity: 0.6, speed: 0.35, image: null, veil: 0.35, blur: 0, pack: "linen",
};

// A fresh copy each call, so that no caller can change the shared defaults.
export function defaultAppearance(): Appearance {
  return {
    version: 1,
    name: "",
    theme: "bistro",
    mode: "system",
    accent: null,
    fonts: { display: "young", ui: "hanken", mono: "jetbrains" },
    uiScale: 1,
    density: "cozy",
    radius: 9,
    surface: "solid",
    glass: { ...GLASS_DEFAULTS },
    background: { ...BACKGROUND_DEFAULTS },
    windowEffect: "none",
    home: "service",
    widgets: Object.fromEntries(WIDGET_IDS.map((id) => [id, true])) as Record<WidgetId, boolean>,
    sidebar: "full",
    titlebar: "custom",
    windowControls: "auto",
    hiddenNav: [],
    motion: "full",
    rendering: "auto",
    grain: 0.5,
    tickets: "paper",
    ticketTilt: true,
    customCss: "",
  };
}

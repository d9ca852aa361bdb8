// The ready step's rows: what was picked, in words.
import type { Appearance } from "../../look/appearance";
import { fontFor } from "../../look/fonts";
import { LOOKS } from "../../look/looks";
import { HOMES } from "../../look/names";
import { themeOf } from "../../look/themes";
import { BACKGROUNDS, chosenPreset, DENSITIES, EFFECTS, normalHex, SURFACES } from "../../appearance/logic";
import { countText } from "./flow";

export interface SummaryRow { label: string; value: string; step: string; swatch?: string }

const MODE = { system: "follows the system", dark: "dark", light: "light" } as const;

export function summaryRows(look: Appearance, platform: string, terminal: string, projects: number): SummaryRow[] {
  const theme = themeOf(look.theme);
  const preset = chosenPreset(look);
  const fonts = [...new Set([fontFor(look.fonts.display, "display").name, fontFor(look.fonts.ui, "ui").name, fontFor(look.fonts.mono, "mono").name])];
  const rows: SummaryRow[] = [
    { label: "Name", value: look.name.trim() || "None given", step: "welcome" },
    { label: "Look", value: preset ? LOOKS.find((l) => l.id === preset)!.name : "Your own mix", step: "look" },
    { label: "Theme", value: `${theme.name}, ${MODE[look.mode]}`, step: "theme" },
    look.accent
      ? { label: "Accent", value: normalHex(look.accent), swatch: look.accent, step: "type" }
      : { label: "Accent", value: `${theme.name}'s own`, step: "type" },
    { label: "Fonts", value: fonts.join(", "), step: "type" },
    {
      label: "Panels",
      value: `${SURFACES.find((s) => s.id === look.surface)!.name}, ${BACKGROUNDS.find((b) => b.id === look.background.kind)!.name.toLowerCase()} backdrop`,
      step: "glass",
    },
  ];
  if (platform === "windows") rows.push({ label: "Window", value: EFFECTS.find((e) => e.id === look.windowEffect)!.name, step: "glass" });
  rows.push(
    {
      label: "Shape",
      value: `${look.radius} px corners, ${DENSITIES.find((d) => d.id === look.density)!.name.toLowerCase()}, ${Math.round(look.uiScale * 100)}% size`,
      step: "shape",
    },
    { label: "Home", value: `${HOMES.find((h) => h.id === look.home)!.name} layout`, step: "home" },
    { label: "Terminal", value: terminal, step: "launch" },
    { label: "Projects", value: projects > 0 ? `${countText(projects, "project", "projects")} to add` : "None to add", step: "launch" },
  );
  return rows;
}

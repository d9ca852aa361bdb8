// Small line icons for item kinds and for a link that leads nowhere, as SVG
// markup: the renderers put them into the HTML they have already cleaned.
import type { ItemKind } from "../store/types";

const PATHS: Record<ItemKind | "missing", string> = {
  note: '<path d="M4 2.5h6l2.5 2.5v8.5H4z"/><path d="M6 7h4.5M6 9.5h4.5"/>',
  project: '<path d="M2 4.5h4l1.2 1.5H14v7H2z"/><path d="M5.5 9.5l1.5 1-1.5 1"/>',
  folder: '<path d="M2 4h4l1.3 1.6H14v7.4H2z"/>',
  subscription: '<rect x="2" y="4" width="12" height="8.5" rx="1.5"/><path d="M2 7h12"/>',
  secret: '<rect x="3.5" y="7" width="9" height="6.5" rx="1.3"/><path d="M5.5 7V5.2a2.5 2.5 0 0 1 5 0V7"/>',
  sticky: '<path d="M3 3h10v6.5L9.5 13H3z"/><path d="M9.5 13V9.5H13"/>',
  missing: '<path d="M6.5 9.5l3-3"/><path d="M5.2 7.3 3.8 8.7a2.1 2.1 0 0 0 3 3l1.4-1.4M10.8 8.7l1.4-1.4a2.1 2.1 0 0 0-3-3L7.8 5.7"/><path d="M2.5 2.5l2 2M13.5 13.5l-2-2"/>',
};

export function kindGlyph(kind: string, size = 13): string {
  const paths = PATHS[kind as ItemKind] ?? PATHS.missing;
  return `<svg width="${size}" height="${size}" viewBox="0 0 16 16" fill="none" stroke="currentColor" stroke-width="1.4" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true">${paths}</svg>`;
}

// The six home layouts and the widgets each one honours (named once, in the look's names).
import { HOMES, WIDGETS as WIDGET_LIST } from "../../look/names";
import type { WidgetId } from "../../look/vocabulary";

export type LayoutSpec = (typeof HOMES)[number];
export type LayoutId = LayoutSpec["id"];

export const LAYOUTS = HOMES;

export const WIDGETS: Record<WidgetId, { name: string; blurb: string }> = Object.fromEntries(WIDGET_LIST.map((w) => [w.id, w])) as unknown as Record<WidgetId, { name: string; blurb: string }>;

export function layoutOf(home: string): LayoutSpec {
  return LAYOUTS.find((l) => l.id === home) ?? LAYOUTS[0];
}

import { kindIcon } from "./kindIcons";
import type { ItemKind } from "../store/types";
import "./itemlook.css";

/** The icon of an item kind. kind, size (18), weight? */
export function KindIcon({ kind, size = 18, weight = "duotone" }: {
  kind: ItemKind | string; size?: number; weight?: "regular" | "duotone" | "fill";
}) {
  const Icon = kindIcon(kind);
  return <Icon size={size} weight={weight} aria-hidden className="w-kind-icon" />;
}

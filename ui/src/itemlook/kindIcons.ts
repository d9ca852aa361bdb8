// The icon of each item kind.
import type { Icon } from "@phosphor-icons/react";
import { Cube, FolderSimple, Key, NotePencil, Note, Receipt } from "@phosphor-icons/react";
import type { ItemKind } from "../store/types";

export const kindIcons: Record<ItemKind, Icon> = {
  project: Cube,
  note: NotePencil,
  secret: Key,
  subscription: Receipt,
  folder: FolderSimple,
  sticky: Note,
};

export function kindIcon(kind: string): Icon {
  return kindIcons[kind as ItemKind] ?? kindIcons.note;
}

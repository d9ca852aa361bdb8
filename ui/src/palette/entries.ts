// The palette's entries: actions, views, items, per-folder launch entries.
// Kept across openings and made again per changed item; choosing among them is choose.ts.
import type { Icon } from "@phosphor-icons/react";
import {
  ArrowSquareOut, Asterisk, Code, Fire, FolderOpen, FolderPlus, Gauge, Gear,
  House, Keyboard, Key, LockKey, LockKeyOpen, Moon, NotePencil, Note, Palette, Cube, Receipt,
  Robot, Sparkle, Sun, Terminal, Trash, TrayArrowDown, Layout, Lightning, ArrowClockwise,
} from "@phosphor-icons/react";
import { sliceChars } from "../format/text";
import type { Appearance } from "../look/appearance";
import type { Item, Route, View } from "../store/types";
import { routeForItem } from "../store/routes";
import { itemPath } from "../store/itemEdits";
import { displayTitle, itemSubLine, kindLabel } from "../widgets/items";
import { kindIcon } from "../itemlook/kindIcons";
import { fileManagerName } from "../widgets/launch";
import { hasLook } from "../itemlook/readLook";
import { HOME_LAYOUT_NAMES, LOOKS } from "./looks";

export interface PaletteEntry {
  id: string;
  group: string;
  label: string;
  icon: Icon;
  /** The item whose own icon look replaces the icon. */
  lookItem?: Item;
  hint?: string;
  action?: boolean;
  boost?: number;
  meta?: string;
  where?: string;
  snippet?: string;
  /** For "Recent": when the item last changed. */
  updatedAt?: number;
  /**
   * label + " " + keywords in lower case, and its length before lower-casing. Item entries carry
   * none: theirs is made from `item` only while the palette is open (`createHays` in choose.ts),
   * as at 10,000 notes it is megabytes the page would otherwise hold for good.
   */
  hay?: Hay;
  /** The item of an item entry. */
  item?: Item;
  run: () => void;
}

export interface Hay {
  lower: string;
  length: number;
}

/** What running an entry may do; the palette passes the real store and shell actions. */
export interface PaletteDeps {
  go(route: Route): void;
  newNote(title?: string): void;
  newSticky(): void;
  linkFolder(): void;
  setAppearance(change: Partial<Appearance> | ((a: Appearance) => Appearance)): void;
  withLook(a: Appearance, id: string): Appearance;
  openHelp(): void;
  quickOpen(): void;
  lockApp(): void;
  lockVault(): void;
  launch: {
    claude(path: string, title: string): void;
    continueLast(path: string, title: string): void;
    codex(path: string, title: string): void;
    continueCodex(path: string, title: string): void;
    editor(path: string): void;
    terminal(path: string, title: string): void;
    explorer(path: string): void;
  };
}

export interface EntryInputs {
  items: Item[];
  vaultUnlocked: boolean;
  appLockEnabled: boolean;
  dark: boolean;
  platform: string;
}

/** An entry as made, with the words it is also found by. */
type Draft = Omit<PaletteEntry, "hay"> & { keywords?: string };

export function hayOf(text: string): Hay {
  return { lower: text.toLowerCase(), length: text.length };
}

function finish({ keywords, ...d }: Draft): PaletteEntry {
  return { ...d, hay: hayOf(keywords ? `${d.label} ${keywords}` : `${d.label} `) };
}

/** An item entry's label and keywords: its tags, then for a note the first 400 characters of the body. */
export function itemHayText(entry: PaletteEntry, it: Item): string {
  // A sticky's words are its body, as a note's are.
  const words = it.kind === "note" || it.kind === "sticky" ? sliceChars(it.body, 0, 400) : "";
  return `${entry.label} ${it.tags.join(" ")} ${words}`;
}

const VIEWS: [View, string, Icon, string?][] = [
  ["today", "Today", House],
  ["projects", "Projects", Cube],
  ["notes", "Notes", NotePencil],
  ["folders", "Folders", FolderOpen],
  ["vault", "Lockbox", Key, "passwords vault"],
  ["subs", "Subscriptions", Receipt],
  ["agents", "Agents", Robot, "claude codex chats sessions tickets"],
  ["skills", "Skills & instructions", Sparkle, "skills memory agents.md claude.md codex"],
  ["stickies", "Sticky notes", Note, "post-it reminders"],
  ["bin", "Recycle bin", Trash, "deleted restore trash"],
  ["settings", "Settings", Gear],
];

function fixedEntries(input: EntryInputs, deps: PaletteDeps): PaletteEntry[] {
  const out: PaletteEntry[] = [];
  const act = (d: Omit<Draft, "group" | "action">) => out.push(finish({ ...d, group: "Actions", action: true }));

  act({ id: "a:note", label: "New note", icon: NotePencil, hint: "Ctrl N", run: () => deps.newNote("") });
  act({ id: "a:project", label: "New project", icon: Cube, run: () => deps.go({ view: "projects", tab: "new" }) });
  act({ id: "a:folder", label: "Link a folder", icon: FolderPlus, run: () => deps.linkFolder() });
  act({ id: "a:secret", label: "New login or secret", icon: Key, keywords: "password", run: () => deps.go({ view: "vault", tab: "new" }) });
  act({ id: "a:sub", label: "New subscription", icon: Receipt, run: () => deps.go({ view: "subs", tab: "new" }) });
  act({ id: "a:sticky", label: "New sticky note", icon: Note, keywords: "post-it reminder", run: () => deps.newSticky() });
  for (const layout of HOME_LAYOUT_NAMES) {
    act({
      id: `a:home-${layout.id}`, label: `Home layout: ${layout.name}`, icon: Layout,
      keywords: `dashboard today ${layout.blurb}`, run: () => deps.setAppearance({ home: layout.id }),
    });
  }
  for (const look of LOOKS) {
    act({
      id: `a:look-${look.id}`, label: `Look: ${look.name}`, icon: Palette,
      keywords: `theme appearance style ${look.blurb}`, run: () => deps.setAppearance((a) => deps.withLook(a, look.id)),
    });
  }
  act({
    id: "a:render-fast", label: "Rendering: Fast (no blur)", icon: Lightning,
    keywords: "performance lag scroll glass blur speed", run: () => deps.setAppearance({ rendering: "fast" }),
  });
  act({
    id: "a:render-quality", label: "Rendering: Quality (blur on)", icon: Gauge,
    keywords: "performance glass blur", run: () => deps.setAppearance({ rendering: "quality" }),
  });
  act({ id: "a:keys", label: "Keyboard shortcuts", icon: Keyboard, hint: "?", keywords: "keys hotkeys help vim", run: () => deps.openHelp() });
  act({ id: "a:import", label: "Import projects from Claude history", icon: TrayArrowDown, run: () => deps.go({ view: "projects", tab: "import" }) });
  act({
    id: "a:import-pw", label: "Import passwords from another password manager", icon: TrayArrowDown,
    keywords: "bitwarden 1password lastpass keepass chrome firefox csv", run: () => deps.go({ view: "vault", tab: "import" }),
  });
  act({ id: "a:quick", label: "Open quick access to logins", icon: ArrowSquareOut, keywords: "password popup", run: () => deps.quickOpen() });
  if (input.appLockEnabled) act({ id: "a:lock-app", label: "Lock Vesk now", icon: LockKey, run: () => deps.lockApp() });
  if (input.vaultUnlocked) act({ id: "a:lock", label: "Lock the lockbox", icon: LockKey, run: () => deps.lockVault() });
  else act({ id: "a:unlock", label: "Open the lockbox", icon: LockKeyOpen, run: () => deps.go({ view: "vault" }) });
  act({
    id: "a:theme",
    label: input.dark ? "Switch to morning prep (light)" : "Switch to after service (dark)",
    icon: input.dark ? Sun : Moon,
    keywords: "theme dark light",
    run: () => deps.setAppearance({ mode: input.dark ? "light" : "dark" }),
  });

  for (const [view, label, icon, keywords] of VIEWS) {
    out.push(finish({ id: `v:${view}`, group: "Go to", label, icon, keywords, run: () => deps.go({ view }) }));
  }

  return out;
}

// One per live item, so at 10,000 notes the page holds 10,000 of them for good: the sub-line is
// worked out when a row shows it, and running goes through the shared deps, not a closure per item.
class ItemEntry implements PaletteEntry {
  readonly id: string;
  readonly group: string;
  readonly label: string;
  readonly icon: Icon;
  readonly lookItem: Item | undefined;
  readonly updatedAt: number;

  constructor(readonly item: Item, private readonly deps: PaletteDeps) {
    this.id = `i:${item.id}`;
    this.group = kindLabel(item.kind);
    this.label = displayTitle(item);
    this.icon = kindIcon(item.kind);
    this.lookItem = hasLook(item) ? item : undefined;
    this.updatedAt = item.updatedAt;
  }

  get meta(): string {
    return itemSubLine(this.item);
  }

  run(): void {
    this.deps.go(routeForItem(this.item));
  }
}

function itemEntry(it: Item, deps: PaletteDeps): PaletteEntry | null {
  if (it.locked || it.archived) return null;
  return new ItemEntry(it, deps);
}

function fireEntries(it: Item, manager: string, deps: PaletteDeps): readonly PaletteEntry[] {
  if (!hasFire(it)) return NO_FIRE;
  const path = itemPath(it);
  if (!path) return [];
  const t = displayTitle(it);
  const out: PaletteEntry[] = [];
  const fire = (d: Omit<Draft, "group" | "action">) => out.push(finish({ ...d, group: "Fire", action: true }));
  fire({ id: `f:c:${it.id}`, label: `Fire Claude in ${t}`, icon: Asterisk, boost: 40, keywords: "claude", run: () => deps.launch.claude(path, t) });
  fire({ id: `f:k:${it.id}`, label: `Continue Claude in ${t}`, icon: ArrowClockwise, boost: 30, keywords: "claude resume continue", run: () => deps.launch.continueLast(path, t) });
  fire({ id: `f:codex:${it.id}`, label: `Fire Codex in ${t}`, icon: Fire, boost: 40, keywords: "codex", run: () => deps.launch.codex(path, t) });
  fire({ id: `f:codex-last:${it.id}`, label: `Continue Codex in ${t}`, icon: ArrowClockwise, boost: 30, keywords: "codex resume continue", run: () => deps.launch.continueCodex(path, t) });
  fire({ id: `f:e:${it.id}`, label: `Open ${t} in VS Code`, icon: Code, boost: 20, keywords: "code editor vscode", run: () => deps.launch.editor(path) });
  fire({ id: `f:t:${it.id}`, label: `Terminal in ${t}`, icon: Terminal, boost: 10, keywords: "cmd shell powershell", run: () => deps.launch.terminal(path, t) });
  fire({ id: `f:x:${it.id}`, label: `Show ${t} in ${manager}`, icon: FolderOpen, keywords: "explorer files finder folder", run: () => deps.launch.explorer(path) });
  return out;
}

interface ItemEntries {
  entry: PaletteEntry | null;
  fire: readonly PaletteEntry[];
}

const NO_FIRE: readonly PaletteEntry[] = [];

function hasFire(it: Item): boolean {
  return (it.kind === "project" || it.kind === "folder") && !it.archived;
}

function assemble(input: EntryInputs, deps: PaletteDeps, made: (it: Item) => ItemEntries): PaletteEntry[] {
  const out = fixedEntries(input, deps);
  const per = input.items.map(made);
  for (const p of per) if (p.entry) out.push(p.entry);
  for (const p of per) for (const f of p.fire) out.push(f);
  return out;
}

/** Every entry: the actions and views, then one per item, then the launch entries per folder. */
export function buildEntries(input: EntryInputs, deps: PaletteDeps): PaletteEntry[] {
  const manager = fileManagerName(input.platform);
  return assemble(input, deps, (it) => ({ entry: itemEntry(it, deps), fire: fireEntries(it, manager, deps) }));
}

/**
 * The entries kept across openings: the same list while the inputs stay the same, and after a
 * change only the items that are new objects are made again (the store replaces an item it changes).
 */
export function createEntryCache(deps: PaletteDeps) {
  // A note keeps only its entry; a folder or project also its launch entries, with the file
  // manager they were named for.
  const perItem = new WeakMap<Item, PaletteEntry | null>();
  const perFolder = new WeakMap<Item, ItemEntries & { manager: string }>();
  let last: { input: EntryInputs; entries: PaletteEntry[] } | null = null;
  const made = (it: Item, manager: string): ItemEntries => {
    if (!hasFire(it)) {
      let entry = perItem.get(it);
      if (entry === undefined) {
        entry = itemEntry(it, deps);
        perItem.set(it, entry);
      }
      return { entry, fire: NO_FIRE };
    }
    const known = perFolder.get(it);
    if (known && known.manager === manager) return known;
    const fresh = { manager, entry: itemEntry(it, deps), fire: fireEntries(it, manager, deps) };
    perFolder.set(it, fresh);
    return fresh;
  };
  return {
    entries(input: EntryInputs): PaletteEntry[] {
      const same = last !== null && (Object.keys(input) as (keyof EntryInputs)[]).every((k) => last!.input[k] === input[k]);
      if (!same) {
        const manager = fileManagerName(input.platform);
        last = { input, entries: assemble(input, deps, (it) => made(it, manager)) };
      }
      return last!.entries;
    },
  };
}

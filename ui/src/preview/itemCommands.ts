// Items, links, settings and the windows, as the preview answers them.
import type { Item, ItemKind, Link } from "../wire/items";
import { type Args, copy, type Handler, isObject, newId, text } from "./handler";
import { lockboxUnlocked, requireLockbox } from "./lock";
import { previewPlatform, samplePaths } from "./platform";
import { searchAll } from "./search";
import type { MockState } from "./state";

const KINDS: ItemKind[] = ["note", "project", "secret", "subscription", "folder", "sticky"];
const GONE = "That item no longer exists.";

function cleanTags(tags: unknown): string[] {
  if (!Array.isArray(tags)) return [];
  const out: string[] = [];
  for (const t of tags) {
    if (typeof t !== "string") continue;
    const tag = t.trim().replace(/^#+/, "").toLowerCase();
    if (tag && !out.includes(tag)) out.push(tag);
  }
  return out;
}

export function itemView(st: MockState, item: Item): Item {
  const view = copy(item);
  if (item.kind !== "secret") return view;
  const secret = st.data.secrets[item.id];
  if (!secret || !lockboxUnlocked(st)) return { ...view, title: "Locked item", data: {}, locked: true };
  const d = secret.data;
  const has = (k: string) => typeof d[k] === "string" ? (d[k] as string) !== "" : d[k] != null;
  return {
    ...view,
    title: secret.title,
    locked: false,
    data: {
      username: typeof d.username === "string" ? d.username : null,
      url: typeof d.url === "string" ? d.url : null,
      hasPassword: has("password"),
      hasTotp: has("totp"),
      hasNotes: has("notes"),
    },
  };
}

function find(st: MockState, id: unknown): Item {
  const item = st.data.items.find((it) => it.id === id);
  if (!item) throw GONE;
  return item;
}

function orderedPair(a: string, b: string): [string, string] {
  return a < b ? [a, b] : [b, a];
}

function idList(args: Args, key: string): string[] {
  const value = args[key];
  if (value === undefined) return [];
  if (!Array.isArray(value) || value.some((v) => typeof v !== "string")) throw `Invalid argument: ${key} must be a list of texts`;
  return value as string[];
}

// One save's link changes together, as the program stores them: adds first, all or nothing, and
// the item's links after them as the answer.
function changeLinks(st: MockState, args: Args): Link[] {
  const a = text(args, "a");
  const add = idList(args, "add");
  const remove = idList(args, "remove");
  if (add.length + remove.length > 20_000) throw "One save can change at most 20,000 links.";
  if (add.includes(a)) throw "An item can't link to itself.";
  for (const id of [a, ...add]) find(st, id);
  const links = st.data.links.slice();
  for (const id of add) {
    const [x, y] = orderedPair(a, id);
    if (!links.some((l) => l.a === x && l.b === y)) links.push({ a: x, b: y, createdAt: Date.now() });
  }
  st.data.links = links.filter((l) => !remove.some((id) => {
    const [x, y] = orderedPair(a, id);
    return l.a === x && l.b === y;
  }));
  st.save();
  return copy(st.data.links.filter((l) => l.a === a || l.b === a));
}

function dropItems(st: MockState, ids: Set<string>): void {
  st.data.items = st.data.items.filter((it) => !ids.has(it.id));
  st.data.links = st.data.links.filter((l) => !ids.has(l.a) && !ids.has(l.b));
  for (const id of ids) delete st.data.secrets[id];
}

function openWindow(query: string, name: string, width: number, height: number): null {
  try {
    const url = `${window.location.pathname}${query}`;
    window.open(url, name, `popup,width=${width},height=${height}`);
  } catch {
    // A blocked pop-up is no failure of the command.
  }
  return null;
}

export const itemCommands: Record<string, Handler> = {
  items_list: (st) =>
    st.data.items
      .filter((it) => !it.deletedAt)
      .sort((a, b) => b.updatedAt - a.updatedAt)
      .map((it) => itemView(st, it)),

  item_create(st, args: Args) {
    const input = isObject(args.input) ? args.input : {};
    const kind = (input.kind ?? "note") as ItemKind;
    if (!KINDS.includes(kind)) throw `Unknown kind: ${String(kind)}`;
    const now = Date.now();
    const title = typeof input.title === "string" ? input.title.trim() : "";
    const data = isObject(input.data) ? input.data : {};
    const item: Item = {
      id: newId(), kind, title, body: typeof input.body === "string" ? input.body : "",
      data, tags: cleanTags(input.tags), pinned: input.pinned === true, archived: input.archived === true,
      createdAt: now, updatedAt: now, deletedAt: 0, locked: false,
    };
    if (kind === "secret") {
      requireLockbox(st);
      st.data.secrets[item.id] = { title, data: copy(data) };
      item.title = "";
      item.data = {};
    }
    st.data.items.push(item);
    st.save();
    return itemView(st, item);
  },

  item_update(st, args) {
    const item = find(st, args.id);
    const patch = isObject(args.patch) ? args.patch : {};
    if (patch.tags !== undefined) item.tags = cleanTags(patch.tags);
    if (typeof patch.pinned === "boolean") item.pinned = patch.pinned;
    if (typeof patch.archived === "boolean") item.archived = patch.archived;
    if (typeof patch.body === "string") item.body = patch.body;
    const merge = (into: Record<string, unknown>, data: unknown) =>
      isObject(data) ? { ...into, ...data } : (data as Record<string, unknown>);
    if (item.kind === "secret") {
      if (patch.title !== undefined || patch.data !== undefined) {
        requireLockbox(st);
        const secret = st.data.secrets[item.id] ?? { title: "", data: {} };
        if (typeof patch.title === "string") secret.title = patch.title.trim();
        if (patch.data !== undefined) secret.data = merge(secret.data, patch.data);
        st.data.secrets[item.id] = secret;
      }
    } else {
      if (typeof patch.title === "string") item.title = patch.title.trim();
      if (patch.data !== undefined) item.data = merge(item.data, patch.data);
    }
    item.updatedAt = Date.now();
    st.save();
    return itemView(st, item);
  },

  item_delete(st, args) {
    find(st, args.id).deletedAt = Date.now();
    st.save();
    return null;
  },

  item_get: (st, args) => itemView(st, find(st, args.id)),

  bin_list: (st) =>
    st.data.items
      .filter((it) => it.deletedAt)
      .sort((a, b) => b.deletedAt - a.deletedAt)
      .map((it) => itemView(st, it)),

  bin_restore(st, args) {
    const item = find(st, args.id);
    item.deletedAt = 0;
    st.save();
    return itemView(st, item);
  },

  bin_purge(st, args) {
    const item = st.data.items.find((it) => it.id === args.id);
    if (!item || !item.deletedAt) throw "That item isn't in the bin.";
    dropItems(st, new Set([item.id]));
    st.save();
    return null;
  },

  bin_empty(st) {
    const ids = new Set(st.data.items.filter((it) => it.deletedAt).map((it) => it.id));
    dropItems(st, ids);
    st.save();
    return ids.size;
  },

  links_list: (st) => copy(st.data.links),

  link_add(st, args) {
    if (args.add !== undefined || args.remove !== undefined) return changeLinks(st, args);
    const [a, b] = orderedPair(text(args, "a"), text(args, "b"));
    if (a === b) throw "An item can't link to itself.";
    if (!st.data.links.some((l) => l.a === a && l.b === b)) {
      const link: Link = { a, b, createdAt: Date.now() };
      st.data.links.push(link);
      st.save();
    }
    return null;
  },

  link_remove(st, args) {
    const [a, b] = orderedPair(text(args, "a"), text(args, "b"));
    st.data.links = st.data.links.filter((l) => !(l.a === a && l.b === b));
    st.save();
    return null;
  },

  settings_get: (st) => copy(st.data.settings),

  settings_set(st, args) {
    st.data.settings = isObject(args.settings) ? copy(args.settings) : {};
    st.save();
    return copy(st.data.settings);
  },

  sticky_open: (_st, args) => openWindow(`?sticky=${encodeURIComponent(text(args, "id"))}`, `sticky-${text(args, "id")}`, 320, 300),
  sticky_close: () => null,
  quick_open: () => openWindow("?quick", "quick", 620, 460),

  app_info: () => ({ platform: previewPlatform(), version: "0.5.0", dataDir: samplePaths().dataDir }),

  db_info: () => {
    const p = samplePaths();
    return { path: p.join(p.dataDir, "vesk.db"), size: 286720 };
  },

  search_all: (st, args) =>
    searchAll(st, text(args, "query"), typeof args.limit === "number" ? args.limit : 20),
};

// The items and their links. Writes are optimistic: the page changes its own copy, sends the
// command, then takes the reply as the truth or puts the old copy back and says why.
import { api } from "../bridge/api";
import { clearAgentFilesMemo } from "../bridge/agentFilesMemo";
import { trackWrite } from "../bridge/pendingSaves";
import { APP_LOCKED } from "../wire/commands";
import { patched, replaceItem } from "./itemEdits";
import type { ItemInput } from "./types";
import { failing, type GetState, type SetState, type SliceOps, type SliceState } from "./slice";

// The item writes on their way, by id.
const writing = new Map<string, Promise<unknown>>();
// Edits that met the app lock, by id, in memory only: sent again once the app is unlocked, so
// that words typed just before the lock are kept.
// Each field keeps the latest edit: a refusal that arrives after a later edit was held loses.
const held = new Map<string, Map<string, { value: unknown; turn: number }>>();
let editTurn = 0;

const lockRefused = (error: unknown) =>
  error === APP_LOCKED || (error instanceof Error && error.message === APP_LOCKED);

function hold(id: string, patch: ItemInput, turn: number): void {
  const fields = held.get(id) ?? new Map<string, { value: unknown; turn: number }>();
  for (const [key, value] of Object.entries(patch)) {
    if ((fields.get(key)?.turn ?? -1) < turn) fields.set(key, { value, turn });
  }
  held.set(id, fields);
}

/** The edits held while the app was locked, newest value per field, and forgets them. */
export function takeHeld(): [string, ItemInput][] {
  const edits = [...held].map(([id, fields]): [string, ItemInput] =>
    [id, Object.fromEntries([...fields].map(([key, f]) => [key, f.value])) as ItemInput]);
  held.clear();
  return edits;
}

// The reads of items changed elsewhere on their way, by id.
const refreshing = new Map<string, Promise<void>>();

// The title saves on their way: each may rewrite the links in other items' texts.
const renaming = new Set<Promise<unknown>>();

/**
 * What a writer of item `id` waits for before it saves its text, so the save holds the store's
 * rewrite of links instead of writing over it: the title saves on their way (their rewritten
 * items are announced before they answer) and the read of the item changed elsewhere. None when
 * nothing is on its way.
 */
export function changesOnTheirWay(id: string): Promise<unknown> | undefined {
  const waits: Promise<unknown>[] = [...renaming];
  const read = refreshing.get(id);
  if (read) waits.push(read);
  return waits.length === 0 ? undefined : Promise.allSettled(waits);
}

async function readItem(id: string, set: SetState, get: GetState): Promise<void> {
  try {
    // Read after our own write of the item lands, so the copy shows both changes.
    await writing.get(id)?.catch(() => {});
    const item = await api.getItem(id);
    const items = get().items;
    if (item.deletedAt) set({ items: items.filter((it) => it.id !== id) });
    else if (items.some((it) => it.id === id)) set({ items: replaceItem(items, id, () => item) });
    else set({ items: [item, ...items] });
  } catch {
    set({ items: get().items.filter((it) => it.id !== id) });
  }
}

export const itemsState: SliceState<"items" | "links" | "fileVersion"> = () => ({ items: [], links: [], fileVersion: 0 });

export const itemsOps: SliceOps<
  "loadData" | "reload" | "create" | "update" | "remove" | "restore" | "refreshItem" | "link" | "unlink" | "bumpFiles"
> = (set, get) => {
  const fail = failing(get);
  return {
    async loadData() {
      const [items, links, vault] = await Promise.all([api.items(), api.links(), api.vaultStatus()]);
      set({ items, links, vault, vaultAt: Date.now() });
    },

    async reload() {
      const [items, links] = await Promise.all([api.items(), api.links()]);
      set({ items, links });
    },

    async create(input) {
      try {
        const item = await api.createItem(input);
        set({ items: [item, ...get().items] });
        return item;
      } catch (error) {
        fail(error);
        return null;
      }
    },

    async update(id, patch, options) {
      const turn = ++editTurn;
      if (get().security?.locked) {
        hold(id, patch, turn);
        return false;
      }
      const snapshot = get().items.find((it) => it.id === id);
      if (!snapshot) return false;
      set({ items: replaceItem(get().items, id, (it) => patched(it, patch)) });
      try {
        const sent = trackWrite(api.updateItem(id, patch));
        writing.set(id, sent);
        if (patch.title !== undefined) renaming.add(sent);
        void sent.then(() => {}, () => {}).then(() => {
          if (writing.get(id) === sent) writing.delete(id);
          renaming.delete(sent);
        });
        const reply = await sent;
        set({
          items: replaceItem(get().items, id, (it) =>
            options?.quiet ? { ...it, updatedAt: reply.updatedAt } : reply),
        });
        return true;
      } catch (error) {
        set({ items: replaceItem(get().items, id, () => snapshot) });
        if (lockRefused(error)) hold(id, patch, turn);
        else fail(error);
        return false;
      }
    },

    async remove(id) {
      try {
        await api.deleteItem(id);
        set({
          items: get().items.filter((it) => it.id !== id),
          links: get().links.filter((l) => l.a !== id && l.b !== id),
        });
        get().toast("Moved to the bin.", "info", { label: "Undo", run: () => void get().restore(id) });
      } catch (error) {
        fail(error);
      }
    },

    async restore(id) {
      try {
        const item = await api.binRestore(id);
        const links = await api.links();
        set({ items: [item, ...get().items.filter((it) => it.id !== id)], links });
      } catch (error) {
        fail(error);
      }
    },

    async refreshItem(id) {
      const read = readItem(id, set, get);
      refreshing.set(id, read);
      try {
        await read;
      } finally {
        if (refreshing.get(id) === read) refreshing.delete(id);
      }
    },

    async link(a, b) {
      try {
        await api.linkAdd(a, b);
        set({ links: await api.links() });
      } catch (error) {
        fail(error);
      }
    },

    async unlink(a, b) {
      try {
        await api.linkRemove(a, b);
        set({ links: await api.links() });
      } catch (error) {
        fail(error);
      }
    },

    bumpFiles() {
      clearAgentFilesMemo();
      set({ fileVersion: get().fileVersion + 1 });
    },
  };
};

/** Forgets the writes on their way and the held edits. */
export function resetItems(): void {
  writing.clear();
  held.clear();
}

// The main window's one store. Writes are optimistic: the page changes its own
// copy, sends the command, then takes the reply as the truth or puts the old
// copy back and says why.
import { create } from "zustand";
import { api } from "../bridge/api";
import { markBoot } from "./bootMarks";
import { clearAgentFilesMemo } from "../bridge/agentFilesMemo";
import { APP_LOCKED } from "../wire/commands";
import { errorText } from "../bridge/errorText";
import { trackWrite } from "../bridge/pendingSaves";
import { clearSiteIcons } from "../bridge/siteIcons";
import type { Appearance } from "../look/appearance";
import { facesReady } from "../look/fonts";
import { normalizeAppearance } from "../look/normalize";
import { patched, replaceItem } from "./itemEdits";
import { HISTORY_KEEP, sameRoute } from "./routes";
import { defaultSettings, normalizeSettings } from "../wire/settings";
import type {
  ConfirmRequest, DrawerDescriptor, Item, ItemInput, Link, PendingConfirm, Route,
  SecurityStatus, Settings, Toast, ToastAction, VaultStatus,
} from "./types";

export interface StoreState {
  ready: boolean;
  items: Item[];
  links: Link[];
  settings: Settings;
  vault: VaultStatus;
  vaultAt: number;
  route: Route;
  history: Route[];
  palette: boolean;
  newMenu: boolean;
  toasts: Toast[];
  confirmRequest: PendingConfirm | null;
  drawer: DrawerDescriptor | null;
  droppedPaths: string[] | null;
  fileVersion: number;
  platform: string;
  previewing: boolean;
  security: SecurityStatus | null;
  helpOpen: boolean;
}

export interface StoreOps {
  init(): Promise<void>;
  loadData(): Promise<void>;
  reload(): Promise<void>;
  setSecurity(status: SecurityStatus): void;
  lockedOut(): void;
  go(route: Route): void;
  replace(route: Route): void;
  back(): void;
  create(input: ItemInput): Promise<Item | null>;
  update(id: string, patch: ItemInput, options?: { quiet?: boolean }): Promise<boolean>;
  remove(id: string): Promise<void>;
  restore(id: string): Promise<void>;
  refreshItem(id: string): Promise<void>;
  link(a: string, b: string): Promise<void>;
  unlink(a: string, b: string): Promise<void>;
  setVault(status: VaultStatus): void;
  saveSettings(changes: Partial<Settings>): Promise<void>;
  setAppearance(change: Partial<Appearance> | ((current: Appearance) => unknown)): void;
  toast(text: string, tone?: Toast["tone"], action?: ToastAction): void;
  /** The one update toast (id -1, no timer): a new text replaces it at the end of the list. */
  showUpdateToast(text: string, action?: ToastAction): void;
  dismissToast(id: number): void;
  confirm(request: ConfirmRequest): Promise<boolean>;
  setPalette(open: boolean): void;
  setNewMenu(open: boolean): void;
  openDrawer(drawer: DrawerDescriptor | null): void;
  setDropped(paths: string[] | null): void;
  setPreviewing(on: boolean): void;
  setHelp(open: boolean): void;
  bumpFiles(): void;
  runWithToast(work: () => Promise<unknown>, message?: string): Promise<boolean>;
}

export type Store = StoreState & StoreOps;

export const TOAST_MS = { error: 5200, action: 6000, info: 2800 } as const;
export const APPEARANCE_SAVE_MS = 450;

// The settings write in flight, if any, and the number of the last `saveSettings` made.
let settingsSaves: Promise<void> | null = null;
let settingsRound = 0;

/**
 * Every settings write, one at a time in the order made: writes side by side (a number typed key
 * by key, a look saved during another save) could land in any order and leave an older one stored.
 */
function writeSettings(settings: Settings): ReturnType<typeof api.saveSettings> {
  const turn = settingsSaves ? settingsSaves.then(() => api.saveSettings(settings)) : api.saveSettings(settings);
  const settled = turn.then(() => {}, () => {});
  settingsSaves = settled;
  void settled.then(() => { if (settingsSaves === settled) settingsSaves = null; });
  return turn;
}

function initialState(): StoreState {
  return {
    ready: false,
    items: [],
    links: [],
    settings: defaultSettings(),
    vault: { initialized: false, unlocked: false, remainingMs: null },
    vaultAt: Date.now(),
    route: { view: "today" },
    history: [],
    palette: false,
    newMenu: false,
    toasts: [],
    confirmRequest: null,
    drawer: null,
    droppedPaths: null,
    fileVersion: 0,
    platform: "windows",
    previewing: false,
    security: null,
    helpOpen: false,
  };
}

// Longer than the look's faces take to load, shorter than laying text out without them.
const FACES_WAIT_MS = 150;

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

function takeHeld(): [string, ItemInput][] {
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

let toastCounter = 0;
export const UPDATE_TOAST_ID = -1;
let appearanceTimer: ReturnType<typeof setTimeout> | null = null;
const toastTimers = new Map<number, ReturnType<typeof setTimeout>>();

export const useStore = create<Store>()((set, get) => {
  const fail = (error: unknown) => get().toast(errorText(error), "error");
  async function readItem(id: string): Promise<void> {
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

  return {
    ...initialState(),

    async init() {
      try {
        const [settings, info, security] = await Promise.all([
          api.settings(),
          api.appInfo().catch(() => null),
          api.securityStatus().catch(() => null),
        ]);
        const normal = normalizeSettings(settings);
        set({
          settings: normal,
          platform: info?.platform || "windows",
          security,
        });
        markBoot("settings");
        // The look goes on with the first render: its faces load alongside the data, so that the
        // first layout finds them.
        const faces = facesReady(normal.appearance.fonts, FACES_WAIT_MS);
        if (!security?.locked) {
          await get().loadData();
          markBoot("data");
        }
        await faces;
        set({ ready: true });
        markBoot("ready");
      } catch (error) {
        set({ ready: true });
        fail(error);
      }
    },

    async loadData() {
      const [items, links, vault] = await Promise.all([api.items(), api.links(), api.vaultStatus()]);
      set({ items, links, vault, vaultAt: Date.now() });
    },

    async reload() {
      const [items, links] = await Promise.all([api.items(), api.links()]);
      set({ items, links });
    },

    setSecurity(status) {
      const wasLocked = get().security?.locked === true;
      set({ security: status });
      if (status.locked && !wasLocked) get().lockedOut();
      else if (!status.locked && wasLocked) {
        const edits = takeHeld();
        // The held edits land before the items are read again.
        void (async () => {
          for (const [id, patch] of edits) await api.updateItem(id, patch).catch(fail);
          await get().loadData();
        })().catch(fail);
      }
    },

    lockedOut() {
      clearAgentFilesMemo();
      clearSiteIcons();
      const { security, confirmRequest, vault } = get();
      set({
        security: security ? { ...security, locked: true } : null,
        items: [],
        links: [],
        drawer: null,
        palette: false,
        newMenu: false,
        confirmRequest: null,
        vault: { initialized: vault.initialized, unlocked: false, remainingMs: null },
      });
      confirmRequest?.answer(false);
    },

    go(route) {
      const { route: current, history } = get();
      if (sameRoute(current, route)) return;
      set({ history: [...history.slice(-HISTORY_KEEP), current], route, drawer: null });
    },

    replace(route) {
      set({ route });
    },

    back() {
      const { history } = get();
      if (history.length === 0) return;
      set({ route: history[history.length - 1], history: history.slice(0, -1), drawer: null });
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
      const read = readItem(id);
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

    setVault(status) {
      if (!status.unlocked) clearSiteIcons();
      const changed = get().vault.unlocked !== status.unlocked;
      set({ vault: status, vaultAt: Date.now() });
      if (changed) api.items().then((items) => set({ items }), fail);
    },

    async saveSettings(changes) {
      const old = get().settings;
      const next = { ...old, ...changes };
      set({ settings: next });
      const round = ++settingsRound;
      const turn = writeSettings(next);
      try {
        const reply = await turn;
        // A later save is on its way; its reply brings the settings as they end up.
        if (round === settingsRound) set({ settings: { ...normalizeSettings(reply), appearance: get().settings.appearance } });
        if ("autoLockMinutes" in changes) get().setVault(await api.vaultStatus());
      } catch (error) {
        // The look may have changed meanwhile; it has its own save.
        if (round === settingsRound) set({ settings: { ...old, appearance: get().settings.appearance } });
        fail(error);
      }
    },

    setAppearance(change) {
      const current = get().settings.appearance;
      const next = normalizeAppearance(
        typeof change === "function" ? change(current) : { ...current, ...change },
      );
      set({ settings: { ...get().settings, appearance: next } });
      if (appearanceTimer) clearTimeout(appearanceTimer);
      appearanceTimer = setTimeout(() => {
        appearanceTimer = null;
        writeSettings(get().settings).catch(fail);
      }, APPEARANCE_SAVE_MS);
    },

    toast(text, tone = "info", action) {
      const id = ++toastCounter;
      set({ toasts: [...get().toasts.slice(-3), { id, text, tone, action }] });
      const ms = tone === "error" ? TOAST_MS.error : action ? TOAST_MS.action : TOAST_MS.info;
      toastTimers.set(id, setTimeout(() => get().dismissToast(id), ms));
    },

    showUpdateToast(text, action) {
      const others = get().toasts.filter((t) => t.id !== UPDATE_TOAST_ID);
      set({ toasts: [...others.slice(-3), { id: UPDATE_TOAST_ID, text, tone: "info", action }] });
    },

    dismissToast(id) {
      clearTimeout(toastTimers.get(id));
      toastTimers.delete(id);
      set({ toasts: get().toasts.filter((t) => t.id !== id) });
    },

    confirm(request) {
      get().confirmRequest?.answer(false);
      return new Promise<boolean>((resolve) => {
        const pending: PendingConfirm = {
          ...request,
          answer: (yes) => {
            if (get().confirmRequest === pending) set({ confirmRequest: null });
            resolve(yes);
          },
        };
        set({ confirmRequest: pending });
      });
    },

    setPalette(open) {
      set({ palette: open, newMenu: false });
    },
    setNewMenu(open) {
      set({ newMenu: open });
    },
    openDrawer(drawer) {
      set({ drawer });
    },
    setDropped(paths) {
      set({ droppedPaths: paths });
    },
    setPreviewing(on) {
      set({ previewing: on });
    },
    setHelp(open) {
      set({ helpOpen: open });
    },

    bumpFiles() {
      clearAgentFilesMemo();
      set({ fileVersion: get().fileVersion + 1 });
    },

    async runWithToast(work, message) {
      try {
        await work();
        if (message) get().toast(message);
        return true;
      } catch (error) {
        fail(error);
        return false;
      }
    },
  };
});

/** Back to the starting state; for tests and a full reload of the page's state. */
export function resetStore(): void {
  if (appearanceTimer) clearTimeout(appearanceTimer);
  appearanceTimer = null;
  for (const timer of toastTimers.values()) clearTimeout(timer);
  toastTimers.clear();
  // Toast ids keep counting, so a dismissal timer from before the reset can't remove a new toast.
  settingsSaves = null;
  writing.clear();
  held.clear();
  useStore.setState(initialState());
}

export { itemPath, linkedIds } from "./itemEdits";

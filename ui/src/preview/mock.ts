// The browser preview of the command interface: loaded only where the
// program's bridge is missing, never inside the program.
import { ALLOWED_WHILE_LOCKED, APP_LOCKED, COMMAND_NAMES, type CommandName } from "../wire/commands";
import { agentCommands } from "./agentCommands";
import { backupCommands } from "./backupCommands";
import { desktopCommands } from "./desktopCommands";
import { type Args, type Handler, sleep } from "./handler";
import { itemCommands } from "./itemCommands";
import { appIdleCheck } from "./lock";
import { MockState } from "./state";
import { vaultCommands } from "./vaultCommands";

const HANDLERS: Record<string, Handler> = {
  ...itemCommands,
  ...vaultCommands,
  ...desktopCommands,
  ...agentCommands,
  ...backupCommands,
};

import { setPreviewRootsReadOnly } from "./agentFiles";
import { PREVIEW_EVENT } from "../wire/previewEvent";

let state: MockState | null = null;

function current(): MockState {
  state ??= new MockState();
  return state;
}

export const CALL_DELAY_MS = 40;

/** How often each command was asked for, so browser checks can count polls. */
export const callCounts: Record<string, number> = {};

/** Sends an event to this page's listeners as the native side would deliver it. */
function emitPreviewEvent(event: string, payload: unknown = null): void {
  window.dispatchEvent(new CustomEvent(PREVIEW_EVENT, { detail: { event, payload } }));
}

// Browser checks reach the counts and switches by this name; the program never loads this module.
if (typeof window !== "undefined") {
  (window as unknown as { veskPreview: unknown }).veskPreview = { callCounts, setPreviewRootsReadOnly, emit: emitPreviewEvent };
}

const blankCss = (appearance: unknown) => {
  const css = typeof appearance === "object" && appearance !== null ? (appearance as Record<string, unknown>).customCss : undefined;
  return typeof css !== "string" || css.trim() === "";
};

/** The stored settings with the custom CSS off, when a locked app's request asks for that; else refused. */
function customCssOffWhileLocked(stored: Record<string, unknown>, asked: unknown): Record<string, unknown> {
  const appearance = typeof asked === "object" && asked !== null ? (asked as Record<string, unknown>).appearance : undefined;
  const named = typeof appearance === "object" && appearance !== null && "customCss" in appearance;
  if (!named || !blankCss(appearance) || blankCss(stored.appearance)) throw APP_LOCKED;
  return { ...stored, appearance: { ...(stored.appearance as Record<string, unknown>), customCss: "" } };
}

/** Rejects with the error sentence (a plain string), as the native side does. */
export async function mockInvoke(command: string, args: Args = {}): Promise<unknown> {
  callCounts[command] = (callCounts[command] ?? 0) + 1;
  await sleep(CALL_DELAY_MS);
  const st = current();
  appIdleCheck(st);
  if (command === "settings_set" && st.mem.appLocked) {
    // As natively: a locked app stores one change only, the custom CSS turned off.
    args = { settings: customCssOffWhileLocked(st.data.settings, args?.settings) };
  } else if (!(ALLOWED_WHILE_LOCKED as readonly string[]).includes(command) && st.mem.appLocked) {
    throw APP_LOCKED;
  }
  const handler = (COMMAND_NAMES as readonly string[]).includes(command) ? HANDLERS[command as CommandName] : undefined;
  if (!handler) throw `Unknown command: ${command}`;
  return handler(st, args ?? {});
}

/** Puts the sample data back and writes it. */
export function resetMock(): void {
  current().reset();
}

/** For tests: forget the in-memory state, as a reload of the page does. */
export function reloadMock(): void {
  state = null;
}

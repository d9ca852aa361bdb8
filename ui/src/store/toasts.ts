// The toasts: a few at a time, each dismissed by its own timer, and the one update toast.
import { failing, type SliceOps, type SliceState } from "./slice";

export const TOAST_MS = { error: 5200, action: 6000, info: 2800 } as const;
export const UPDATE_TOAST_ID = -1;

let toastCounter = 0;
const toastTimers = new Map<number, ReturnType<typeof setTimeout>>();

export const toastsState: SliceState<"toasts"> = () => ({ toasts: [] });

export const toastsOps: SliceOps<"toast" | "showUpdateToast" | "dismissToast" | "runWithToast"> = (set, get) => ({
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

  async runWithToast(work, message) {
    try {
      await work();
      if (message) get().toast(message);
      return true;
    } catch (error) {
      failing(get)(error);
      return false;
    }
  },
});

/** Calls off every dismissal timer. Ids keep counting, so a timer from before can't remove a new toast. */
export function resetToasts(): void {
  for (const timer of toastTimers.values()) clearTimeout(timer);
  toastTimers.clear();
}

// What opens over the views: the confirmation, the palette, the new menu, the drawer, the
// keyboard card, the dropped folders.
import type { PendingConfirm } from "./types";
import type { SliceOps, SliceState } from "./slice";

type Open = "palette" | "newMenu" | "confirmRequest" | "drawer" | "droppedPaths" | "helpOpen";

export const dialogsState: SliceState<Open> = () => ({
  palette: false,
  newMenu: false,
  confirmRequest: null,
  drawer: null,
  droppedPaths: null,
  helpOpen: false,
});

export const dialogsOps: SliceOps<
  "confirm" | "setPalette" | "setNewMenu" | "openDrawer" | "setDropped" | "setHelp"
> = (set, get) => ({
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
  setHelp(open) {
    set({ helpOpen: open });
  },
});

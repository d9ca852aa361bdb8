// The framework operations the page asks of the native shell, all through
// the bridge's op(name, args). The shell implements exactly this list:
//
//   op                        args                                      result
//   window_show               -                                         null  (show, then focus)
//   window_hide               -                                         null
//   window_minimize           -                                         null
//   window_toggle_maximize    -                                         null
//   window_close              -                                         null  (the close request, as the title bar's button)
//   window_is_maximized       -                                         boolean
//   window_start_dragging     -                                         null  (on a press in a drag region)
//   window_geometry           -                                         {scaleFactor, x, y, width, height}
//                                                                             (outer position and inner size, physical pixels)
//   window_set_always_on_top  {onTop: boolean}                          null
//   window_set_decorations    {decorated: boolean}                      null
//   window_set_effects        {effect: string | null, color: [r,g,b,a] | null}   null (null effect clears)
//   webview_set_zoom          {factor: number}                          null
//   dialog_open               {title, directory: boolean,
//                              filters: [{name, extensions: string[]}]} string | null
//   dialog_save               {title, defaultPath: string | null,
//                              filters: [{name, extensions: string[]}]} string | null
//   update_check              -                                         {version, notes: string | null} | null
//   update_install            -                                         null  (progress as the event below)
//   app_restart               -                                         never returns
//
// Framework events, delivered through the bridge's listen like native events:
//   "vesk-window://resized"    {maximized: boolean}
//   "vesk-window://moved"      null
//   "vesk-window://focus"      {focused: boolean}
//   "vesk-window://file-drop"  {paths: string[]}
//   "vesk-update://progress"   {event: "Started", contentLength: number | null}
//                              | {event: "Progress", chunkLength: number} | {event: "Finished"}
//
// In a browser every op answers null: the callers own their browser stand-ins.
import { nativeIpc } from "./ipc";

export type FrameworkOp =
  | "window_show" | "window_hide" | "window_minimize" | "window_toggle_maximize"
  | "window_close" | "window_is_maximized" | "window_start_dragging" | "window_geometry"
  | "window_set_always_on_top" | "window_set_decorations" | "window_set_effects"
  | "webview_set_zoom" | "dialog_open" | "dialog_save" | "update_check" | "update_install"
  | "app_restart";

export const FRAMEWORK_EVENTS = {
  resized: "vesk-window://resized",
  moved: "vesk-window://moved",
  focus: "vesk-window://focus",
  fileDrop: "vesk-window://file-drop",
  updateProgress: "vesk-update://progress",
} as const;

export async function frameworkOp(name: FrameworkOp, args?: Record<string, unknown>): Promise<unknown> {
  const ipc = nativeIpc();
  if (!ipc) return null;
  return ipc.op(name, args);
}

/** The label of this window: the bridge's in the program, else none. */
export function windowLabel(): string | undefined {
  return nativeIpc()?.label;
}

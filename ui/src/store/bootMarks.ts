// The start-up's steps as performance marks, read back by the start-up benchmark: the page's
// code run, the first replies, the data, ready, and the frame before the window is shown.
export type BootStep = "code" | "settings" | "data" | "ready" | "frame";

export function markBoot(step: BootStep): void {
  if (typeof performance !== "undefined") performance.mark?.(`vesk-boot-${step}`);
}

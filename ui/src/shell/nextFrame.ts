// The next animation frame, or a task when no frame will come: a hidden view (the main
// window before it is first shown) runs no animation frames at all.
export function onNextFrame(run: () => void): void {
  let frame = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const once = () => {
    // Whichever comes first runs; the other is called off.
    if (frame) cancelAnimationFrame(frame);
    clearTimeout(timer);
    frame = 0;
    timer = undefined;
    run();
  };
  if (typeof document === "undefined" || document.visibilityState === "hidden" || typeof requestAnimationFrame !== "function") {
    timer = setTimeout(once, 0);
    return;
  }
  frame = requestAnimationFrame(() => {
    frame = 0;
    once();
  });
  // A view that reports itself visible may still paint no frame while unmapped (the main window
  // before its first show): no longer than a frame's time is spent waiting for one.
  timer = setTimeout(once, 17);
}

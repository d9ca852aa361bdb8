// The next animation frame, or a task when no frame will come: a hidden view (the main
// window before it is first shown) runs no animation frames at all.
export function onNextFrame(run: () => void): void {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    run();
  };
  if (typeof document === "undefined" || document.visibilityState === "hidden" || typeof requestAnimationFrame !== "function") {
    setTimeout(once, 0);
    return;
  }
  requestAnimationFrame(once);
  // A view that reports itself visible may still paint no frame while unmapped.
  setTimeout(once, 100);
}

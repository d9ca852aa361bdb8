// Stand-ins for overlays that aren't built yet.
import { useStore } from "../store/store";

/** Overlays that aren't built yet: each says so and can be closed. */
export function OverlayStandIns() {
  const help = useStore((s) => s.helpOpen);
  const dropped = useStore((s) => s.droppedPaths);
  const open: [boolean, string, () => void][] = [
    [help, "The keyboard help", () => useStore.getState().setHelp(false)],
    [dropped !== null, "The folder-drop dialog", () => useStore.getState().setDropped(null)],
  ];
  return (
    <>
      {open.filter(([on]) => on).map(([, what, close]) => (
        <div key={what} className="overlay-stand-in" role="dialog" aria-label={what}>
          {what} isn't built yet.
          <button type="button" onClick={close}>Close</button>
        </div>
      ))}
    </>
  );
}

// Stand-ins for overlays that aren't built yet.
import { useStore } from "../store/store";

/** Overlays that aren't built yet: each says so and can be closed. */
export function OverlayStandIns() {
  const drawer = useStore((s) => s.drawer);
  const open: [boolean, string, () => void][] = [
    [drawer !== null, "The drawers", () => useStore.getState().openDrawer(null)],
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

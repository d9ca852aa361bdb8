// Small stand-ins for shared widgets that aren't built yet: without them
// errors would vanish and a pending confirmation would never be answered.
import { useStore } from "../store/store";

export function ToastStandIn() {
  const toasts = useStore((s) => s.toasts);
  const dismiss = useStore((s) => s.dismissToast);
  return (
    <div className="toast-stand-in" role="status" aria-live="polite">
      {toasts.map((t) => (
        <div key={t.id} className={`toast toast-${t.tone}`}>
          <span>{t.text}</span>
          {t.action && (
            <button
              type="button"
              onClick={() => {
                dismiss(t.id);
                t.action?.run();
              }}
            >
              {t.action.label}
            </button>
          )}
        </div>
      ))}
    </div>
  );
}

export function ConfirmStandIn() {
  const request = useStore((s) => s.confirmRequest);
  if (!request) return null;
  return (
    <div className="confirm-stand-in" role="dialog" aria-label={request.title}>
      <p>{request.title}</p>
      {request.body && <p>{request.body}</p>}
      <button type="button" onClick={() => request.answer(false)}>Keep it</button>
      <button type="button" onClick={() => request.answer(true)}>{request.confirm}</button>
    </div>
  );
}

/** Overlays that aren't built yet: each says so and can be closed. */
export function OverlayStandIns() {
  const palette = useStore((s) => s.palette);
  const help = useStore((s) => s.helpOpen);
  const dropped = useStore((s) => s.droppedPaths);
  const open: [boolean, string, () => void][] = [
    [palette, "The command palette", () => useStore.getState().setPalette(false)],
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

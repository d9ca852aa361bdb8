// The store's toasts, announced politely. An action button runs and removes its toast at once.
import { CheckCircle, WarningCircle } from "@phosphor-icons/react";
import { useStore } from "../store/store";

export function ToastStack() {
  const toasts = useStore((s) => s.toasts);
  const dismiss = useStore((s) => s.dismissToast);
  return (
    <div className="w-toasts" role="status" aria-live="polite">
      {toasts.map((t) => (
        <div key={t.id} className={`w-toast tone-${t.tone}`}>
          {t.tone === "error" ? <WarningCircle size={18} weight="fill" aria-hidden /> : <CheckCircle size={18} weight="fill" aria-hidden />}
          <span className="w-toast-text">{t.text}</span>
          {t.action && (
            <button
              type="button"
              className="w-toast-action"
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

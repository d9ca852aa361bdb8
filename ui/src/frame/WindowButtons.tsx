// The window's own minimize, maximize and close buttons, drawn when the page owns the title bar.
import { useEffect, useState } from "react";
import { Copy, Minus, Square, X } from "@phosphor-icons/react";
import { inShell } from "../bridge/ipc";
import { windowControls } from "../bridge/windowControls";
import { useStore } from "../store/store";
import { windowButtonsShown } from "./nav";

export function WindowButtons() {
  const look = useStore((s) => s.settings.appearance);
  const platform = useStore((s) => s.platform);
  const shown = windowButtonsShown(inShell, look, platform);
  const [maximized, setMaximized] = useState(false);
  useEffect(() => (shown ? windowControls.onResized(setMaximized) : undefined), [shown]);
  if (!shown) return null;
  return (
    <div className={`f-window-buttons${platform === "linux" ? " rounded" : ""}`}>
      <button type="button" aria-label="Minimize" title="Minimize" onClick={windowControls.minimize}>
        <Minus size={14} aria-hidden />
      </button>
      <button
        type="button"
        aria-label={maximized ? "Restore" : "Maximize"}
        title={maximized ? "Restore" : "Maximize"}
        onClick={windowControls.toggleMaximize}
      >
        {maximized ? <Copy size={13} aria-hidden /> : <Square size={12} aria-hidden />}
      </button>
      <button type="button" className="close" aria-label="Close" title="Close" onClick={windowControls.close}>
        <X size={14} aria-hidden />
      </button>
    </div>
  );
}

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { decideRole, rootKind, stickyItemId } from "./shell/role";
import { windowLabel } from "./bridge/framework";
import { MainShell } from "./shell/MainShell";
import { QuickWindow } from "./windows/quick/QuickWindow";
import { StickyWindow } from "./windows/sticky/StickyWindow";
import "./shell/shell.css";
import "./look/look.css";
import { applyStoredLook } from "./hooks/applyStoredLook";
import { markBoot } from "./store/bootMarks";
import { installTextUndo } from "./keys/textUndo";

markBoot("code");
installTextUndo();

if (typeof window.matchMedia === "function" && window.matchMedia("(prefers-color-scheme: dark)").matches) {
  document.documentElement.dataset.theme = "dark";
}

const role = decideRole(windowLabel(), window.location.search);
const kind = rootKind(role);
if (kind !== "main") void applyStoredLook();

function Root() {
  if (kind === "quick") return <QuickWindow />;
  if (kind === "sticky") return <StickyWindow id={stickyItemId(role)} label={role} />;
  return <MainShell />;
}

// A screen's guard shows what it caught; the log only notes it.
createRoot(document.getElementById("root")!, {
  onCaughtError: (error) => console.warn("A screen hit a snag:", error),
}).render(
  <StrictMode>
    <Root />
  </StrictMode>,
);

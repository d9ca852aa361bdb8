import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { decideRole, rootKind } from "./shell/role";
import { windowLabel } from "./shell/framework";
import { MainShell } from "./shell/MainShell";
import { Placeholder } from "./shell/Placeholder";
import "./shell/shell.css";
import "./look/look.css";
import { applyStoredLook } from "./look/applyStoredLook";

if (typeof window.matchMedia === "function" && window.matchMedia("(prefers-color-scheme: dark)").matches) {
  document.documentElement.dataset.theme = "dark";
}

const role = decideRole(windowLabel(), window.location.search);
const kind = rootKind(role);
if (kind !== "main") void applyStoredLook();

function Root() {
  if (kind === "quick") return <Placeholder what="The quick-access window" />;
  if (kind === "sticky") return <Placeholder what="The sticky-note window" />;
  return <MainShell />;
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Root />
  </StrictMode>,
);

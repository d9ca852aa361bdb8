// The one drawer the store may hold: a session or an agent file.
import { useEffect } from "react";
import { warmAgentMarkdown } from "../markdown/render";
import type { AgentFile, SessionSummary } from "../shell/records";
import { useStore } from "../store/store";
import { FileDrawer } from "./FileDrawer";
import { SessionDrawer } from "./SessionDrawer";
import "./drawers.css";

export function DrawerHost() {
  const drawer = useStore((s) => s.drawer);
  useEffect(() => warmAgentMarkdown(), []);
  const close = () => useStore.getState().openDrawer(null);
  if (!drawer) return null;
  if (drawer.kind === "session" && drawer.session) {
    const session = drawer.session as SessionSummary;
    return <SessionDrawer key={session.id} session={session} projectTitle={drawer.projectTitle as string | undefined} onClose={close} />;
  }
  if (drawer.kind === "file" && drawer.file) {
    const file = drawer.file as AgentFile;
    return <FileDrawer key={file.path} file={file} readOnly={drawer.readOnly === true} onClose={close} />;
  }
  return null;
}

export function openFileDrawer(file: AgentFile, readOnly?: boolean): void {
  useStore.getState().openDrawer({ kind: "file", file, readOnly: readOnly === true });
}

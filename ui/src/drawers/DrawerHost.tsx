// The one drawer the store may hold: a session or an agent file.
import { useCallback, useEffect, useState } from "react";
import { renderAgentMarkdown, warmAgentMarkdown } from "../markdown/render";
import type { AgentFile, SessionSummary } from "../wire/records";
import { useStore } from "../store/store";
import { FileDrawer } from "./FileDrawer";
import { SessionDrawer, SessionWarmUp } from "./SessionDrawer";
import "./drawers.css";

export function DrawerHost() {
  const drawer = useStore((s) => s.drawer);
  // Once the Markdown renderer has run, the engine's text layout warms in a hidden drawer.
  const [warm, setWarm] = useState<"waiting" | "due" | "done">("waiting");
  useEffect(() => warmAgentMarkdown(renderAgentMarkdown, () => setWarm((w) => (w === "waiting" ? "due" : w))), []);
  const warmed = useCallback(() => setWarm("done"), []);
  // A drawer opened first has done the warm-up's work itself.
  useEffect(() => void (drawer && setWarm("done")), [drawer]);
  const close = () => useStore.getState().openDrawer(null);
  if (!drawer) return warm === "due" ? <SessionWarmUp onDone={warmed} /> : null;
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

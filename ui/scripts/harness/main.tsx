// A test page that shows the shared widgets on the preview's data, for the
// browser test's screenshots. Not part of the program.
import { StrictMode, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { useStore } from "../../src/store/store";
import { api } from "../../src/bridge/api";
import type { SessionSummary } from "../../src/wire/records";
import { itemPath } from "../../src/store/itemEdits";
import { LookEditor } from "../../src/widgets/LookEditor";
import { FireBar } from "../../src/widgets/FireBar";
import { SessionRail } from "../../src/widgets/SessionRail";
import { LinkedSection } from "../../src/widgets/LinkedSection";
import { PageHead, SectionHead, PathLine, EmptyState, Segmented, Switch } from "../../src/widgets/Layout";
import { ToastStack } from "../../src/widgets/ToastStack";
import { displayTitle } from "../../src/widgets/items";
import "../../src/shell/shell.css";

const show = new URLSearchParams(window.location.search).get("show") ?? "widgets";

function Widgets() {
  const items = useStore((s) => s.items);
  const [sessions, setSessions] = useState<SessionSummary[] | null>(null);
  const [seg, setSeg] = useState("cozy");
  const [on, setOn] = useState(true);
  const project = items.find((it) => it.kind === "project" && itemPath(it));
  useEffect(() => {
    api.agentRecent(8).then(setSessions, () => setSessions([]));
  }, []);
  if (!project) return null;
  const path = itemPath(project)!;
  const title = displayTitle(project);
  if (show === "editor") {
    return <LookEditor item={project} title={title} onClose={() => {}} />;
  }
  return (
    <main style={{ padding: "28px 36px", display: "grid", gridTemplateColumns: "minmax(0, 1fr)", gap: 22, maxWidth: 1100 }}>
      <PageHead eyebrow="Project" title={title} lede={<PathLine path={path} />} actions={<Segmented label="Density" value={seg} onChange={setSeg} options={[{ value: "compact", label: "Compact" }, { value: "cozy", label: "Cozy" }]} />} />
      <FireBar path={path} title={title} hasSessions={false} />
      <SectionHead title="On the rail" count={sessions?.length ?? 0} actions={<Switch on={on} onChange={setOn} label="Tilt" />} />
      <SessionRail sessions={sessions} loading={sessions === null} showTable />
      <LinkedSection item={project} />
      <EmptyState mark center line="Nothing here yet." text="Empty states look like this." />
      <ToastStack />
    </main>
  );
}

function Harness() {
  const ready = useStore((s) => s.ready);
  useEffect(() => {
    void useStore.getState().init();
  }, []);
  return ready ? <Widgets /> : null;
}

createRoot(document.getElementById("root")!).render(<StrictMode><Harness /></StrictMode>);

// The main window: boots, then shows the lock screen, the welcome flow or the app.
import { useEffect, useRef } from "react";
import { Backdrop } from "../backdrop/Backdrop";
import { useLook } from "../hooks/useLook";
import { useAppKeys, useChords } from "../hooks/useKeys";
import { useStore } from "../store/store";
import { BootScreen } from "./BootScreen";
import { DrawerHost } from "../drawers/DrawerHost";
import { FolderDrop } from "./FolderDrop";
import { KeyboardCard } from "./KeyboardCard";
import { ConfirmDialog } from "../widgets/ConfirmDialog";
import { ToastStack } from "../widgets/ToastStack";
import { CommandPalette, warmPalette } from "../palette/CommandPalette";
import { LockScreen } from "../frame/LockScreen";
import { Sidebar } from "../frame/Sidebar";
import { TopBar } from "../frame/TopBar";
import { startUpdateSchedule } from "../hooks/updateSchedule";
import { useAppLockWatch } from "./useAppLockWatch";
import { useDragRegions } from "../hooks/useDragRegions";
import { useNativeEvents } from "./useNativeEvents";
import { useVaultPoll } from "./useVaultPoll";
import { RouteView } from "./RouteView";
import { Onboarding } from "../views/onboarding/Onboarding";
import { windowControls } from "../bridge/windowControls";
import { onNextFrame } from "./nextFrame";
import { markBoot } from "../store/bootMarks";

export function MainShell() {
  useLook();
  useAppKeys();
  useVaultPoll();
  useNativeEvents();
  useAppLockWatch();
  useChords();
  useDragRegions();

  const booted = useRef(false);
  useEffect(() => {
    if (booted.current) return;
    booted.current = true;
    const init = useStore.getState().init();
    startUpdateSchedule();
    void init.finally(() => onNextFrame(() => {
      markBoot("frame");
      windowControls.show();
    }));
  }, []);

  // The palette's entries follow the items while the page is idle, outside any render.
  useEffect(() => {
    let cancel = warmPalette();
    const stop = useStore.subscribe((s, prev) => {
      if (s.items === prev.items) return;
      cancel();
      cancel = warmPalette();
    });
    return () => {
      stop();
      cancel();
    };
  }, []);

  const ready = useStore((s) => s.ready);
  const locked = useStore((s) => s.security?.locked === true);
  const onboarded = useStore((s) => s.settings.onboarded);
  const palette = useStore((s) => s.palette);

  if (!ready) return <BootScreen />;

  if (locked) {
    return (
      <>
        <Backdrop />
        <LockScreen />
        <ToastStack />
      </>
    );
  }

  if (!onboarded) {
    return (
      <>
        <Onboarding />
        <ConfirmDialog />
        <ToastStack />
      </>
    );
  }

  return (
    <>
      <Backdrop />
      <a className="skip-link" href="#main">Skip to content</a>
      <div className="app-layout f-app">
        <Sidebar />
        <div className="f-content">
          <header className="app-top">
            <TopBar />
          </header>
          <main id="main" className="app-main">
            <RouteView />
          </main>
        </div>
      </div>
      {palette && <CommandPalette />}
      <KeyboardCard />
      <FolderDrop />
      <DrawerHost />
      <ConfirmDialog />
      <ToastStack />
    </>
  );
}

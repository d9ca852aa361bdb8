// The main window: boots, then shows the lock screen, the welcome flow or the app.
import { useEffect, useRef } from "react";
import { useLookStandIn } from "../look/useLookStandIn";
import { useAppKeys, useChords } from "../keys/useKeys";
import { useStore } from "../store/store";
import { BootScreen } from "./BootScreen";
import { Placeholder } from "./Placeholder";
import { DrawerHost } from "../drawers/DrawerHost";
import { ConfirmStandIn, OverlayStandIns, ToastStandIn } from "./standIns";
import { startUpdateSchedule } from "./updateSchedule";
import { useAppLockWatch } from "./useAppLockWatch";
import { useDragRegions } from "./useDragRegions";
import { useNativeEvents } from "./useNativeEvents";
import { useVaultPoll } from "./useVaultPoll";
import { RouteView } from "./RouteView";
import { windowControls } from "./windowControls";
import { onNextFrame } from "./nextFrame";

function Backdrop() {
  // The backdrop isn't built yet; the page's own background shows.
  return <div className="backdrop" aria-hidden="true" data-placeholder="Backdrop" />;
}

export function MainShell() {
  useLookStandIn();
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
    void init.finally(() => onNextFrame(() => windowControls.show()));
  }, []);

  const ready = useStore((s) => s.ready);
  const locked = useStore((s) => s.security?.locked === true);
  const onboarded = useStore((s) => s.settings.onboarded);

  if (!ready) return <BootScreen />;

  if (locked) {
    return (
      <>
        <Backdrop />
        <Placeholder what="The lock screen" />
        <ToastStandIn />
      </>
    );
  }

  if (!onboarded) {
    return (
      <>
        <Placeholder what="The welcome flow" />
        <ConfirmStandIn />
        <ToastStandIn />
      </>
    );
  }

  return (
    <>
      <Backdrop />
      <a className="skip-link" href="#main">Skip to content</a>
      <div className="app-layout">
        <header className="app-top" data-drag-region="">
          <Placeholder what="The sidebar and top bar" />
        </header>
        <main id="main" className="app-main">
          <RouteView />
        </main>
      </div>
      <OverlayStandIns />
      <DrawerHost />
      <ConfirmStandIn />
      <ToastStandIn />
    </>
  );
}

// The settings page: the tab bar and finder on top, then the current pane in a region named by its title.
import { useEffect, useRef, useState } from "react";
import { useStore } from "../../store/store";
import { PageHead } from "../../widgets/Layout";
import { noteRoutePane, useSettingsNav } from "./navigation";
import { PANE_VIEWS } from "./paneViews";
import { paneOfTab, paneToShow } from "./paneTabs";
import { SettingsFinder } from "./SettingsFinder";
import { PANE_REGION_ID, SettingsTabs } from "./SettingsTabs";
import { useFoundScroll } from "./useFoundScroll";
import "./settings.css";
import "./page.css";

export function SettingsView() {
  const tab = useStore((s) => s.route.tab);
  const last = useSettingsNav((s) => s.last);
  const shown = paneToShow(tab, last);
  const [query, setQuery] = useState("");
  const topRef = useRef<HTMLDivElement>(null);
  const regionRef = useRef<HTMLElement>(null);

  // The route's tab moving to another pane opens that pane.
  const routePane = paneOfTab(tab);
  useEffect(() => {
    if (routePane) noteRoutePane(routePane);
  }, [routePane]);

  // A press of the mouse outside the tab bar and the finder empties a box that holds text.
  useEffect(() => {
    if (!query) return;
    const onDown = (e: PointerEvent) => {
      if (!topRef.current?.contains(e.target as Node)) setQuery("");
    };
    document.addEventListener("pointerdown", onDown, true);
    return () => document.removeEventListener("pointerdown", onDown, true);
  }, [query]);

  useFoundScroll(shown, regionRef);

  const Pane = PANE_VIEWS[shown];
  return (
    <div className="set-page">
      <div className="set-top" ref={topRef}>
        <PageHead eyebrow="Back office" title="Settings" actions={<SettingsFinder query={query} setQuery={setQuery} />} />
        <SettingsTabs current={shown} />
      </div>
      <section
        id={PANE_REGION_ID}
        ref={regionRef}
        className="set-pane"
        aria-labelledby="set-sec-title"
        data-pane={shown}
        key={shown}
      >
        <Pane />
      </section>
    </div>
  );
}

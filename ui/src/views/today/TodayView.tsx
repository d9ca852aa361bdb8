// The home page: the shared data, then the chosen layout.
import { useStore } from "../../store/store";
import { BentoLayout } from "./BentoLayout";
import { BoardLayout } from "./BoardLayout";
import { FocusLayout } from "./FocusLayout";
import { greetingFor } from "./homeData";
import type { HomeProps } from "./homeProps";
import { LauncherLayout } from "./LauncherLayout";
import { layoutOf } from "./layouts";
import { ServiceLayout } from "./ServiceLayout";
import { TimelineLayout } from "./TimelineLayout";
import { useMinuteClock, useRecentSessions, useStations, useSubFigures } from "./useHomeData";
import "./today.css";

export function TodayView() {
  const appearance = useStore((s) => s.settings.appearance);
  const items = useStore((s) => s.items);
  const vaultUnlocked = useStore((s) => s.vault.unlocked);
  const now = useMinuteClock();
  const recent = useRecentSessions(14);
  const stations = useStations();
  const figures = useSubFigures(now);
  const home: HomeProps = {
    widgets: appearance.widgets,
    greeting: greetingFor(now, appearance.name),
    stations,
    figures,
    recent,
    items,
    now,
    vaultUnlocked,
  };
  const layout = layoutOf(appearance.home).id;
  return (
    <div className={`today-view layout-${layout}`} data-layout={layout}>
      {layout === "bento" ? <BentoLayout home={home} />
        : layout === "focus" ? <FocusLayout home={home} />
          : layout === "timeline" ? <TimelineLayout home={home} />
            : layout === "launcher" ? <LauncherLayout home={home} />
              : layout === "board" ? <BoardLayout home={home} />
                : <ServiceLayout home={home} />}
    </div>
  );
}

import type { WidgetId } from "../../look/vocabulary";
import type { SessionSummary } from "../../wire/records";
import type { Item } from "../../store/types";
import type { HomeFigures } from "../../money/subMaths";
import type { Greeting, Station } from "./homeData";

/** What every layout gets from the home. */
export interface HomeProps {
  widgets: Record<WidgetId, boolean>;
  greeting: Greeting;
  stations: Station[];
  figures: HomeFigures;
  recent: { sessions: SessionSummary[] | null; loading: boolean; error: string | null; reload: () => Promise<void> };
  items: Item[];
  now: number;
  vaultUnlocked: boolean;
}

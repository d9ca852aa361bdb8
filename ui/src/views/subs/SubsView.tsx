// The subscriptions page: the money views on top, then the live and the stopped rows.
import { useEffect, useMemo, useRef, useState } from "react";
import { money } from "../../format/numbers";
import { shortDate } from "../../format/time";
import { useListKeys } from "../../hooks/useListKeys";
import { useStore } from "../../store/store";
import type { Item } from "../../store/types";
import { EmptyState, PageHead, SectionHead } from "../../widgets/Layout";
import { MoneyTotals, RenewalCalendar, TwelveMonthStrip } from "../../money/MoneyViews";
import { SubEditor } from "./SubEditor";
import { askDeleteSub } from "./askDelete";
import {
  amountOf, currencyOf, cycleLabel, cycleShort, daysUntil, isActive, midnight, nextRenewal, statusOf, whenText,
} from "../../money/subMaths";
import "./subs.css";

type Editing = { item: Item | null } | null;

function SubRow({ item, day, focused, onOpen }: { item: Item; day: Date; focused: boolean; onOpen: () => void }) {
  const live = isActive(item);
  const next = live ? nextRenewal(item.data, day) : null;
  const days = next ? daysUntil(next, day) : 0;
  const status = statusOf(item.data);
  const second = [item.data.category, item.data.method]
    .filter((v): v is string => typeof v === "string" && v.trim() !== "").join(" · ") || cycleLabel(item.data);
  const mark = item.title.trim().charAt(0).toUpperCase() || "?";
  return (
    <li>
      <button
        type="button"
        className={`subs-row${live ? "" : " stopped"}${focused ? " kb-focus" : ""}`}
        data-id={item.id}
        onClick={onOpen}
      >
        <span className="subs-mono" aria-hidden="true">{mark}</span>
        <span className="subs-row-text">
          <span className="subs-row-title">{item.title}</span>
          <span className="subs-row-sub">{second}</span>
        </span>
        <span className="subs-row-date">
          {!live ? (
            <span className={`w-stamp ${status === "cancelled" ? "tone-tomato" : "tone-saffron"}`}>{status}</span>
          ) : next ? (
            <>
              <span className={`subs-when${days <= 1 ? " soon" : days <= 7 ? " near" : ""}`}>{whenText(days)}</span>
              <span className="subs-row-short">{shortDate(next)}</span>
            </>
          ) : (
            <span className="subs-row-short">No date</span>
          )}
        </span>
        <span className="subs-money subs-row-amount">
          {money(amountOf(item.data), currencyOf(item.data))}
          <span className="subs-cycle">{cycleShort(item.data)}</span>
        </span>
      </button>
    </li>
  );
}

/** Live ones by their next renewal (none last), then the stopped ones in store order. */
export function orderSubs(subs: Item[], day: Date): { live: Item[]; stopped: Item[] } {
  const live = subs.filter(isActive);
  const when = new Map(live.map((s) => [s.id, nextRenewal(s.data, day)?.getTime() ?? Infinity]));
  live.sort((a, b) => (when.get(a.id) ?? Infinity) - (when.get(b.id) ?? Infinity));
  return { live, stopped: subs.filter((s) => !isActive(s)) };
}

export function SubsView() {
  const items = useStore((s) => s.items);
  const route = useStore((s) => s.route);
  const [editing, setEditing] = useState<Editing>(null);
  const [index, setIndex] = useState(-1);
  const listRef = useRef<HTMLDivElement>(null);
  const day = midnight();
  const dayKey = day.getTime();
  const subs = useMemo(() => items.filter((it) => it.kind === "subscription"), [items]);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const { live, stopped } = useMemo(() => orderSubs(subs, new Date(dayKey)), [subs, dayKey]);
  const rows = useMemo(() => [...live, ...stopped], [live, stopped]);

  useEffect(() => {
    if (route.tab === "new") setEditing({ item: null });
    else if (route.id) {
      const item = subs.find((s) => s.id === route.id);
      if (item) setEditing({ item });
    }
    if (route.tab || route.id) useStore.getState().replace({ view: "subs" });
  }, [route.tab, route.id, subs]);

  useListKeys({
    count: rows.length,
    index,
    setIndex,
    onOpen: (i) => setEditing({ item: rows[i] }),
    onEdit: (i) => setEditing({ item: rows[i] }),
    onDelete: (i) => void askDeleteSub(rows[i]),
    containerRef: listRef,
    enabled: editing === null,
  });

  const open = (item: Item) => setEditing({ item: subs.find((s) => s.id === item.id) ?? item });
  const newButton = (label: string) => (
    <button type="button" className="w-button primary" onClick={() => setEditing({ item: null })}>{label}</button>
  );

  return (
    <div className="subs-view" ref={listRef}>
      <PageHead
        eyebrow="Standing orders"
        title="Subscriptions"
        lede="What you pay for, what it costs a month, and what renews next."
        actions={newButton("New subscription")}
      />
      {subs.length === 0 ? (
        <EmptyState
          line="No standing orders. Lucky you."
          actions={newButton("Add a subscription")}
          text="Add what you pay for and Vesk works out the monthly burn and when each one renews next, including yearly ones."
        />
      ) : (
        <>
          <MoneyTotals subs={live} onOpen={open} day={day} />
          {live.length > 0 && <TwelveMonthStrip subs={live} day={day} />}
          <RenewalCalendar subs={live} onOpen={open} day={day} />
          <section className="subs-section" aria-label="All standing orders">
            <SectionHead title="All standing orders" count={live.length} />
            <ul className="subs-rows">
              {live.map((s, i) => (
                <SubRow key={s.id} item={s} day={day} focused={i === index} onOpen={() => open(s)} />
              ))}
            </ul>
          </section>
          {stopped.length > 0 && (
            <section className="subs-section" aria-label="Paused & cancelled">
              <SectionHead title="Paused & cancelled" count={stopped.length} />
              <ul className="subs-rows">
                {stopped.map((s, i) => (
                  <SubRow key={s.id} item={s} day={day} focused={live.length + i === index} onOpen={() => open(s)} />
                ))}
              </ul>
            </section>
          )}
        </>
      )}
      {editing && <SubEditor item={editing.item} onClose={() => setEditing(null)} />}
    </div>
  );
}

// The money views: totals, cancel reminders, the twelve-month strip, the renewal
// calendar and the home's due-soon strip.
import { useMemo, useState } from "react";
import { localCurrency, money } from "../format/numbers";
import { shortDate } from "../format/time";
import { useStore } from "../store/store";
import type { Item } from "../store/types";
import {
  amountOf, cancelReminders, currencyOf, cycleShort, dayPhrase, displayCurrency, fxRates, type HomeFigures, midnight,
  monthlyTotals, parseDay, type Renewal, renewalWeeks, twelveMonths, whenText,
} from "./subMaths";
import "./money.css";

export type OpenSub = (item: Item) => void;

/** The display currency and the rates, from the settings. */
export function useMoneySettings() {
  const currency = useStore((s) => s.settings.currency);
  const overrides = useStore((s) => s.settings.fxRates);
  const display = displayCurrency(currency, localCurrency());
  const rates = useMemo(() => fxRates(overrides), [overrides]);
  return { display, rates };
}

const activeWord = (n: number) => `${n} active ${n === 1 ? "subscription" : "subscriptions"}`;

export function MoneyTotals({ subs, onOpen, day = midnight() }: { subs: Item[]; onOpen: OpenSub; day?: Date }) {
  const { display, rates } = useMoneySettings();
  const t = monthlyTotals(subs, display, rates);
  const reminders = cancelReminders(subs, 7, day);
  const byCurrency = t.rows.length > 1 || (t.rows.length === 1 && t.rows[0].currency !== display);
  return (
    <section className="subs-totals" aria-label="Totals">
      <div className="subs-figure">
        <div className="subs-figure-label">A month</div>
        <div className="subs-figure-value">{money(t.perMonth, display, t.perMonth >= 1000)}</div>
        <div className="subs-figure-sub">
          {activeWord(t.count)}
          {t.unconverted.length > 0 && ` · no rate for ${t.unconverted.join(", ")}`}
        </div>
      </div>
      <div className="subs-figure">
        <div className="subs-figure-label">A year</div>
        <div className="subs-figure-value">{money(t.perYear, display, true)}</div>
        <div className="subs-figure-sub">at today's prices</div>
      </div>
      {byCurrency && (
        <div className="subs-by-currency">
          <div className="subs-figure-label">By currency</div>
          <ul>
            {t.rows.map((r) => (
              <li key={r.currency}>
                <span className="subs-money">{money(r.monthly, r.currency)}</span>
                <span className="subs-code">{r.currency}</span>
                <span className="subs-approx">
                  {r.currency === display ? "" : r.converted === null ? "no rate" : `≈ ${money(r.converted, display)}`}
                </span>
              </li>
            ))}
          </ul>
          <p className="subs-note">
            Rates are approximate,{" "}
            <button type="button" className="subs-link" onClick={() => useStore.getState().go({ view: "settings", tab: "everyday" })}>
              edit in Settings
            </button>
          </p>
        </div>
      )}
      {reminders.length > 0 && <CancelReminder reminders={reminders} onOpen={onOpen} />}
    </section>
  );
}

export function CancelReminder({ reminders, onOpen, compact }: { reminders: Renewal[]; onOpen: OpenSub; compact?: boolean }) {
  return (
    <div className={`subs-reminder${compact ? " compact" : ""}`} role="note">
      <div className="subs-reminder-head">{compact ? "Cancel by" : "Decide before it renews"}</div>
      <ul>
        {reminders.map((r) => (
          <li key={r.item.id}>
            <button type="button" className={`subs-reminder-row${r.days <= 1 ? " urgent" : ""}`} onClick={() => onOpen(r.item)}>
              <span className="subs-reminder-title">{r.item.title}</span>
              <span className="subs-reminder-when">
                {r.days < 0 ? `window closed ${dayPhrase(r.days)}` : `cancel by ${shortDate(r.date)} · ${dayPhrase(r.days)}`}
              </span>
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}

// The strip's drawing, in its own units.
const W = 720, H = 128, TOP = 26, BOTTOM = 24, SIDE = 8;
const PLOT = H - TOP - BOTTOM;
const SLOT = (W - 2 * SIDE) / 12;
const BAR = Math.min(26, SLOT * 0.42);

function barPath(x: number, y: number, w: number, h: number): string {
  const r = Math.min(4, w / 2, h);
  return `M${x},${y + h}V${y + r}Q${x},${y} ${x + r},${y}H${x + w - r}Q${x + w},${y} ${x + w},${y + r}V${y + h}Z`;
}

const charges = (n: number) => `${n} ${n === 1 ? "charge" : "charges"}`;

export function TwelveMonthStrip({ subs, day = midnight() }: { subs: Item[]; day?: Date }) {
  const { display, rates } = useMoneySettings();
  const months = twelveMonths(subs, display, rates, day);
  const [tip, setTip] = useState<number | null>(null);
  const sum = months.reduce((t, m) => t + m.total, 0);
  let high = 0;
  months.forEach((m, i) => { if (m.total > months[high].total) high = i; });
  const max = Math.max(1, months[high].total);
  const longMonth = (d: Date) => d.toLocaleDateString(undefined, { month: "long" });
  const label = months.map((m) => `${m.label}: ${money(m.total, display, true)}`).join(", ");
  const shown = tip === null ? null : months[tip];
  return (
    <section className="subs-strip" aria-label="What each of the next twelve months costs">
      <div className="subs-strip-head">
        <h2>Next twelve months</h2>
        <p>
          <strong>{money(sum, display, true)}</strong> charged in all · highest {longMonth(months[high].start)}
        </p>
        <p className="subs-note">Yearly plans land on their month</p>
      </div>
      <div className="subs-strip-chart">
        <svg viewBox={`0 0 ${W} ${H}`} role="img" aria-label={label} preserveAspectRatio="xMidYMid meet">
          {months.map((m, i) => {
            const h = m.total > 0 ? Math.max(3, (m.total / max) * PLOT) : 1.5;
            const x = SIDE + SLOT * i + (SLOT - BAR) / 2;
            const y = TOP + PLOT - h;
            const showValue = m.total > 0 && (i === 0 || i === high);
            return (
              <g
                key={m.label + i}
                className={`subs-bar${i === 0 ? " current" : ""}${m.total > 0 ? "" : " empty"}`}
                tabIndex={0}
                role="img"
                aria-label={`${m.label}: ${money(m.total, display, true)}, ${charges(m.charges.length)}`}
                onMouseEnter={() => setTip(i)}
                onMouseLeave={() => setTip(null)}
                onFocus={() => setTip(i)}
                onBlur={() => setTip(null)}
              >
                <rect x={SIDE + SLOT * i} y={0} width={SLOT} height={H} fill="transparent" />
                <path d={barPath(x, y, BAR, h)} />
                {showValue && <text x={x + BAR / 2} y={y - 7} className="subs-bar-value">{money(m.total, display, true)}</text>}
                <text x={x + BAR / 2} y={H - 7} className="subs-bar-label">{m.label}</text>
                {i === 0 && <line x1={x} x2={x + BAR} y1={H - 3} y2={H - 3} className="subs-bar-underline" />}
              </g>
            );
          })}
        </svg>
        {shown && tip !== null && (
          <div className="subs-tip" role="tooltip" style={{ left: `${((SIDE + SLOT * (tip + 0.5)) / W) * 100}%` }}>
            <div className="subs-tip-head">
              {shown.start.toLocaleDateString(undefined, { month: "long", year: "numeric" })}
              <strong>{money(shown.total, display)}</strong>
            </div>
            {shown.charges.length === 0 ? <div>Nothing charged</div> : (
              <ul>
                {shown.charges.slice(0, 6).map((c, k) => (
                  <li key={c.item.id + k}>
                    <span>{c.item.title}</span>
                    <span>
                      {money(c.amount, c.currency)}
                      {c.currency !== display && c.converted !== null && ` ≈ ${money(c.converted, display)}`}
                    </span>
                  </li>
                ))}
                {shown.charges.length > 6 && <li>+ {shown.charges.length - 6} more</li>}
              </ul>
            )}
          </div>
        )}
      </div>
    </section>
  );
}

export function RenewalCalendar({ subs, onOpen, day = midnight() }: { subs: Item[]; onOpen: OpenSub; day?: Date }) {
  const weeks = renewalWeeks(subs, 60, day);
  const count = weeks.reduce((n, w) => n + w.renewals.length, 0);
  return (
    <section className="subs-calendar" aria-label="Renewal calendar">
      <h2>
        Renewal calendar <span className="subs-count">{count === 1 ? "1 renewal" : `${count} renewals`} in 60 days</span>
      </h2>
      {count === 0 ? <p className="subs-note"> Nothing renews in the next two months.</p> : weeks.map((w) => (
        <div key={w.week} className="subs-week">
          <div className="subs-week-head">
            <span>{w.label}</span>
            <span className="subs-week-dates">{shortDate(w.from)} – {shortDate(w.to)}</span>
          </div>
          <ul>
            {w.renewals.map((r, k) => (
              <li key={r.item.id + k}>
                <button type="button" className="subs-cal-row" onClick={() => onOpen(r.item)}>
                  <span className="subs-cal-day">
                    <strong>{r.date.getDate()}</strong>
                    <span>{r.date.toLocaleDateString(undefined, { weekday: "short" })}</span>
                  </span>
                  <span className="subs-cal-title">{r.item.title}</span>
                  <span className="subs-cal-when">
                    {whenText(r.days)}
                    {cancelText(r.item)}
                  </span>
                  <span className="subs-money">
                    {money(amountOf(r.item.data), currencyOf(r.item.data))}
                    <span className="subs-cycle">{cycleShort(r.item.data)}</span>
                  </span>
                </button>
              </li>
            ))}
          </ul>
        </div>
      ))}
    </section>
  );
}


function cancelText(item: Item): string {
  const date = parseDay(item.data.cancelBy);
  return date ? ` · cancel by ${shortDate(date)}` : "";
}

export function BurnFigures({ figures, large }: { figures: HomeFigures; large?: boolean }) {
  return (
    <div className={`subs-burn${large ? " large" : ""}`}>
      <div className="subs-burn-values">
        {figures.burn.slice(0, 2).map((b) => (
          <span key={b.currency} className="subs-burn-value">{money(b.monthly, b.currency, true)}<small>/mo</small></span>
        ))}
      </div>
      <div className="subs-burn-sub">Monthly burn · {figures.live.length}</div>
    </div>
  );
}

export function DueSoonStrip({ figures, onOpen, day = midnight() }: { figures: HomeFigures; onOpen: OpenSub; day?: Date }) {
  const reminders = cancelReminders(figures.live, 7, day);
  if (figures.live.length === 0) {
    return <p className="subs-note">Add your subscriptions to see what renews when.</p>;
  }
  return (
    <div className="subs-due">
      <div className="subs-due-head">
        {figures.burn.slice(0, 2).map((b) => (
          <span key={b.currency} className="subs-burn-value">{money(b.monthly, b.currency, true)}<small>/mo</small></span>
        ))}
        <span className="subs-note">{activeWord(figures.live.length)}</span>
      </div>
      {reminders.length > 0 && <CancelReminder reminders={reminders} onOpen={onOpen} compact />}
      {figures.upcoming.length === 0 ? <p className="subs-note">Nothing renews soon.</p> : (
        <ul className="subs-tickets">
          {figures.upcoming.slice(0, 5).map((u) => (
            <li key={u.item.id}>
              <button type="button" className={`subs-ticket${u.days <= 1 ? " urgent" : ""}`} onClick={() => onOpen(u.item)}>
                <span className="subs-ticket-date">
                  <strong>{u.date.getDate()}</strong>
                  <span>{u.date.toLocaleDateString(undefined, { month: "short" })}</span>
                </span>
                <span className="subs-ticket-title">{u.item.title}</span>
                <span className="subs-money">{money(u.amount, u.currency)}</span>
                <span className="subs-ticket-when">{u.days <= 13 ? whenText(u.days) : shortDate(u.date)}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}


// The subscription editor dialog.
import { useState } from "react";
import { localCurrency, money } from "../../format/numbers";
import { shortDate } from "../../format/time";
import { api } from "../../bridge/api";
import { errorText } from "../../bridge/errorText";
import { useStore } from "../../store/store";
import type { Item } from "../../store/types";
import { LinkedSection } from "../../widgets/LinkedSection";
import { Modal } from "../../widgets/Modal";
import { askDeleteSub } from "./askDelete";
import { currencyChoices, formValid, savedData, startForm, type SubForm, workingData } from "./subForm";
import { CYCLES, daysUntil, midnight, monthlyAmount, nextRenewal, suggestedCancelBy, whenText } from "../../money/subMaths";

const STATUSES = [
  { id: "active", label: "Active" },
  { id: "paused", label: "Paused" },
  { id: "cancelled", label: "Cancelled" },
];

export function SubEditor({ item, onClose }: { item: Item | null; onClose: () => void }) {
  const settingsCurrency = useStore((s) => s.settings.currency);
  const live = useStore((s) => (item ? s.items.find((it) => it.id === item.id) ?? item : null));
  const [form, setForm] = useState<SubForm>(() => startForm(item, settingsCurrency || localCurrency()));
  const [saving, setSaving] = useState(false);
  const set = (key: keyof SubForm) => (e: { target: { value: string } }) => setForm({ ...form, [key]: e.target.value });
  const day = midnight();
  const data = workingData(form);
  const next = nextRenewal(data, day);
  const suggestion = suggestedCancelBy(data, day);
  const lede = next && form.status === "active"
    ? `Renews ${whenText(daysUntil(next, day))}, ${shortDate(next)} · about ${money(monthlyAmount(data), form.currency)} a month`
    : undefined;

  const save = async () => {
    if (saving || !formValid(form)) return;
    setSaving(true);
    const store = useStore.getState();
    const input = { title: form.name.trim(), body: form.notes, data: savedData(form) };
    const done = item
      ? await store.update(item.id, input)
      : (await store.create({ kind: "subscription", ...input })) !== null;
    setSaving(false);
    if (done) onClose();
  };

  const manage = () => {
    api.openUrl(form.url.trim()).catch((error) => useStore.getState().toast(errorText(error), "error"));
  };

  const footer = (
    <>
      {item && (
        <button type="button" className="w-button danger subs-delete" onClick={async () => { if (await askDeleteSub(item)) onClose(); }}>
          Delete
        </button>
      )}
      <span className="subs-foot-gap" />
      {form.url.trim() !== "" && <button type="button" className="w-button" onClick={manage}>Manage</button>}
      <button type="button" className="w-button" onClick={onClose}>Cancel</button>
      <button type="submit" form="subs-editor-form" className="w-button primary" disabled={saving || !formValid(form)}>
        {item ? "Save" : "Add subscription"}
      </button>
    </>
  );

  return (
    <Modal title={item?.title || "New subscription"} lede={lede} onClose={onClose} footer={footer} wide className="subs-editor">
      <form id="subs-editor-form" className="subs-form" onSubmit={(e) => { e.preventDefault(); void save(); }}>
        <label className="subs-field wide">
          <span>Name</span>
          <input value={form.name} onChange={set("name")} data-autofocus />
        </label>
        <label className="subs-field">
          <span>Category</span>
          <input value={form.category} onChange={set("category")} placeholder="AI, Dev tools, Life…" />
        </label>
        <label className="subs-field">
          <span>Amount</span>
          <input value={form.amount} onChange={set("amount")} inputMode="decimal" placeholder="20" />
        </label>
        <label className="subs-field">
          <span>Currency</span>
          <select value={form.currency} onChange={set("currency")}>
            {currencyChoices(form.currency).map((c) => <option key={c} value={c}>{c}</option>)}
          </select>
        </label>
        <label className="subs-field">
          <span>Billed</span>
          <select value={form.cycle} onChange={set("cycle")}>
            {CYCLES.map((c) => <option key={c.id} value={c.id}>{c.label}</option>)}
          </select>
        </label>
        {form.cycle === "custom" && (
          <label className="subs-field">
            <span>Every N days</span>
            <input value={form.everyDays} onChange={set("everyDays")} inputMode="numeric" />
          </label>
        )}
        <label className="subs-field">
          <span>A billing date</span>
          <input type="date" className="subs-date" data-empty={form.anchor === "" || undefined} value={form.anchor} onChange={set("anchor")} />
          <small>Any past or next charge date. Renewals repeat from it.</small>
        </label>
        <label className="subs-field">
          <span>Status</span>
          <select value={form.status} onChange={set("status")}>
            {STATUSES.map((s) => <option key={s.id} value={s.id}>{s.label}</option>)}
          </select>
        </label>
        <label className="subs-field">
          <span>Manage at</span>
          <input value={form.url} onChange={set("url")} inputMode="url" />
        </label>
        <label className="subs-field">
          <span>Paid with</span>
          <input value={form.method} onChange={set("method")} />
        </label>
        <div className="subs-field">
          <label htmlFor="subs-cancel-by">Cancel by</label>
          <input id="subs-cancel-by" type="date" className="subs-date" data-empty={form.cancelBy === "" || undefined} value={form.cancelBy} onChange={set("cancelBy")} />
          <small>
            Last day to back out before the next charge. Today reminds you a week ahead.
            {form.cancelBy === "" && suggestion && (
              <>
                {" "}
                <button type="button" className="subs-link" onClick={() => setForm({ ...form, cancelBy: suggestion })}>
                  A week before renewal
                </button>
              </>
            )}
          </small>
        </div>
        <label className="subs-field wide">
          <span>Notes</span>
          <textarea value={form.notes} onChange={set("notes")} rows={3} placeholder="Plan, seats, how to cancel…" />
        </label>
      </form>
      {live && <LinkedSection item={live} title="Linked" />}
    </Modal>
  );
}

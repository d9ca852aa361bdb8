// One field per currency: a typed rate overrides the built-in one, a blank or bad one removes the override.
import { useState } from "react";
import { useStore } from "../../../../store/store";
import { Line } from "../../blocks";
import { builtInRate, hasOverrides, RATE_CURRENCIES, rateText, ratesAfter, sameRates } from "../../everydayLogic";

export function ExchangeRates() {
  const rates = useStore((s) => s.settings.fxRates);
  const saveSettings = useStore((s) => s.saveSettings);
  const [typed, setTyped] = useState<Record<string, string>>({});

  const leave = (code: string) => {
    const text = typed[code];
    if (text === undefined) return;
    setTyped(({ [code]: _, ...rest }) => rest);
    const stored = useStore.getState().settings.fxRates;
    const next = ratesAfter(stored, code, text);
    if (!sameRates(stored, next)) void saveSettings({ fxRates: next });
  };

  return (
    <Line wide label="Exchange rates" hint="Subscriptions in other currencies are brought to yours with these.">
      <div className="sec-rates">
        {RATE_CURRENCIES.map((code) => (
          <label key={code} className="sec-rate">
            <span>{`${code} per US dollar`}</span>
            <input className="sec-input is-rate" inputMode="decimal" autoComplete="off" spellCheck={false}
              placeholder={String(builtInRate(code))}
              value={typed[code] ?? rateText(rates, code)}
              onChange={(e) => setTyped((t) => ({ ...t, [code]: e.target.value }))}
              onBlur={() => leave(code)}
              onKeyDown={(e) => { if (e.key === "Enter") leave(code); }} />
          </label>
        ))}
      </div>
      <div className="sec-rate-foot">
        <p>Units per 1 USD. The built-in numbers are approximate; type your own to match your bank.</p>
        {hasOverrides(rates) && (
          <button type="button" className="w-button small" onClick={() => void saveSettings({ fxRates: {} })}>
            Built-in rates
          </button>
        )}
      </div>
    </Line>
  );
}

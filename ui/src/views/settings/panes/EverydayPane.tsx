// Everyday: the global shortcut and tray, money, and the keys that work anywhere.
import { Fragment } from "react";
import { localCurrency } from "../../../format/numbers";
import { useStore } from "../../../store/store";
import { Switch } from "../../../widgets/Layout";
import { Block, Line, PaneHead } from "../blocks";
import { APP_KEYS, CURRENCY_LENGTH, currencyTyped } from "../everydayLogic";
import { ExchangeRates } from "./everyday/ExchangeRates";
import { useSettingEdits } from "./useSettingEdits";
import "./security.css";

export function EverydayPane() {
  return (
    <>
      <PaneHead pane="everyday" />
      <DesktopBlock />
      <MoneyBlock />
      <KeysBlock />
    </>
  );
}

function DesktopBlock() {
  const settings = useStore((s) => s.settings);
  const platform = useStore((s) => s.platform);
  const saveSettings = useStore((s) => s.saveSettings);
  const edits = useSettingEdits();
  return (
    <Block id="desktop" title="On the desktop">
      <Line label="Summon Vesk" hint="A global shortcut that brings Vesk forward from anywhere, or hides it.">
        <input className="sec-input is-shortcut" aria-label="Summon Vesk shortcut" spellCheck={false}
          value={edits.value("shortcut")}
          onChange={(e) => edits.edit("shortcut", e.target.value)}
          onBlur={() => edits.leave("shortcut")} />
        <Switch label="Enable global shortcut" on={settings.shortcutEnabled}
          onChange={(on) => void saveSettings({ shortcutEnabled: on })} />
      </Line>
      <Line label="Close to tray" hint="The close button hides Vesk to the tray instead of quitting.">
        {(id) => <Switch id={id} label="Close to tray" on={settings.closeToTray} onChange={(on) => void saveSettings({ closeToTray: on })} />}
      </Line>
      {platform === "linux" && (
        <div className="sec-linux-notes">
          <p>
            On Wayland, the desktop decides global shortcuts. Bind a key to <code>vesk-desktop</code> in
            your desktop's keyboard settings: running it again brings the open window forward.
          </p>
          <p>
            The tray icon needs AppIndicator support. KDE and most panels have it; on GNOME it takes the
            AppIndicator extension.
          </p>
        </div>
      )}
    </Block>
  );
}

function MoneyBlock() {
  const edits = useSettingEdits();
  return (
    <Block id="money" title="Money">
      <Line label="Currency" hint="For new subscriptions. Three letters, like EUR or INR.">
        {(id) => (
          <input id={id} className="sec-input is-short" maxLength={CURRENCY_LENGTH} spellCheck={false}
            autoComplete="off" placeholder={localCurrency()}
            value={edits.value("currency")}
            onChange={(e) => edits.edit("currency", currencyTyped(e.target.value))}
            onBlur={() => edits.leave("currency")} />
        )}
      </Line>
      <ExchangeRates />
    </Block>
  );
}

function Keys({ keys }: { keys: string[] }) {
  return <span>{keys.map((k) => <kbd key={k}>{k}</kbd>)}</span>;
}

function KeysBlock() {
  return (
    <Block id="keys" title="Keys in Vesk" hint="These work anywhere in the app.">
      <table className="sec-keys">
        <thead>
          <tr><th scope="col">Keys</th><th scope="col">Does</th></tr>
        </thead>
        <tbody>
          {APP_KEYS.map((row) => (
            <tr key={row.does}>
              <td>
                <Keys keys={row.keys} />
                {row.to && (
                  <Fragment>
                    <span className="sec-to">to</span>
                    <Keys keys={row.to} />
                  </Fragment>
                )}
              </td>
              <td>{row.does}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </Block>
  );
}

// End-to-end checks of the security, lockbox and everyday settings panes in the real program:
// the app lock turned on through its prompt (and off again after), with screenshots.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { helpers } from "./vault.mjs";

// The lockbox checks seal the lockbox with this password before these run.
const MASTER = "e2e master password";
const STAND_IN = /isn't built yet|Something went wrong/;

export async function run({ check, expect, until, sleep, exec, invoke, wd, session, artifacts }) {
  const { el, button, click, type } = helpers({ wd, session, exec, until, artifacts });
  const paneText = () => exec("return (document.querySelector('.route-view') || document.body).innerText");
  const waitText = (what, ms = 8000) => until(`the text ${what}`, async () => (await paneText()).includes(what), ms);
  const shot = async (name) => {
    await sleep(400);
    const png = await wd("GET", `/session/${session}/screenshot`);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, `settings-security-${name}.png`), Buffer.from(png, "base64"));
  };
  const scrollTo = (css) => exec("const e = document.querySelector(arguments[0]); if (e) e.scrollIntoView({ block: 'start' }); return !!e;", [css]);
  const LOCK_SWITCH = "[role=switch][title='App lock']";
  const lockOn = () => exec("const s = document.querySelector(arguments[0]); return s ? s.getAttribute('aria-checked') : null;", [LOCK_SWITCH]);
  const openPane = async (pane) => {
    if (!(await exec("return !!document.querySelector('.route-view[data-view=\"settings\"]')"))) {
      await exec(`window.dispatchEvent(new KeyboardEvent("keydown", { key: ",", ctrlKey: true, bubbles: true })); return true;`);
      await until("the settings page", () => exec("return !!document.querySelector('.route-view[data-view=\"settings\"]')"), 8000);
    }
    // The tabs come with the view's first render, a moment after the route.
    await until(`the ${pane} tab`, () => exec("return !!document.querySelector(arguments[0])", [`#set-tab-${pane}`]), 8000);
    await click(await el(`#set-tab-${pane}`));
    await until(`the ${pane} pane`, () => exec("return !!document.querySelector(arguments[0])", [`#set-pane .set-block`]), 8000);
    const text = await paneText();
    expect(!STAND_IN.test(text), `stand-in or error text: ${text.slice(0, 200)}`);
  };
  // Asks the password in the prompt and waits for the switch to take the native side's answer.
  // byLine presses the line's text, which is tied to the switch, instead of the switch.
  const guarded = async (confirm, want, byLine = false) => {
    if (byLine) {
      const tied = await exec(`const s = document.querySelector(arguments[0]);
        const l = s && document.querySelector('label[for="' + CSS.escape(s.id) + '"]');
        if (l) l.dataset.e2e = 'lock-line';
        return l ? l.textContent : null;`, [LOCK_SWITCH]);
      expect(tied === "Require a password to open Vesk", `the switch's tied label: ${tied}`);
      await click(await el("[data-e2e='lock-line']"));
    } else {
      await click(await el(LOCK_SWITCH));
    }
    await until("the password prompt", () => exec("return !!document.querySelector('.w-modal input[type=password]')"), 5000);
    expect(await lockOn() !== want, "the switch moved before the password");
    await type(".w-modal input[type=password]", MASTER);
    await click(await button(confirm));
    await until("the prompt closed", async () => !(await exec("return !!document.querySelector('.w-modal')")), 20000);
    await until("the switch", async () => (await lockOn()) === want, 5000);
  };

  await check("settings security: the pane turns the app lock on through the password prompt", async () => {
    await until("the page", () => exec("return !!document.querySelector('.route-view')"), 8000);
    await openPane("security");
    await waitText("Require a password to open Vesk");
    const status = await invoke("security_status");
    expect(status.ok && status.ok.vaultInitialized, `no lockbox to lock with: ${JSON.stringify(status)}`);
    if (status.ok.config.enabled) await guarded("Turn off", "false");
    await guarded("Turn on", "true", true);
    const after = await invoke("security_status");
    expect(after.ok.config.enabled === true && after.ok.locked === false, JSON.stringify(after));
    await waitText("Lock when idle");
    const text = await paneText();
    for (const want of ["Only Windows supports this; it has no effect here.", "your system keyring", "Lock Vesk"]) {
      expect(text.includes(want), `the pane lacks “${want}”`);
    }
    await scrollTo("#set-sec-title");
    await shot("on");
    await scrollTo("#set-security .sec-part");
    await shot("on-lower");
  });

  await check("settings security: the lockbox and everyday panes draw in the real program", async () => {
    await openPane("lockbox");
    await waitText("Clear copied passwords");
    await click(await button("Change…"));
    await type(".sec-change input[autocomplete=new-password]", "a long new passphrase");
    await waitText("bits");
    await shot("lockbox");
    await click(await button("Cancel"));
    await openPane("everyday");
    await waitText("Keys in Vesk");
    const text = await paneText();
    expect(text.includes("vesk-desktop") && text.includes("AppIndicator"), "the Linux notes are missing");
    await scrollTo("#set-money");
    await shot("everyday");
  });

  await check("settings security: the app lock goes off again through its prompt", async () => {
    await openPane("security");
    await guarded("Turn off", "false");
    const status = await invoke("security_status");
    expect(status.ok && status.ok.config.enabled === false, JSON.stringify(status));
  });
}

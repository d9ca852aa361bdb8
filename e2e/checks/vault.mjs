// End-to-end checks of the lockbox view, its editor and import, and the quick-access window,
// in the real program. Each leaves a screenshot in the artifacts folder.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

// The same master password as the frame checks, which may have sealed the lockbox first.
const MASTER = "e2e master password";
const STAND_IN = /isn't built yet|Something went wrong/;

export function helpers({ wd, session, exec, until, artifacts }) {
  const el = async (css) => {
    const found = await wd("POST", `/session/${session}/element`, { using: "css selector", value: css });
    return Object.values(found)[0];
  };
  const button = async (label) => {
    const found = await wd("POST", `/session/${session}/element`, {
      using: "xpath", value: `//button[normalize-space()='${label}' or @aria-label='${label}']`,
    });
    return Object.values(found)[0];
  };
  const click = async (id) => wd("POST", `/session/${session}/element/${id}/click`, {});
  const type = async (css, text) => {
    const id = await el(css);
    await wd("POST", `/session/${session}/element/${id}/clear`, {});
    await wd("POST", `/session/${session}/element/${id}/value`, { text });
  };
  const bodyText = () => exec("return document.body.innerText");
  const waitText = (what, ms = 8000) => until(`the text ${what}`, async () => (await bodyText()).includes(what), ms);
  const shot = async (name) => {
    const png = await wd("GET", `/session/${session}/screenshot`);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, `vault-${name}.png`), Buffer.from(png, "base64"));
  };
  const key = (k, mods = {}) => exec(`window.dispatchEvent(new KeyboardEvent("keydown", Object.assign({ key: arguments[0], bubbles: true }, arguments[1]))); return true;`, [k, mods]);
  const clean = async () => {
    const text = await bodyText();
    if (STAND_IN.test(await exec("return (document.querySelector('.route-view, .quick') || document.body).innerText"))) {
      throw new Error(`stand-in or error text: ${text.slice(0, 200)}`);
    }
  };
  return { el, button, click, type, bodyText, waitText, shot, key, clean };
}

export async function lockboxChecks(ctx) {
  const { check, expect, invoke, navigate, exec, until, wd, session, sleep } = ctx;
  const h = helpers(ctx);
  const openView = async () => {
    await until("the page", () => exec("return !!document.querySelector('.route-view')"), 8000);
    await h.key("5", { ctrlKey: true });
    await until("the lockbox view", () => exec("return !!document.querySelector('.route-view[data-view=\"vault\"] .vault-gate, .route-view[data-view=\"vault\"] .vault-split')"), 8000);
  };

  await check("lockbox: the first-run screen seals (or the unlock screen opens) the lockbox", async () => {
    await openView();
    if (!(await h.bodyText()).includes("Set a master password.")) {
      if (await exec("return !!document.querySelector('.vault-split')")) return;
      await h.waitText("The lockbox is shut.");
      await h.clean();
      await h.type(".vault-gate input", MASTER);
      await h.click(await h.button("Open lockbox"));
      await until("the list", () => exec("return !!document.querySelector('.vault-split')"), 20000);
      await h.shot("unlock");
      return;
    }
    await h.clean();
    const fields = await exec(`const inputs = document.querySelectorAll('.vault-gate input');
      inputs.forEach((input, i) => input.setAttribute('data-e2e', 'field-' + i)); return inputs.length;`);
    expect(fields === 2, `setup has ${fields} fields`);
    await h.type("[data-e2e='field-0']", "short");
    await h.type("[data-e2e='field-1']", "short");
    await h.click(await h.button("Seal the lockbox"));
    await h.waitText("Use at least 8 characters.");
    await h.shot("setup");
    await h.type("[data-e2e='field-0']", MASTER);
    await h.type("[data-e2e='field-1']", MASTER);
    await h.click(await h.button("Seal the lockbox"));
    await h.waitText("The lockbox is empty.", 20000);
    await h.waitText("Nothing locked away yet.");
    const status = await invoke("vault_status");
    expect(status.ok && status.ok.initialized && status.ok.unlocked, JSON.stringify(status));
  });

  await check("lockbox: the split view shows logins, health marks and a live code", async () => {
    for (const [title, password, totp] of [["Bank", "shared-pass-1", "JBSWY3DPEHPK3PXP"], ["Mail", "shared-pass-1", ""], ["Forum", "a much longer unique passphrase 77", ""]]) {
      const made = await invoke("item_create", {
        input: { kind: "secret", title, data: { username: `${title.toLowerCase()}@example.com`, password, url: `https://${title.toLowerCase()}.example.com`, totp, notes: "" } },
      });
      expect(made.ok && made.ok.id, JSON.stringify(made));
    }
    await navigate("vesk://app/index.html");
    await until("the bridge", () => exec("return !!window.__VESK_IPC__"), 5000);
    await openView();
    await h.waitText("Forum");
    await h.click(await h.el(".vault-row:first-child"));
    await until("a two-factor code", () => exec("return /^\\d{3} \\d{3}$/.test((document.querySelector('.totp-digits') || {}).textContent || '')"), 8000);
    const dots = await exec("return document.querySelectorAll('.vault-dot').length");
    expect(dots === 2, `health dots: ${dots}`);
    await h.clean();
    await h.shot("split");
    await h.click(await h.button("Show password"));
    await h.waitText("shared-pass-1");
    await h.click(await h.button("Hide password"));
  });

  await check("lockbox: the editor opens with the generator", async () => {
    await h.click(await h.button("New"));
    await h.waitText("Sealed on this machine the moment you save.");
    const generated = await exec("return (document.querySelector('.gen-output') || {}).textContent || ''");
    expect(generated.length === 20, `generated ${generated}`);
    await h.shot("editor");
    await h.click(await h.button("Cancel"));
    await until("the editor closed", async () => !(await exec("return !!document.querySelector('.vault-dialog')")), 5000);
  });

  await check("lockbox: 40 Tabs and Shift Tabs stay in the editor; Escape closes it and focus goes back to New", async () => {
    await h.click(await h.button("New"));
    await h.waitText("Sealed on this machine the moment you save.");
    await sleep(300);
    const press = async (down) => {
      await wd("POST", `/session/${session}/actions`, {
        actions: [{ type: "key", id: "keyboard", actions: [...down.map((k) => ({ type: "keyDown", value: k })), ...down.reverse().map((k) => ({ type: "keyUp", value: k }))] }],
      });
      await wd("DELETE", `/session/${session}/actions`).catch(() => {});
    };
    for (let i = 0; i < 40; i++) {
      await press(i % 3 === 2 ? ["\uE008", "\uE004"] : ["\uE004"]);
      const inside = await exec("const d = document.querySelector('.vault-dialog'); return d && d.contains(document.activeElement) ? '' : (document.activeElement ? document.activeElement.outerHTML.slice(0, 80) : 'nothing');");
      expect(inside === "", `Tab ${i + 1} left the editor for ${inside}`);
    }
    await h.shot("editor-tabs");
    await press(["\uE00C"]);
    await until("the editor closed", async () => !(await exec("return !!document.querySelector('.vault-dialog')")), 5000);
    const back = await exec("const a = document.activeElement; return a ? a.textContent.trim() : ''");
    expect(back === "New", `focus went to ${JSON.stringify(back)}`);
  });

  await check("lockbox: the import dialog opens, and a CSV read through the bridge is sealed", async () => {
    await h.click(await h.button("Import passwords"));
    await h.waitText("Choose an export file");
    await h.clean();
    await h.shot("import");
    await h.click(await h.button("Cancel").catch(() => h.button("Close")));
    const path = join(ctx.root, "export.csv");
    writeFileSync(path, "name,url,username,password\nShop,https://shop.example,me,pw-shop\n");
    const text = await invoke("import_read_file", { path });
    expect(text.ok && text.ok.startsWith("name,url"), JSON.stringify(text));
    const added = await invoke("vault_import", { entries: [{ title: "Shop", data: { username: "me", password: "pw-shop", url: "https://shop.example", totp: "", notes: "" }, tags: ["imported", "chromium"], createdAt: 1_600_000_000_000 }] });
    expect(added.ok === 1, JSON.stringify(added));
    const fraction = await invoke("vault_import", { entries: [{ title: "X", data: {}, tags: [], createdAt: 1.5 }] });
    expect(fraction.err, `a fractional createdAt was accepted: ${JSON.stringify(fraction)}`);
    const gone = await invoke("import_delete_file", { path });
    expect(gone.ok === null, JSON.stringify(gone));
  });
}

export async function quickChecks(ctx) {
  const { check, expect, wd, session, until } = ctx;
  await check("quick access: its window shows the logins and leaves a screenshot", async () => {
    const main = await wd("GET", `/session/${session}/window`);
    const handles = await wd("GET", `/session/${session}/window/handles`);
    const others = handles.filter((w) => w !== main);
    let found = false;
    const seen = [];
    for (const handle of others) {
      await wd("POST", `/session/${session}/window`, { handle });
      const label = await until("a page in the window", () => ctx.exec("return window.__VESK_IPC__ ? window.__VESK_IPC__.label : 'none'"), 5000)
        .catch((e) => `error ${e.message}`);
      seen.push(label);
      if (label === "quick") {
        found = true;
        break;
      }
    }
    try {
      expect(found, `no quick window among ${handles.length} handles (${seen.join(", ")})`);
      const h = helpers(ctx);
      await until("the quick list", () => ctx.exec("return !!document.querySelector('.quick-list, .quick-unlock')"), 8000);
      await h.clean();
      const text = await h.bodyText();
      expect(text.includes("Bank") && text.includes("Quick access"), text.slice(0, 200));
      await h.shot("quick");
    } finally {
      await wd("POST", `/session/${session}/window`, { handle: main }).catch(() => {});
    }
  });
}

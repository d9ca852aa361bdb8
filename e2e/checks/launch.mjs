// Launching and opening in the real program: the default https handler and the folder handler are
// stubs registered in the test's XDG folders, the terminal is a stub named in the settings; each
// stub records how it was started. The clipboard is read back with xclip.
import { execFile } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";

const run = promisify(execFile);

// A stub that appends "cwd=…" and one "arg=…" a line, then "end", to its log.
function stub(bin, logs, name) {
  const file = join(bin, name);
  writeFileSync(file, `#!/bin/sh
{ printf 'cwd=%s\\n' "$(pwd -P)"; for a in "$@"; do printf 'arg=%s\\n' "$a"; done; echo end; } >> '${join(logs, name + ".log")}'
`);
  chmodSync(file, 0o755);
  return file;
}

function record(logs, name) {
  const file = join(logs, name + ".log");
  return existsSync(file) ? readFileSync(file, "utf8").split("\n") : [];
}

function handler(applications, name, exec, mime) {
  writeFileSync(join(applications, name), `[Desktop Entry]
Type=Application
Name=${name}
Exec=${exec}
MimeType=${mime};
NoDisplay=true
`);
}

export async function launchChecks({ check, expect, until, invoke, root }) {
  const base = join(root, "launch");
  const bin = join(base, "bin");
  const logs = join(base, "logs");
  const project = join(base, "my project");
  for (const dir of [bin, logs, project]) mkdirSync(dir, { recursive: true });
  const dataHome = process.env.XDG_DATA_HOME || join(root, "home/.local/share");
  const configHome = process.env.XDG_CONFIG_HOME || join(root, "home/.config");
  const applications = join(dataHome, "applications");
  mkdirSync(applications, { recursive: true });
  mkdirSync(configHome, { recursive: true });
  handler(applications, "vesk-e2e-https.desktop", `${stub(bin, logs, "https")} %u`, "x-scheme-handler/https");
  handler(applications, "vesk-e2e-folder.desktop", `${stub(bin, logs, "folder")} %f`, "inode/directory");
  writeFileSync(join(configHome, "mimeapps.list"), `[Default Applications]
x-scheme-handler/https=vesk-e2e-https.desktop
inode/directory=vesk-e2e-folder.desktop
`);
  const terminal = stub(bin, logs, "terminal");

  await check("open_url reaches the default https handler", async () => {
    const answer = await invoke("open_url", { url: "  example.com/e2e?from=vesk  " });
    expect(answer.ok === null, JSON.stringify(answer));
    await until("the https handler's record", async () =>
      record(logs, "https").includes("arg=https://example.com/e2e?from=vesk"), 5000);
    const refused = await invoke("open_url", { url: "ftp://example.com" });
    expect(refused.err === "Only web and mail links can be opened.", JSON.stringify(refused));
  });

  await check("reveal_path of a file without a file manager opens its folder", async () => {
    const file = join(project, "notes.md");
    writeFileSync(file, "x");
    const answer = await invoke("reveal_path", { path: ` ${file} ` });
    expect(answer.ok === null, JSON.stringify(answer));
    await until("the folder handler's record", async () => record(logs, "folder").includes(`arg=${project}`), 8000);
  });

  await check("clipboard_write is what xclip reads back", async () => {
    const text = "vesk e2e: copied ✓";
    const answer = await invoke("clipboard_write", { text });
    expect(answer.ok === null, JSON.stringify(answer));
    const { stdout } = await run("xclip", ["-o", "-selection", "clipboard"], { timeout: 5000 });
    expect(stdout === text, JSON.stringify(stdout));
  });

  await check("launch_terminal from the page's client starts the terminal in the folder", async () => {
    const before = await invoke("settings_get");
    expect(before.ok, JSON.stringify(before));
    const set = await invoke("settings_set", { settings: { ...before.ok, terminal } });
    expect(set.ok && set.ok.terminal === terminal, JSON.stringify(set));
    try {
      const answer = await invoke("launch_terminal", { path: ` ${project}/ `, title: 'E2E "term" | x' });
      expect(answer.ok === null, JSON.stringify(answer));
      const lines = await until("the terminal's record", async () => {
        const got = record(logs, "terminal");
        return got.includes("end") ? got : undefined;
      }, 5000);
      const expected = [`cwd=${project}`, "arg=-T", "arg=E2E term  x", "end", ""];
      expect(JSON.stringify(lines) === JSON.stringify(expected), JSON.stringify(lines));
    } finally {
      await invoke("settings_set", { settings: before.ok });
    }
  });
}

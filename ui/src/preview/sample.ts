// The sample data set of the preview. Its content is free; its shapes are the native ones.
import { defaultSettings } from "../wire/settings";
import type { Item, ItemKind, Link } from "../wire/items";
import type { MockData } from "./state";
import { samplePaths } from "./platform";

export const SAMPLE_MASTER_PASSWORD = "vesk-demo";

const DAY = 86_400_000;

export function sampleId(n: number): string {
  return `5a3e${String(n).padStart(28, "0")}`;
}

function isoDate(ms: number): string {
  const d = new Date(ms);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
}

export function sampleProjectFolders(): string[] {
  const p = samplePaths();
  return [p.join(p.code, "vesk"), p.join(p.code, "tide-api"), p.join(p.code, "field-notes")];
}

export function buildSample(now: number): MockData {
  const p = samplePaths();
  const [vesk, tide, field] = sampleProjectFolders();
  let n = 0;
  const item = (kind: ItemKind, title: string, ageDays: number, extra: Partial<Item> = {}): Item => ({
    id: sampleId(++n),
    kind,
    title,
    body: "",
    data: {},
    tags: [],
    pinned: false,
    archived: false,
    createdAt: now - (ageDays + 3) * DAY,
    updatedAt: now - ageDays * DAY,
    deletedAt: 0,
    locked: false,
    ...extra,
  });

  const items: Item[] = [
    item("project", "Vesk", 0.02, {
      body: "The desktop workspace itself. Keep the page fast.",
      data: { path: vesk, status: "active" }, pinned: true, tags: ["desktop"],
    }),
    item("project", "Tide API", 2, { data: { path: tide, status: "paused" }, tags: ["backend"] }),
    item("project", "Field notes", 30, { data: { path: field, status: "shipped" } }),
    item("note", "Welcome to Vesk", 0.5, {
      body: "# Welcome to Vesk\n\nNotes link to each other by title: try [[Release checklist]].\n\n- [ ] Link a project folder\n- [ ] Set up the lockbox",
      tags: ["vesk"],
    }),
    item("note", "Release checklist", 1, {
      body: "1. Bump the version\n2. Write the notes\n3. Ship it to [[Vesk]]",
      tags: ["release"],
    }),
    item("note", "Ideas for the tide importer", 9, { body: "Stream the CSV instead of reading it whole." }),
    item("subscription", "Cloud storage", 4, {
      data: { amount: 9.99, currency: "USD", cycle: "monthly", anchor: isoDate(now + 6 * DAY), status: "active", category: "Storage", url: "https://storage.example.com", method: "Card" },
    }),
    item("subscription", "Code editor", 20, {
      data: { amount: 89, currency: "EUR", cycle: "yearly", anchor: isoDate(now + 40 * DAY), status: "active", category: "Tools", cancelBy: isoDate(now + 33 * DAY) },
    }),
    item("subscription", "Music", 60, {
      data: { amount: 119, currency: "INR", cycle: "monthly", anchor: isoDate(now - 10 * DAY), status: "cancelled", category: "Fun" },
    }),
    item("subscription", "Domain names", 90, {
      data: { amount: 4.5, currency: "GBP", cycle: "quarterly", anchor: isoDate(now + 70 * DAY), status: "active" },
    }),
    item("folder", "Downloads", 3, { data: { path: p.join(p.home, "Downloads") } }),
    item("folder", "code", 12, { data: { path: p.code } }),
    item("sticky", "", 0.1, { body: "Call the bank before 5", data: { color: "butter", collapsed: false, onTop: true } }),
    item("sticky", "", 1.5, { body: "Review the tide PR", data: { color: "mint", collapsed: true, onTop: true } }),
    item("sticky", "", 5, { body: "Water the plants", data: { color: "lilac", collapsed: false, onTop: false } }),
  ];

  const secretSpecs: [string, Record<string, unknown>][] = [
    ["Bank", { username: "sam", password: "correct horse battery", url: "https://bank.example.com", totp: "JBSWY3DPEHPK3PXP", notes: "" }],
    ["Mail", { username: "sam@example.com", password: "mail-pass-1", url: "https://mail.example.com", totp: "", notes: "Recovery codes in the safe." }],
    ["Router", { username: "admin", password: "mail-pass-1", url: "http://192.168.1.1", totp: "", notes: "" }],
    ["Forum", { username: "sam_dev", password: "", url: "https://forum.example.com", totp: "", notes: "" }],
  ];
  const secrets: MockData["secrets"] = {};
  for (const [title, data] of secretSpecs) {
    const s = item("secret", "", 7 + n);
    secrets[s.id] = { title, data };
    items.push(s);
  }

  const byTitle = (t: string) => items.find((i) => i.title === t)!.id;
  const link = (a: string, b: string, ago: number): Link => {
    const [x, y] = a < b ? [a, b] : [b, a];
    return { a: x, b: y, createdAt: now - ago * DAY };
  };
  const links: Link[] = [
    link(byTitle("Welcome to Vesk"), byTitle("Release checklist"), 1),
    link(byTitle("Release checklist"), byTitle("Vesk"), 1),
    link(byTitle("Ideas for the tide importer"), byTitle("Tide API"), 9),
  ];

  const claude = p.join(p.home, ".claude");
  const codex = p.join(p.home, ".codex");
  const files: Record<string, string> = {
    [p.join(claude, "CLAUDE.md")]: "# Me\n\nPrefer small commits and plain words.\n",
    [p.join(claude, "settings.json")]: '{\n  "model": "sonnet"\n}\n',
    [p.join(claude, "skills", "release-notes", "SKILL.md")]:
      '---\nname: release-notes\ndescription: "Write release notes from the git log."\n---\n\nRead the log since the last tag and group the changes.\n',
    [p.join(codex, "AGENTS.md")]: "# Codex\n\nRun the tests before you say done.\n",
    [p.join(codex, "AGENTS.override.md")]: "# Codex, this week\n\nNo new dependencies until the release.\n",
    [p.join(codex, "skills", ".system", "skill-creator", "SKILL.md")]:
      '---\nname: skill-creator\ndescription: "Guide for writing a new skill. Use when asked to make or update a skill."\nmetadata:\n  short-description: Create or update a skill\n---\n\n# Skill creator\n\nThis skill explains how to write a skill that an agent loads when a task fits.\n\n## About skills\n\nA skill is a folder with a SKILL.md and, if needed, scripts and references.\n\n### What a skill holds\n\n- A name and a description in the front matter\n- Steps to follow, in plain words\n\n## Writing one\n\n1. Pick a short name.\n2. Say **when** to use it in the description.\n3. Keep the body under a page.\n\n```sh\nmkdir -p ~/.agents/skills/my-skill\n```\n\n## Checking it\n\nAsk the agent for the task and watch it load the skill.\n',
    [p.join(vesk, "CLAUDE.md")]: "# Vesk\n\nThe page lives in ui/. Run npm test there.\n",
  };

  return {
    items,
    secrets,
    links,
    settings: { ...defaultSettings() },
    vault: { initialized: true, password: SAMPLE_MASTER_PASSWORD },
    files,
  };
}

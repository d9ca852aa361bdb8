// Agent instruction, skill and settings files of the preview, built from its stored files.
import type { AgentFile, AgentFileList, ContextFile, SkillRoot } from "../wire/records";
import { baseName, sameFolder } from "../format/paths";
import { samplePaths } from "./platform";
import type { MockState } from "./state";

export function agentHomes() {
  const p = samplePaths();
  return {
    claude: p.join(p.home, ".claude"),
    codex: p.join(p.home, ".codex"),
    agents: p.join(p.home, ".agents"),
  };
}

let allReadOnly = false;

/** For browser checks: every skills folder reported read-only. */
export function setPreviewRootsReadOnly(on: boolean): void {
  allReadOnly = on;
}

export function skillRoots(cwds: string[]): SkillRoot[] {
  const p = samplePaths();
  const h = agentHomes();
  const roots: SkillRoot[] = [
    { path: p.join(h.claude, "skills"), provider: "claude", scope: "user", readOnly: false },
    { path: p.join(h.codex, "skills"), provider: "codex", scope: "user", readOnly: false },
    { path: p.join(h.codex, "skills", ".system"), provider: "codex", scope: "system", readOnly: true },
    { path: p.join(h.agents, "skills"), provider: "agents", scope: "user", readOnly: false },
  ];
  for (const cwd of cwds) {
    roots.push({ path: p.join(cwd, ".claude", "skills"), provider: "claude", scope: "project", readOnly: false });
  }
  return allReadOnly ? roots.map((r) => ({ ...r, readOnly: true })) : roots;
}

function within(path: string, folder: string): boolean {
  const sep = samplePaths().sep;
  return path.startsWith(folder.endsWith(sep) ? folder : folder + sep);
}

function bytes(text: string): number {
  return new TextEncoder().encode(text).length;
}

function describe(text: string): string | null {
  const m = /^---\r?\n([\s\S]*?)\r?\n---/.exec(text);
  const line = m?.[1].split(/\r?\n/).find((l) => l.startsWith("description:"));
  if (!line) return null;
  const raw = line.slice("description:".length).trim();
  try {
    return raw.startsWith('"') ? (JSON.parse(raw) as string) : raw;
  } catch {
    return raw;
  }
}

function fileEntry(st: MockState, path: string, cwds: string[]): AgentFile | null {
  const h = agentHomes();
  const name = baseName(path);
  const content = st.data.files[path];
  const provider: AgentFile["provider"] | null =
    within(path, h.claude) ? "claude" : within(path, h.codex) ? "codex" : within(path, h.agents) ? "agents"
      : name === "AGENTS.md" ? "codex" : name === "CLAUDE.md" ? "claude" : null;
  if (!provider) return null;
  const project = cwds.find((c) => within(path, c));
  const inHome = within(path, h.claude) || within(path, h.codex) || within(path, h.agents);
  if (!inHome && !project) return null;
  const kind: AgentFile["kind"] = name === "SKILL.md" ? "skill"
    : name.endsWith(".md") ? "memory" : "config";
  const roots = skillRoots(cwds);
  const readOnly = kind === "config" || roots.some((r) => r.readOnly && within(path, r.path));
  const system = roots.some((r) => r.scope === "system" && within(path, r.path));
  const override = name === "AGENTS.md" && `${path.slice(0, -name.length)}AGENTS.override.md` in st.data.files;
  return {
    kind,
    scope: system ? "system" : inHome ? "user" : "project",
    provider,
    name: kind === "skill" ? baseName(path.slice(0, -name.length - 1)) : name,
    path,
    description: kind === "skill" ? describe(content) : null,
    exists: true,
    size: bytes(content),
    modified: Date.now() - 3_600_000,
    readOnly,
    aliases: [path],
    shadowed: override,
    supportingFiles: [],
  };
}

export function agentFileList(st: MockState, cwds: string[], includeProject: boolean): AgentFileList {
  const files: AgentFile[] = [];
  for (const path of Object.keys(st.data.files)) {
    const entry = fileEntry(st, path, cwds);
    if (!entry) continue;
    if (entry.scope === "project" && entry.kind === "memory" && !includeProject) continue;
    files.push(entry);
  }
  // A project's CLAUDE.md is listed even before it is written, as the native scan does.
  if (includeProject) {
    for (const cwd of cwds) {
      const path = samplePaths().join(cwd, "CLAUDE.md");
      if (path in st.data.files || !cwd.trim()) continue;
      files.push({
        kind: "memory", scope: "project", provider: "claude", name: "CLAUDE.md", path, description: null,
        exists: false, size: 0, modified: null, readOnly: false, aliases: [path], shadowed: false, supportingFiles: [],
      });
    }
  }
  return { files, roots: skillRoots(cwds), warnings: [] };
}

export function saveAgentFile(
  st: MockState, path: string, content: string, expected: string | null, cwds: string[], includeProject: boolean,
): AgentFile {
  const entry = agentFileList(st, cwds, includeProject).files.find((f) => f.path === path);
  if (!entry || entry.readOnly) throw "This source is read-only.";
  const stored = path in st.data.files ? st.data.files[path] : null;
  if (stored !== expected) throw "This file changed outside Vesk. Reopen it before saving.";
  st.data.files[path] = content;
  st.save();
  return { ...entry, size: bytes(content), modified: Date.now() };
}

export function createSkill(
  st: MockState, base: string, name: string, description: string, content: string, cwds: string[],
): AgentFile {
  if (!/^[a-z0-9][a-z0-9-]*$/.test(name)) throw "Use a simple skill name.";
  const root = skillRoots(cwds).find((r) => r.path === base && !r.readOnly);
  if (!root) throw "Choose a writable skills folder.";
  const p = samplePaths();
  const path = p.join(base, name, "SKILL.md");
  if (path in st.data.files) throw "A skill already exists here.";
  st.data.files[path] = content.startsWith("---")
    ? content
    : `---\nname: ${name}\ndescription: ${JSON.stringify(description)}\n---\n\n${content}`;
  st.save();
  const entry = fileEntry(st, path, cwds);
  if (!entry) throw "Choose a writable skills folder.";
  return entry;
}

export function claudeContext(st: MockState, cwd: string | null) {
  const h = agentHomes();
  const folder = cwd && cwd.trim() !== "" ? cwd : null;
  const base = folder ?? h.claude;
  const toContext = (f: AgentFile): ContextFile => ({
    kind: f.kind, scope: folder ? "project" : "user", name: f.name, path: f.path,
    description: f.description, exists: f.exists, size: f.size, modified: f.modified,
  });
  const list = agentFileList(st, folder ? [folder] : [], true).files
    .filter((f) => f.provider === "claude" && (folder ? within(f.path, folder) || sameFolder(f.path, folder) : f.scope === "user"));
  const p = samplePaths();
  const memoryPath = p.join(base, "CLAUDE.md");
  const memory = list.filter((f) => f.kind === "memory").map(toContext);
  if (!memory.some((m) => m.path === memoryPath)) {
    memory.unshift({ kind: "memory", scope: folder ? "project" : "user", name: "CLAUDE.md", path: memoryPath, description: null, exists: false, size: 0, modified: null });
  }
  return {
    home: h.claude,
    root: folder,
    memory,
    skills: list.filter((f) => f.kind === "skill").map(toContext),
    commands: [],
    agents: [],
    config: list.filter((f) => f.kind === "config").map(toContext),
  };
}

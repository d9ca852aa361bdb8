// The skills view's listing, the skill dialog's starting values, and the copy's front matter.
import { slug } from "../../format/text";
import { matchScore } from "../../markdown/matchScore";
import type { AgentFile, SkillRoot } from "../../wire/records";
import { pathSeparator } from "../../format/paths";

export type Section = "skill" | "memory";
export type SkillProvider = "agents" | "claude" | "codex";
export type ScopeFilter = "all" | "user" | "project" | "plugin" | "system";

export const SECTION_KINDS: Record<Section, AgentFile["kind"][]> = {
  skill: ["skill", "command", "agent"],
  memory: ["memory", "config"],
};

export const PROVIDER_LABELS: Record<SkillProvider, string> = {
  claude: "Claude", codex: "Codex", agents: "Shared Agents",
};

export function scopeGroup(scope: string): string {
  return scope === "local" || scope === "nested" || scope === "auto" ? "project" : scope;
}

export function fileProvider(file: Pick<AgentFile, "provider">): SkillProvider {
  return file.provider === "codex" || file.provider === "agents" ? file.provider : "claude";
}

export function sectionOf(tab: string | undefined): Section {
  return tab === "instructions" || tab === "memory" ? "memory" : "skill";
}

export function sectionFiles(files: AgentFile[], section: Section): AgentFile[] {
  return files.filter((f) => SECTION_KINDS[section].includes(f.kind));
}

export function listFiles(
  files: AgentFile[], section: Section, provider: "all" | SkillProvider, scope: ScopeFilter, query: string,
): AgentFile[] {
  const shown = sectionFiles(files, section).filter((f) =>
    (provider === "all" || fileProvider(f) === provider) && (scope === "all" || scopeGroup(f.scope) === scope));
  if (query.trim() === "") return [...shown].sort((a, b) => a.name.localeCompare(b.name));
  return shown
    .map((f) => ({
      f,
      score: matchScore(query, [f.name, f.description ?? "", f.path, f.provider, ...f.aliases].join(" ")),
    }))
    .filter((x) => x.score >= 0)
    .sort((a, b) => b.score - a.score)
    .map((x) => x.f);
}

export function writableRoots(roots: SkillRoot[], provider: SkillProvider, scope: "user" | "project"): SkillRoot[] {
  return roots.filter((r) => !r.readOnly && r.provider === provider && r.scope === scope);
}

/** Where a skill would be written; the separator follows the destination's own. */
export function dialogTargetPath(destination: string, name: string): string {
  const sep = pathSeparator(destination);
  return `${destination}${sep}${slug(name) || "my-skill"}${sep}SKILL.md`;
}

export interface SkillDraft {
  provider: SkillProvider;
  scope: "user" | "project";
  name: string;
  description: string;
  instructions: string;
}

export function newSkillDraft(): SkillDraft {
  return { provider: "agents", scope: "user", name: "", description: "", instructions: "" };
}

/** A personal copy of a read-only skill starts from the original. */
export function copyDraft(file: AgentFile, source: string): SkillDraft {
  return {
    provider: fileProvider(file) === "claude" ? "claude" : "agents",
    scope: "user",
    name: `${slug(file.name)}-personal`,
    description: file.description ?? "",
    instructions: source,
  };
}

export function draftContent(draft: SkillDraft): string {
  return draft.instructions.trim() !== "" ? draft.instructions : `# ${draft.name.trim()}\n\n`;
}

function yamlText(value: string): string {
  return /^[A-Za-z0-9][A-Za-z0-9 ,.()/'-]*$/.test(value) && !/\s$/.test(value) ? value : JSON.stringify(value);
}

/**
 * Sets a skill source's front matter `name` and `description` lines, adding them when missing;
 * a source without front matter is left alone, since the native side writes one for it.
 */
export function withFrontmatter(content: string, name: string, description: string): string {
  const lines = content.split(/(?<=\n)/);
  const open = lines[0]?.replace(/^\uFEFF/, "");
  if (!open || open.replace(/\s+$/, "") !== "---") return content;
  const close = lines.findIndex((l, i) => i > 0 && /^(?:---|\.\.\.)\s*$/.test(l.replace(/\r?\n$/, "")));
  if (close < 0) return content;
  const eol = lines[0].endsWith("\r\n") ? "\r\n" : "\n";
  const wanted: Record<string, string> = { name: yamlText(name), description: yamlText(description) };
  const body: string[] = [];
  const seen = new Set<string>();
  let skipping = false;
  for (const line of lines.slice(1, close)) {
    const key = /^([A-Za-z_][A-Za-z0-9_.-]*):/.exec(line)?.[1];
    if (key && key in wanted) {
      body.push(`${key}: ${wanted[key]}${eol}`);
      seen.add(key);
      skipping = true;
      continue;
    }
    // A replaced value's folded or indented lines go with it.
    if (skipping && /^[ \t]/.test(line)) continue;
    skipping = false;
    body.push(line);
  }
  const added = ["name", "description"].filter((k) => !seen.has(k)).map((k) => `${k}: ${wanted[k]}${eol}`);
  return [lines[0], ...added, ...body, ...lines.slice(close)].join("");
}

// Agent sessions, transcripts and files of the preview.
import type { SessionOverview, SessionStats, SessionSummary } from "../wire/records";
import { sameFolder } from "../format/paths";
import { agentFileList, agentHomes, claudeContext, createSkill, saveAgentFile } from "./agentFiles";
import { type Args, type Handler, text } from "./handler";
import { sampleSessions, transcriptOf } from "./sessions";

type Provider = "claude" | "all";

function sessions(which: Provider): SessionSummary[] {
  return sampleSessions()
    .map((s) => s.summary)
    .filter((s) => which === "all" || s.provider === "claude");
}

function strings(v: unknown): string[] {
  return Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : [];
}

function limitOf(args: Args, fallback: number, max: number): number {
  const v = args.limit;
  return typeof v === "number" && v >= 0 ? Math.min(max, Math.floor(v)) : fallback;
}

function overview(which: Provider): SessionOverview {
  const groups = new Map<string, { dirName: string; cwd: string | null; sessionCount: number; lastActive: number }>();
  for (const s of sessions(which)) {
    const key = which === "claude" ? s.projectDir : (s.cwd ?? s.projectDir);
    const g = groups.get(key) ?? { dirName: s.projectDir, cwd: s.cwd, sessionCount: 0, lastActive: 0 };
    g.sessionCount += 1;
    g.lastActive = Math.max(g.lastActive, s.updatedAt);
    groups.set(key, g);
  }
  const h = agentHomes();
  return { home: which === "claude" ? h.claude : h.claude, projects: [...groups.values()] };
}

function stats(which: Provider, cwds: string[]): Record<string, SessionStats> {
  const out: Record<string, SessionStats> = {};
  for (const cwd of cwds) {
    const found = sessions(which).filter((s) => s.cwd !== null && sameFolder(s.cwd, cwd));
    out[cwd] = {
      sessionCount: found.length,
      lastActive: found.reduce((m, s) => Math.max(m, s.updatedAt), 0),
    };
  }
  return out;
}

function transcript(which: Provider): Handler {
  return (_st, args) => {
    const file = text(args, "file");
    const limit = Math.min(5000, Math.max(10, limitOf(args, 500, 5000)));
    const known = sessions(which).find((s) => s.file === file);
    const t = known ? transcriptOf(file, limit) : null;
    if (!t) throw "That isn't a Claude session file.";
    return t;
  };
}

export const agentCommands: Record<string, Handler> = {
  claude_overview: () => overview("claude"),
  agent_overview: () => overview("all"),
  claude_sessions: (_st, args) => sessions("claude").filter((s) => s.cwd !== null && sameFolder(s.cwd, text(args, "cwd"))),
  agent_sessions: (_st, args) => sessions("all").filter((s) => s.cwd !== null && sameFolder(s.cwd, text(args, "cwd"))),
  claude_recent: (_st, args) => sessions("claude").slice(0, limitOf(args, 24, 400)),
  agent_recent: (_st, args) => sessions("all").slice(0, limitOf(args, 24, 400)),
  claude_stats: (_st, args) => stats("claude", strings(args.cwds)),
  agent_stats: (_st, args) => stats("all", strings(args.cwds)),
  claude_transcript: transcript("claude"),
  agent_transcript: transcript("all"),
  claude_context: (st, args) => claudeContext(st, typeof args.cwd === "string" ? args.cwd : null),

  agent_files: (st, args) =>
    agentFileList(st, strings(args.cwds), args.includeProjectInstructions === true),

  agent_file_save: (st, args) =>
    saveAgentFile(
      st, text(args, "path"), text(args, "content"),
      typeof args.expected === "string" ? args.expected : null,
      strings(args.cwds), args.includeProjectInstructions === true,
    ),

  agent_skill_create: (st, args) =>
    createSkill(st, text(args, "base"), text(args, "name"), text(args, "description"), text(args, "content"), strings(args.cwds)),
};

// Reply shapes of the desktop, agent, lockbox and backup commands.

export interface SessionSummary {
  provider: "claude" | "codex";
  archived: boolean;
  parentId: string | null;
  id: string;
  file: string;
  projectDir: string;
  cwd: string | null;
  title: string;
  firstPrompt: string | null;
  lastPrompt: string | null;
  summary: string | null;
  startedAt: number | null;
  updatedAt: number;
  promptCount: number;
  gitBranch: string | null;
  size: number;
}

export interface TranscriptEntry {
  role: "user" | "assistant" | "tool" | "summary";
  text: string;
  tool: string | null;
  at: number | null;
}

export interface Transcript {
  entries: TranscriptEntry[];
  total: number;
}

export interface ProjectSessions {
  dirName: string;
  cwd: string | null;
  sessionCount: number;
  lastActive: number;
}

export interface SessionOverview {
  home: string | null;
  projects: ProjectSessions[];
  warnings?: string[];
}

export interface SessionStats {
  sessionCount: number;
  lastActive: number;
}

export interface SkillRoot {
  path: string;
  provider: string;
  scope: string;
  readOnly: boolean;
}

export interface AgentFile {
  kind: "memory" | "skill" | "command" | "agent" | "config";
  scope: "user" | "project" | "nested" | "auto" | "plugin" | "system";
  provider: "claude" | "codex" | "agents";
  name: string;
  path: string;
  description: string | null;
  exists: boolean;
  size: number;
  modified: number | null;
  readOnly: boolean;
  aliases: string[];
  shadowed: boolean;
  supportingFiles: string[];
}

export interface AgentFileList {
  files: AgentFile[];
  roots: SkillRoot[];
  warnings: string[];
}

export interface ContextFile {
  kind: AgentFile["kind"];
  scope: "project" | "local" | "nested" | "auto" | "user" | "plugin";
  name: string;
  path: string;
  description: string | null;
  exists: boolean;
  size: number;
  modified: number | null;
}

export interface ClaudeContext {
  home: string | null;
  root: string | null;
  memory: ContextFile[];
  skills: ContextFile[];
  commands: ContextFile[];
  agents: ContextFile[];
  config: ContextFile[];
}

export interface DetectedTools {
  platform: string;
  terminal: string;
  windowsTerminal: boolean;
  pwsh: boolean;
  editor: string | null;
  claude: string | null;
  codex: string | null;
  git: string | null;
  terminals: string[];
}

export interface PathInfo {
  exists: boolean;
  isDir: boolean;
  name: string;
  gitBranch: string | null;
}

export interface GitInfo {
  branch: string | null;
  dirty: number | null;
  ahead: number | null;
  behind: number | null;
  lastCommit: { hashShort: string; subject: string | null; whenMs: number | null } | null;
  remoteUrl: string | null;
}

export interface SecretPlain {
  title: string;
  data: Record<string, unknown>;
}

export interface TotpCode {
  code: string;
  secondsLeft: number;
  period: number;
}

export interface TotpCheck {
  ok: boolean;
  issuer: string | null;
  account: string | null;
  digits: number | null;
  period: number | null;
}

export interface HealthEntry {
  id: string;
  score: number | null;
  reused: number;
  ageDays: number;
  hasTotp: boolean;
}

export interface ImportEntry {
  title: string;
  data: unknown;
  tags?: string[];
  createdAt?: number;
}

export interface DbInfo {
  path: string;
  size: number;
}

export interface BackupEntry {
  path: string;
  size: number;
  whenMs: number;
}

export interface SearchHit {
  kind: "item" | "session";
  id: string;
  title: string;
  snippet: string;
  rank: number;
  itemKind?: string;
  projectId?: string;
  session?: SessionSummary;
}

export type LaunchMode = "new" | "continue" | "resume";

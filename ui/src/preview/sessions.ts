// Synthetic Claude Code and Codex sessions in the sample project folders.
import type { SessionSummary, Transcript, TranscriptEntry } from "../wire/records";
import { samplePaths } from "./platform";
import { sampleProjectFolders } from "./sample";

interface SampleSession {
  summary: SessionSummary;
  entries: TranscriptEntry[];
}

const HOUR = 3_600_000;

const SCRIPTS: [string, string, string, string][] = [
  ["Fix the flaky toast test", "The toast test fails now and then on CI. Find out why.", "The timer was real; I switched the test to fake timers.", "Bash"],
  ["Add the bin view", "Add a recycle bin view with restore and purge.", "The view lists binned items newest first, with restore and purge.", "Edit"],
  ["Speed up the session scan", "Scanning sessions takes two seconds. Make it faster.", "The scan now reuses cached summaries by size and time.", "Read"],
  ["Write the release notes", "Write release notes for 0.5.0 from the log.", "Here are the notes grouped by area.", "Bash"],
];

function encodeDir(folder: string): string {
  return folder.replace(/[^A-Za-z0-9]/g, "-");
}

let cache: SampleSession[] | null = null;

export function sampleSessions(now = Date.now()): SampleSession[] {
  if (cache) return cache;
  const p = samplePaths();
  const out: SampleSession[] = [];
  sampleProjectFolders().forEach((folder, fi) => {
    SCRIPTS.slice(0, 3 - fi + 1).forEach(([title, prompt, answer, tool], si) => {
      const codex = (fi + si) % 3 === 2;
      const id = `${codex ? "019a" : "c1a0"}${fi}${si}e7b2-4c1d-4e5f-9a8b-${String(fi * 10 + si).padStart(12, "0")}`;
      const updatedAt = now - (fi * 30 + si * 7 + 1) * HOUR;
      const startedAt = updatedAt - 2 * HOUR;
      const file = codex
        ? p.join(p.home, ".codex", "sessions", "2026", "11", "30", `rollout-${id}.jsonl`)
        : p.join(p.home, ".claude", "projects", encodeDir(folder), `${id}.jsonl`);
      const entries: TranscriptEntry[] = [
        { role: "user", text: prompt, tool: null, at: startedAt },
        { role: "tool", text: `${tool}: looked at the code`, tool, at: startedAt + 60_000 },
        { role: "assistant", text: answer, tool: null, at: startedAt + 120_000 },
        { role: "user", text: "Thanks. Run the tests once more.", tool: null, at: updatedAt - 60_000 },
        { role: "assistant", text: "All tests pass.", tool: null, at: updatedAt },
      ];
      out.push({
        entries,
        summary: {
          provider: codex ? "codex" : "claude",
          archived: false,
          parentId: null,
          id,
          file,
          projectDir: codex ? folder : encodeDir(folder),
          cwd: folder,
          title,
          firstPrompt: prompt,
          lastPrompt: "Thanks. Run the tests once more.",
          summary: codex ? null : title,
          startedAt,
          updatedAt,
          promptCount: 2,
          gitBranch: si === 0 ? "main" : `work-${si}`,
          size: 18_000 + si * 4_096,
        },
      });
    });
  });
  out.sort((a, b) => b.summary.updatedAt - a.summary.updatedAt);
  cache = out;
  return out;
}

export function transcriptOf(file: string, limit: number): Transcript | null {
  const s = sampleSessions().find((x) => x.summary.file === file);
  if (!s) return null;
  return { entries: s.entries.slice(-limit), total: s.entries.length };
}

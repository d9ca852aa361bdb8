// Claude Code transcripts of a chosen length for the end-to-end run and the benchmarks: prompts,
// assistant answers in everyday Markdown, and tool calls with long output.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

// The folder name Claude Code files a working folder's sessions under.
export const claudeProjectDir = (cwd) => cwd.replace(/[^A-Za-z0-9]/g, "-");

const words = ("the scheduler queue retries each job with a backoff while the worker pool drains; " +
  "configuration lives in one file and the tests cover the edge cases of time zones and leap days " +
  "so a release can go out on Friday without anyone holding their breath").split(" ");

function seeded(seed) {
  let s = seed;
  return () => (s = (s * 1103515245 + 12345) % 2147483648) / 2147483648;
}

function sentence(rand, n) {
  const out = Array.from({ length: n }, () => words[Math.floor(rand() * words.length)]);
  out[0] = out[0][0].toUpperCase() + out[0].slice(1);
  return out.join(" ").replace(/[;,]$/, "") + ".";
}

// One answer of a few hundred words: headings, lists, code, a table, emphasis and links.
function answer(rand, i, label = `Step ${i + 1}`) {
  const parts = [`## ${label}: ${sentence(rand, 4).slice(0, -1)}`, sentence(rand, 18) + " " + sentence(rand, 12)];
  const shape = (i + label.length) % 4;
  if (shape === 0) {
    parts.push(["- **Queue**: " + sentence(rand, 8), "- `retry()` " + sentence(rand, 7), "- [ ] " + sentence(rand, 6)].join("\n"));
    parts.push("```ts\nexport function backoff(attempt: number): number {\n  return Math.min(30_000, 250 * 2 ** attempt);\n}\n```");
  } else if (shape === 1) {
    parts.push("| File | Change |\n| --- | --- |\n| `src/queue.ts` | " + sentence(rand, 5) + " |\n| `src/worker.ts` | " + sentence(rand, 4) + " |");
    parts.push("> " + sentence(rand, 14));
  } else if (shape === 2) {
    parts.push("1. " + sentence(rand, 9) + "\n2. " + sentence(rand, 7) + "\n3. See [the notes](https://example.com/notes) and *" + sentence(rand, 3) + "*");
    parts.push("```bash\nnpm test -- --run src/queue.test.ts\n```");
  } else {
    parts.push(sentence(rand, 24) + " " + sentence(rand, 16));
    parts.push("### Why\n\n" + sentence(rand, 20) + " `<div>` " + sentence(rand, 6));
  }
  return parts.join("\n\n");
}

function toolOutput(rand, lines) {
  return Array.from({ length: lines }, (_, n) => `src/module_${n}.ts:${Math.floor(rand() * 900) + 1}: ${sentence(rand, 10)}`).join("\n");
}

// Writes a session of exactly `entries` transcript entries in `cwd` under CLAUDE_HOME and answers
// its file. Each turn gives five: a prompt, an answer with a shell call, a read, a closing answer.
export function writeClaudeSession({ claudeHome, cwd, id, entries, firstPrompt = "Tidy up the scheduler", startMs = Date.now() - 3 * 3_600_000, seed = 7 }) {
  const rand = seeded(seed);
  const folder = join(claudeHome, "projects", claudeProjectDir(cwd));
  mkdirSync(folder, { recursive: true });
  const lines = [];
  let made = 0;
  let at = startMs;
  let turn = 0;
  const stamp = () => new Date((at += 1500)).toISOString();
  const base = (type, extra) => JSON.stringify({ type, timestamp: stamp(), cwd, sessionId: id, gitBranch: "trunk", ...extra });
  const user = (content) => base("user", { message: { role: "user", content } });
  const assistant = (content) => base("assistant", { message: { role: "assistant", content } });
  const result = (toolId, n) => user([{ type: "tool_result", tool_use_id: toolId, content: toolOutput(rand, n) }]);
  const take = (line, count) => {
    lines.push(line);
    made += count;
  };
  // The last turn is cut short so the count comes out exact: `left` entries or five, whichever is less.
  while (made < entries) {
    const left = entries - made;
    const prompt = turn === 0 ? firstPrompt : `${sentence(rand, 8)} (${turn})`;
    take(user(prompt), 1);
    if (left >= 2) {
      const parts = [{ type: "text", text: answer(rand, turn) }];
      if (left >= 3) parts.push({ type: "tool_use", id: `toolu_${turn}_a`, name: "Bash", input: { command: `grep -rn "retry" src --include=*.ts | head -${40 + turn % 60}` } });
      take(assistant(parts), parts.length);
      if (parts.length === 2) take(result(`toolu_${turn}_a`, 60), 0);
    }
    if (left >= 4) {
      take(assistant([{ type: "tool_use", id: `toolu_${turn}_b`, name: "Read", input: { file_path: `${cwd}/src/module_${turn % 40}.ts` } }]), 1);
      take(result(`toolu_${turn}_b`, 120), 0);
    }
    if (left >= 5) take(assistant([{ type: "text", text: answer(rand, turn, "Done") }]), 1);
    turn += 1;
  }
  const file = join(folder, `${id}.jsonl`);
  writeFileSync(file, lines.join("\n") + "\n");
  return file;
}

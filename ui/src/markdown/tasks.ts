// Task boxes in Markdown: "- [ ] to do", "1. [x] done".
import { codeRanges } from "./wikiLinks";

const TASK = /^[ \t]*(?:[-*+]|\d+[.)])[ \t]+\[([ xX])\]/;

interface TaskBox {
  /** Offset of the character inside the brackets. */
  at: number;
  done: boolean;
}

// Boxes inside fenced code are text, as the renderer shows them; skipping them
// keeps the source count in step with the boxes on screen.
function taskBoxes(source: string): TaskBox[] {
  const fences = codeRanges(source).filter(([from, to]) => source.startsWith("```", from) && to - from >= 3);
  const inFence = (at: number) => fences.some(([from, to]) => at >= from && at < to);
  const boxes: TaskBox[] = [];
  let lineStart = 0;
  while (lineStart <= source.length) {
    const nl = source.indexOf("\n", lineStart);
    const lineEnd = nl < 0 ? source.length : nl;
    const m = TASK.exec(source.slice(lineStart, lineEnd));
    if (m && !inFence(lineStart)) {
      boxes.push({ at: lineStart + m[0].length - 2, done: m[1] !== " " });
    }
    if (nl < 0) break;
    lineStart = nl + 1;
  }
  return boxes;
}

export function countTasks(source: string): { done: number; total: number } {
  const boxes = taskBoxes(source);
  return { done: boxes.filter((b) => b.done).length, total: boxes.length };
}

export function toggleTask(source: string, n: number): string {
  const box = taskBoxes(source)[n];
  if (!box) return source;
  return `${source.slice(0, box.at)}${box.done ? " " : "x"}${source.slice(box.at + 1)}`;
}

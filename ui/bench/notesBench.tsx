// Measures the notes view over 10,000 notes of realistic length: first paint,
// a search keystroke until painted, and rendering one large linked note.
import { createRoot } from "react-dom/client";
import { renderNoteMarkdown } from "../src/markdown/render";
import { resolveWikiLink } from "../src/markdown/wikiLinks";
import { useStore } from "../src/store/store";
import type { Item } from "../src/store/types";
import { NotesView } from "../src/views/notes/NotesView";
import "../src/shell/shell.css";

const WORDS = (
  "the a of to and in for on with release plan notes project meeting call bank trip budget review draft idea " +
  "design page store list search render keyboard canvas card wire link folder subscription login weekly " +
  "monday friday quarter launch bug fix test build ship write read open close team client invoice garden " +
  "recipe bread coffee travel train ferry ticket museum book chapter outline detail decide next action"
).split(" ");

let seed = 7;
const rand = () => {
  seed = (seed * 1103515245 + 12345) & 0x7fffffff;
  return seed / 0x7fffffff;
};
const pick = <T,>(list: T[]) => list[Math.floor(rand() * list.length)];
const sentence = (n: number) => {
  const words = Array.from({ length: n }, () => pick(WORDS));
  words[0] = words[0][0].toUpperCase() + words[0].slice(1);
  return `${words.join(" ")}.`;
};

function makeNotes(count: number): Item[] {
  const now = Date.now();
  const titles: string[] = [];
  const items: Item[] = [];
  for (let i = 0; i < count; i++) {
    const title = `${sentence(2 + Math.floor(rand() * 4)).slice(0, -1)} ${i}`;
    titles.push(title);
    const parts: string[] = [`# ${title}`];
    const paragraphs = 2 + Math.floor(rand() * 6);
    for (let p = 0; p < paragraphs; p++) {
      let text = Array.from({ length: 2 + Math.floor(rand() * 5) }, () => sentence(6 + Math.floor(rand() * 12))).join(" ");
      if (i > 0 && rand() < 0.4) text += ` See [[${pick(titles)}]].`;
      parts.push(text);
    }
    if (rand() < 0.3) parts.push("- [ ] First thing\n- [x] Done thing\n- [ ] Another");
    items.push({
      id: `b${String(i).padStart(31, "0")}`, kind: "note", title, body: parts.join("\n\n"), data: {},
      tags: rand() < 0.5 ? [pick(["work", "home", "travel", "ideas", "reading"])] : [], pinned: i % 500 === 0,
      archived: false, createdAt: now - i * 60_000, updatedAt: now - i * 60_000, deletedAt: 0, locked: false,
    });
  }
  return items;
}

const frame = () => new Promise<number>((r) => requestAnimationFrame(() => r(performance.now())));
const quantile = (xs: number[], q: number) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};

async function main() {
  const items = makeNotes(10_000);
  useStore.setState({ ready: true, items, links: [], route: { view: "notes" } });
  const root = createRoot(document.getElementById("root")!);
  // In the program the page has drawn the shell before a view opens, so the browser's one-time
  // font and style set-up is behind it: open the view once over two notes, timed apart.
  useStore.setState({ items: items.slice(0, 2) });
  const c0 = performance.now();
  root.render(<NotesView />);
  await frame();
  void document.body.offsetHeight;
  const coldSetup = (await frame()) - c0;
  root.render(<p />);
  await frame();
  useStore.setState({ items });

  // First paint: from mounting the view to the first frame that shows its rows.
  const t0 = performance.now();
  root.render(<NotesView />);
  let frames = 0;
  await new Promise<void>((r) => {
    const wait = () => (document.querySelector(".note-row") ? r() : (frames++, requestAnimationFrame(wait)));
    wait();
  });
  const rowsAt = performance.now() - t0;
  void document.body.offsetHeight;
  const painted = await frame();
  const firstPaint = painted - t0;

  // One keystroke of the search: handled, laid out (work), and shown at the next frame.
  const input = document.querySelector<HTMLInputElement>(".notes-search")!;
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  // Twelve phrases typed letter by letter and deleted again, as a person searching would.
  const phrases = [
    "bread coffee", "travel ticket", "garden recipe", "meeting notes", "weekly review", "bank invoice",
    "canvas card", "launch plan", "keyboard list", "museum book", "ferry train", "client design",
  ];
  const work: number[] = [];
  const forward: number[] = [];
  const toFrame: number[] = [];
  for (const phrase of phrases) {
    const typed = Array.from({ length: phrase.length }, (_, i) => phrase.slice(0, i + 1));
    for (const [at, q] of [...typed, ...[...typed].reverse().slice(1), ""].entries()) {
      await frame();
      const start = performance.now();
      setValue.call(input, q);
      input.dispatchEvent(new Event("input", { bubbles: true }));
      void document.querySelector(".notes-list")!.getBoundingClientRect();
      work.push(performance.now() - start);
      if (at < typed.length) forward.push(performance.now() - start);
      toFrame.push((await frame()) - start);
    }
  }

  // One large note: 50 KB with 200 links among the 10,000 items.
  const titles = items.map((it) => it.title);
  const chunks: string[] = [];
  let size = 0;
  let links = 0;
  while (size < 50_000) {
    let text = sentence(14);
    if (links < 200 && chunks.length % 2 === 0) {
      text += ` Also [[${titles[(links * 37) % titles.length]}]] and [[Missing ${links}]].`;
      links += 2;
    }
    chunks.push(text);
    size += text.length + 1;
  }
  const big = chunks.join(chunks.length % 5 === 0 ? "\n\n" : " ");
  const render: number[] = [];
  for (let i = 0; i < 15; i++) {
    const fresh = [...items];
    const s = performance.now();
    renderNoteMarkdown(big, (ref) => resolveWikiLink(fresh, ref));
    render.push(performance.now() - s);
  }

  (window as unknown as { benchResult: unknown }).benchResult = {
    notes: items.length,
    firstPaintMs: firstPaint,
    rowsAtMs: rowsAt,
    coldSetupMs: coldSetup,
    framesWaited: frames,
    keystrokeWork: { p50: quantile(work, 0.5), p99: quantile(work, 0.99), n: work.length },
    typingForward: { p50: quantile(forward, 0.5), p99: quantile(forward, 0.99) },
    keystrokeToFrame: { p50: quantile(toFrame, 0.5), p99: quantile(toFrame, 0.99) },
    bigNote: { bytes: big.length, links, p50: quantile(render, 0.5), max: Math.max(...render) },
  };
}

main().catch((e) => {
  (window as unknown as { benchResult: unknown }).benchResult = { error: String(e) };
});

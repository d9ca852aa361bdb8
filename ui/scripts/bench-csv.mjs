// The lockbox import's CSV reader on large input, in Node: the page reads the chosen file as one
// string and parses it before anything is shown, so a slow parse is a frozen page.
// Targets: a 50 MiB quoted field parses in under a second, and for each shape of input 50 MiB
// costs at most 8 times what 10 MiB does (linear is 5; a reader that copies its cell on every
// character grows with the square, 25).
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { transformWithOxc } from "vite";

const ui = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const file = join(ui, "src/views/vault/import/csv.ts");
const { code } = await transformWithOxc(readFileSync(file, "utf8"), file, { lang: "ts" });
const { parse_csv } = await import("data:text/javascript," + encodeURIComponent(code));

const MiB = 1024 * 1024;
// The page reads the file with `File.text()`, which decodes its bytes into one flat string; a
// string built by concatenation is a tree the engine walks on every character read instead.
const asRead = (text) => new TextDecoder().decode(new TextEncoder().encode(text));
const shapes = [
  { name: "one quoted field", target: 1000, text: (mib) => 'title,password\n"' + "x".repeat(mib * MiB) + '",b\n' },
  { name: "one quoted field, every 8th character a doubled quote",
    text: (mib) => 'title,password\n"' + 'abcdef""'.repeat((mib * MiB) / 8) + '",b\n' },
  { name: "short rows", text: (mib) => "title,username,password,url\n" +
    'site,sam,"p,w",https://example.test/\n'.repeat(Math.floor((mib * MiB) / 38)) },
];

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

function time(text) {
  const times = [];
  for (let round = 0; round < 3; round += 1) {
    const start = performance.now();
    const rows = parse_csv(text);
    times.push(performance.now() - start);
    if (rows.length < 2) throw new Error(`${rows.length} rows`);
  }
  return median(times);
}

let missed = 0;
for (const shape of shapes) {
  const small = time(asRead(shape.text(10)));
  const large = time(asRead(shape.text(50)));
  const ratio = large / Math.max(small, 10);  // below 10 ms the clock is mostly noise
  const fast = shape.target === undefined || large < shape.target;
  const linear = ratio <= 8;
  if (!fast || !linear) missed += 1;
  console.log(`${fast && linear ? "ok  " : "MISS"} ${shape.name}: 50 MiB ${large.toFixed(0)} ms` +
    (shape.target ? ` (target under ${shape.target} ms)` : "") +
    `, 10 MiB ${small.toFixed(0)} ms, ratio ${ratio.toFixed(1)} (target at most 8); medians of 3`);
}
process.exit(missed === 0 ? 0 : 1);

// Counts the copies of given strings in another process's memory: only its resident (or swapped)
// pages are read, found through /proc/PID/pagemap, since reading the whole of what JavaScriptCore
// reserves fails. The process must be dumpable (run.sh sets VESK_TEST_DUMPABLE=1).
import { closeSync, openSync, readFileSync, readSync } from "node:fs";

const PAGE = 4096;
const PRESENT = 1n << 63n;
const SWAPPED = 1n << 62n;

function regions(pid) {
  const out = [];
  for (const line of readFileSync(`/proc/${pid}/maps`, "utf8").split("\n")) {
    const m = line.match(/^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \S+\s*(.*)$/);
    if (!m || m[3][0] !== "r") continue;
    const name = m[4] || "(anonymous)";
    if (name === "[vvar]" || name === "[vsyscall]" || name === "[vvar_vclock]") continue;
    out.push({ start: BigInt("0x" + m[1]), end: BigInt("0x" + m[2]), name });
  }
  return out;
}

// Runs of resident pages of one region, as [start, end) addresses.
function residentRuns(pagemap, region) {
  const runs = [];
  const pages = Number((region.end - region.start) / BigInt(PAGE));
  const chunk = 1 << 16;
  let open = null;
  const entries = Buffer.alloc(chunk * 8);
  for (let first = 0; first < pages; first += chunk) {
    const count = Math.min(chunk, pages - first);
    const page0 = region.start / BigInt(PAGE) + BigInt(first);
    const got = readSync(pagemap, entries, 0, count * 8, page0 * 8n);
    for (let i = 0; i < count; i++) {
      const resident = i * 8 < got && (entries.readBigUInt64LE(i * 8) & (PRESENT | SWAPPED)) !== 0n;
      const address = (page0 + BigInt(i)) * BigInt(PAGE);
      if (resident) {
        if (open && open.end === address) open.end = address + BigInt(PAGE);
        else runs.push((open = { start: address, end: address + BigInt(PAGE) }));
      }
    }
  }
  return runs;
}

// { found: { [label]: { count, where: [region@address] } }, scanned: bytes } for each of `secrets`
// ({ label: string }), looked for in UTF-8 and in UTF-16LE. With VESK_E2E_MEMDEBUG=1 each hit is
// printed with the bytes around it, to tell whose buffer it is.
export function scanProcess(pid, secrets) {
  const needles = Object.entries(secrets).flatMap(([label, text]) => [
    { label, bytes: Buffer.from(text, "utf8") },
    { label, bytes: Buffer.from(text, "utf16le") },
  ]);
  const longest = Math.max(...needles.map((n) => n.bytes.length));
  const found = Object.fromEntries(Object.keys(secrets).map((k) => [k, { count: 0, where: [] }]));
  const pagemap = openSync(`/proc/${pid}/pagemap`, "r");
  const mem = openSync(`/proc/${pid}/mem`, "r");
  let scanned = 0;
  try {
    const window = 1 << 22;
    const buffer = Buffer.alloc(window + longest);
    for (const region of regions(pid)) {
      let runs;
      try {
        runs = residentRuns(pagemap, region);
      } catch {
        continue;
      }
      for (const run of runs) {
        // Windows overlap by the longest needle, counted only where they begin in this window.
        for (let at = run.start; at < run.end; at += BigInt(window)) {
          const want = Number(run.end - at < BigInt(window + longest) ? run.end - at : BigInt(window + longest));
          let got = 0;
          try {
            got = readSync(mem, buffer, 0, want, at);
          } catch {
            continue;
          }
          scanned += got;
          const view = buffer.subarray(0, got);
          for (const needle of needles) {
            for (let i = view.indexOf(needle.bytes); i >= 0; i = view.indexOf(needle.bytes, i + 1)) {
              if (i >= window) break;
              found[needle.label].count += 1;
              found[needle.label].where.push(`${region.name}@0x${(at + BigInt(i)).toString(16)}`);
              if (process.env.VESK_E2E_MEMDEBUG) {
                const around = view.subarray(Math.max(0, i - 96), Math.min(got, i + needle.bytes.length + 32));
                console.log(`# ${needle.label} ${needle.bytes.length === Buffer.byteLength(secrets[needle.label]) ? "utf8" : "utf16"} ` +
                  `${region.name} ${region.start.toString(16)}-${region.end.toString(16)} +${(at + BigInt(i) - region.start).toString(16)}: ` +
                  JSON.stringify(around.toString("latin1").replace(/[^\x20-\x7e]/g, ".")));
              }
            }
          }
        }
      }
    }
  } finally {
    closeSync(mem);
    closeSync(pagemap);
  }
  return { found, scanned };
}

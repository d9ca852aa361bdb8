// Splits delimited text into rows of cells, quotes and line breaks inside cells included. Cells
// are cut from the text as slices in one pass over it, so a large cell costs no more than its length.

const DELIMITERS = [",", ";", "\t"];

function headerDelimiter(text: string): string {
  const end = text.search(/\r?\n/);
  const header = end < 0 ? text : text.slice(0, end);
  const counts = DELIMITERS.map(() => 0);
  let quoted = false;
  for (const ch of header) {
    if (ch === '"') quoted = !quoted;
    else if (!quoted) {
      const at = DELIMITERS.indexOf(ch);
      if (at >= 0) counts[at] += 1;
    }
  }
  let best = 0;
  for (let i = 1; i < counts.length; i += 1) if (counts[i] > counts[best]) best = i;
  return DELIMITERS[best];
}

const QUOTE = 34;
const CR = 13;
const LF = 10;
const CHUNK = 8192;

// The text between `start` and `end` with each doubled quote made one, built from chunks of
// character codes: engines copy a string of many small pieces joined, or replaced, far more slowly.
function undoubled(text: string, start: number, end: number): string {
  const chunks: string[] = [];
  const codes = new Uint16Array(CHUNK);
  let used = 0;
  for (let at = start; at < end; at += 1) {
    const c = text.charCodeAt(at);
    codes[used++] = c;
    if (c === QUOTE) at += 1;
    if (used === CHUNK) {
      chunks.push(String.fromCharCode.apply(null, codes as unknown as number[]));
      used = 0;
    }
  }
  chunks.push(String.fromCharCode.apply(null, codes.subarray(0, used) as unknown as number[]));
  return chunks.join("");
}
export function parse_csv(input: string): string[][] {
  const text = input.startsWith("\uFEFF") ? input.slice(1) : input;
  const n = text.length;
  const delimiter = headerDelimiter(text);
  // Where the unquoted run from `from` ends: a delimiter, a line end or the end of the text. The
  // delimiter is one of the three above, none special inside a character class.
  const stops = new RegExp(`[${delimiter}\\r\\n]`, "g");
  const stopAt = (from: number): number => {
    stops.lastIndex = from;
    return stops.exec(text)?.index ?? n;
  };
  const rows: string[][] = [];
  let row: string[] = [];
  let i = 0;
  for (;;) {
    // A quote opens a cell only as its first character; elsewhere it is an ordinary one.
    let cell: string;
    if (text.charCodeAt(i) === QUOTE) {
      const start = i + 1;
      let doubled = false;
      let close = start;
      // The closing quote is the first one not doubled; an unclosed quote holds the rest of the text.
      for (;;) {
        const quote = text.indexOf('"', close);
        if (quote < 0) {
          close = n;
          break;
        }
        close = quote;
        if (text.charCodeAt(quote + 1) !== QUOTE) break;
        doubled = true;
        close += 2;
      }
      cell = doubled ? undoubled(text, start, close) : text.slice(start, close);
      i = Math.min(close + 1, n);
      const end = stopAt(i);
      if (end > i) cell += text.slice(i, end);
      i = end;
    } else {
      const end = stopAt(i);
      cell = text.slice(i, end);
      i = end;
    }
    row.push(cell);
    if (i < n && text[i] === delimiter) {
      i += 1;
      continue;
    }
    if (row.some((c) => c !== "")) rows.push(row);
    row = [];
    if (i >= n) break;
    i += text.charCodeAt(i) === CR && text.charCodeAt(i + 1) === LF ? 2 : 1;
    if (i >= n) break;
  }
  return rows;
}

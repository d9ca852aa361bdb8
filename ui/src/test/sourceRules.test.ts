// The page's layout and style rules, read from the source tree itself.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const SRC = resolve(dirname(fileURLToPath(import.meta.url)), "..");

function walk(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? walk(join(dir, e.name)) : [join(dir, e.name)]);
}

const files = walk(SRC).map((f) => relative(SRC, f).split("\\").join("/"));

function resolveImport(from: string, specifier: string): string | null {
  const base = join(dirname(from), specifier).split("\\").join("/");
  for (const ext of ["", ".ts", ".tsx", "/index.ts", "/index.tsx"]) {
    const path = base + ext;
    if (files.includes(path) && statSync(join(SRC, path)).isFile()) return path;
  }
  return null;
}

const IMPORT = /(?:^|[\s;])(?:import|export)\s[^"'`;]*?from\s*["']([^"']+)["']|(?:^|[\s;])import\s*["']([^"']+)["']|import\(\s*["']([^"']+)["']\s*\)|@import\s+(?:url\()?["']([^"']+)["']/g;

/** Every relative import in the tree as [importer, imported file]. */
function imports(): [string, string][] {
  const out: [string, string][] = [];
  for (const file of files.filter((f) => /\.(tsx?|css)$/.test(f))) {
    const text = readFileSync(join(SRC, file), "utf8");
    for (const m of text.matchAll(IMPORT)) {
      const specifier = m[1] ?? m[2] ?? m[3] ?? m[4];
      if (!specifier.startsWith(".")) continue;
      const target = resolveImport(file, specifier);
      if (target) out.push([file, target]);
    }
  }
  return out;
}

const viewOf = (path: string) => /^views\/([^/]+)\//.exec(path)?.[1] ?? null;

// Who outside the views may reach into one: the route table, the shell for the first-start
// flow it shows before any route, and the separate windows that show a view's pieces alone.
const VIEW_DOORS: Record<string, string[] | "all"> = {
  "shell/RouteView.tsx": "all",
  "shell/MainShell.tsx": ["onboarding"],
  "windows/quick/QuickWindow.tsx": ["vault"],
  "windows/quick/quickLogic.ts": ["vault"],
  "windows/sticky/StickyWindow.tsx": ["stickies"],
};

/** The imports that break the layout rule: a view folder is imported only by itself and its doors. */
function strayImports(pairs: [string, string][]): string[] {
  return pairs.filter(([from, to]) => {
    const target = viewOf(to);
    if (!target) return false;
    const source = viewOf(from);
    if (source) return source !== target;
    const door = VIEW_DOORS[from];
    return !(door === "all" || door?.includes(target));
  }).map(([from, to]) => `${from} -> ${to}`);
}

// The top folders from the bottom up: a file imports only its own folder and those below it.
// `test/` is the tests' harness, outside the order: any test may use it and it may reach any
// folder. A file at the top of src/ (the entry) is above every folder.
const FLOORS = [
  "format", "look", "keys", "wire", "preview", "bridge", "store", "hooks",
  "markdown", "money", "lockbox", "itemlook", "widgets", "backdrop", "appearance",
  "drawers", "palette", "frame", "views", "windows", "shell",
];
const HARNESS = "test";

const topOf = (path: string) => (path.includes("/") ? path.split("/")[0] : null);
const isTest = (path: string) => /\.test\.tsx?$/.test(path);

/** Imports that reach up the order, or into a folder the order does not place. */
function upwardImports(pairs: [string, string][]): string[] {
  const floor = (top: string | null) => (top === null ? FLOORS.length : FLOORS.indexOf(top));
  return pairs.filter(([from, to]) => {
    const [a, b] = [topOf(from), topOf(to)];
    if (a === b || a === HARNESS) return false;
    if (b === HARNESS) return !isTest(from);
    return floor(a) < 0 || floor(b) < 0 || floor(a) < floor(b);
  }).map(([from, to]) => `${from} -> ${to}`);
}

/** Top folders that import each other, as "a <-> b", the harness left out. */
function mutualFolders(pairs: [string, string][]): string[] {
  const edges = new Set(pairs.map(([from, to]) => [topOf(from), topOf(to)])
    .filter(([a, b]) => a !== null && b !== null && a !== b && a !== HARNESS && b !== HARNESS)
    .map(([a, b]) => `${a} ${b}`));
  return [...edges].map((e) => e.split(" ")).filter(([a, b]) => a < b && edges.has(`${b} ${a}`))
    .map(([a, b]) => `${a} <-> ${b}`);
}

/** A sheet's selectors, one entry each, with the at-rule headers and keyframe steps left out. */
function selectorsOf(css: string): string[] {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, "");
  const out: string[] = [];
  for (const m of text.matchAll(/([^{};]+)\{/g)) {
    const prelude = m[1].trim();
    if (prelude === "" || prelude.startsWith("@") || /^(from|to|[\d.]+%)(\s*,\s*(from|to|[\d.]+%))*$/.test(prelude)) continue;
    let depth = 0;
    let start = 0;
    for (let i = 0; i < prelude.length; i++) {
      const c = prelude[i];
      if (c === "(" || c === "[") depth++;
      else if (c === ")" || c === "]") depth--;
      else if (c === "," && depth === 0) {
        out.push(prelude.slice(start, i).trim());
        start = i + 1;
      }
    }
    out.push(prelude.slice(start).trim());
  }
  return out;
}

// A view and a window are each an area of their own; elsewhere the top folder is one.
const areaOf = (path: string) => {
  const parts = path.split("/");
  return parts[0] === "views" || parts[0] === "windows" ? `${parts[0]}/${parts[1]}` : parts[0];
};

/** Classes that two areas' sheets both define on their own, as "name: sheet, sheet". */
function sharedClasses(sheets: Record<string, string>): string[] {
  const owners = new Map<string, Set<string>>();
  for (const [path, css] of Object.entries(sheets)) {
    for (const sel of selectorsOf(css)) {
      const m = /^\.([\w-]+)$/.exec(sel);
      if (!m) continue;
      const set = owners.get(m[1]) ?? new Set<string>();
      set.add(path);
      owners.set(m[1], set);
    }
  }
  return [...owners].filter(([, paths]) => new Set([...paths].map(areaOf)).size > 1)
    .map(([name, paths]) => `${name}: ${[...paths].sort().join(", ")}`);
}

/** Selectors in view sheets that reach elements without naming a class or id of the view. */
function bareSelectors(sheets: Record<string, string>): string[] {
  const out: string[] = [];
  for (const [path, css] of Object.entries(sheets)) {
    if (!path.startsWith("views/")) continue;
    for (const sel of selectorsOf(css)) {
      if (/[.#]/.test(sel)) continue;
      // Attribute-only selectors set the colour variables; an element name or :root styles the page.
      const names = sel.replace(/\[[^\]]*\]/g, " ").replace(/::?[\w-]+/g, " ");
      if (/(^|[\s>+~(,])[a-z*]/i.test(names) || /:root\b/.test(sel)) out.push(`${path}: ${sel}`);
    }
  }
  return out;
}

const sheets = Object.fromEntries(files.filter((f) => f.endsWith(".css")).map((f) => [f, readFileSync(join(SRC, f), "utf8")]));

describe("the page's layout", () => {
  it("imports a view folder only from inside it, the route table and the shell's doors", () => {
    expect(strayImports(imports())).toEqual([]);
  });

  it.each<[string, [string, string], boolean]>([
    ["a view into another view", ["views/projects/ProjectPage.tsx", "views/notes/PlainWriter.tsx"], true],
    ["a view's sheet into another view", ["views/agents/AgentsView.tsx", "views/projects/projects.css"], true],
    ["a drawer into a view", ["drawers/FileDrawer.tsx", "views/projects/projectModel.ts"], true],
    ["a view into its own folder", ["views/notes/NotesView.tsx", "views/notes/canvas/NoteCanvas.tsx"], false],
    ["a view into widgets", ["views/notes/NotesView.tsx", "widgets/PlainWriter.tsx"], false],
    ["the route table into a view", ["shell/RouteView.tsx", "views/bin/BinView.tsx"], false],
    ["the shell into a view other than onboarding", ["shell/MainShell.tsx", "views/today/TodayView.tsx"], true],
  ])("tells %s apart", (_name, pair, stray) => {
    expect(strayImports([pair]).length > 0).toBe(stray);
  });
});

describe("the page's floors", () => {
  const pairs = imports();

  it("places every top folder in the order", () => {
    const tops = new Set(files.map(topOf).filter((t): t is string => t !== null));
    expect([...tops].filter((t) => t !== HARNESS && !FLOORS.includes(t)).sort()).toEqual([]);
  });

  it("imports no folder above the importer's own", () => {
    expect(upwardImports(pairs)).toEqual([]);
  });

  it("has no two top folders that import each other", () => {
    expect(mutualFolders(pairs)).toEqual([]);
  });

  it.each<[string, [string, string], boolean]>([
    ["the store into the bridge", ["store/store.ts", "bridge/api.ts"], false],
    ["the bridge into the store", ["bridge/api.ts", "store/store.ts"], true],
    ["a plain rule into the store", ["look/colour.ts", "store/store.ts"], true],
    ["a view into the app shell", ["views/notes/NotesView.tsx", "shell/MainShell.tsx"], true],
    ["the entry into any folder", ["main.tsx", "shell/MainShell.tsx"], false],
    ["a test into the harness", ["look/colour.test.ts", "test/fakeBridge.ts"], false],
    ["a program file into the harness", ["look/colour.ts", "test/fakeBridge.ts"], true],
    ["the harness into any folder", ["test/leaks.ts", "store/store.ts"], false],
    ["a folder the order does not place", ["extra/thing.ts", "format/text.ts"], true],
  ])("tells %s apart", (_name, pair, upward) => {
    expect(upwardImports([pair]).length > 0).toBe(upward);
  });

  it("names a pair of folders that import each other once", () => {
    expect(mutualFolders([
      ["widgets/a.ts", "palette/b.ts"], ["palette/b.ts", "widgets/c.ts"], ["palette/d.ts", "widgets/a.ts"],
      ["test/fakeBridge.ts", "bridge/ipc.ts"], ["bridge/ipc.test.ts", "test/fakeBridge.ts"],
    ])).toEqual(["palette <-> widgets"]);
  });
});

describe("the page's styles", () => {
  it("has no class that two areas' sheets both define", () => {
    expect(sharedClasses(sheets)).toEqual([]);
  });

  it("keeps element selectors out of the views' sheets", () => {
    expect(bareSelectors(sheets)).toEqual([]);
  });

  it.each<[string, string, string[]]>([
    ["a class defined in two areas", ".ln-field { border: 0; }", ["ln-field: views/a/a.css, views/b/b.css"]],
    ["a class in a list in two areas", ".x, .ln-field:hover, .ln-field { border: 0; }", ["ln-field: views/a/a.css, views/b/b.css"]],
    ["a class only scoped in the second area", ".b-pane .ln-field { border: 0; }", []],
    ["a compound of the class", ".ln-field.wide { border: 0; }", []],
  ])("finds %s", (_name, second, found) => {
    expect(sharedClasses({ "views/a/a.css": ".ln-field { font-size: 19px; }", "views/b/b.css": second })).toEqual(found);
  });

  it.each<[string, string, boolean]>([
    ["a focus rule on bare elements", "button:focus-visible, input:focus-visible { outline: 2px solid; }", true],
    ["an element under a window attribute", '[data-window="x"] body { margin: 0; }', true],
    ["an element inside :is()", ":is(button, input):focus-visible { outline: 0; }", true],
    ["a rule on :root", ":root { --ink: #000; }", true],
    ["an element inside the view's class", ".v-root kbd, .v-list :is(button, input):focus-visible { margin: 0; }", false],
    ["an attribute-only colour rule", '[data-color="peach"] { --paper: #fbd3b4; }', false],
    ["keyframes and media", "@keyframes v-in { from { opacity: 0; } 50% { opacity: 1; } } @media (max-width: 9px) { .v-a { margin: 0; } }", false],
  ])("tells %s apart", (_name, css, bare) => {
    expect(bareSelectors({ "views/v/v.css": css }).length > 0).toBe(bare);
    expect(bareSelectors({ "widgets/widgets.css": css })).toEqual([]);
  });
});

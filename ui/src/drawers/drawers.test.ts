import { describe, expect, it } from "vitest";
import { matchingSections, parseInstructionDocument } from "./instructionDocument";
import { FIRST_SLICE, fileIsReadOnly, fileTemplate, firstScreen, gatherTools } from "./drawerRules";
import type { TranscriptEntry } from "../wire/records";

const eols: [string, string][] = [["LF", "\n"], ["CRLF", "\r\n"], ["CR", "\r"]];

describe("parseInstructionDocument", () => {
  describe.each(eols)("with %s line ends", (_name, nl) => {
    const join = (...lines: string[]) => lines.join(nl);

    it("keeps unkeyed lines in the key before them", () => {
      const text = join("---", "name: review", "description: Reviews code", "  when asked", "  for a review", "---", "# Steps", "Read it.", "");
      const doc = parseInstructionDocument(text);
      expect(doc.frontmatter?.fields.map((f) => f.label)).toEqual(["name", "description"]);
      expect(doc.frontmatter?.fields[1].value).toBe(`Reviews code${nl}  when asked${nl}  for a review${nl}`);
      expect(doc.frontmatter?.raw).toBe(join("---", "name: review", "description: Reviews code", "  when asked", "  for a review", "---", ""));
      expect(doc.sections.map((s) => s.title)).toEqual(["Steps"]);
      expect(doc.sections[0].id).toBe("section-0");
    });

    it("gives leading unkeyed lines their own field", () => {
      const doc = parseInstructionDocument(join("---", "just a note", "name: x", "...", "body", ""));
      expect(doc.frontmatter?.fields).toEqual([
        { label: "Additional metadata", value: `just a note${nl}` },
        { label: "name", value: `x${nl}` },
      ]);
      expect(doc.sections.map((s) => [s.id, s.title, s.level])).toEqual([["section-0", "Introduction", 0]]);
    });

    it("makes a text without headings one introduction", () => {
      const text = join("Be brief.", "Use tabs.", "");
      const doc = parseInstructionDocument(text);
      expect(doc.frontmatter).toBeNull();
      expect(doc.sections).toHaveLength(1);
      expect(doc.sections[0]).toMatchObject({ id: "section-0", title: "Introduction", level: 0, raw: text, start: 0, end: text.length });
    });

    it("points its offsets into the full text and nests by level", () => {
      const text = join("---", "name: a", "---", "Intro line", "", "# Top", "one", "## Child", "two", "- item", "  # inside a list", "```", "# not a heading", "```", "# Next", "three");
      const doc = parseInstructionDocument(text);
      expect(doc.sections.map((s) => s.title)).toEqual(["Introduction", "Top", "Child", "Next"]);
      expect(doc.sections.map((s) => s.id)).toEqual(["section-0", "section-1", "section-2", "section-3"]);
      expect(doc.sections.map((s) => s.parentId)).toEqual([null, null, "section-1", null]);
      for (const s of doc.sections) {
        expect(text.slice(s.start, s.end)).toBe(s.raw);
        expect(text.slice(s.bodyStart, s.end)).toBe(s.body);
      }
      expect(text.slice(doc.sections[1].start).startsWith("# Top")).toBe(true);
      expect(doc.sections[1].body).toBe(join("one", ""));
      expect(doc.sections[2].raw).toContain("inside a list");
      expect(doc.sections[2].raw).toContain("# not a heading");
      expect(doc.sections[3].body).toBe("three");
    });
  });

  it("reads front matter after a byte-order mark and allows trailing blanks", () => {
    const doc = parseInstructionDocument("\uFEFF---  \nname: x\n---\t\n# A\n");
    expect(doc.frontmatter?.fields).toEqual([{ label: "name", value: "x\n" }]);
    expect(doc.sections[0]).toMatchObject({ title: "A", start: doc.frontmatter!.end });
  });

  it("treats an unclosed front matter as text, and a blank text as no sections", () => {
    const doc = parseInstructionDocument("---\nname: x\n");
    expect(doc.frontmatter).toBeNull();
    expect(parseInstructionDocument("  \n\n").sections).toEqual([]);
    expect(parseInstructionDocument("").sections).toEqual([]);
  });

  it("finds the sections that hold a query, metadata first", () => {
    const doc = parseInstructionDocument("---\ndescription: Release notes\n---\n# Notes\nrelease day\n# Other\nnothing\n");
    expect(matchingSections(doc, "RELEASE")).toEqual(["metadata", "section-0"]);
    expect(matchingSections(doc, "zzz")).toEqual([]);
    expect(matchingSections(doc, "  ")).toEqual([]);
  });
});

describe("the file drawer's rules", () => {
  const file = { path: "/p/app/CLAUDE.md", readOnly: false, scope: "project" as const };
  it.each<[string, Parameters<typeof fileIsReadOnly>[0], boolean | undefined, boolean]>([
    ["a project Markdown file", file, undefined, false],
    ["asked for read-only", file, true, true],
    ["a JSON settings file", { ...file, path: "/p/.claude/settings.json" }, undefined, true],
    ["an upper-case .MD", { ...file, path: "/p/NOTES.MD" }, undefined, false],
    ["marked read-only", { ...file, readOnly: true }, undefined, true],
    ["a plugin's file", { ...file, scope: "plugin" }, undefined, true],
    ["a system file", { ...file, scope: "system" }, undefined, true],
  ])("%s", (_name, f, asked, ro) => {
    expect(fileIsReadOnly(f, asked)).toBe(ro);
  });

  it.each<[string, { name: string; path: string; scope: "user" | "project" }, string]>([
    ["a personal CLAUDE.local.md", { name: "CLAUDE.local.md", path: "/p/app/CLAUDE.local.md", scope: "project" },
      "# Just for me\n\nPersonal notes for Claude in this project. Not meant to be committed.\n"],
    ["a project CLAUDE.md", { name: "CLAUDE.md", path: "C:\\code\\shop\\CLAUDE.md", scope: "project" },
      "# shop\n\n## What this is\n\n## Commands\n\n- \n\n## Conventions\n\n- \n"],
    ["the user's CLAUDE.md", { name: "CLAUDE.md", path: "/home/sam/.claude/CLAUDE.md", scope: "user" },
      "# How I like to work\n\n## What this is\n\n## Commands\n\n- \n\n## Conventions\n\n- \n"],
    ["any other file", { name: "AGENTS.md", path: "/p/AGENTS.md", scope: "project" }, ""],
  ])("starts %s from its template", (_name, f, text) => {
    expect(fileTemplate(f)).toBe(text);
  });

  it("gathers runs of tool entries into one block", () => {
    const e = (role: TranscriptEntry["role"], text: string): TranscriptEntry => ({ role, text, tool: role === "tool" ? "Bash" : null, at: null });
    const blocks = gatherTools([e("user", "a"), e("tool", "1"), e("tool", "2"), e("assistant", "b"), e("tool", "3")]);
    expect(blocks.map((b) => (b.type === "tools" ? b.tools.map((t) => t.text).join("+") : b.entry.text))).toEqual(["a", "1+2", "b", "3"]);
  });

  describe("the first screen of a transcript", () => {
    const e = (role: TranscriptEntry["role"], text: string): TranscriptEntry => ({ role, text, tool: role === "tool" ? "Bash" : null, at: null });
    const answer = Array.from({ length: 14 }, (_, i) => `Line ${i} of an answer that runs on`).join("\n");
    const turns = (n: number) => gatherTools(Array.from({ length: n }, () => [e("user", "Go on"), e("assistant", answer), e("tool", "ls")]).flat());
    it.each([
      ["long answers fill the drawer in a few blocks", turns(10), 850, 6],
      ["short blocks stop at the first slice", gatherTools(Array.from({ length: 40 }, () => e("user", "ok"))), 2000, FIRST_SLICE],
      ["a transcript shorter than the screen is drawn whole", turns(1), 850, 3],
      ["nothing yet still shows one", [], 850, 1],
    ])("%s", (_name, blocks, height, count) => {
      expect(firstScreen(blocks, height)).toBe(count);
    });
  });
});

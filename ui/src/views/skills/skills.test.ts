import { describe, expect, it } from "vitest";
import type { AgentFile, SkillRoot } from "../../wire/records";
import { copyDraft, dialogTargetPath, draftContent, listFiles, scopeGroup, withFrontmatter, writableRoots } from "./skillModel";

const file = (over: Partial<AgentFile>): AgentFile => ({
  kind: "skill", scope: "user", provider: "claude", name: "x", path: "/h/.claude/skills/x/SKILL.md", description: null,
  exists: true, size: 1, modified: 1, readOnly: false, aliases: [], shadowed: false, supportingFiles: [], ...over,
});

describe("the skills list", () => {
  const files = [
    file({ name: "review", description: "Reviews a change" }),
    file({ name: "deploy", provider: "codex", scope: "project" }),
    file({ name: "CLAUDE.md", kind: "memory", scope: "nested" as AgentFile["scope"] }),
    file({ name: "settings.json", kind: "config" }),
    file({ name: "fix", kind: "command", provider: "agents", scope: "plugin" }),
  ];

  it("keeps a section's kinds and sorts by name without a search", () => {
    expect(listFiles(files, "skill", "all", "all", "").map((f) => f.name)).toEqual(["deploy", "fix", "review"]);
    expect(listFiles(files, "memory", "all", "project", "").map((f) => f.name)).toEqual(["CLAUDE.md"]);
    expect(listFiles(files, "skill", "codex", "all", "").map((f) => f.name)).toEqual(["deploy"]);
    expect(listFiles(files, "skill", "all", "plugin", "").map((f) => f.name)).toEqual(["fix"]);
    expect(listFiles(files, "skill", "all", "all", "reviews").map((f) => f.name)).toEqual(["review"]);
  });

  it.each([["local", "project"], ["nested", "project"], ["auto", "project"], ["user", "user"], ["plugin", "plugin"]])(
    "groups the scope %s as %s", (scope, group) => expect(scopeGroup(scope)).toBe(group));
});

describe("the skill dialog", () => {
  const roots: SkillRoot[] = [
    { path: "/h/.claude/skills", provider: "claude", scope: "user", readOnly: false },
    { path: "/h/.codex/skills/.system", provider: "codex", scope: "system", readOnly: true },
    { path: "/p/.claude/skills", provider: "claude", scope: "project", readOnly: false },
    { path: "/h/.claude/plugins/x", provider: "claude", scope: "user", readOnly: true },
  ];

  it("proposes the Claude user root, a -personal slug and the source for a copy", () => {
    const d = copyDraft(file({ name: "Pdf Tools", description: "Reads PDFs", readOnly: true }), "---\nname: pdf\n---\nBody");
    expect(d).toEqual({ provider: "claude", scope: "user", name: "pdf-tools-personal", description: "Reads PDFs", instructions: "---\nname: pdf\n---\nBody" });
    expect(writableRoots(roots, d.provider, d.scope).map((r) => r.path)).toEqual(["/h/.claude/skills"]);
    expect(copyDraft(file({ provider: "codex" }), "").provider).toBe("agents");
  });

  it("shows the target path with the destination's separator", () => {
    expect(dialogTargetPath("/h/.claude/skills", "Release Notes!")).toBe("/h/.claude/skills/release-notes/SKILL.md");
    expect(dialogTargetPath("C:\\h\\.agents\\skills", "")).toBe("C:\\h\\.agents\\skills\\my-skill\\SKILL.md");
  });

  it("falls back to a heading when the instructions are empty", () => {
    expect(draftContent({ provider: "agents", scope: "user", name: " Notes ", description: "d", instructions: " " })).toBe("# Notes\n\n");
  });

  it.each<[string, string, string]>([
    ["replaces both lines and a folded value",
      "---\nname: pdf\ndescription: >\n  old text\n  more\nlicense: MIT\n---\nBody\n",
      "---\nname: pdf-personal\ndescription: \"Reads PDFs: fast\"\nlicense: MIT\n---\nBody\n"],
    ["adds the missing lines, keeping CRLF",
      "---\r\nlicense: MIT\r\n---\r\nBody",
      "---\r\nname: pdf-personal\r\ndescription: \"Reads PDFs: fast\"\r\nlicense: MIT\r\n---\r\nBody"],
    ["leaves a source without front matter alone", "# Body\n", "# Body\n"],
  ])("%s", (_name, source, out) => {
    expect(withFrontmatter(source, "pdf-personal", "Reads PDFs: fast")).toBe(out);
  });
});

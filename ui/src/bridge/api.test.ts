import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { type FakeBridge, installBridge, removeBridge } from "../test/fakeBridge";
import { api } from "./api";
import { clearAgentFilesMemo } from "./agentFilesMemo";
import { COMMAND_NAMES } from "../wire/commands";

let bridge: FakeBridge;
beforeEach(() => {
  clearAgentFilesMemo();
  bridge = installBridge(Object.fromEntries(COMMAND_NAMES.map((c) => [c, () => null])));
});
afterEach(() => removeBridge());

describe("the command client", () => {
  it("has one method per native command and reaches all 78", async () => {
    expect(Object.keys(api)).toHaveLength(78);
    for (const method of Object.values(api)) {
      await (method as (...a: unknown[]) => Promise<unknown>)("a", "b", "c", "d", "e");
    }
    expect(new Set(bridge.calls.map((c) => c.cmd))).toEqual(new Set(COMMAND_NAMES));
  });

  it.each<[string, () => Promise<unknown>, string, Record<string, unknown>]>([
    ["claudeContext sends null for no folder", () => api.claudeContext(), "claude_context", { cwd: null }],
    ["securityConfigure sends a null password", () => api.securityConfigure({ enabled: true } as never), "security_configure", { config: { enabled: true }, password: null }],
    ["backupExport sends a null password", () => api.backupExport("/b.veskbk"), "backup_export", { path: "/b.veskbk", password: null }],
    ["backupRestore sends a null password", () => api.backupRestore("/b.veskbk"), "backup_restore", { path: "/b.veskbk", password: null }],
    ["searchAll defaults its limit to 20", () => api.searchAll("plan"), "search_all", { query: "plan", limit: 20 }],
    ["agentFiles defaults the project switch off", () => api.agentFiles(["/p"]), "agent_files", { cwds: ["/p"], includeProjectInstructions: false }],
    ["items sends no arguments", () => api.items(), "items_list", {}],
    ["createItem wraps its input", () => api.createItem({ kind: "note" }), "item_create", { input: { kind: "note" } }],
    ["claude sends mode, session and title", () => api.claude("/p", "resume", "s1", "Fix"), "launch_claude", { path: "/p", mode: "resume", session: "s1", title: "Fix" }],
  ])("%s", async (_name, run, cmd, args) => {
    await run();
    expect(bridge.calls).toEqual([{ cmd, args: JSON.parse(JSON.stringify(args)) }]);
    expect(JSON.parse(JSON.stringify(bridge.calls[0].args))).toEqual(args);
  });

  it("clears the agent-files memo after a save", async () => {
    await api.agentFiles(["/p"]);
    await api.agentFiles(["/p"]);
    expect(bridge.count("agent_files")).toBe(1);
    await api.saveAgentFile("/p/CLAUDE.md", "new", "old", ["/p"]);
    await api.agentFiles(["/p"]);
    expect(bridge.count("agent_files")).toBe(2);
  });
});

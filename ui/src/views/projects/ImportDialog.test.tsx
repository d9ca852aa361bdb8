import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import { installBridge, removeBridge } from "../../test/fakeBridge";
import { resetStore } from "../../store/store";
import { ImportDialog } from "./ImportDialog";

beforeEach(() => {
  resetStore();
  installBridge({
    // The combined overview names the Codex home whenever there is one.
    agent_overview: () => ({
      home: "/home/sam/.codex",
      projects: [{ dirName: "-home-sam-code-app", cwd: "/home/sam/code/app", sessionCount: 3, lastActive: 1 }],
    }),
    claude_overview: () => ({ home: "/home/sam/.claude", projects: [] }),
  });
});
afterEach(() => {
  cleanup();
  removeBridge();
});

describe("the import from Claude history", () => {
  it("names Claude's own folder as where the history was read", async () => {
    render(<ImportDialog onClose={() => {}} />);
    expect(await screen.findByText("Folders you've used Claude Code in, read from /home/sam/.claude")).toBeTruthy();
    expect(screen.queryByText(/\.codex/)).toBeNull();
  });
});

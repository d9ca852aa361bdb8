import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import { installBridge, removeBridge } from "../test/fakeBridge";
import { resetStore } from "../store/store";
import type { SessionSummary, TranscriptEntry } from "../shell/records";
import { FIRST_SLICE } from "./drawerRules";
import { MARKDOWN_MARK, SessionDrawer } from "./SessionDrawer";

const session: SessionSummary = {
  provider: "claude", archived: false, parentId: null, id: "5e1f0a42-7c3d-4b9e-8a61-2d0c9b7e4f10", file: "/h/.claude/projects/-w/s.jsonl",
  projectDir: "-w", cwd: "/w/harbour", title: "Rework the scheduler", firstPrompt: "Rework the scheduler", lastPrompt: null,
  summary: null, startedAt: 1_000, updatedAt: 2_000, promptCount: 100, gitBranch: "trunk", size: 1,
} as SessionSummary;

// 100 turns of a prompt, an answer and two tool calls: 300 blocks, 100 of them answers.
const entries: TranscriptEntry[] = Array.from({ length: 100 }, (_, i): TranscriptEntry[] => [
  { role: "user", text: `Prompt ${i}`, tool: null, at: null },
  { role: "assistant", text: `## Answer ${i}\n\n- one\n- two`, tool: null, at: null },
  { role: "tool", text: "grep -rn retry src", tool: "Bash", at: null },
  { role: "tool", text: "src/queue.ts", tool: "Read", at: null },
]).flat();

beforeEach(() => {
  resetStore();
  installBridge({ agent_transcript: () => ({ entries, total: 2000 }) });
});
afterEach(() => {
  cleanup();
  removeBridge();
});

describe("the session drawer on a long transcript", () => {
  it("paints a first slice, then every block, rendering each answer's Markdown once", async () => {
    const { container } = render(<SessionDrawer session={session} onClose={() => {}} />);
    await screen.findByText("Showing the last 400 of 2000 entries.");
    const body = container.ownerDocument.querySelector(".transcript")!;
    expect(body.querySelectorAll(".t-entry").length).toBeLessThanOrEqual(FIRST_SLICE);
    await vi.waitFor(() => expect(body.querySelectorAll(".t-entry").length).toBe(300), { timeout: 20000 });
    expect(body.getAttribute("aria-busy")).toBe("false");
    expect(body.querySelectorAll(".t-assistant h2").length).toBe(100);
    expect(performance.getEntriesByName(MARKDOWN_MARK).length).toBe(100);
  }, 30000);
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, render, screen } from "@testing-library/react";
import { installBridge, removeBridge } from "../test/fakeBridge";
import { resetStore, useStore } from "../store/store";
import type { SessionSummary, TranscriptEntry } from "../wire/records";
import { FIRST_SLICE, TRANSCRIPT_HOLD_MS } from "./drawerRules";
import { DrawerHost } from "./DrawerHost";
import { MARKDOWN_MARK, SessionDrawer, SessionWarmUp } from "./SessionDrawer";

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

describe("the session drawer while its transcript is read", () => {
  // The reply waits until the test lets it go; the body records whether the loading line ever showed.
  function heldReply() {
    let release: () => void = () => {};
    const answered = new Promise<void>((r) => (release = r));
    installBridge({ agent_transcript: async () => (await answered, { entries: entries.slice(0, 8), total: 8 }) });
    const seen: string[] = [];
    const watch = new MutationObserver(() => {
      if (document.body.textContent?.includes("Reading the ticket…")) seen.push("loading");
    });
    watch.observe(document.body, { subtree: true, childList: true, characterData: true });
    return { release, seen, stop: () => watch.disconnect() };
  }

  it("shows at once with its first entries when the reply comes within the hold", async () => {
    const reply = heldReply();
    render(<SessionDrawer session={session} onClose={() => {}} />);
    expect(screen.queryByRole("dialog")).toBeNull();
    reply.release();
    await screen.findByText("Prompt 0");
    expect(screen.getByRole("dialog", { name: /^Session / })).toBeTruthy();
    expect(reply.seen).toEqual([]);
    reply.stop();
  });

  it("closes on Escape while it waits for the reply, before it is on screen", async () => {
    const reply = heldReply();
    const onClose = vi.fn();
    render(<SessionDrawer session={session} onClose={onClose} />);
    expect(screen.queryByRole("dialog")).toBeNull();
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
    expect(onClose).toHaveBeenCalledTimes(1);
    reply.release();
    reply.stop();
  });

  it("shows the loading line once the hold is over, then the entries", async () => {
    const reply = heldReply();
    render(<SessionDrawer session={session} onClose={() => {}} />);
    await screen.findByText("Reading the ticket…", undefined, { timeout: TRANSCRIPT_HOLD_MS * 10 });
    expect(screen.getByRole("button", { name: "Resume in Claude" })).toBeTruthy();
    reply.release();
    await screen.findByText("Prompt 0");
    expect(screen.queryByText("Reading the ticket…")).toBeNull();
    reply.stop();
  });
});

describe("the hidden drawer that warms the first opening", () => {
  afterEach(() => vi.useRealTimers());

  it("holds every kind of block, out of reach, for one frame", async () => {
    const done = vi.fn();
    render(<SessionWarmUp onDone={done} />);
    const root = document.querySelector(".d-warm-up")!;
    expect(root.getAttribute("aria-hidden")).toBe("true");
    expect(root.hasAttribute("inert")).toBe(true);
    expect(screen.queryByRole("dialog")).toBeNull();
    for (const kind of [".d-head", ".d-actions", ".t-user", ".t-assistant .prose pre", ".t-tools .t-tool-name", ".t-summary", ".d-note"]) {
      expect(root.querySelector(kind), kind).not.toBeNull();
    }
    expect(done).not.toHaveBeenCalled();
    await vi.waitFor(() => expect(done).toHaveBeenCalledTimes(1));
  });

  it("comes once the Markdown has warmed and goes, and never after a drawer was opened", async () => {
    vi.useFakeTimers();
    const warmUps = () => document.querySelectorAll(".d-warm-up").length;
    render(<DrawerHost />);
    expect(warmUps()).toBe(0);
    await act(async () => void vi.advanceTimersByTime(200));
    expect(warmUps()).toBe(1);
    await act(async () => void vi.advanceTimersByTime(100));
    expect(warmUps()).toBe(0);
    await act(async () => void vi.runAllTimers());
    expect(warmUps()).toBe(0);
    cleanup();

    resetStore();
    render(<DrawerHost />);
    act(() => useStore.getState().openDrawer({ kind: "session", session }));
    act(() => useStore.getState().openDrawer(null));
    await act(async () => void vi.advanceTimersByTime(200));
    expect(warmUps()).toBe(0);
  });
});

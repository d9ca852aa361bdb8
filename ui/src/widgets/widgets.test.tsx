import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { type FakeBridge, installBridge, removeBridge } from "../test/fakeBridge";
import { makeItem } from "../test/makeItem";
import { resetStore, useStore } from "../store/store";
import type { SessionSummary } from "../wire/records";
import { ARCHIVED_SESSION, NO_SESSION_FOLDER, resumeSession } from "./launch";
import { FireBar, FireMini } from "./FireBar";
import { ConfirmDialog } from "./ConfirmDialog";
import { ToastStack } from "./ToastStack";
import { LinkPicker } from "./LinkPicker";
import { SessionTicket } from "./SessionRail";
import { StyledTitle } from "../itemlook/IconLook";

const session = (over: Partial<SessionSummary> = {}): SessionSummary => ({
  provider: "claude", archived: false, parentId: null, id: "ab12-cd34", file: "/f.jsonl", projectDir: "/p",
  cwd: "/home/sam/code/vesk", title: "Tidy the release notes", firstPrompt: null, lastPrompt: null, summary: null,
  startedAt: null, updatedAt: Date.now() - 60_000, promptCount: 3, gitBranch: "main", size: 10, ...over,
});

let bridge: FakeBridge;
beforeEach(() => {
  resetStore();
  bridge = installBridge({ launch_claude: () => null, launch_codex: () => null, launch_editor: () => null, launch_terminal: () => null, reveal_path: () => null });
});
afterEach(() => {
  cleanup();
  removeBridge();
});

const toasts = () => useStore.getState().toasts.map((t) => [t.text, t.tone]);

describe("resumeSession", () => {
  it.each<[string, Partial<SessionSummary>, string, string]>([
    ["an archived session", { archived: true }, ARCHIVED_SESSION, "info"],
    ["a session without a folder", { cwd: null }, NO_SESSION_FOLDER, "error"],
    ["a session with a blank folder", { cwd: "  " }, NO_SESSION_FOLDER, "error"],
  ])("refuses %s before any command", async (_name, over, text, tone) => {
    expect(await resumeSession(session(over))).toBe(false);
    expect(bridge.calls).toEqual([]);
    expect(toasts()).toEqual([[text, tone]]);
  });

  it("resumes in the session's agent, titled by the folder when no title is given", async () => {
    await resumeSession(session({ provider: "codex" }));
    await resumeSession(session(), "Vesk app");
    expect(bridge.calls).toEqual([
      { cmd: "launch_codex", args: { path: "/home/sam/code/vesk", mode: "resume", session: "ab12-cd34", title: "vesk" } },
      { cmd: "launch_claude", args: { path: "/home/sam/code/vesk", mode: "resume", session: "ab12-cd34", title: "Vesk app" } },
    ]);
    expect(toasts()).toEqual([["Resuming in Codex", "info"], ["Resuming in Claude", "info"]]);
  });

  it("shows the native sentence when the launch fails", async () => {
    bridge.fail("launch_claude", "Claude Code isn't installed.");
    await resumeSession(session());
    expect(toasts()).toEqual([["Claude Code isn't installed.", "error"]]);
  });
});

describe("the fire bar and the open-here buttons", () => {
  it.each<[boolean | undefined, boolean]>([[undefined, false], [true, false], [false, true]])(
    "hasSessions %s makes Continue last disabled %s",
    (hasSessions, disabled) => {
      render(<FireBar path="/p" title="P" hasSessions={hasSessions} />);
      expect((screen.getByRole("button", { name: /Continue last/ }) as HTMLButtonElement).disabled).toBe(disabled);
    },
  );

  it("fires each launch with the folder and title, and names the file manager by platform", async () => {
    useStore.setState({ platform: "linux" });
    render(<FireBar path="/p" title="P" />);
    for (const name of ["Fire Claude", "Fire Codex", "Continue last", "Continue Codex", "VS Code", "Terminal", "Files"]) {
      await act(async () => fireEvent.click(screen.getByRole("button", { name: new RegExp(`^${name}$`) })));
    }
    expect(bridge.calls.map((c) => [c.cmd, c.args.mode ?? null])).toEqual([
      ["launch_claude", "new"], ["launch_codex", "new"], ["launch_claude", "continue"], ["launch_codex", "continue"],
      ["launch_editor", null], ["launch_terminal", null], ["reveal_path", null],
    ]);
    expect(bridge.calls[5].args).toEqual({ path: "/p", title: "P" });
    // The store keeps the newest four toasts; the terminal and the file manager add none.
    expect(toasts().map(([t]) => t)).toEqual([
      "Firing up Codex", "Picking up where you left off", "Continuing in Codex", "Opening in your editor",
    ]);
  });

  it("keeps presses and Enter inside when asked to stop", async () => {
    const row = vi.fn();
    render(<div onClick={row} onKeyDown={row}><FireMini path="/p" title="P" stop /></div>);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Open a terminal here" })));
    fireEvent.keyDown(screen.getByRole("button", { name: "Show in Explorer" }), { key: "Enter" });
    expect(row).not.toHaveBeenCalled();
    expect(bridge.count("launch_terminal")).toBe(1);
  });
});

describe("session tickets", () => {
  it.each<[string, Partial<SessionSummary>, string, boolean]>([
    ["a live session", {}, "Resume", false],
    ["an archived session", { archived: true }, "Archived", true],
    ["a session without a folder", { cwd: null }, "Resume", true],
  ])("%s", (_name, over, text, disabled) => {
    render(<ul><SessionTicket session={session(over)} index={0} /></ul>);
    const button = screen.getByRole("button", { name: "Resume session #AB12 in Claude" }) as HTMLButtonElement;
    expect(button.textContent).toBe(text);
    expect(button.disabled).toBe(disabled);
  });

  it("shows the last prompt only when it differs and there were several, and opens the drawer", () => {
    render(<ul><SessionTicket session={session({ lastPrompt: "Ship it", promptCount: 2 })} index={0} table="Vesk" /></ul>);
    screen.getByText("↳ Ship it");
    fireEvent.keyDown(screen.getByText("Tidy the release notes").closest("[role=button]")!, { key: "Enter" });
    expect(useStore.getState().drawer).toMatchObject({ kind: "session", projectTitle: "Vesk" });
    cleanup();
    render(<ul><SessionTicket session={session({ lastPrompt: "Ship it", promptCount: 1 })} index={0} /></ul>);
    expect(screen.queryByText("↳ Ship it")).toBeNull();
  });
});

describe("the confirmation dialog", () => {
  it.each<[string, () => void, boolean]>([
    ["Keep it", () => fireEvent.click(screen.getByRole("button", { name: "Keep it" })), false],
    ["the confirm button", () => fireEvent.click(screen.getByRole("button", { name: "Delete" })), true],
    ["Close", () => fireEvent.click(screen.getByRole("button", { name: "Close" })), false],
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" }), false],
    ["a press on the overlay", () => fireEvent.mouseDown(document.querySelector(".w-modal-frame")!), false],
  ])("answers %s with %s", async (_name, act_, answer) => {
    render(<ConfirmDialog />);
    let promise!: Promise<boolean>;
    act(() => { promise = useStore.getState().confirm({ title: "Delete it?", body: "Gone for good.", confirm: "Delete", danger: true }); });
    screen.getByText("Gone for good.");
    expect(screen.getByRole("button", { name: "Delete" }).className).toContain("danger");
    act(act_);
    expect(await promise).toBe(answer);
    expect(useStore.getState().confirmRequest).toBeNull();
  });
});

describe("the toast stack", () => {
  it("runs an action and removes its toast at once", () => {
    const run = vi.fn();
    render(<ToastStack />);
    act(() => {
      useStore.getState().toast("Moved to the bin.", "info", { label: "Undo", run });
      useStore.getState().toast("Saved");
    });
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    expect(run).toHaveBeenCalledOnce();
    expect(screen.queryByText("Moved to the bin.")).toBeNull();
    screen.getByText("Saved");
  });
});

describe("the link picker", () => {
  it("lists at most 40 rows, never a locked entry, stickies under Everything, and picks the first on Enter", () => {
    const items = [
      makeItem({ kind: "secret", title: "Locked bank", locked: true }),
      makeItem({ kind: "sticky", title: "Buy shallots" }),
      makeItem({ kind: "note", title: "Self" }),
      ...Array.from({ length: 50 }, (_, n) => makeItem({ title: `Note ${n}` })),
    ];
    useStore.setState({ items });
    const onPick = vi.fn();
    const onClose = vi.fn();
    render(<LinkPicker exclude={[items[2].id]} onPick={onPick} onClose={onClose} />);
    const rows = () => screen.getByRole("list", { name: "Items to link" }).querySelectorAll(".w-pick-row");
    expect(rows()).toHaveLength(40);
    expect(screen.queryByText("Locked bank")).toBeNull();
    screen.getByText("Buy shallots");
    expect(screen.queryByText("Self")).toBeNull();
    const search = screen.getByPlaceholderText("Search by name, tag or path…");
    fireEvent.change(search, { target: { value: "shallot" } });
    expect(rows()).toHaveLength(2);
    screen.getByText("New note “shallot”");
    fireEvent.keyDown(search, { key: "Enter" });
    expect(onPick).toHaveBeenCalledWith(items[1].id);
    expect(onClose).toHaveBeenCalled();
  });

  it("filters by kind and says when there is nothing to link", () => {
    useStore.setState({ items: [makeItem({ kind: "sticky", title: "Only sticky" })] });
    render(<LinkPicker exclude={[]} onPick={() => {}} onClose={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: "Notes" }));
    screen.getByText("Nothing else to link yet.");
  });
});

describe("styled titles", () => {
  it.each<[number, number]>([[40, 40], [41, 0]])("the wave on %s characters moves %s letters", (length, spans) => {
    const { container } = render(<StyledTitle title={{ animation: "wave" }} text={"a".repeat(length)} />);
    expect(container.querySelectorAll(".t-char")).toHaveLength(spans);
    expect(container.firstElementChild?.className).toBe("t-styled t-anim-wave");
  });
});

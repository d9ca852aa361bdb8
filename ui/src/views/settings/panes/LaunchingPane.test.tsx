import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { type FakeBridge, installBridge, removeBridge } from "../../../test/fakeBridge";
import { resetStore, useStore } from "../../../store/store";
import { defaultSettings } from "../../../wire/settings";
import type { Settings } from "../../../store/types";
import { LaunchingPane } from "./LaunchingPane";

let bridge: FakeBridge;
let stored: Settings;
const TOOLS = {
  platform: "linux", terminal: "gnome-terminal", windowsTerminal: false, pwsh: false, editor: "/usr/bin/code",
  claude: "/home/sam/.local/bin/claude", codex: null, git: "/usr/bin/git", terminals: ["gnome-terminal", "xterm"],
};

function start(settings: Partial<Settings> = {}) {
  stored = { ...defaultSettings(), onboarded: true, ...settings };
  useStore.setState({ settings: stored, platform: "linux" });
  bridge = installBridge({ settings_set: (a) => (stored = a.settings as Settings), detect_tools: () => TOOLS });
  render(<LaunchingPane />);
}

const saves = () => bridge.calls.filter((c) => c.cmd === "settings_set").length;

beforeEach(() => resetStore());
afterEach(() => {
  cleanup();
  removeBridge();
  vi.restoreAllMocks();
});

describe("the launching pane", () => {
  it("looks for the tools once and shows what it found", async () => {
    start();
    await screen.findByText("claude found");
    expect(screen.getByText("codex not found")).toBeTruthy();
    expect(screen.getByText("VS Code found")).toBeTruthy();
    expect(screen.getByText("Opens in GNOME Terminal.")).toBeTruthy();
    expect((screen.getByLabelText("Code editor") as HTMLInputElement).placeholder).toBe("/usr/bin/code");
    expect(bridge.count("detect_tools")).toBe(1);
  });

  it("offers the found terminals, and a stored one outside them as not found", async () => {
    start({ terminal: "tilix" });
    await screen.findByText("claude found");
    const select = screen.getByLabelText("Terminal") as HTMLSelectElement;
    expect([...select.options].map((o) => o.text)).toEqual(["Automatic", "GNOME Terminal", "xterm", "Tilix (not found)"]);
    expect(select.value).toBe("tilix");
    fireEvent.change(select, { target: { value: "xterm" } });
    await waitFor(() => expect(stored.terminal).toBe("xterm"));
    expect(screen.getByText("Opens in xterm.")).toBeTruthy();
  });

  it("saves a text field when it is left changed, and only that key", async () => {
    start();
    const args = screen.getByPlaceholderText("--model opus") as HTMLInputElement;
    fireEvent.change(args, { target: { value: "--model sonnet" } });
    expect(saves()).toBe(0);
    fireEvent.blur(args);
    await waitFor(() => expect(stored.claudeArgs).toBe("--model sonnet"));
    expect(args.value).toBe("--model sonnet");

    const command = screen.getByLabelText("Codex command");
    fireEvent.focus(command);
    fireEvent.change(command, { target: { value: "codex2" } });
    fireEvent.change(command, { target: { value: "codex" } });
    fireEvent.blur(command);
    expect(saves()).toBe(1);
  });

  it("saves a browsed editor at once", async () => {
    start();
    const prompt = vi.spyOn(window, "prompt").mockReturnValue("/opt/zed/bin/zed");
    fireEvent.click(screen.getByRole("button", { name: "Browse" }));
    await waitFor(() => expect(stored.editorPath).toBe("/opt/zed/bin/zed"));
    expect(prompt.mock.calls[0]![0]).toBe("Choose your editor");
    expect((screen.getByLabelText("Code editor") as HTMLInputElement).value).toBe("/opt/zed/bin/zed");
  });
});

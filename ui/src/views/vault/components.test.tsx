import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { type FakeBridge, installBridge, removeBridge } from "../../test/fakeBridge";
import { makeItem } from "../../test/makeItem";
import { resetStore, useStore } from "../../store/store";
import { CopyButton } from "./CopyButton";
import { BULLETS, LoginDetail, SHOW_PASSWORD_MS } from "./LoginDetail";
import { LoginEditor, TOTP_CHECK_MS } from "./LoginEditor";
import { TotpCode } from "./TotpCode";

const login = makeItem({
  id: "s1", kind: "secret", title: "Bank",
  data: { username: "sam", url: "https://bank.example", hasPassword: true, hasTotp: true, hasNotes: true },
});
const status = { initialized: true, unlocked: true, remainingMs: 60_000 };

let bridge: FakeBridge;
beforeEach(() => {
  resetStore();
  useStore.setState({ items: [login], vault: status });
  bridge = installBridge({
    vault_status: () => status,
    vault_reveal: () => ({ title: "Bank", data: { username: "sam", password: "hunter2-hunter2", url: "https://bank.example", totp: "JBSWY3DP", notes: "pin 1234" } }),
    vault_copy: () => 30,
    vault_totp: () => ({ code: "123456", secondsLeft: 12, period: 30 }),
    vault_totp_check: ({ secret }) => ({ ok: secret === "JBSWY3DP", issuer: "Bank", account: "sam", digits: 6, period: 30 }),
    clipboard_write: () => null,
    item_update: () => login,
    items_list: () => [login],
  });
});
afterEach(() => {
  cleanup();
  removeBridge();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const flush = () => act(async () => {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
});

describe("the detail's password", () => {
  it("shows thirteen bullets, then the password for 20 seconds only", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    render(<LoginDetail item={login} onEdit={() => {}} />);
    expect(screen.getByTestId("password-value").textContent).toBe(BULLETS);
    fireEvent.click(screen.getByRole("button", { name: "Show password" }));
    await flush();
    expect(screen.getByTestId("password-value").textContent).toBe("hunter2-hunter2");
    expect(screen.getByRole("meter", { name: /^Strength: / })).toBeTruthy();
    act(() => vi.advanceTimersByTime(SHOW_PASSWORD_MS - 1));
    expect(screen.getByTestId("password-value").textContent).toBe("hunter2-hunter2");
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByTestId("password-value").textContent).toBe(BULLETS);
    // The reveal is kept for the life of the detail.
    fireEvent.click(screen.getByRole("button", { name: "Show password" }));
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Hide password" }));
    expect(screen.getByTestId("password-value").textContent).toBe(BULLETS);
    expect(bridge.count("vault_reveal")).toBe(1);
  });

  it("sends the view to the unlock screen when the lockbox turned out locked", async () => {
    bridge.fail("vault_reveal", "The lockbox is locked.");
    bridge.handlers.vault_status = () => ({ initialized: true, unlocked: false, remainingMs: null });
    render(<LoginDetail item={login} onEdit={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: "Show password" }));
    await vi.waitFor(() => expect(useStore.getState().vault.unlocked).toBe(false));
    expect(useStore.getState().toasts.map((t) => t.text)).toContain("The lockbox is locked.");
    expect(screen.getByTestId("password-value").textContent).toBe(BULLETS);
  });
});

describe("the copy button", () => {
  it.each([
    [30, "Password copied · clears in 30s"],
    [0, "Password copied"],
  ])("toasts when the clipboard clears after %i s", async (seconds, text) => {
    bridge.handlers.vault_copy = () => seconds;
    render(<CopyButton id="s1" field="password" label="Password" />);
    fireEvent.click(screen.getByRole("button", { name: "Copy Password" }));
    await vi.waitFor(() => expect(useStore.getState().toasts.map((t) => t.text)).toEqual([text]));
    expect(bridge.calls.find((c) => c.cmd === "vault_copy")?.args).toEqual({ id: "s1", field: "password" });
  });
});

describe("the two-factor code", () => {
  let observed: ((visible: boolean) => void) | null;
  beforeEach(() => {
    observed = null;
    vi.stubGlobal("IntersectionObserver", class {
      constructor(cb: (entries: { isIntersecting: boolean }[]) => void) {
        observed = (v) => cb([{ isIntersecting: v }]);
      }
      observe() {}
      disconnect() {}
    });
  });

  it("asks every second only while on screen and while the page is visible", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    render(<TotpCode id="s1" />);
    expect(screen.getByText("··· ···")).toBeTruthy();
    expect(bridge.count("vault_totp")).toBe(0);
    act(() => observed!(true));
    await flush();
    expect(screen.getByText("123 456")).toBeTruthy();
    expect(screen.getByRole("img", { name: "12 seconds left" })).toBeTruthy();
    act(() => vi.advanceTimersByTime(3000));
    expect(bridge.count("vault_totp")).toBe(4);

    act(() => observed!(false));
    act(() => vi.advanceTimersByTime(5000));
    expect(bridge.count("vault_totp")).toBe(4);

    act(() => observed!(true));
    expect(bridge.count("vault_totp")).toBe(5);
    const hidden = vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    act(() => vi.advanceTimersByTime(5000));
    expect(bridge.count("vault_totp")).toBe(5);
    hidden.mockReturnValue("visible");
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(bridge.count("vault_totp")).toBe(6);
    hidden.mockRestore();
  });

  it("says there is no seed before any code was shown, and copies a shown code", async () => {
    bridge.handlers.vault_totp = () => null;
    const { unmount } = render(<TotpCode id="s1" />);
    act(() => observed!(true));
    await screen.findByText("No 2FA seed");
    unmount();
    bridge.handlers.vault_totp = () => ({ code: "1234567", secondsLeft: 4, period: 30 });
    const { container } = render(<TotpCode id="s1" />);
    act(() => observed!(true));
    await screen.findByText("1234 567");
    expect(container.querySelector(".totp.late")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Copy code" }));
    await vi.waitFor(() => expect(useStore.getState().toasts.map((t) => t.text)).toEqual(["Code copied · clears in 30s"]));
    // Copied natively, as a password is: out of clipboard history and cleared again.
    expect(bridge.calls.find((c) => c.cmd === "vault_copy")?.args).toEqual({ id: "s1", field: "code" });
    expect(bridge.calls.some((c) => c.cmd === "clipboard_write")).toBe(false);
  });
});

describe("the editor", () => {
  it("blocks saving while the one-time code is not accepted", async () => {
    render(<LoginEditor item={null} onClose={() => {}} />);
    fireEvent.change(screen.getByLabelText("Name"), { target: { value: "Shop" } });
    const save = screen.getByRole("button", { name: "Lock it away" }) as HTMLButtonElement;
    expect(save.disabled).toBe(false);
    fireEvent.change(screen.getByPlaceholderText("Paste the otpauth:// link or the secret key"), { target: { value: "nope" } });
    expect(save.disabled).toBe(true);
    await screen.findByText("That doesn't look like a one-time code secret. Paste the otpauth:// link or the base32 key.", {}, { timeout: TOTP_CHECK_MS + 1000 });
    expect(save.disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText("Paste the otpauth:// link or the secret key"), { target: { value: " JBSWY3DP " } });
    await screen.findByText("Bank · sam");
    expect(save.disabled).toBe(false);
    expect(bridge.calls.filter((c) => c.cmd === "vault_totp_check").map((c) => c.args)).toEqual([{ secret: "nope" }, { secret: "JBSWY3DP" }]);
  });

  it("fills an existing login from its sealed copy and saves trimmed fields", async () => {
    const onClose = vi.fn();
    render(<LoginEditor item={login} onClose={onClose} />);
    expect(screen.getByText("Opening…")).toBeTruthy();
    const name = await screen.findByLabelText("Name") as HTMLInputElement;
    expect(name.value).toBe("Bank");
    fireEvent.change(screen.getByLabelText("Username or email"), { target: { value: "  sam2 " } });
    await screen.findByText("Bank · sam");
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await vi.waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(bridge.calls.find((c) => c.cmd === "item_update")?.args).toEqual({
      id: "s1",
      patch: {
        title: "Bank", tags: [],
        data: { username: "sam2", password: "hunter2-hunter2", url: "https://bank.example", totp: "JBSWY3DP", notes: "pin 1234" },
      },
    });
    // The secret went to the native side only; the store keeps the summary.
    expect(JSON.stringify(useStore.getState().items)).not.toContain("hunter2");
  });
});

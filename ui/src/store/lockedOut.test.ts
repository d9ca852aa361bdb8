import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installBridge, removeBridge } from "../test/fakeBridge";
import { makeItem } from "../test/makeItem";
import { agentFilesMemo, agentFilesMemoSize, clearAgentFilesMemo } from "../bridge/agentFilesMemo";
import { invokeCommand, setLockedOutHook } from "../bridge/invoke";
import { resetStore, useStore } from "./store";

describe("a call that meets the app lock", () => {
  beforeEach(() => {
    resetStore();
    clearAgentFilesMemo();
  });
  afterEach(() => {
    setLockedOutHook(null);
    removeBridge();
  });

  it("switches the store to locked before the caller sees the error", async () => {
    installBridge({ item_get: () => { throw "Vesk is locked."; } });
    const store = useStore.getState();
    setLockedOutHook(store.lockedOut);
    useStore.setState({
      items: [makeItem()],
      links: [{ a: "a", b: "b", createdAt: 1 }],
      palette: true,
      newMenu: true,
      drawer: { kind: "session" },
      vault: { initialized: true, unlocked: true, remainingMs: 5000 },
      security: {
        config: { enabled: true } as never, locked: false, vaultInitialized: true, pinSet: false,
        remainingMs: 1000, keychainError: null,
      },
    });
    const answer = useStore.getState().confirm({ title: "Empty the bin?", confirm: "Empty" });
    await agentFilesMemo(["/a"], false, async () => ({ files: [], roots: [], warnings: [] }));

    let seenLocked: boolean | undefined;
    await invokeCommand("item_get", { id: "x" }).catch(() => {
      seenLocked = useStore.getState().security?.locked;
    });

    const s = useStore.getState();
    expect(seenLocked).toBe(true);
    expect(s.items).toEqual([]);
    expect(s.links).toEqual([]);
    expect([s.palette, s.newMenu, s.drawer, s.confirmRequest]).toEqual([false, false, null, null]);
    expect(s.vault).toEqual({ initialized: true, unlocked: false, remainingMs: null });
    expect(agentFilesMemoSize()).toBe(0);
    await expect(answer).resolves.toBe(false);
  });
});

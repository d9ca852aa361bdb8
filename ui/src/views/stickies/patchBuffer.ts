// Typing is gathered into one patch that goes out 400 ms after the last key,
// or at once when the field is left or the card goes away.
import type { ItemInput } from "../../store/types";

export const PATCH_DELAY_MS = 400;

export type TextPatch = Pick<ItemInput, "title" | "body">;

export class PatchBuffer {
  private pending: TextPatch | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private send: (patch: TextPatch) => void, private delay = PATCH_DELAY_MS) {}

  add(patch: TextPatch): void {
    this.pending = { ...this.pending, ...patch };
    if (this.timer) clearTimeout(this.timer);
    this.timer = setTimeout(() => this.flush(), this.delay);
  }

  flush(): void {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
    const patch = this.pending;
    this.pending = null;
    if (patch) this.send(patch);
  }

  setSender(send: (patch: TextPatch) => void): void {
    this.send = send;
  }
}

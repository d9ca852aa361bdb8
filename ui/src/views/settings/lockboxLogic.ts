// The lockbox pane's choices and the rules of its change-password form.

/** "Lock after" choices in minutes; 0 is never. */
export const LOCK_AFTER_MINUTES = [1, 5, 10, 15, 30, 60, 0] as const;

/** "Clear copied passwords" choices in seconds; 0 is never. */
export const CLEAR_SECONDS = [10, 20, 30, 60, 120, 0] as const;

export function lockAfterLabel(minutes: number): string {
  if (minutes <= 0) return "Never";
  return `${minutes} minute${minutes > 1 ? "s" : ""}`;
}

export function clearLabel(seconds: number): string {
  return seconds <= 0 ? "Never" : `after ${seconds} seconds`;
}

/** Shortest new master password the form lets through, as the lockbox itself asks. */
export const NEW_PASSWORD_MIN = 8;

export interface ChangeFields {
  busy: boolean;
  current: string;
  next: string;
  again: string;
}

/** "Change password" is off while busy, without the current password, with a short new one or no repetition. */
export function changeBlocked(f: ChangeFields): boolean {
  return f.busy || f.current === "" || [...f.next].length < NEW_PASSWORD_MIN || f.again === "";
}

export function changeProblem(next: string, again: string): string | null {
  return next === again ? null : "The new passwords don't match.";
}

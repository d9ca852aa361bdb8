// A login being written when the lockbox or the app locks: kept in memory only (never drawn while
// locked) and given back to the editor once the lockbox is open again.

export interface LoginForm {
  name: string;
  url: string;
  username: string;
  password: string;
  totp: string;
  notes: string;
  tags: string[];
}

export interface LoginDraft {
  /** The login being edited, or null for a new one. */
  itemId: string | null;
  form: LoginForm;
}

let kept: LoginDraft | null = null;

export function keepLoginDraft(draft: LoginDraft): void {
  kept = draft;
}

export function peekLoginDraft(): LoginDraft | null {
  return kept;
}

export function takeLoginDraft(): LoginDraft | null {
  const draft = kept;
  kept = null;
  return draft;
}

import { SOMETHING_WRONG } from "../wire/commands";

/** The sentence a failed call shows: a string stays itself, an error gives its message. */
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return SOMETHING_WRONG;
}

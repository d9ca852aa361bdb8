import type { MockState } from "./state";

export type Args = Record<string, unknown>;
export type Handler = (st: MockState, args: Args) => unknown;

export function text(args: Args, key: string): string {
  const v = args[key];
  return typeof v === "string" ? v : "";
}

export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

export function newId(): string {
  return crypto.randomUUID().replace(/-/g, "");
}

export function copy<T>(value: T): T {
  return JSON.parse(JSON.stringify(value)) as T;
}

export function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === "object" && v !== null && !Array.isArray(v);
}

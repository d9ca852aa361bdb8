// Reading loosely typed JSON values of an export without trusting their shape.
export type Obj = Record<string, unknown>;

export const isObj = (v: unknown): v is Obj => typeof v === "object" && v !== null && !Array.isArray(v);
export const str = (v: unknown): string => (typeof v === "string" ? v : typeof v === "number" ? String(v) : "");
export const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);

// The user's wallpaper images, loaded once per path and shared between the
// backdrops that show them. Base64 data becomes a blob address so the large
// text stays out of the style sheet; a few unused images stay for a quick
// switch back, the rest are released.
import { useEffect, useState } from "react";
import { api } from "../bridge/api";

interface Entry {
  load: Promise<string>;
  users: number;
  url: string | null;
}

const KEEP_UNUSED = 3;
const cache = new Map<string, Entry>();
// Paths whose entries have no users, oldest first.
let unused: string[] = [];

/** A data address with ";base64" becomes a blob address; any other text stays as it is. */
export function toAddress(text: string): string {
  const m = /^data:([^,]*?);base64,(.*)$/s.exec(text);
  if (!m) return text;
  try {
    const bytes = Uint8Array.from(atob(m[2]), (ch) => ch.charCodeAt(0));
    return URL.createObjectURL(new Blob([bytes], { type: m[1] || "image/png" }));
  } catch {
    return text;
  }
}

function release(url: string | null): void {
  if (url?.startsWith("blob:")) URL.revokeObjectURL(url);
}

type Loader = (path: string) => Promise<string>;
let loader: Loader = (path) => api.imageDataUrl(path);

/** Tests put their own reader in place of the command. */
export function setImageLoader(next: Loader | null): void {
  loader = next ?? ((path) => api.imageDataUrl(path));
}

function entryFor(path: string): Entry {
  const found = cache.get(path);
  if (found) return found;
  const entry: Entry = { load: Promise.resolve(""), users: 0, url: null };
  entry.load = loader(path).then((text) => {
    const url = toAddress(text);
    if (cache.get(path) !== entry) {
      // Replaced or dropped while loading: nobody will show it.
      release(url);
      throw new Error("replaced");
    }
    entry.url = url;
    return url;
  });
  entry.load.catch(() => {
    if (cache.get(path) === entry) {
      cache.delete(path);
      unused = unused.filter((p) => p !== path);
    }
  });
  cache.set(path, entry);
  return entry;
}

export function acquireImage(path: string): Entry {
  const entry = entryFor(path);
  entry.users += 1;
  unused = unused.filter((p) => p !== path);
  return entry;
}

export function releaseImage(path: string): void {
  const entry = cache.get(path);
  if (!entry) return;
  entry.users = Math.max(0, entry.users - 1);
  if (entry.users > 0) return;
  unused = [...unused.filter((p) => p !== path), path];
  while (unused.length > KEEP_UNUSED) {
    const old = unused.shift()!;
    const gone = cache.get(old);
    cache.delete(old);
    release(gone?.url ?? null);
  }
}

/** What the cache holds, for tests. */
export function cachedImages(): string[] {
  return [...cache.keys()];
}

export function useImage(path: string | null): string | null {
  const [shown, setShown] = useState<{ path: string; url: string } | null>(null);
  useEffect(() => {
    if (!path) return;
    let live = true;
    const entry = acquireImage(path);
    entry.load.then(
      (url) => live && setShown({ path, url }),
      () => live && setShown(null),
    );
    return () => {
      live = false;
      releaseImage(path);
    };
  }, [path]);
  return path && shown?.path === path ? shown.url : null;
}

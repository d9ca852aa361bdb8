// Site icons are cached per host; an address that could reach a private or
// local host gets no key and so never causes a fetch.

const cache = new Map<string, Promise<string | null>>();

const LABEL = /^[a-z0-9](?:[a-z0-9-]*[a-z0-9])?$/;
const TOP = /^[a-z]{2,63}$/;
const BLOCKED_ENDINGS = [".local", ".localhost", ".internal", ".test", ".invalid"];

export function siteIconKey(address: string): string | null {
  const text = address.includes("://") ? address : `https://${address}`;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") return null;
  if (url.username || url.password) return null;
  if (url.port !== "" && url.port !== "443") return null;
  const host = url.hostname.toLowerCase();
  const labels = host.split(".");
  if (labels.length < 2) return null;
  const top = labels[labels.length - 1];
  if (!TOP.test(top) || !labels.slice(0, -1).every((l) => LABEL.test(l))) return null;
  if (BLOCKED_ENDINGS.some((end) => host.endsWith(end))) return null;
  return `https://${host}`;
}

export function cachedSiteIcon(
  address: string,
  fetcher: (key: string) => Promise<string | null>,
): Promise<string | null> {
  const key = siteIconKey(address);
  if (!key) return Promise.resolve(null);
  const known = cache.get(key);
  if (known) return known;
  const entry = fetcher(key).catch(() => null);
  cache.set(key, entry);
  return entry;
}

export function clearSiteIcons(): void {
  cache.clear();
}

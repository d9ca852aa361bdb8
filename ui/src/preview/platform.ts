// The preview's sample paths follow the platform named in the page address.

export function previewPlatform(): string {
  try {
    return new URLSearchParams(window.location.search).get("platform") || "windows";
  } catch {
    return "windows";
  }
}

export interface SamplePaths {
  home: string;
  code: string;
  dataDir: string;
  sep: string;
  join(...parts: string[]): string;
}

export function samplePaths(platform = previewPlatform()): SamplePaths {
  const windows = platform === "windows";
  const sep = windows ? "\\" : "/";
  const home = windows ? "C:\\Users\\sam" : platform === "macos" ? "/Users/sam" : "/home/sam";
  const join = (...parts: string[]) => parts.join(sep);
  const dataDir = windows
    ? join(home, "AppData", "Roaming", "app.vesk.desktop")
    : join(home, ".local", "share", "app.vesk.desktop");
  return { home, code: join(home, "code"), dataDir, sep, join };
}

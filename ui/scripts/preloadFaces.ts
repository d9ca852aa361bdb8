// The default families' Latin faces are fetched from the page's head. A first layout that finds
// them still loading sets the text in the fallback stacks, and matching those against the system's
// fonts costs more than the layout itself.
import type { Plugin } from "vite";

/** The default families' Latin files, as their font packages name them (look/faces/defaults.css). */
export const DEFAULT_FACE_FILES = [
  "young-serif-latin-400-normal.woff2",
  "hanken-grotesk-latin-wght-normal.woff2",
  "jetbrains-mono-latin-wght-normal.woff2",
];

export interface BuiltAsset {
  fileName: string;
  names: readonly string[];
}

/** Where each wanted face was written; a face the build lacks is an error, not a quiet miss. */
export function faceHrefs(assets: readonly BuiltAsset[], base: string, wanted: readonly string[] = DEFAULT_FACE_FILES): string[] {
  return wanted.map((name) => {
    const found = assets.find((a) => a.names.includes(name));
    if (!found) throw new Error(`The font face ${name} is not in the build.`);
    return base + found.fileName;
  });
}

export function preloadFaces(): Plugin {
  let base = "/";
  return {
    name: "vesk-preload-faces",
    apply: "build",
    configResolved(config) {
      base = config.base;
    },
    transformIndexHtml: {
      order: "post",
      handler(_html, ctx) {
        const assets = Object.values(ctx.bundle ?? {}).flatMap((out) =>
          out.type === "asset" ? [{ fileName: out.fileName, names: out.names }] : []);
        return faceHrefs(assets, base).map((href) => ({
          tag: "link",
          attrs: { rel: "preload", as: "font", type: "font/woff2", crossorigin: true, href },
          injectTo: "head" as const,
        }));
      },
    },
  };
}

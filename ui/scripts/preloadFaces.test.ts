import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { DEFAULT_FACE_FILES, faceHrefs } from "./preloadFaces";

describe("the preloaded faces", () => {
  const built = [
    { fileName: "assets/index-AbC.css", names: ["index.css"] },
    { fileName: "assets/young-serif-latin-400-normal-D1.woff", names: ["young-serif-latin-400-normal.woff"] },
    { fileName: "assets/young-serif-latin-400-normal-D2.woff2", names: ["young-serif-latin-400-normal.woff2"] },
    { fileName: "assets/hanken-grotesk-latin-wght-normal-C3.woff2", names: ["hanken-grotesk-latin-wght-normal.woff2"] },
    { fileName: "assets/jetbrains-mono-latin-wght-normal-B4.woff2", names: ["jetbrains-mono-latin-wght-normal.woff2"] },
  ];

  it("are the hashed files the build wrote for the default faces, under the base", () => {
    expect(faceHrefs(built, "/")).toEqual([
      "/assets/young-serif-latin-400-normal-D2.woff2",
      "/assets/hanken-grotesk-latin-wght-normal-C3.woff2",
      "/assets/jetbrains-mono-latin-wght-normal-B4.woff2",
    ]);
  });

  it("fail the build when a default face is missing from it", () => {
    expect(() => faceHrefs(built.slice(0, 3), "/")).toThrow("hanken-grotesk-latin-wght-normal.woff2");
  });

  it("belong to the families the main sheet ships", () => {
    const sheet = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "../src/look/faces/defaults.css"), "utf8");
    for (const file of DEFAULT_FACE_FILES) {
      const family = file.replace(/-latin-.*$/, "");
      expect(sheet, file).toMatch(new RegExp(`@import "@fontsource(-variable)?/${family}/`));
    }
  });
});

import { strToU8, zipSync } from "fflate";
import { afterEach, describe, expect, it, vi } from "vitest";
import { EXPORT_DATA_MAX, ZIP_UNREADABLE } from "./onepux";
import { parse_export_bytes } from "./parse";

// Counts what the reader inflates, so a zip bomb shows as bytes held, not as a slow test.
const inflated = vi.hoisted(() => ({ bytes: 0 }));
vi.mock("fflate", async (original) => {
  const real = await original<typeof import("fflate")>();
  return {
    ...real,
    unzipSync: (...args: Parameters<typeof real.unzipSync>) => {
      const files = real.unzipSync(...args);
      for (const data of Object.values(files)) inflated.bytes += data.length;
      return files;
    },
  };
});

afterEach(() => {
  inflated.bytes = 0;
});

const exportData = (title: string) =>
  JSON.stringify({ accounts: [{ vaults: [{ attrs: { name: "V" }, items: [{ categoryUuid: "001", overview: { title }, details: { password: "pw" } }] }] }] });

// The uncompressed size the central directory gives the entry at `index`.
function claimSize(zip: Uint8Array, index: number, size: number): Uint8Array {
  const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
  let seen = 0;
  for (let at = 0; at + 46 <= zip.length; at += 1) {
    if (view.getUint32(at, true) !== 0x02014b50) continue;
    if (seen++ === index) {
      view.setUint32(at + 24, size, true);
      return zip;
    }
  }
  throw new Error("no such entry");
}

describe("1PUX size bounds", () => {
  it("inflates only the first export.data, however many follow", () => {
    const padding = " ".repeat(512 * 1024);
    const files: Record<string, Uint8Array> = { "a/export.data": strToU8(exportData("First")) };
    for (let i = 0; i < 8; i += 1) files[`copy${i}/export.data`] = strToU8(exportData(`Copy ${i}`) + padding);
    const bytes = zipSync(files);
    expect(bytes.length).toBeLessThan(200_000);
    const result = parse_export_bytes(bytes, "export.1pux");
    expect(result.entries.map((e) => e.title)).toEqual(["First"]);
    expect(inflated.bytes).toBe(exportData("First").length);
  });

  it("refuses an export.data the directory says is over the cap, before reading it", () => {
    const bytes = claimSize(zipSync({ "export.data": strToU8(exportData("Big")) }, { level: 0 }), 0, EXPORT_DATA_MAX + 1);
    expect(() => parse_export_bytes(bytes, "export.1pux")).toThrow(new Error(ZIP_UNREADABLE));
    expect(inflated.bytes).toBe(0);
  });
});

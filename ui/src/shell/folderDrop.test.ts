import { describe, expect, it } from "vitest";
import { dropLede, dropTitle, filedText, keepFolders } from "./folderDrop";

describe("folder drop", () => {
  it("keeps only folders, in order, and drops failed calls", async () => {
    const info = async (p: string) => {
      if (p === "/broken") throw "Something went wrong.";
      return { exists: true, isDir: p.startsWith("/d"), name: p, gitBranch: null };
    };
    expect(await keepFolders(["/d/one", "/file.txt", "/broken", "/d/two"], info)).toEqual(["/d/one", "/d/two"]);
    expect(await keepFolders(["/file.txt"], info)).toEqual([]);
  });

  it("words the dialog for one folder and for several", () => {
    expect([dropTitle(["/home/sam/tide"]), dropLede(["/home/sam/tide"]), filedText(["/home/sam/tide"])])
      .toEqual(["File “tide”", "/home/sam/tide", "Filed tide"]);
    expect([dropTitle(["/a/x", "C:\\b\\y"]), dropLede(["/a/x", "C:\\b\\y"]), filedText(["/a/x", "C:\\b\\y"])])
      .toEqual(["File 2 folders", "x, y", "Filed 2 folders"]);
  });
});

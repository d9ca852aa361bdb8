import { describe, expect, it } from "vitest";
import { mergeStoredBody, relinkedLinks } from "./relink";

describe("a writer's typing and the store's rewritten links", () => {
  it.each<[string, string, string, string, string]>([
    ["nothing typed takes the stored body", "See [[Beta]].", "See [[Beta]].", "See [[Gamma]].", "See [[Gamma]]."],
    ["typed words keep the new link", "See [[Beta]].", "See [[Beta]]. TYPED-BY-PERSON", "See [[Gamma]].", "See [[Gamma]]. TYPED-BY-PERSON"],
    ["typing between two links keeps both links new", "[[Beta]] x [[Beta|b]]", "[[Beta]] xyz [[Beta|b]] [[Beta]]",
      "[[Gamma]] x [[Gamma|b]]", "[[Gamma]] xyz [[Gamma|b]] [[Gamma]]"],
    ["a pinned link of another item too", "[[Beta]] [[Alpha]]", "[[Beta]] [[Alpha]] !", "[[project:Beta]] [[note:Beta]]",
      "[[project:Beta]] [[note:Beta]] !"],
    ["another change keeps the typing", "a [[Beta]]", "a [[Beta]] typed", "b [[Gamma]]", "a [[Beta]] typed"],
    ["the typed text already saved", "a", "a b", "a b", "a b"],
  ])("%s", (_name, base, typed, stored, want) => {
    expect(mergeStoredBody(base, typed, stored)).toBe(want);
  });

  it("reads only link changes as the store's rewrite", () => {
    expect(relinkedLinks("x [[A]] y", "x [[B]] y")).toEqual(new Map([["A", "B"]]));
    expect(relinkedLinks("x [[A]] y", "x [[B]] z")).toBeNull();
    expect(relinkedLinks("[[A]] [[A]]", "[[B]] [[C]]")).toBeNull();
    expect(relinkedLinks("[[A]]", "[[A]] [[B]]")).toBeNull();
  });
});

import { describe, expect, it } from "vitest";
import { parse_csv } from "./csv";

describe("parse_csv", () => {
  it.each([
    ["commas", "a,b,c\n1,2,3", [["a", "b", "c"], ["1", "2", "3"]]],
    ["semicolons win by count", 'a;b;"c,d"\n1;"x,y";"line\nbreak"', [["a", "b", "c,d"], ["1", "x,y", "line\nbreak"]]],
    ["tabs", "a\tb\n1\t2", [["a", "b"], ["1", "2"]]],
    ["a header without delimiters uses commas", "title\nx,y", [["title"], ["x", "y"]]],
    ["a tie keeps the comma", "a,b;c\n1,2;3", [["a", "b;c"], ["1", "2;3"]]],
    ["doubled quotes inside quotes", '"say ""hi""",b\n', [['say "hi"', "b"]]],
    ["a quote inside a cell is ordinary", 'ab"c,d\n', [['ab"c', "d"]]],
    ["CR, LF and CRLF end rows", "a,b\r1,2\r\n3,4\n5,6", [["a", "b"], ["1", "2"], ["3", "4"], ["5", "6"]]],
    ["blank rows are dropped, cells kept untrimmed", "a,b\n\n,\n x ,y\n", [["a", "b"], [" x ", "y"]]],
    ["a leading byte-order mark goes", "\uFEFFa,b\n1,2", [["a", "b"], ["1", "2"]]],
    ["delimiters inside quoted header cells do not count", '"a;b;c",d\n1,2', [["a;b;c", "d"], ["1", "2"]]],
    ["an unclosed quote holds the rest of the text", 'a,b\n"x,y\nz', [["a", "b"], ["x,y\nz"]]],
    ["text after a closing quote joins the cell", '"a"b"",c\n""",d', [['ab""', "c"], ['",d']]],
    ["a trailing delimiter adds an empty cell", "a,b,\n1,2,", [["a", "b", ""], ["1", "2", ""]]],
    ["doubled quotes in a cell longer than a chunk", '"' + 'a""'.repeat(10000) + '",b', [['a"'.repeat(10000), "b"]]],
  ])("%s", (_name, text, rows) => {
    expect(parse_csv(text)).toEqual(rows);
  });
});

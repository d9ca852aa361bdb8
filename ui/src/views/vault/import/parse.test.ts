import { describe, expect, it } from "vitest";
import { csv, utf16, utf8, zip } from "./fixtures";
import { NO_SECRET_COLUMN } from "./mapper";
import { parse_export_bytes, parse_export_text } from "./parse";
import { candidate } from "./rules";
import type { ImportCandidate } from "./types";

const login = (over: Partial<ImportCandidate>): ImportCandidate => candidate({ kind: "login", ...over });
const fromCsv = (rows: string[][], name = "export.csv") => parse_export_bytes(utf8(csv(rows)), name);

describe("CSV header signatures", () => {
  const cases: [string, string, string[], string[], ImportCandidate][] = [
    ["bitwarden", "Bitwarden (CSV)",
      ["folder", "favorite", "type", "name", "notes", "fields", "reprompt", "login_uri", "login_username", "login_password", "login_totp"],
      ["Work", "1", "login", "GitHub", "n1", "pin: 12", "0", "https://github.com/login", "sam", "pw1", "JBSWY3DP"],
      login({ title: "GitHub", url: "https://github.com/login", username: "sam", password: "pw1", totp: "JBSWY3DP", notes: "n1\n\npin: 12", folders: ["Work"], favorite: true })],
    ["protonpass", "Proton Pass",
      ["type", "name", "url", "email", "username", "password", "note", "totp", "createTime", "modifyTime", "vault"],
      ["login", "Proton", "https://proton.me", "me@proton.me", "", "pw2", "", "", "1700000000", "1700000001", "Personal"],
      login({ title: "Proton", url: "https://proton.me", username: "me@proton.me", password: "pw2", createdAt: 1_700_000_000_000 })],
    ["dashlane", "Dashlane",
      ["username", "username2", "username3", "title", "password", "note", "url", "category", "otpSecret"],
      ["", "alt@dash.com", "", "Dash", "pw3", "", "https://www.dashlane.com/x", "Shopping", ""],
      login({ title: "Dash", url: "https://www.dashlane.com/x", username: "alt@dash.com", password: "pw3", folders: ["Shopping"] })],
    ["lastpass", "LastPass",
      ["url", "username", "password", "totp", "extra", "name", "grouping", "fav"],
      ["http://sn", "", "", "", "the note", "My note", "Notes\\Private", "0"],
      candidate({ kind: "note", title: "My note", notes: "the note", folders: ["Notes", "Private"] })],
    ["firefox", "Firefox",
      ["url", "username", "password", "httpRealm", "formActionOrigin", "guid", "timeCreated", "timeLastUsed", "timePasswordChanged"],
      ["https://www.mozilla.org", "fox", "pw5", "", "https://www.mozilla.org", "{1}", "1600000000000", "", ""],
      login({ title: "mozilla.org", url: "https://www.mozilla.org", username: "fox", password: "pw5", createdAt: 1_600_000_000_000 })],
    ["keepassxc", "KeePassXC",
      ["Group", "Title", "Username", "Password", "URL", "Notes", "TOTP", "Icon", "Last Modified", "Created"],
      ["Root/Email/Work, Home", "Mail", "kx", "pw6", "mail.example.com", "", "", "0", "", "2024-01-02T03:04:05Z"],
      login({ title: "Mail", url: "mail.example.com", username: "kx", password: "pw6", folders: ["Email", "Work, Home"], createdAt: Date.UTC(2024, 0, 2, 3, 4, 5) })],
    ["keepass", "KeePass",
      ["Account", "Login Name", "Password", "Web Site", "Comments"],
      ["Bank", "kp", "pw7", "https://bank.example", "memo"],
      login({ title: "Bank", url: "https://bank.example", username: "kp", password: "pw7", notes: "memo" })],
    ["roboform", "RoboForm",
      ["Name", "Url", "MatchUrl", "Login", "Pwd", "Note", "Folder", "RfFieldsV2"],
      ["Robo", "https://robo.example", "https://robo.example/m", "rl", "pw8", "", "Finance|Old", "pin,txt,,42"],
      login({ title: "Robo", url: "https://robo.example", username: "rl", password: "pw8", notes: "pin,txt,,42", folders: ["Finance", "Old"] })],
    ["nordpass", "NordPass",
      ["name", "url", "username", "password", "note", "cardholdername", "cardnumber", "cvc", "expirydate", "folder", "type"],
      ["Visa", "", "", "", "", "Sam Doe", "4111", "123", "12/30", "Cards", "credit_card"],
      candidate({ kind: "card", title: "Visa", notes: "cardholdername: Sam Doe\ncardnumber: 4111\ncvc: 123\nexpirydate: 12/30", folders: ["Cards"] })],
    ["1password", "1Password (CSV)",
      ["Title", "Url", "Username", "Password", "OTPAuth", "Favorite", "Archived", "Tags", "Notes"],
      ["One", "https://one.example", "u1", "pw10", "otpauth://totp/One?secret=JBSWY3DP", "true", "false", "a;b", "notes10"],
      login({ title: "One", url: "https://one.example", username: "u1", password: "pw10", totp: "otpauth://totp/One?secret=JBSWY3DP", notes: "notes10", folders: ["a", "b"], favorite: true })],
    ["apple", "Apple Passwords",
      ["Title", "URL", "Username", "Password", "Notes", "OTPAuth"],
      ["Apple", "https://apple.example", "ap", "pw11", "", ""],
      login({ title: "Apple", url: "https://apple.example", username: "ap", password: "pw11" })],
    ["1password", "1Password (CSV)",
      ["Title", "Username", "Password", "OTPAuth"],
      ["Two", "u2", "pw12", ""],
      login({ title: "Two", username: "u2", password: "pw12" })],
    ["1password", "1Password (CSV)",
      ["Title", "Website", "Username", "Password"],
      ["Three", "three.example", "u3", "pw13"],
      login({ title: "Three", url: "three.example", username: "u3", password: "pw13" })],
    ["chromium", "Chrome, Edge or Brave",
      ["name", "url", "username", "password", "note"],
      ["", "https://www.shop.example/cart?x=1", "c", "pw14", ""],
      login({ title: "shop.example", url: "https://www.shop.example/cart?x=1", username: "c", password: "pw14" })],
  ];

  it.each(cases)("%s: %s", (id, name, header, row, expected) => {
    const result = fromCsv([header, row]);
    expect(result).toEqual({ source: name, sourceId: id, entries: [expected], skipped: 0, warnings: [] });
  });

  it("an unknown header is plain CSV, mapped by its aliases", () => {
    const result = fromCsv([["Site", "User", "Pass", "Kind"], ["example.org", "me", "pw", "Secure Note"]]);
    expect(result).toEqual({
      source: "CSV", sourceId: "csv", skipped: 0, warnings: [],
      entries: [candidate({ kind: "note", title: "example.org", username: "me", password: "pw" })],
    });
  });

  it("a field takes the next alias when an earlier field holds the column", () => {
    // "name" is the title; the url then falls to "website", the username to "email".
    const result = fromCsv([["name", "website", "email", "pass"], ["N", "w.example", "e@x", "p"]]);
    expect(result.entries[0]).toEqual(login({ title: "N", url: "w.example", username: "e@x", password: "p" }));
  });
});

describe("CSV rows", () => {
  it("reads a semicolon file with quoted commas and line breaks", () => {
    const text = 'name;url;username;password;note\n"Shop, online";https://a.example;"a;b";"p""w";"line 1\nline 2"\n';
    expect(parse_export_bytes(utf8(text), "x.csv").entries).toEqual([
      login({ title: "Shop, online", url: "https://a.example", username: "a;b", password: 'p"w', notes: "line 1\nline 2" }),
    ]);
  });

  it.each([
    ["a UTF-8 byte-order mark", (t: string) => new Uint8Array([0xef, 0xbb, 0xbf, ...utf8(t)])],
    ["UTF-16 little-endian", (t: string) => utf16(t, true)],
    ["UTF-16 big-endian", (t: string) => utf16(t, false)],
  ])("reads %s as plain UTF-8", (_name, encode) => {
    const text = "name,url,username,password\nCafé ☕,https://ü.example,zoë,pässwörd\n";
    expect(parse_export_bytes(encode(text), "x.csv")).toEqual(parse_export_bytes(utf8(text), "x.csv"));
    expect(parse_export_bytes(encode(text), "x.csv").entries[0].title).toBe("Café ☕");
  });

  it("counts rows with nothing worth keeping and titles the rest", () => {
    const result = fromCsv([
      ["name", "url", "username", "password", "note"],
      ["Only a title", "https://x.example", "", "", ""],
      ["", "", "", "pw", ""],
      ["", "www.host.example/a/b", "", "pw", ""],
      ["", "", "user@x", "pw", ""],
    ]);
    expect(result.skipped).toBe(1);
    expect(result.entries.map((e) => e.title)).toEqual(["Imported login", "host.example", "user@x"]);
  });

  it("warns when no password or notes column is found", () => {
    const result = fromCsv([["title", "username"], ["A", "a"]]);
    expect(result.warnings).toEqual([NO_SECRET_COLUMN]);
    expect(result.entries).toHaveLength(1);
  });

  it("keeps passwords and notes exactly as exported, spaces and all", () => {
    const fromFile = fromCsv([["title", "username", "password", "notes"], [" A ", " sam ", "  pa ss  ", "  line one\n  indented \n"]]);
    const fromJson = parse_export_text(JSON.stringify([{ name: "A", password: "  pa ss  ", notes: " n " }]), "x.json");
    expect(fromFile.entries[0]).toMatchObject({ title: "A", username: "sam", password: "  pa ss  ", notes: "  line one\n  indented \n" });
    expect(fromJson.entries[0]).toMatchObject({ password: "  pa ss  ", notes: " n " });
    expect(fromCsv([["title", "password"], ["Spaces", "   "]]).entries[0].password).toBe("   ");
  });

  it("keeps a NordPass card's PIN and an identity's columns in the notes", () => {
    const header = ["name", "url", "additional_urls", "username", "password", "note", "cardholdername", "cardnumber", "cvc",
      "pin", "expirydate", "zipcode", "folder", "full_name", "phone_number", "email", "address1", "city", "country", "type"];
    const row = (over: Record<string, string>) => header.map((h) => over[h] ?? "");
    const result = fromCsv([header,
      row({ name: "Visa", cardholdername: "Sam Doe", cardnumber: "4111", cvc: "123", pin: "0420", expirydate: "12/30", zipcode: "1000", type: "credit_card" }),
      row({ name: "Me", full_name: "Sam Doe", phone_number: "+1 555", email: "sam@example.com", address1: "1 Main St", city: "Town", country: "NL", type: "identity" }),
      row({ name: "Site", url: "https://a.example", additional_urls: "https://b.example", username: "sam", password: "pw", type: "password" }),
    ]);
    expect(result.skipped).toBe(0);
    expect(result.entries).toEqual([
      candidate({ kind: "card", title: "Visa", notes: "cardholdername: Sam Doe\ncardnumber: 4111\ncvc: 123\npin: 0420\nexpirydate: 12/30\n\nzipcode: 1000" }),
      candidate({ kind: "identity", title: "Me", notes: "full_name: Sam Doe\nphone_number: +1 555\nemail: sam@example.com\naddress1: 1 Main St\ncity: Town\ncountry: NL" }),
      login({ title: "Site", url: "https://a.example", username: "sam", password: "pw", notes: "additional_urls: https://b.example" }),
    ]);
  });

  it("cuts titles to 300 characters and drops folder names that say nothing", () => {
    const result = fromCsv([["title", "password", "folder"], ["x".repeat(400), "p", "Root, Personal ,none,Bank"]]);
    expect(result.entries[0].title).toHaveLength(300);
    expect(result.entries[0].folders).toEqual(["Bank"]);
  });

  it.each([
    ["", undefined],
    ["1700000000", 1_700_000_000_000],
    ["1700000000123", 1_700_000_000_123],
    ["2023-05-06", Date.UTC(2023, 4, 6)],
    ["not a date", undefined],
    ["0000000000", undefined],
  ])("a created cell of %j gives %j", (cell, createdAt) => {
    const result = fromCsv([["title", "password", "created"], ["A", "p", cell]]);
    expect(result.entries[0].createdAt).toBe(createdAt);
    expect("createdAt" in result.entries[0]).toBe(createdAt !== undefined);
  });
});

describe("JSON exports", () => {
  const bitwarden = {
    encrypted: false,
    folders: [{ id: "f1", name: "Work" }],
    items: [
      {
        type: 1, name: "GitHub", folderId: "f1", favorite: true, notes: "main account",
        creationDate: "2021-03-04T05:06:07.000Z",
        fields: [{ name: "PIN", value: "1234" }, { value: "loose" }],
        login: { username: "sam", password: "pw", totp: "JBSWY3DP", uris: [{ uri: "https://github.com" }, { uri: "" }, { uri: "https://gist.github.com" }] },
      },
      { type: 2, name: "Wifi", notes: "router pass", folderId: "nope" },
      { type: 3, name: "Visa", card: { cardholderName: "Sam", brand: "Visa", number: "4111", expMonth: "12", expYear: "", code: "123" } },
      { type: 4, name: "Me", identity: { firstName: "Sam", lastName: null, postalCode: "123" } },
      { type: 1, name: "Empty", login: { uris: [] } },
    ],
  };

  it("reads Bitwarden's unencrypted export", () => {
    expect(parse_export_bytes(utf8(JSON.stringify(bitwarden)), "bitwarden.json")).toEqual({
      source: "Bitwarden (JSON)", sourceId: "bitwarden", skipped: 1, warnings: [],
      entries: [
        login({
          title: "GitHub", username: "sam", password: "pw", totp: "JBSWY3DP", url: "https://github.com",
          notes: "main account\n\nPIN: 1234\nField: loose\n\nOther addresses:\nhttps://gist.github.com",
          folders: ["Work"], favorite: true, createdAt: Date.UTC(2021, 2, 4, 5, 6, 7),
        }),
        candidate({ kind: "note", title: "Wifi", notes: "router pass" }),
        candidate({ kind: "card", title: "Visa", notes: "Cardholder: Sam\nBrand: Visa\nNumber: 4111\nExpires: 12/\nSecurity code: 123" }),
        candidate({ kind: "identity", title: "Me", notes: "First Name: Sam\nPostal Code: 123" }),
      ],
    });
  });

  it("reads a plain array of objects through the column aliases", () => {
    const rows = [{ name: "A", url: "a.example", username: "u", password: "p", extra: { k: 1 } }, { name: "B", password: "q", tags: ["x", "y"] }];
    expect(parse_export_text(JSON.stringify(rows), "x.json")).toEqual({
      source: "JSON", sourceId: "json", skipped: 0, warnings: [],
      entries: [
        login({ title: "A", url: "a.example", username: "u", password: "p", notes: '{"k":1}' }),
        login({ title: "B", password: "q", folders: ['["x"', '"y"]'] }),
      ],
    });
  });

  it("reads an object's entries or logins array", () => {
    const text = JSON.stringify({ logins: [{ title: "L", password: "p" }] });
    expect(parse_export_text(text, "x.json").entries).toEqual([login({ title: "L", password: "p" })]);
  });
});

const keepassXml = `<?xml version="1.0" encoding="utf-8"?>
<KeePassFile>
  <Meta><RecycleBinUUID> BIN== </RecycleBinUUID></Meta>
  <Root>
    <Group>
      <UUID>ROOT==</UUID><Name>Database</Name>
      <Entry>
        <Times><CreationTime>2020-01-02T03:04:05Z</CreationTime></Times>
        <String><Key>Title</Key><Value>Top</Value></String>
        <String><Key>UserName</Key><Value>top</Value></String>
        <String><Key>Password</Key><Value>pw1</Value></String>
        <String><Key>URL</Key><Value>https://top.example</Value></String>
        <String><Key>Notes</Key><Value>n</Value></String>
        <String><Key>otp</Key><Value>otpauth://totp/x?secret=JBSWY3DP</Value></String>
        <String><Key>TOTP Settings</Key><Value>30;6</Value></String>
        <String><Key>Recovery</Key><Value>abc</Value></String>
        <String><Key>Blank</Key><Value>  </Value></String>
        <History><Entry><String><Key>Title</Key><Value>Old</Value></String><String><Key>Password</Key><Value>old</Value></String></Entry></History>
      </Entry>
      <Group>
        <UUID>G1==</UUID><Name>Email</Name>
        <Group>
          <UUID>G2==</UUID><Name>Work</Name>
          <Entry>
            <String><Key>Title</Key><Value>Mail</Value></String>
            <String><Key>Password</Key><Value>pw2</Value></String>
            <String><Key>TOTP Seed</Key><Value>JBSWY3DP</Value></String>
          </Entry>
        </Group>
        <Entry><String><Key>Title</Key><Value>Only title</Value></String></Entry>
      </Group>
      <Group>
        <UUID>BIN==</UUID><Name>Deleted things</Name>
        <Entry><String><Key>Title</Key><Value>Gone</Value></String><String><Key>Password</Key><Value>x</Value></String></Entry>
      </Group>
      <Group>
        <UUID>OTHER==</UUID><Name>recycle bin</Name>
        <Entry><String><Key>Title</Key><Value>Gone too</Value></String><String><Key>Password</Key><Value>x</Value></String></Entry>
      </Group>
    </Group>
  </Root>
</KeePassFile>`;

describe("KeePass XML", () => {
  it("walks nested groups, leaves the recycle bin and history behind", () => {
    expect(parse_export_bytes(utf8(keepassXml), "db.xml")).toEqual({
      source: "KeePass (XML)", sourceId: "keepass", skipped: 1, warnings: [],
      entries: [
        login({
          title: "Top", username: "top", password: "pw1", url: "https://top.example", totp: "otpauth://totp/x?secret=JBSWY3DP",
          notes: "n\n\nRecovery: abc", createdAt: Date.UTC(2020, 0, 2, 3, 4, 5),
        }),
        login({ title: "Mail", password: "pw2", totp: "JBSWY3DP", folders: ["Email", "Work"] }),
      ],
    });
  });
});

function onePux(items: unknown[], extra: Record<string, string> = {}) {
  const data = {
    accounts: [{
      attrs: { name: "Sam" },
      vaults: [
        { attrs: { name: " Personal " }, items: items.slice(0, 3) },
        { attrs: { name: "Family" }, items: items.slice(3) },
      ],
    }],
  };
  return zip({ "export.attributes": "{}", "files/readme.txt": "x", "nested/export.data": JSON.stringify(data), ...extra });
}

describe("1PUX", () => {
  const items = [
    {
      uuid: "1", favIndex: 1, createdAt: 1_600_000_000, state: "active", categoryUuid: "001",
      overview: { title: "GitHub", url: "https://github.com", urls: [{ url: "https://github.com" }, { url: "https://gist.github.com" }], tags: ["dev"] },
      details: {
        loginFields: [{ designation: "username", value: "sam" }, { designation: "password", value: "pw" }],
        notesPlain: "hello",
        sections: [
          { title: "Security", fields: [
            { title: "one-time password", id: "otp1", value: { totp: "otpauth://totp/gh?secret=JBSWY3DP" } },
            { title: "second code", value: { totp: "IGNORED" } },
            { title: "", id: "recovery", value: { string: "r-123" } },
            { title: "Mail", value: { email: { email_address: "s@x.example" } } },
            { title: "Born", value: { date: 0 } },
            { title: "Expiry", value: { monthYear: 202512 } },
            { title: "Home", value: { address: { street: "1 Road", city: "Town", state: "", zip: "9", country: "uk" } } },
            { title: "Empty", value: { string: "" } },
          ] },
          { title: "", fields: [] },
        ],
      },
    },
    { uuid: "2", state: "trashed", categoryUuid: "001", overview: { title: "Binned" }, details: { password: "x" } },
    {
      uuid: "3", state: "archived", categoryUuid: "005", overview: { title: "Router" },
      details: { sections: [{ title: "", fields: [{ title: "Password", value: { concealed: "hunter22" } }] }] },
    },
    { uuid: "4", state: "active", categoryUuid: "003", overview: { title: "Safe" }, details: { notesPlain: "combo" } },
    { uuid: "5", state: "active", categoryUuid: "001", overview: { title: "Nothing" }, details: {} },
  ];

  it("reads a zipped export: trashed items skipped, archived tagged, codes from sections", () => {
    expect(parse_export_bytes(onePux(items), "export.1pux")).toEqual({
      source: "1Password (1PUX)", sourceId: "1password", skipped: 1, warnings: [],
      entries: [
        login({
          title: "GitHub", username: "sam", password: "pw", url: "https://github.com", totp: "otpauth://totp/gh?secret=JBSWY3DP",
          notes: "hello\n\nSecurity\nrecovery: r-123\nMail: s@x.example\nBorn: 1970-01-01\nExpiry: 12/2025\nHome: 1 Road, Town, 9, uk\n\nOther addresses:\nhttps://gist.github.com",
          folders: ["dev"], favorite: true, createdAt: 1_600_000_000_000,
        }),
        login({ title: "Router", password: "hunter22", folders: ["archived"] }),
        candidate({ kind: "note", title: "Safe", notes: "combo", folders: ["Family"] }),
      ],
    });
  });

  it("finds a zip by its bytes whatever the name", () => {
    expect(parse_export_bytes(onePux(items), "export.zip").source).toBe("1Password (1PUX)");
  });
});

describe("failures", () => {
  const cases: [string, Uint8Array, string, string][] = [
    ["no candidate left", utf8("name,password\nA,\n"), "x.csv", "No logins were found in that file."],
    ["an empty text", utf8(" \uFEFF\n "), "x.csv", "That file is empty."],
    ["a byte-order mark only", new Uint8Array([0xef, 0xbb, 0xbf]), "x.csv", "That file is empty."],
    ["a sealed export by name", utf8("binary"), "vault.KDBX", "That's an encrypted export. Export as CSV (or unencrypted JSON for Bitwarden, 1PUX for 1Password) and pick that."],
    ["a .gpg export", utf8("-----BEGIN PGP"), "x.csv.gpg", "That's an encrypted export. Export as CSV (or unencrypted JSON for Bitwarden, 1PUX for 1Password) and pick that."],
    ["text starting PK", utf8("PK but not a zip"), "x.zip", "That's a zip. Only 1Password's .1pux export is understood zipped; unpack anything else first."],
    ["a zip without export.data", zip({ "a.csv": "name,password\nA,b" }), "x.zip", "That zip has no export.data inside, so it isn't a 1Password export."],
    ["a .1pux that is no zip", utf8("hello"), "x.1pux", "That zip file couldn't be opened."],
    ["a broken zip", new Uint8Array([0x50, 0x4b, 0x03, 0x04, 1, 2, 3]), "x.bin", "That zip file couldn't be opened."],
    ["a header only", utf8("name,url,username,password\n"), "x.csv", "That CSV has a header but no entries."],
    ["encrypted Bitwarden JSON", utf8('{"encrypted":true,"data":"x"}'), "x.json", "This Bitwarden export is encrypted. Export again as “.json” (not the encrypted kind) or as CSV."],
    ["JSON without rows", utf8('{"things":[1]}'), "x.json", "That JSON doesn't look like a password export."],
    ["a JSON array of numbers", utf8("[1,2]"), "x.json", "That JSON doesn't look like a password export."],
    ["XML not well formed", utf8("<KeePassFile><Root></KeePassFile>"), "x.xml", "That XML file couldn't be read."],
    ["XML without the KeePass root", utf8("<Other><Root/></Other>"), "x.xml", "That XML file isn't a KeePass export."],
  ];

  it.each(cases)("%s", (_name, bytes, name, sentence) => {
    expect(() => parse_export_bytes(bytes, name)).toThrow(new Error(sentence));
  });

  it("a JSON syntax error says what the parser says", () => {
    expect(() => parse_export_bytes(utf8("{oops"), "x.json")).toThrow(/JSON/);
  });
});

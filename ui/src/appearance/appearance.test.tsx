import { afterEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { defaultAppearance } from "../look/appearance";
import { withLook } from "../look/looks";
import { Slider } from "./blocks";
import { AccentControl, LookCodeControl } from "./lookControls";
import { chosenPreset, contrastNotes, hexFromField, lookSummary, showsReset } from "./logic";
import { WindowControl, WindowMaterialControl } from "./panelControls";

afterEach(cleanup);

describe("Slider", () => {
  it("offers a reset only away from its default, and the reset restores it", () => {
    const onChange = vi.fn();
    const { rerender } = render(<Slider label="Blur" value={18} min={0} max={48} step={1} defaultValue={18} onChange={onChange} />);
    expect(screen.queryByRole("button", { name: "Reset blur" })).toBeNull();
    rerender(<Slider label="Blur" value={19} min={0} max={48} step={1} defaultValue={18} onChange={onChange} />);
    fireEvent.click(screen.getByRole("button", { name: "Reset blur" }));
    expect(onChange).toHaveBeenCalledWith(18);
    expect(showsReset(0.72 + 0.004, 0.72, 0.01)).toBe(false);
  });

  it("in release mode reports one change, when let go", () => {
    const onChange = vi.fn();
    render(<Slider label="Interface size" value={1} min={0.8} max={1.3} step={0.05} commit="release" format={(v) => `${Math.round(v * 100)}%`} onChange={onChange} />);
    const range = screen.getByRole("slider");
    for (const v of ["1.05", "1.1", "1.15", "1.2"]) fireEvent.change(range, { target: { value: v } });
    expect(onChange).not.toHaveBeenCalled();
    expect(screen.getByText("120%")).toBeTruthy();
    fireEvent.pointerUp(range);
    fireEvent.blur(range);
    expect(onChange).toHaveBeenCalledTimes(1);
    expect(onChange).toHaveBeenCalledWith(1.2);
  });
});

describe("hex field", () => {
  it.each([
    ["c0652", null], ["#c0652", null], ["c0652f", "#c0652f"], [" #C0652F ", "#c0652f"], ["#c0652g", null],
  ])("%j reads as %j", (text, hex) => expect(hexFromField(text)).toBe(hex));

  it("reports nothing for five digits and the colour at the sixth", () => {
    const onChange = vi.fn();
    render(<AccentControl look={defaultAppearance()} onChange={onChange} />);
    const field = screen.getByRole("textbox", { name: "Accent hex code" });
    fireEvent.change(field, { target: { value: "12ab3" } });
    expect(onChange).not.toHaveBeenCalled();
    fireEvent.change(field, { target: { value: "12ab34" } });
    expect(onChange).toHaveBeenCalledWith({ accent: "#12ab34" });
  });
});

describe("chosen preset", () => {
  it("is the preset a look equals, and none once one glass value differs", () => {
    const look = withLook(defaultAppearance(), "frosted");
    expect(chosenPreset(look)).toBe("frosted");
    expect(chosenPreset({ ...look, glass: { ...look.glass, blur: look.glass.blur + 1 } })).toBeNull();
  });
});

describe("contrast notes", () => {
  it("say where the accent was moved, per mode shown", () => {
    const pale = { ...defaultAppearance(), accent: "#ffe680", mode: "light" as const };
    const [note] = contrastNotes(pale);
    expect(note.text).toMatch(/^Deepened to #[0-9a-f]{6} in light mode so text stays readable\.$/);
    const ink = { ...defaultAppearance(), accent: "#202020", mode: "dark" as const };
    expect(contrastNotes(ink)[0].text).toMatch(/^Brightened to #[0-9a-f]{6} in dark mode/);
    expect(contrastNotes({ ...ink, mode: "system" }).map((n) => n.mode)).toEqual(["dark"]);
  });

  it("show in the accent control", () => {
    render(<AccentControl look={{ ...defaultAppearance(), accent: "#ffe680", mode: "light" }} onChange={() => {}} />);
    expect(screen.getByText(/^Deepened to #/)).toBeTruthy();
  });
});

describe("look summary", () => {
  it("names theme, mode, surface, backdrop, fonts and home", () => {
    expect(lookSummary(defaultAppearance())).toEqual([
      "Bistro", "Follows the system", "Solid", "Plain background", "Young Serif and Hanken Grotesk", "Service home",
    ]);
    const same = { ...defaultAppearance(), fonts: { display: "geist", ui: "geist", mono: "geistmono" }, mode: "dark" as const };
    expect(lookSummary(same).slice(1, 5)).toEqual(["Dark", "Solid", "Plain background", "Geist"]);
  });
});

describe("Linux texts", () => {
  it("window material shows only its note; automatic buttons say they hide", () => {
    const look = defaultAppearance();
    const { container } = render(<WindowMaterialControl look={look} onChange={() => {}} platform="linux" />);
    expect(container.textContent).toBe(
      "iWindow materials are a Windows feature. On Linux, Vesk draws its glass itself, so your surface and background settings still apply.",
    );
    render(<WindowControl look={look} onChange={() => {}} platform="linux" />);
    expect(screen.getByText(/^Automatic hides them, since your window manager has its own\./)).toBeTruthy();
  });
});

describe("look code", () => {
  it("refuses a text without the prefix and changes nothing", () => {
    const onChange = vi.fn();
    render(<LookCodeControl look={defaultAppearance()} onChange={onChange} />);
    fireEvent.change(screen.getByLabelText("Paste a look code"), { target: { value: "hello" } });
    act(() => {
      fireEvent.click(screen.getByRole("button", { name: "Use this look" }));
    });
    expect(screen.getByText("That doesn't look like a look code. They start with vesk-look:")).toBeTruthy();
    expect(onChange).not.toHaveBeenCalled();
  });
});

import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { resetStore } from "../../store/store";
import { SubEditor } from "./SubEditor";

beforeEach(() => resetStore());
afterEach(cleanup);

describe("the subscription editor", () => {
  it("marks an empty date so it draws empty, not as today's date in grey", () => {
    render(<SubEditor item={null} onClose={() => {}} />);
    const cancelBy = screen.getByLabelText("Cancel by") as HTMLInputElement;
    const anchor = screen.getByLabelText(/A billing date/) as HTMLInputElement;
    expect(cancelBy.value).toBe("");
    expect([cancelBy.hasAttribute("data-empty"), anchor.hasAttribute("data-empty")]).toEqual([true, anchor.value === ""]);
    fireEvent.change(cancelBy, { target: { value: "2026-05-01" } });
    expect(cancelBy.hasAttribute("data-empty")).toBe(false);
    fireEvent.change(cancelBy, { target: { value: "" } });
    expect(cancelBy.hasAttribute("data-empty")).toBe(true);
  });
});

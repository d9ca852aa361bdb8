// The app preview's fixed sample content and its fitting rule.

/** The stage's scale in its box: the smaller ratio, or the width's alone when the box has no height. */
export function fitScale(boxW: number, boxH: number, stageW: number, stageH: number): number {
  const w = boxW / stageW;
  if (boxH <= 0) return w;
  return Math.min(w, boxH / stageH);
}

export const SAMPLE = {
  count: 128,
  projects: [
    { title: "vesk", branch: "main", status: "Active" },
    { title: "bakery-site", branch: "menu-v2", status: "Active" },
    { title: "ledger", branch: "fix/rounding", status: "Paused" },
    { title: "dotfiles", branch: "main", status: "Shipped" },
  ],
  folders: [{ title: "Downloads" }, { title: "Screenshots" }],
  sessions: [
    { number: "#A1F3", age: "12m", title: "Tidy the release notes", project: "vesk", branch: "main" },
    { number: "#7C20", age: "2h", title: "Menu page spacing", project: "bakery-site", branch: "menu-v2" },
    { number: "#E94B", age: "1d", title: "Rounding in totals", project: "ledger", branch: "fix/rounding" },
  ],
  renewals: [
    { name: "Cloud storage", when: "Fri", cost: "€2.99" },
    { name: "Domain", when: "in 9 days", cost: "€12.00" },
  ],
  notes: ["Release checklist", "Ideas for the menu", "Meeting with Sam"],
  timeline: [
    { when: "12m", text: "Session in vesk: Tidy the release notes" },
    { when: "2h", text: "Note edited: Ideas for the menu" },
    { when: "Fri", text: "Cloud storage renews" },
    { when: "1d", text: "Session in ledger: Rounding in totals" },
  ],
};

// The last step's summary; each row's "Change" jumps back to its step.
import type { Appearance } from "../../look/appearance";
import { Swatch } from "../../appearance/blocks";
import { summaryRows } from "./summary";

export function ReadySummary({ look, platform, terminal, projects, onChange }: {
  look: Appearance; platform: string; terminal: string; projects: number; onChange: (step: string) => void;
}) {
  return (
    <dl className="ob-summary">
      {summaryRows(look, platform, terminal, projects).map((r) => (
        <div key={r.label} className="ob-summary-row">
          <dt>{r.label}</dt>
          <dd>{r.swatch && <Swatch colour={r.swatch} size={14} />}{r.value}</dd>
          <button type="button" className="ap-button ap-small" aria-label={`Change ${r.label.toLowerCase()}`} onClick={() => onChange(r.step)}>
            Change
          </button>
        </div>
      ))}
    </dl>
  );
}

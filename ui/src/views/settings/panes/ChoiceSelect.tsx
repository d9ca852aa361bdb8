// A select of numeric choices (minutes, seconds), keeping a stored value outside them so it still shows.
import { choicesWith } from "../securityLogic";

export function ChoiceSelect({ id, value, choices, label, onChange }: {
  id: string;
  value: number;
  choices: readonly number[];
  label: (n: number) => string;
  onChange: (n: number) => void;
}) {
  return (
    <select id={id} className="set-select" value={value} onChange={(e) => onChange(Number(e.target.value))}>
      {choicesWith(choices, value).map((n) => <option key={n} value={n}>{label(n)}</option>)}
    </select>
  );
}

// The editor's password generator: every change of an option draws a new password.
import { useState } from "react";
import { generatePassword, GENERATOR_DEFAULTS, type GeneratorOptions } from "../../lockbox/generator";

export function GeneratorPanel({ onUse }: { onUse: (password: string) => void }) {
  const [options, setOptions] = useState<GeneratorOptions>(GENERATOR_DEFAULTS);
  const [password, setPassword] = useState(() => generatePassword(GENERATOR_DEFAULTS));
  const change = (patch: Partial<GeneratorOptions>) => {
    const next = { ...options, ...patch };
    setOptions(next);
    setPassword(generatePassword(next));
  };
  const toggle = (key: "upper" | "digits" | "symbols" | "avoidAmbiguous", label: string) => (
    <label className="gen-option">
      <input type="checkbox" checked={options[key]} onChange={(e) => change({ [key]: e.target.checked })} />
      {label}
    </label>
  );
  return (
    <div className="gen-panel" aria-label="Password generator" role="group">
      <div className="gen-row">
        <code className="gen-output" data-testid="generated">{password}</code>
        <button type="button" className="vault-button" onClick={() => setPassword(generatePassword(options))}>Shuffle</button>
      </div>
      <label className="gen-length">
        <span>Length</span>
        <input type="range" min={8} max={64} value={options.length}
          onChange={(e) => change({ length: Number(e.target.value) })} />
        <span className="gen-length-value">{options.length}</span>
      </label>
      <div className="gen-options">
        {toggle("upper", " A–Z")}
        {toggle("digits", " 0–9")}
        {toggle("symbols", " !#$")}
        {toggle("avoidAmbiguous", " No look-alikes")}
      </div>
      <button type="button" className="vault-primary small" onClick={() => onUse(password)}>Use this</button>
    </div>
  );
}

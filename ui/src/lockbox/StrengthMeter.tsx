import { passwordStrength } from "./generator";
import "./strength.css";

export function StrengthMeter({ password }: { password: string }) {
  const s = passwordStrength(password);
  const lit = Math.max(1, s.score);
  return (
    <div className={`strength strength-${s.score}`} role="meter" aria-label={`Strength: ${s.label}`}
      aria-valuemin={0} aria-valuemax={4} aria-valuenow={s.score}>
      <span className="strength-bars" aria-hidden="true">
        {[0, 1, 2, 3].map((i) => <span key={i} className={i < lit ? "bar lit" : "bar"} />)}
      </span>
      <span className="strength-label">{`${s.label} · ~${s.bits} bits`}</span>
    </div>
  );
}

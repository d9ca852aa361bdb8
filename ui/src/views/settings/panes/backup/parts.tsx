// The password field of the export and restore blocks, and the busy flag their buttons share.
import { useState } from "react";

export function PasswordInput({ id, name, placeholder, fresh, value, onChange }: {
  id: string; name: string; placeholder: string; fresh?: boolean; value: string; onChange: (text: string) => void;
}) {
  return (
    <input
      id={id} type="password" className="ap-input bk-field" autoComplete={fresh ? "new-password" : "off"}
      placeholder={placeholder} aria-label={name} value={value} onChange={(e) => onChange(e.currentTarget.value)}
    />
  );
}

/** Runs one action at a time: busy while it runs, whatever its end. */
export function useBusy(): [boolean, (work: () => Promise<unknown>) => Promise<void>] {
  const [busy, setBusy] = useState(false);
  const run = async (work: () => Promise<unknown>) => {
    setBusy(true);
    try {
      await work();
    } finally {
      setBusy(false);
    }
  };
  return [busy, run];
}

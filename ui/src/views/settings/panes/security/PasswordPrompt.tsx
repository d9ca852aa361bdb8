// Asks for the master password (and in PIN mode a new PIN twice) before a change that touches keys.
import { type FormEvent, useState } from "react";
import { Modal } from "../../../../widgets/Modal";
import { pinProblem, promptBlocked } from "../../securityLogic";

export interface PromptAnswer {
  password: string;
  pin: string;
}

/**
 * done gets the answer, or null on Cancel or close. A sentence it returns stays as the error line;
 * the caller closes the prompt when the change went through.
 */
export function PasswordPrompt({ title, lede, confirm, pinMode = false, done }: {
  title: string;
  lede: string;
  confirm: string;
  pinMode?: boolean;
  done: (answer: PromptAnswer | null) => Promise<string | null>;
}) {
  const [password, setPassword] = useState("");
  const [pin, setPin] = useState("");
  const [again, setAgain] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const blocked = promptBlocked({ busy, password, pinMode, pin, again });

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (blocked) return;
    const mismatch = pinMode ? pinProblem(pin, again) : null;
    if (mismatch) return setError(mismatch);
    setBusy(true);
    setError(null);
    const answer = await done({ password, pin: pinMode ? pin : "" });
    // A prompt that went through is gone by now; one that did not keeps its fields.
    if (answer) {
      setError(answer);
      setBusy(false);
    }
  };

  const cancel = () => void done(null);
  return (
    <Modal
      title={title}
      lede={lede}
      onClose={cancel}
      footer={
        <div className="sec-actions">
          <button type="button" className="w-button" onClick={cancel}>Cancel</button>
          <button type="submit" form="sec-prompt-form" className="w-button primary" disabled={blocked}>
            {busy ? "Working…" : confirm}
          </button>
        </div>
      }
    >
      <form id="sec-prompt-form" className="sec-form" onSubmit={(e) => void submit(e)}>
        <label className="sec-field">
          <span>Master password</span>
          <input className="sec-input" type="password" autoComplete="current-password" data-autofocus
            value={password} onChange={(e) => setPassword(e.target.value)} />
        </label>
        {pinMode && (
          <>
            <label className="sec-field">
              <span>New PIN</span>
              <input className="sec-input" type="password" inputMode="numeric" autoComplete="off"
                placeholder="4 to 12 characters" value={pin} onChange={(e) => setPin(e.target.value)} />
            </label>
            <label className="sec-field">
              <span>PIN again</span>
              <input className="sec-input" type="password" inputMode="numeric" autoComplete="off"
                value={again} onChange={(e) => setAgain(e.target.value)} />
            </label>
          </>
        )}
        {error && <p className="sec-error" role="alert">{error}</p>}
      </form>
    </Modal>
  );
}

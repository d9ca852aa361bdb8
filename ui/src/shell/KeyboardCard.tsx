// The card "?" opens: every key, grouped.
import { Fragment } from "react";
import { useStore } from "../store/store";
import { Modal } from "../widgets/Modal";
import { KEY_GROUPS } from "./keyboardGroups";
import "./keyboardCard.css";

export function KeyboardCard() {
  const open = useStore((s) => s.helpOpen);
  if (!open) return null;
  return (
    <Modal
      wide
      title="Keyboard"
      lede="Single keys work whenever you're not typing. Nothing here needs the mouse."
      className="keyboard-card"
      onClose={() => useStore.getState().setHelp(false)}
    >
      <div className="keyboard-groups">
        {KEY_GROUPS.map((g) => (
          <section key={g.title} className="keyboard-group">
            <h3>{g.title}</h3>
            {g.note && <p className="keyboard-note">{g.note}</p>}
            <dl>
              {g.rows.map((r) => (
                <Fragment key={r.does}>
                  <dt>
                    {r.keys.map((combo, i) => (
                      <Fragment key={i}>
                        {i > 0 && <span className="keyboard-or">{r.joiner ?? "/"}</span>}
                        {combo.map((k, j) => <kbd key={j}>{k}</kbd>)}
                      </Fragment>
                    ))}
                  </dt>
                  <dd>{r.does}</dd>
                </Fragment>
              ))}
            </dl>
          </section>
        ))}
      </div>
    </Modal>
  );
}

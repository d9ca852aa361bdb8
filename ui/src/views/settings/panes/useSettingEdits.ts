// Text settings edited in place: a field shows its edit until it is left, then saves that key alone if it changed.
import { useState } from "react";
import { useStore } from "../../../store/store";
import type { Settings } from "../../../store/types";
import { changeOnLeave, type Edited, shownValue, withoutEdit } from "../settingEdits";

export function useSettingEdits() {
  const settings = useStore((s) => s.settings);
  const [edited, setEdited] = useState<Edited>({});
  return {
    value: (key: keyof Settings) => shownValue(edited, settings, key),
    edit: (key: keyof Settings, text: string) => setEdited((e) => ({ ...e, [key]: text })),
    /** Forgets the typed text; the store's optimistic copy shows the saved one at once. */
    drop: (key: keyof Settings) => setEdited((e) => withoutEdit(e, key)),
    /** On blur: the field goes back to showing the store, which holds the save (or the rollback). */
    leave: (key: keyof Settings) => {
      const change = changeOnLeave(edited, useStore.getState().settings, key);
      setEdited((e) => withoutEdit(e, key));
      if (change) void useStore.getState().saveSettings(change);
    },
  };
}

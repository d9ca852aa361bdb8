// Text settings edited in place: a field shows its edit until it is left, then saves that key alone if it changed.
import { useState } from "react";
import { useStore } from "../../../store/store";
import type { Settings } from "../../../store/types";
import { changeOnLeave, type Edited, shownValue } from "../everydayLogic";

export function useSettingEdits() {
  const settings = useStore((s) => s.settings);
  const [edited, setEdited] = useState<Edited>({});
  return {
    value: (key: keyof Settings) => shownValue(edited, settings, key),
    edit: (key: keyof Settings, text: string) => setEdited((e) => ({ ...e, [key]: text })),
    /** On blur: the field goes back to showing the store, which holds the save (or the rollback). */
    leave: (key: keyof Settings) => {
      const change = changeOnLeave(edited, useStore.getState().settings, key);
      setEdited((e) => {
        const rest = { ...e };
        delete rest[key];
        return rest;
      });
      if (change) void useStore.getState().saveSettings(change);
    },
  };
}

// The settings edit rule for the launching pane's text fields: typed text is held until the field is left.
import { useState } from "react";
import { useStore } from "../../../../store/store";
import { blurSave, type Edits, shownValue, type TextKey, withoutEdit } from "../../launchingLogic";

export function useSettingEdits() {
  const settings = useStore((s) => s.settings);
  const [edits, setEdits] = useState<Edits>({});
  return {
    value: (key: TextKey) => shownValue(edits, settings, key),
    change: (key: TextKey, text: string) => setEdits((e) => ({ ...e, [key]: text })),
    /** Forgets the typed text; the store's optimistic copy shows the saved one at once. */
    drop: (key: TextKey) => setEdits((e) => withoutEdit(e, key)),
    blur(key: TextKey) {
      const change = blurSave(edits, useStore.getState().settings, key);
      setEdits((e) => withoutEdit(e, key));
      if (change) void useStore.getState().saveSettings(change);
    },
  };
}

// A command asked once when a pane opens: its value, or its error sentence, or nothing yet.
import { useEffect, useState } from "react";
import { errorText } from "../../bridge/errorText";

export type Asked<T> = { value: T; error?: undefined } | { value?: undefined; error: string } | null;

export function useOnce<T>(ask: () => Promise<T>): Asked<T> {
  const [state, setState] = useState<Asked<T>>(null);
  useEffect(() => {
    let live = true;
    ask().then(
      (value) => live && setState({ value }),
      (error: unknown) => live && setState({ error: errorText(error) }),
    );
    return () => {
      live = false;
    };
    // Asked once per pane opening, whatever ask is on later renders.
  }, []);
  return state;
}

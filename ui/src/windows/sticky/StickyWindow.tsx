// A note popped out into its own always-on-top window.
import { useCallback, useEffect, useRef, useState } from "react";
import { PictureInPicture, X } from "@phosphor-icons/react";
import { applyStoredLook } from "../../hooks/applyStoredLook";
import { api } from "../../bridge/api";
import { APP_LOCKED } from "../../wire/commands";
import { errorText } from "../../bridge/errorText";
import { listenEvent, listenEventPayload } from "../../bridge/events";
import { FRAMEWORK_EVENTS, frameworkOp } from "../../bridge/framework";
import { useDragRegions } from "../../hooks/useDragRegions";
import { patched } from "../../store/itemEdits";
import type { Item, ItemInput } from "../../store/types";
import { StickyCard } from "../../views/stickies/StickyCard";
import { readSticky } from "../../views/stickies/stickyData";
import { changeConcernsWindow, geometrySaver } from "./geometry";
import "../../views/stickies/stickies.css";
import "./sticky.css";

type Screen = "loading" | "ready" | "locked" | "gone";

function closeWindow(): void {
  frameworkOp("window_close").then(() => window.close(), () => window.close());
}

export function StickyWindow({ id, label }: { id: string; label: string }) {
  const [item, setItem] = useState<Item | null>(null);
  const [screen, setScreen] = useState<Screen>("loading");
  const [problem, setProblem] = useState<string | null>(null);
  const latest = useRef<Item | null>(null);
  latest.current = item;
  useDragRegions();

  // The window's own write on its way: a load reads after it, so the note shows both changes.
  const sending = useRef<Promise<unknown> | null>(null);
  const load = useCallback(() => {
    Promise.resolve(sending.current?.catch(() => {})).then(() => Promise.all([applyStoredLook(), api.getItem(id)])).then(
      ([, got]) => {
        if (got.deletedAt) {
          setItem(null);
          setScreen("gone");
        } else {
          setItem(got);
          setScreen("ready");
        }
      },
      (error) => {
        setItem(null);
        setScreen(errorText(error) === APP_LOCKED ? "locked" : "gone");
      },
    );
  }, [id]);

  useEffect(() => {
    document.documentElement.dataset.window = "sticky";
    load();
    const saver = geometrySaver(
      () => frameworkOp("window_geometry"),
      (g) => api.updateItem(id, { data: g }),
    );
    const off = [
      listenEvent("vesk://app-locked", () => {
        setItem(null);
        setScreen("locked");
      }),
      listenEvent("vesk://sticky-open", load),
      listenEventPayload("vesk://item-changed", (payload) => {
        if (changeConcernsWindow(payload, id, label)) load();
      }),
      listenEvent(FRAMEWORK_EVENTS.moved, saver.touch),
      listenEvent(FRAMEWORK_EVENTS.resized, saver.touch),
      listenEventPayload(FRAMEWORK_EVENTS.focus, (payload) => {
        if ((payload as { focused?: unknown } | null)?.focused === true) load();
      }),
    ];
    return () => {
      saver.cancel();
      off.forEach((unlisten) => unlisten());
    };
  }, [id, label, load]);

  const color = item ? readSticky(item.data).color : "sand";
  useEffect(() => {
    document.documentElement.dataset.color = color;
  }, [color]);

  const send = (patch: ItemInput) => {
    const shown = latest.current;
    if (!shown) return;
    setItem(patched(shown, patch));
    const sent = api.updateItem(id, patch);
    sending.current = sent;
    sent.catch((error) => {
      if (errorText(error) === APP_LOCKED) {
        setItem(null);
        setScreen("locked");
      }
    });
  };

  const onTop = item ? readSticky(item.data).onTop : true;
  const toggleFloat = () => {
    if (!item) return;
    const next = !onTop;
    void frameworkOp("window_set_always_on_top", { onTop: next }).catch(() => {});
    send({ data: { onTop: next } });
  };

  // A failed delete must not look like success: the window stays and says why.
  const moveToBin = () => {
    api.deleteItem(id).then(closeWindow, (error) => setProblem(errorText(error)));
  };

  return (
    <div className="sticky-window" data-color={color}>
      <div className="sticky-grip" data-drag-region="">
        {item && screen === "ready" && (
          <button
            type="button"
            className="sticky-tool"
            aria-label={onTop ? "Stop floating above other windows" : "Float above other windows"}
            title={onTop ? "Floating above other windows" : "Float above other windows"}
            aria-pressed={onTop}
            onClick={toggleFloat}
          >
            {/* Not the pin glyph: the card's own Pin means pinned to the sidebar. */}
            <PictureInPicture size={14} weight={onTop ? "fill" : "regular"} />
          </button>
        )}
        <button type="button" className="sticky-tool" aria-label="Close" title="Close" onClick={closeWindow}>
          <X size={14} />
        </button>
      </div>
      {problem && <p className="sticky-window-error" role="alert">{problem}</p>}
      {screen === "ready" && item && (
        <StickyCard item={item} mode="window" onPatch={send} onRemove={moveToBin} onClose={closeWindow} />
      )}
      {screen === "locked" && <div className="sticky-window-state">Vesk is locked.</div>}
      {screen === "gone" && <div className="sticky-window-state">This note is gone.</div>}
    </div>
  );
}

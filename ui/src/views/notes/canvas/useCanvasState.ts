// The canvas being edited: the current canvas, its undo history and its saves.
import { useEffect, useReducer, useRef, useState } from "react";
import { syncWikiLinks } from "../../../markdown/sync";
import { useStore } from "../../../store/store";
import { type Canvas, type History, recordChange, redoStep, undoStep } from "./canvasModel";
import { createSaveQueue, type SaveQueue, type SaveState } from "./saveQueue";

export const CANVAS_SAVE_MS = 450;

export interface CanvasState {
  canvas: Canvas;
  history: History;
  saveState: SaveState;
  /** A change with its own undo entry; typing waits for a pause before it saves. */
  commit(next: Canvas | ((current: Canvas) => Canvas), options?: { typing?: boolean }): void;
  /** A drag's in-between step: shown, neither recorded nor saved. */
  preview(next: Canvas): void;
  /** Ends a drag: one undo entry from before it, saved at once. */
  finish(before: Canvas): void;
  undo(): boolean;
  redo(): boolean;
  flush(): void;
  retry(): void;
}

export function useCanvasState(noteId: string, initial: Canvas): CanvasState {
  const [, render] = useReducer((n: number) => n + 1, 0);
  const state = useRef({ canvas: initial, history: { undo: [], redo: [] } as History });
  const [saveState, setSaveState] = useState<SaveState>("saved");
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const queue = useRef<SaveQueue<Canvas> | null>(null);

  if (!queue.current) {
    queue.current = createSaveQueue<Canvas>(
      (canvas) => useStore.getState().update(noteId, { data: { canvas } }, { quiet: true }),
      () => state.current.canvas,
      setSaveState,
      () => {
        const note = useStore.getState().items.find((it) => it.id === noteId);
        if (note) void syncWikiLinks(noteId, note.body);
      },
    );
  }

  const saveNow = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    queue.current!.save(state.current.canvas);
  };
  const saveLater = () => {
    setSaveState("saving");
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(saveNow, CANVAS_SAVE_MS);
  };

  useEffect(() => () => {
    // Leaving the canvas saves what is still waiting.
    if (timer.current) saveNow();
  }, []);

  /** Undo or redo: the canvas moves between the stacks and is saved at once. */
  const travel = (step: typeof undoStep) => {
    const st = state.current;
    const moved = step(st.history, st.canvas);
    if (!moved) return false;
    st.history = moved.history;
    st.canvas = moved.canvas;
    render();
    saveNow();
    return true;
  };

  const s = state.current;
  return {
    canvas: s.canvas,
    history: s.history,
    saveState,
    commit(change, options) {
      const st = state.current;
      const next = typeof change === "function" ? change(st.canvas) : change;
      if (next === st.canvas) return;
      st.history = recordChange(st.history, st.canvas, next);
      st.canvas = next;
      render();
      if (options?.typing) saveLater();
      else saveNow();
    },
    preview(next) {
      state.current.canvas = next;
      render();
    },
    finish(before) {
      const st = state.current;
      if (before === st.canvas) return;
      st.history = recordChange(st.history, before, st.canvas);
      render();
      saveNow();
    },
    undo: () => travel(undoStep),
    redo: () => travel(redoStep),
    flush() {
      if (timer.current) saveNow();
    },
    retry: saveNow,
  };
}

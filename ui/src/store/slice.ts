// What a slice of the store is given: the store's own set and get, typed without the state library.
import { errorText } from "../bridge/errorText";
import type { Store, StoreOps, StoreState } from "./state";

export type SetState = (partial: Partial<Store>) => void;
export type GetState = () => Store;

/** A slice's operations: the named ones of the store it implements. */
export type SliceOps<K extends keyof StoreOps> = (set: SetState, get: GetState) => Pick<StoreOps, K>;
/** A slice's part of the starting state. */
export type SliceState<K extends keyof StoreState> = () => Pick<StoreState, K>;

/** Shows a failure's sentence as an error toast. */
export function failing(get: GetState): (error: unknown) => void {
  return (error) => get().toast(errorText(error), "error");
}

import { useStore } from "../../store/store";
import type { Item } from "../../store/types";

export async function askDeleteSub(item: Item): Promise<boolean> {
  const store = useStore.getState();
  const yes = await store.confirm({
    title: `Delete ${item.title}?`,
    body: "Tip: set it to Cancelled instead to keep a record.",
    confirm: "Delete",
    danger: true,
  });
  if (yes) await useStore.getState().remove(item.id);
  return yes;
}

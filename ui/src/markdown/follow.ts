// A click on a wiki link: open what it names, or offer to start that note.
import { routeForItem } from "../store/routes";
import { useStore } from "../store/store";
import { parseWikiLink, resolveWikiLink } from "./wikiLinks";

export async function followWikiLink(inner: string): Promise<void> {
  const ref = parseWikiLink(inner);
  const store = useStore.getState();
  const item = resolveWikiLink(store.items, ref);
  if (item) {
    store.go(routeForItem(item));
    return;
  }
  const yes = await store.confirm({
    title: `No “${ref.title}” yet`,
    body: "Start a note with that title?",
    confirm: "Start note",
  });
  if (!yes) return;
  const note = await useStore.getState().create({ kind: "note", title: ref.title });
  if (note) useStore.getState().go({ view: "notes", id: note.id });
}

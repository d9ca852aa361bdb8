// The main window's sidebar: brand, new menu, routes with counts, pinned items and the foot.
import { type ReactNode, useMemo, useRef } from "react";
import type { Icon } from "@phosphor-icons/react";
import {
  Cube, FolderSimple, Gear, House, Key, LockSimple, LockSimpleOpen, Moon, Note, NotePencil, Plus,
  Receipt, Robot, Sparkle, Sun, Trash,
} from "@phosphor-icons/react";
import { api } from "../bridge/api";
import { errorText } from "../bridge/errorText";
import { useStore } from "../store/store";
import "./frame.css";
import type { Route, View } from "../store/types";
import { routeForItem, sameRoute } from "../store/routes";
import { displayTitle } from "../widgets/items";
import { BrandMark } from "../widgets/Layout";
import { NewMenu } from "../widgets/NewMenu";
import { useDismiss, useNow } from "../widgets/hooks";
import { ItemIcon, ItemTitle } from "../itemlook/IconLook";
import { isDark } from "../palette/looks";
import { INVENTORY, linkName, lockboxChip, navCounts, pinnedItems } from "./nav";

const VIEW_ICONS: Partial<Record<View, Icon>> = {
  projects: Cube, notes: NotePencil, stickies: Note, folders: FolderSimple, vault: Key, subs: Receipt,
};

function NavLink({ to, icon: Glyph, label, count, current, compact }: {
  to: Route; icon: Icon; label: string; count?: number; current: boolean; compact: boolean;
}) {
  const name = linkName(label, count);
  return (
    <button
      type="button"
      className={`f-nav-link${current ? " current" : ""}`}
      aria-current={current ? "page" : undefined}
      aria-label={compact ? name : undefined}
      title={compact ? name : undefined}
      onClick={() => useStore.getState().go(to)}
    >
      <Glyph size={18} weight={current ? "fill" : "regular"} aria-hidden />
      {!compact && <span className="f-nav-label">{label}</span>}
      {!compact && count !== undefined && count > 0 && <span className="f-nav-count">{count}</span>}
    </button>
  );
}

function Group({ label, children, compact }: { label: string; children: ReactNode; compact: boolean }) {
  return (
    <div className="f-nav-group" role="group" aria-label={label}>
      {!compact && <div className="f-nav-group-label">{label}</div>}
      {children}
    </div>
  );
}

function LockboxChip({ compact }: { compact: boolean }) {
  const vault = useStore((s) => s.vault);
  const vaultAt = useStore((s) => s.vaultAt);
  const ticking = vault.unlocked && vault.remainingMs !== null;
  const now = useNow(ticking ? 1000 : 60_000);
  const chip = lockboxChip(vault, Math.max(0, now - vaultAt));
  const title = compact ? `${chip.title} (${chip.state})` : chip.title;
  const press = () => {
    const store = useStore.getState();
    if (chip.open) {
      api.vaultLock().then((s) => useStore.getState().setVault(s), (e) => store.toast(errorText(e), "error"));
    } else {
      store.go({ view: "vault" });
    }
  };
  const Glyph = chip.open ? LockSimpleOpen : LockSimple;
  return (
    <button type="button" className={`f-chip${chip.open ? " open" : ""}`} title={title} aria-label={compact ? title : undefined} onClick={press}>
      <Glyph size={18} weight={chip.open ? "fill" : "regular"} aria-hidden />
      {!compact && <span className="f-chip-label">{chip.label}</span>}
      {!compact && <span className="f-chip-state">{chip.state}</span>}
    </button>
  );
}

export function Sidebar() {
  const route = useStore((s) => s.route);
  const items = useStore((s) => s.items);
  const vaultOpen = useStore((s) => s.vault.unlocked);
  const look = useStore((s) => s.settings.appearance);
  const menuOpen = useStore((s) => s.newMenu);
  const compact = look.sidebar === "compact";
  const hidden = new Set<string>(look.hiddenNav);
  // Route changes render the sidebar too; the passes over every item wait for a new list.
  const counts = useMemo(() => navCounts(items, vaultOpen), [items, vaultOpen]);
  const allPinned = useMemo(() => pinnedItems(items), [items]);
  const pinned = hidden.has("pinned") ? [] : allPinned;
  const custom = look.titlebar !== "native";
  const menuBox = useRef<HTMLDivElement>(null);
  const closeMenu = () => useStore.getState().setNewMenu(false);
  useDismiss(menuOpen, closeMenu, menuBox);
  const dark = isDark(look);
  const at = (view: View, also?: View) => route.view === view || (also !== undefined && route.view === also);

  return (
    <nav className={`f-sidebar${compact ? " compact" : ""}`} aria-label="Main">
      <div className="f-brand" data-drag-region={custom ? "" : undefined}>
        <BrandMark size={compact ? 26 : 24} />
        {!compact && <span className="f-brand-word">vesk</span>}
      </div>
      <div className="f-new" ref={menuBox}>
        <button
          type="button"
          className="f-new-button"
          aria-haspopup="menu"
          aria-expanded={menuOpen}
          aria-label={compact ? "New" : undefined}
          title={compact ? "New (Ctrl N)" : undefined}
          onClick={() => useStore.getState().setNewMenu(!menuOpen)}
        >
          <Plus size={16} weight="bold" aria-hidden />
          {!compact && <span>New</span>}
          {!compact && <kbd>Ctrl N</kbd>}
        </button>
        {menuOpen && <NewMenu onDone={closeMenu} />}
      </div>
      <div className="f-nav-scroll">
        <NavLink to={{ view: "today" }} icon={House} label="Today" current={at("today")} compact={compact} />
        <Group label="Inventory" compact={compact}>
          {INVENTORY.filter((e) => !hidden.has(e.id)).map((e) => (
            <NavLink
              key={e.id}
              to={{ view: e.view }}
              icon={VIEW_ICONS[e.view]!}
              label={e.label}
              count={counts[e.kind]}
              current={at(e.view, e.also)}
              compact={compact}
            />
          ))}
        </Group>
        {!hidden.has("claude") && (
          <Group label="Vada-davu" compact={compact}>
            <NavLink to={{ view: "agents" }} icon={Robot} label="Agents" current={at("agents", "claude")} compact={compact} />
            {!hidden.has("skills") && (
              <NavLink to={{ view: "skills" }} icon={Sparkle} label="Skills" current={at("skills")} compact={compact} />
            )}
          </Group>
        )}
        {pinned.length > 0 && (
          <Group label="Pinned" compact={compact}>
            {pinned.map((it) => {
              const to = routeForItem(it);
              const title = displayTitle(it);
              const current = sameRoute(route, to);
              return (
                <button
                  key={it.id}
                  type="button"
                  className={`f-nav-link pinned${current ? " current" : ""}`}
                  aria-current={current ? "page" : undefined}
                  aria-label={compact ? title : undefined}
                  title={compact ? title : undefined}
                  onClick={() => useStore.getState().go(to)}
                >
                  <ItemIcon item={it} size={18} />
                  {!compact && <span className="f-nav-label" dir="auto"><ItemTitle item={it} text={title} /></span>}
                </button>
              );
            })}
          </Group>
        )}
      </div>
      <div className="f-foot">
        <LockboxChip compact={compact} />
        <div className="f-foot-row">
          <NavLink to={{ view: "settings" }} icon={Gear} label="Settings" current={at("settings")} compact={compact} />
          {!hidden.has("bin") && (
            <button
              type="button"
              className={`f-icon-link${at("bin") ? " current" : ""}`}
              aria-label="Recycle bin"
              title="Recycle bin"
              aria-current={at("bin") ? "page" : undefined}
              onClick={() => useStore.getState().go({ view: "bin" })}
            >
              <Trash size={18} weight={at("bin") ? "fill" : "regular"} aria-hidden />
            </button>
          )}
          <button
            type="button"
            className="f-icon-link"
            aria-label={dark ? "Switch to light" : "Switch to dark"}
            title={dark ? "Morning prep (light)" : "After service (dark)"}
            onClick={() => useStore.getState().setAppearance({ mode: dark ? "light" : "dark" })}
          >
            {dark ? <Sun size={18} aria-hidden /> : <Moon size={18} aria-hidden />}
          </button>
        </div>
      </div>
    </nav>
  );
}

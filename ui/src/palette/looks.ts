// The home layouts and ready-made looks the palette can switch to: the look's own tables.
export { HOMES as HOME_LAYOUT_NAMES } from "../look/names";
export { LOOKS, withLook } from "../look/looks";
export { isDark } from "../look/variables";

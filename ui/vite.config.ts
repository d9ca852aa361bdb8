import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { preloadFaces } from "./scripts/preloadFaces";

// The page is served from the root of the program's own scheme, under a
// content security policy that allows only hashed script files: no inline
// script, no preload polyfill.
export default defineConfig({
  base: "/",
  plugins: [react(), preloadFaces()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
  },
});

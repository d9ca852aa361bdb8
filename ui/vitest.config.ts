import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// Formatting depends on the time zone and the locale: pin both for every worker.
process.env.TZ = "UTC";
process.env.LANG = "en_US.UTF-8";
process.env.LC_ALL = "en_US.UTF-8";

export default defineConfig({
  plugins: [react()],
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}", "scripts/*.test.ts"],
    pool: "forks",
    // Fails a file that leaves a timer, interval or animation frame running.
    setupFiles: ["./src/test/leaks.ts"],
    // A loaded machine (CI with two cores) can take seconds to render a view in jsdom.
    testTimeout: 20_000,
    reporters: ["default", "./scripts/summary-reporter.ts"],
  },
});

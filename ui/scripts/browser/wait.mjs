// Polls `test` every 60 ms until it gives a truthy value, which it returns; fails after `ms`.
export function waiter(page) {
  return async (what, test, ms = 5000) => {
    const until = Date.now() + ms;
    for (;;) {
      const value = await test();
      if (value) return value;
      if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
      await page.waitForTimeout(60);
    }
  };
}

// Starts the preview afresh from its sample data: `resetPreview` leaves the sample freshly written,
// `freshPreview` also marks it set up (onboarded) and loads it.
export async function resetPreview(page, baseUrl) {
  await page.goto(baseUrl);
  await page.evaluate(() => {
    localStorage.removeItem("vesk.mock.lock");
    localStorage.removeItem("vesk.mock.v1");
  });
  await page.reload();
  await page.waitForFunction(() => localStorage.getItem("vesk.mock.v1") !== null);
}

export async function freshPreview(page, baseUrl) {
  await resetPreview(page, baseUrl);
  await page.evaluate(() => {
    const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
    data.settings.onboarded = true;
    localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
  });
  await page.reload();
}

// Stores a look in the preview's data (set up, unlocked); the caller reloads.
export async function storeLook(page, appearance) {
  await page.evaluate((a) => {
    const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
    data.settings.onboarded = true;
    data.settings.appearance = a;
    localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
    localStorage.removeItem("vesk.mock.lock");
  }, appearance);
}

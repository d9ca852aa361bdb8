// Starts the preview afresh from its sample data, already set up (onboarded).
export async function freshPreview(page, baseUrl) {
  await page.goto(baseUrl);
  await page.evaluate(() => {
    localStorage.removeItem("vesk.mock.lock");
    localStorage.removeItem("vesk.mock.v1");
  });
  await page.reload();
  await page.waitForFunction(() => localStorage.getItem("vesk.mock.v1") !== null);
  await page.evaluate(() => {
    const data = JSON.parse(localStorage.getItem("vesk.mock.v1"));
    data.settings.onboarded = true;
    localStorage.setItem("vesk.mock.v1", JSON.stringify(data));
  });
  await page.reload();
}

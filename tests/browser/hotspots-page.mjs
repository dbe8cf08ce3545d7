// Opens a hot-spot page in Debian's Chromium and checks what a user meets:
// the page loads nothing else, runs no text of the trace, shows its tables,
// sorts a table by the column clicked, zooms the call tree, prints without
// its controls; then saves screenshots of it.
// Usage: node hotspots-page.mjs PAGE SCREENSHOT_FOLDER
// Environment: CHROMIUM, the browser to drive (default /usr/bin/chromium).
import path from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const [pagePath, shotFolder] = process.argv.slice(2);
if (!pagePath || !shotFolder) {
  console.error("usage: node hotspots-page.mjs PAGE SCREENSHOT_FOLDER");
  process.exit(2);
}

let passed = 0;
const failures = [];
function check(ok, what) {
  if (ok) passed++;
  else failures.push(what);
}

const isDescending = (values) => values.every((v, i) => i === 0 || values[i - 1] >= v);
const isAscending = (values) => values.every((v, i) => i === 0 || values[i - 1] <= v);

// The numbers a column sorts by, or its texts, top to bottom.
async function columnValues(page, tableId, column, numeric) {
  return page.$$eval(
    `#${tableId} tbody tr`,
    (rows, [c, n]) => rows.map((row) => (n ? Number(row.cells[c].dataset.v || "-1") : row.cells[c].textContent)),
    [column, numeric],
  );
}

async function clickHeading(page, tableId, title) {
  await page.locator(`#${tableId} thead th`, { hasText: title }).first().click();
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  chromiumSandbox: false,
  args: [
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ],
});
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  const url = pathToFileURL(path.resolve(pagePath)).href;
  const requests = [];
  const errors = [];
  const dialogs = [];
  page.on("request", (request) => requests.push(request.url()));
  page.on("pageerror", (error) => errors.push(String(error)));
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("dialog", async (dialog) => {
    dialogs.push(dialog.message());
    await dialog.dismiss();
  });
  await page.goto(url, { waitUntil: "load" });

  // Self-contained, and the trace's text is text.
  check(requests.length === 1 && requests[0] === url, `the page loads only itself: ${requests.join(", ")}`);
  check(errors.length === 0, `no script error: ${errors.join("; ")}`);
  check((await page.title()).startsWith("Hot spots of "), "the title names the trace");
  check((await page.locator("script").count()) === 1, "the page's own script is its only one");
  check((await page.locator("img").count()) === 0, "no image made of trace text");
  const functionNames = await columnValues(page, "functions-table", 0, false);
  check(functionNames.includes("<script>alert(1)</script>"), "a function named with a script tag shows as text");
  check(functionNames.some((name) => name.includes(`"'><img src=x onerror=alert(2)>`)), "quotes in a name show as text");
  const keys = await columnValues(page, "statements-table", 0, false);
  check(keys.some((key) => key.includes("<img src=x onerror=alert(3)>")), "markup in a statement shows as text");

  // The tables, each sorted as the page says.
  for (const [id, most] of [["functions-table", 1000], ["slowest-table", 50], ["statements-table", 1000], ["waits-table", 20]]) {
    const rows = await page.locator(`#${id} tbody tr`).count();
    check(rows > 0 && rows <= most, `${id} holds 1 to ${most} rows, not ${rows}`);
    check(isDescending(await columnValues(page, id, 1, true)), `${id} comes longest first`);
  }
  check(
    (await page.locator("#functions-table thead th").allTextContents()).join("|").startsWith("Function|Self s|"),
    "the functions table starts with the function and its self time",
  );

  await page.screenshot({ path: path.join(shotFolder, "hotspots.png") });

  // A click on a heading sorts by that column; a second click turns it round.
  const callsBefore = await columnValues(page, "functions-table", 4, true);
  await clickHeading(page, "functions-table", "Calls");
  const callsAfter = await columnValues(page, "functions-table", 4, true);
  check(isDescending(callsAfter), "Calls sorts the most calls first");
  check(callsAfter.join() !== callsBefore.join(), "sorting by Calls changed the order");
  await clickHeading(page, "functions-table", "Calls");
  check(isAscending(await columnValues(page, "functions-table", 4, true)), "a second click sorts the fewest first");
  await clickHeading(page, "functions-table", "Function");
  const sortedNames = await columnValues(page, "functions-table", 0, false);
  const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
  check(sortedNames.every((n, i) => i === 0 || collator.compare(sortedNames[i - 1], n) <= 0), "Function sorts by name");
  await page.locator("#statements-table thead th", { hasText: "Executions" }).focus();
  await page.keyboard.press("Enter");
  check(isDescending(await columnValues(page, "statements-table", 3, true)), "Enter on a heading sorts too");

  // The call tree: hovering names a box, a click zooms into it.
  const boxes = page.locator("#tree-svg g.box");
  check((await boxes.count()) > 1, "the call tree has boxes");
  const box = boxes.nth(1);
  const name = await box.getAttribute("data-n");
  await box.hover();
  const detail = await page.locator("#tree-detail").textContent();
  check(detail.startsWith(name) && / s\b.* \d+ calls?$/.test(detail), `hovering shows name, time and calls: ${detail}`);
  const narrowBefore = Number(await box.locator("rect").getAttribute("width"));
  await box.click();
  const zoomedWidth = Number(await box.locator("rect").getAttribute("width"));
  check(zoomedWidth > 1190 && zoomedWidth > narrowBefore, `a click widens the box to the drawing: ${narrowBefore} -> ${zoomedWidth}`);
  await page.mouse.move(0, 0);
  await page.locator("#tree").scrollIntoViewIfNeeded();
  await page.locator("#tree").screenshot({ path: path.join(shotFolder, "hotspots-tree.png") });
  await page.locator("#tree-reset").click();
  check(Number(await box.locator("rect").getAttribute("width")) === narrowBefore, "the button shows the whole tree again");

  // Printed: no controls, the tables whole.
  await page.emulateMedia({ media: "print" });
  check(await page.locator("nav").isHidden(), "print hides the navigation");
  check((await page.$eval(".scroll", (e) => getComputedStyle(e).maxHeight)) === "none", "print shows the tables whole");
  await page.emulateMedia({ media: "screen" });

  check(dialogs.length === 0, `no text of the trace ran: ${dialogs.join(", ")}`);
  check(errors.length === 0, `no script error: ${errors.join("; ")}`);
} finally {
  await browser.close();
}

for (const failure of failures) console.log(`FAIL: ${failure}`);
console.log(`${passed} passed, ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);

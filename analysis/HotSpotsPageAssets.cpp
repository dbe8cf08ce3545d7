// The style sheet and the script of the hot-spot page, carried inside it so
// that the page needs no other file. The script only sorts tables and zooms
// the call tree; it never builds markup from text, so trace text stays text.
#include "analysis/HotSpotsPage.h"

// Two raw-string constants hold the page's CSS and JavaScript, and both key on the same markup.
// The script sets aria-sort on table headings, which the style draws as a down or up arrow. It
// toggles the class above on tree boxes, which the style fades to 55% opacity. Headings stay
// sticky inside .scroll boxes, which cap a table at 34rem. For print, the style lifts that cap,
// drops the sticky header and headings, and hides the nav, the tree buttons and the hover detail
// line. Gauges and bars keep their colours on paper.
const std::string_view kHotSpotsStyle = R"css(
:root { --ink: #1f2633; --muted: #5a6377; --rule: #d8dde6; --head: #eef1f6; --accent: #b8461b; --stripe: #f8f9fb; }
* { box-sizing: border-box; }
body { margin: 0; color: var(--ink); background: #fff;
  font: 14px/1.45 "Segoe UI", system-ui, -apple-system, Roboto, "Helvetica Neue", Arial, sans-serif; }
header { position: sticky; top: 0; z-index: 3; background: #fff; border-bottom: 1px solid var(--rule);
  padding: .55rem 1.5rem .45rem; }
h1 { margin: 0; font-size: 1.3rem; }
.trace { margin: .1rem 0 .3rem; color: var(--muted); overflow-wrap: anywhere; }
nav a { margin-right: 1.1rem; color: var(--accent); text-decoration: none; font-weight: 600; }
nav a:hover { text-decoration: underline; }
main { padding: 0 1.5rem 1.5rem; }
section { margin-top: 1.4rem; scroll-margin-top: 6rem; }
h2 { font-size: 1.1rem; margin: 0 0 .4rem; padding-bottom: .15rem; border-bottom: 2px solid var(--accent); }
.hint, .note, footer { color: var(--muted); }
.hint { margin: .2rem 0 .5rem; max-width: 60rem; }
.facts { display: grid; grid-template-columns: max-content 1fr; gap: .2rem 1.5rem; margin: .4rem 0; }
.facts dt { font-weight: 600; }
.facts dd { margin: 0; overflow-wrap: anywhere; }
.figure { display: inline-block; min-width: 19rem; }
.gauge { display: inline-block; width: 200px; height: .7rem; vertical-align: middle;
  background: var(--head); border: 1px solid var(--rule); }
.bar { display: block; height: 100%; background: var(--accent); }
.gauge, .bar { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
.scroll { max-height: 34rem; overflow: auto; border: 1px solid var(--rule); }
table { border-collapse: collapse; width: 100%; font-variant-numeric: tabular-nums; }
th, td { padding: .2rem .55rem; border-bottom: 1px solid var(--rule); text-align: right; vertical-align: top; }
th { position: sticky; top: 0; z-index: 1; background: var(--head); cursor: pointer; user-select: none;
  white-space: nowrap; font-weight: 600; }
th:hover, th:focus { background: #e1e6ef; outline: none; }
th[aria-sort="descending"]::after { content: " \25BC"; font-size: .7em; }
th[aria-sort="ascending"]::after { content: " \25B2"; font-size: .7em; }
.t { text-align: left; }
td.key { font-family: Consolas, "DejaVu Sans Mono", ui-monospace, monospace; font-size: 12.5px;
  overflow-wrap: anywhere; min-width: 16rem; }
td.callers { min-width: 18rem; }
tbody tr:nth-child(even) { background: var(--stripe); }
tbody tr:hover { background: #fff2e0; }
.detail { min-height: 1.45em; margin: .2rem 0; font-weight: 600; }
.tree-tools { margin: .2rem 0 .4rem; }
button { font: inherit; padding: .15rem .7rem; border: 1px solid var(--rule); border-radius: 3px;
  background: var(--head); cursor: pointer; }
#tree-svg { width: 100%; height: auto; display: block; border: 1px solid var(--rule); }
#tree-svg text { font: 12px Consolas, "DejaVu Sans Mono", ui-monospace, monospace; fill: #1b1b1b;
  pointer-events: none; }
#tree-svg .box { cursor: pointer; }
#tree-svg .box:hover rect { stroke: #1b1b1b; stroke-width: 1; }
#tree-svg .box.above rect { opacity: .55; }
footer { padding: .8rem 1.5rem 1.5rem; font-size: .9em; }
@media print {
  header { position: static; border: 0; }
  nav, .tree-tools, .detail { display: none; }
  body { font-size: 9.5pt; }
  .scroll { max-height: none; overflow: visible; border: 0; }
  th { position: static; }
  tr, .box { break-inside: avoid; }
  section { break-inside: auto; }
  tbody tr:hover { background: none; }
}
)css";

// Clicking a heading, or pressing Enter or space on it, sorts its table. The first sort is
// descending for data-type n headings and ascending for text; each later sort flips the order.
// Numbers come from data-v, and a missing or empty one counts as -Infinity. Equal keys keep their
// previous order through the index tie-break. zoom stretches shallower boxes that cover the target
// span to the full width. Boxes at or below its depth that lie inside the span are scaled by
// width/zw, with 0.001 slack for rounding. A 100-unit box fits 13 characters, so a longer name
// shows its first 11 plus "..".
const std::string_view kHotSpotsScript = R"js(
(function () {
  "use strict";
  var collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

  // A click (or Enter) on a column heading sorts by that column: numbers the
  // largest first, texts from A; a second click turns the order round.
  function sortKey(row, column, numeric) {
    var cell = row.cells[column];
    if (!numeric) return cell.textContent;
    var value = cell.getAttribute("data-v");
    return value === null || value === "" ? -Infinity : Number(value);
  }
  function sortTable(table, heading) {
    var column = heading.cellIndex;
    var numeric = heading.getAttribute("data-type") === "n";
    var now = heading.getAttribute("aria-sort");
    var descending = now ? now === "ascending" : numeric;
    var body = table.tBodies[0];
    var rows = Array.prototype.map.call(body.rows, function (row, index) {
      return { row: row, key: sortKey(row, column, numeric), index: index };
    });
    rows.sort(function (a, b) {
      var order = numeric ? (a.key < b.key ? -1 : a.key > b.key ? 1 : 0) : collator.compare(a.key, b.key);
      return (descending ? -order : order) || a.index - b.index;
    });
    Array.prototype.forEach.call(table.tHead.rows[0].cells, function (cell) { cell.removeAttribute("aria-sort"); });
    heading.setAttribute("aria-sort", descending ? "descending" : "ascending");
    var sorted = document.createDocumentFragment();
    rows.forEach(function (entry) { sorted.appendChild(entry.row); });
    body.appendChild(sorted);
  }
  Array.prototype.forEach.call(document.querySelectorAll("table.sortable th"), function (heading) {
    heading.tabIndex = 0;
    var table = heading.closest("table");
    heading.addEventListener("click", function () { sortTable(table, heading); });
    heading.addEventListener("keydown", function (event) {
      if (event.key === "Enter" || event.key === " ") {
        event.preventDefault();
        sortTable(table, heading);
      }
    });
  });

  // The call tree: a click on a box widens it to the whole drawing and its
  // callers above it; the top box, or the button, shows the whole tree again.
  var svg = document.getElementById("tree-svg");
  if (!svg) return;
  var width = Number(svg.getAttribute("data-width"));
  var boxes = Array.prototype.slice.call(svg.querySelectorAll("g.box"));
  var detail = document.getElementById("tree-detail");
  var hint = detail.textContent;
  var charWidth = 7;
  function label(name, boxWidth) {
    var fit = Math.floor((boxWidth - 6) / charWidth);
    if (fit < 3) return "";
    return name.length <= fit ? name : name.slice(0, fit - 2) + "..";
  }
  function zoom(target) {
    var zx = Number(target.getAttribute("data-x"));
    var zw = Number(target.getAttribute("data-w"));
    var zd = Number(target.getAttribute("data-d"));
    var slack = 0.001;
    boxes.forEach(function (box) {
      var x = Number(box.getAttribute("data-x"));
      var w = Number(box.getAttribute("data-w"));
      var d = Number(box.getAttribute("data-d"));
      var above = d < zd;
      var shown = above ? x <= zx + slack && x + w >= zx + zw - slack
                        : x >= zx - slack && x + w <= zx + zw + slack;
      box.style.display = shown ? "" : "none";
      box.classList.toggle("above", above);
      if (!shown) return;
      var nx = above ? 0 : (x - zx) / zw * width;
      var nw = above ? width : w / zw * width;
      box.querySelector("rect").setAttribute("x", nx);
      box.querySelector("rect").setAttribute("width", Math.max(nw - 1, 0.5));
      var text = box.querySelector("text");
      text.setAttribute("x", nx + 3);
      text.textContent = label(box.getAttribute("data-n"), nw);
    });
  }
  boxes.forEach(function (box) {
    box.addEventListener("click", function () { zoom(box); });
    box.addEventListener("mouseenter", function () { detail.textContent = box.getAttribute("data-info"); });
    box.addEventListener("mouseleave", function () { detail.textContent = hint; });
  });
  document.getElementById("tree-reset").addEventListener("click", function () { zoom(boxes[0]); });
})();
)js";

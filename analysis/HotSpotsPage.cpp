/*
 * Turns a HotSpotReport into one self-contained HTML page and two CSV files, all written through a
 * caller-supplied sink. An Out buffer collects the text and hands it on in pieces of about 64 KiB.
 * After the sink first refuses a piece, every later piece is dropped, and each writer returns the
 * result of the final Flush. The page is written section by section in the order of its navigation
 * bar, and OpenSection closes any section that has nothing to show. Table cells carry a raw
 * integer in data-v beside the formatted text, and the call tree is laid out here as rows of SVG
 * boxes.
 */
#include "analysis/HotSpotsPage.h"

#include <algorithm>
#include <initializer_list>

#include "analysis/ReportFormat.h"

namespace {

// Every line of the page and of both CSV files ends with this pair, as RFC 4180 asks for CSV.
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kOutsideFunctions = "_main_";  // as the SQL report names it

// Text handed on in pieces of about this size.
constexpr size_t kPieceSize = 64 * 1024;

// Buffers text for a HotSpotSink. Once the sink returns false, ok_ stays false, so nothing more is
// sent and Flush keeps reporting the failure.
class Out {
public:
    // The extra 4096 lets a piece cross kPieceSize by one ordinary append without reallocating. A
    // single larger append still makes the string grow.
    explicit Out(const HotSpotSink& put) : put_(put) { text_.reserve(kPieceSize + 4096); }

    Out& operator<<(std::string_view text) {
        text_.append(text);
        // The check comes after the append, so a piece can exceed kPieceSize by up to the length
        // of the last text appended.
        if (text_.size() >= kPieceSize) Flush();
        return *this;
    }
    // Trace text, escaped.
    Out& Text(std::string_view text) { return *this << HtmlText(text); }

    // Clears the buffer even after a failure, so a refused sink does not make it grow without
    // bound. It returns false if any piece was refused.
    bool Flush() {
        if (ok_ && !text_.empty()) ok_ = put_(text_);
        text_.clear();
        return ok_;
    }

private:
    // Only a reference is held, so the sink must outlive the Out. Every writer below builds its
    // Out from its own parameter.
    const HotSpotSink& put_;
    std::string text_;
    bool ok_ = true;
};

// Groups digits by threes from the right. In 1234567 the seven digits get a comma before index 1
// (6 % 3 == 0) and before index 4, giving "1,234,567". For -1234 the result is "-1,234".
std::string Grouped(int64_t value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string grouped = value < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return grouped;
}

std::string Seconds(int64_t ms) { return FixedMs(ms, 0, 3); }

// "12.3 %" of a whole; empty when the whole is no time.
std::string ShareOf(int64_t ms, int64_t wholeMs) {
    // With no whole time there is no share to show, and returning early also avoids dividing by
    // zero.
    if (wholeMs <= 0) return {};
    // Multiplying by 100 before the division turns the ratio into a percentage without losing the
    // fraction to integer division.
    return FixedRatio(ms * 100, wholeMs, 0, 1) + " %";
}

// Splits milliseconds of the day into fields. For example, 45296789 gives 45296 seconds, which is
// 12 hours, 34 minutes, 56 seconds and 789 ms: "12:34:56.789".
std::string ClockText(int32_t ofDayMs) {
    const int32_t seconds = ofDayMs / 1000;
    return ZeroPad(seconds / 3600, 2) + ":" + ZeroPad(seconds / 60 % 60, 2) + ":" + ZeroPad(seconds % 60, 2) + "." +
           ZeroPad(ofDayMs % 1000, 3);
}

// The table, the tree and LeadersOf all use this, so an empty name shows the same way everywhere.
std::string_view ShownName(std::string_view name) { return name.empty() ? "(no name)" : name; }

// --- tables --------------------------------------------------------------------

struct Column {
    std::string_view title;
    // Chooses between data-type="n" and class="t" in the header cell, and decides the sort
    // direction that the initial aria-sort marks.
    bool numeric;
    std::string_view help;  // what the column holds, shown when the pointer rests on it
};

// Column titles and help texts are written unescaped, so only literals from this code may go in
// them. The column at index sortedBy is marked as sorted: descending for numbers, ascending for
// text. Every caller passes 1.
void TableHead(Out& out, std::string_view id, std::initializer_list<Column> columns, size_t sortedBy) {
    out << "<div class=\"scroll\"><table class=\"sortable\" id=\"" << id << "\"><thead><tr>";
    size_t index = 0;
    for (const Column& column : columns) {
        out << "<th" << (column.numeric ? " data-type=\"n\"" : " class=\"t\"");
        if (index == sortedBy) out << (column.numeric ? " aria-sort=\"descending\"" : " aria-sort=\"ascending\"");
        out << " title=\"" << column.help << "\">" << column.title << "</th>";
        ++index;
    }
    out << "</tr></thead><tbody>" << kCrLf;
}

void TableFoot(Out& out) { out << "</tbody></table></div>" << kCrLf; }

// data-v holds the exact integer to sort by, while shown may be rounded or formatted. shown is
// written unescaped, so callers pass only text they build from numbers.
void NumberCell(Out& out, int64_t sortValue, std::string_view shown) {
    out << "<td data-v=\"" << std::to_string(sortValue) << "\">" << shown << "</td>";
}
void CountCell(Out& out, int64_t value) { NumberCell(out, value, Grouped(value)); }
void SecondsCell(Out& out, int64_t ms) { NumberCell(out, ms, Seconds(ms)); }
// A time that only some rows have.
void OptionalSecondsCell(Out& out, bool has, int64_t ms) {
    if (has) {
        SecondsCell(out, ms);
    } else {
        // An empty data-v marks a row that has no value in this column.
        out << "<td data-v=\"\"></td>";
    }
}
// Thousandths of a second, for averages that fall between whole milliseconds.
void AverageCell(Out& out, int64_t totalMs, int64_t count) {
    // No count means no average, and returning here also avoids dividing by zero.
    if (count <= 0) {
        out << "<td data-v=\"\"></td>";
        return;
    }
    // The sort key keeps three digits below the millisecond, so 10 ms over 3 executions gives
    // 3333. The shown text divides by count × 1000, which is the average in seconds (10 / 3000 =
    // 0.00333…).
    NumberCell(out, totalMs * 1000 / count, FixedRatio(totalMs, count * 1000, 0, 3));
}
void ShareCell(Out& out, int64_t ms, int64_t wholeMs) {
    // &#8211; is an en dash, shown when there is no whole to take a share of. The cell still sorts
    // by ms.
    NumberCell(out, ms, wholeMs > 0 ? ShareOf(ms, wholeMs) : std::string("&#8211;"));
}
// The text is escaped. The default class "t" matches the class TableHead gives to text columns.
void TextCell(Out& out, std::string_view text, std::string_view cls = "t") {
    out << "<td class=\"" << cls << "\">";
    out.Text(text) << "</td>";
}
// A place in the trace, written plainly so that it can be copied into an
// editor's "go to" box; a line number counts from 1, as editors count.
void PlaceCell(Out& out, int64_t place) { NumberCell(out, place, std::to_string(place)); }
void LineCell(Out& out, int64_t line) { PlaceCell(out, line + 1); }

// Writes nothing unless the table was cut short. For example, 1000 of 4512 rows gives "The 1,000 …
// of 4,512 are shown here".
void RowsNote(Out& out, size_t shown, size_t all, std::string_view what) {
    if (shown >= all) return;
    out << "<p class=\"note\">The " << Grouped(static_cast<int64_t>(shown)) << " " << what << " of "
        << Grouped(static_cast<int64_t>(all))
        << " are shown here; the CSV files (<code>sifteron optimize --csv</code>) hold them all.</p>" << kCrLf;
}

// --- sections --------------------------------------------------------------------

// Opens a section with its heading and its hint; with nothing to show it says
// so instead and closes the section: then false.
bool OpenSection(Out& out, std::string_view id, std::string_view title, bool empty, std::string_view whenEmpty,
                 std::string_view hint) {
    // The id and title are literals and are written unescaped.
    out << "<section id=\"" << id << "\"><h2>" << title << "</h2>" << kCrLf;
    if (empty) {
        // Here the section is closed, so the caller must return without writing its own
        // </section>. On the true path the section stays open for the caller to close.
        out << "<p>" << whenEmpty << "</p></section>" << kCrLf;
        return false;
    }
    out << "<p class=\"hint\">" << hint << "</p>" << kCrLf;
    return true;
}

// value is written raw, so callers escape text from the trace (as the path is) and may pass markup
// (as TimeWithShare does).
void Fact(Out& out, std::string_view term, const std::string& value) {
    out << "<dt>" << term << "</dt><dd>" << value << "</dd>" << kCrLf;
}

// A time and its share of the span, with a gauge of that share.
std::string TimeWithShare(int64_t ms, int64_t spanMs) {
    std::string text = "<span class=\"figure\">" + Seconds(ms) + " s";
    if (spanMs <= 0) return text + "</span>";
    // A full gauge is 200 px. For example, 30 s of a 120 s span gives 50 px. The clamp keeps a
    // time longer than the span, or a negative one, inside 0–200.
    const int64_t width = std::clamp<int64_t>(ms * 200 / spanMs, 0, 200);
    return text + ", " + ShareOf(ms, spanMs) + " of the span</span><span class=\"gauge\"><span class=\"bar\" style=\"width:" +
           std::to_string(width) + "px\"></span></span>";
}

// Writes the facts list from the report's overview and the trace description.
void Overview(Out& out, const HotSpotReport& report, const HotSpotTrace& trace) {
    const HotSpotOverview& o = report.overview;
    out << "<section id=\"overview\"><h2>Overview</h2><dl class=\"facts\">" << kCrLf;
    Fact(out, "Trace", HtmlText(trace.path));
    Fact(out, "Read", Grouped(trace.bytes) + " bytes, " + Grouped(trace.lines) + " lines");
    if (o.stamped) {
        Fact(out, "Time span",
             ClockText(o.firstOfDayMs) + " to " + ClockText(o.lastOfDayMs) + ": " + Seconds(o.spanMs) + " s");
    } else {
        Fact(out, "Time span", "no line carries a time stamp");
    }
    // The count of calls without a return is added only when some calls outnumber their returns.
    Fact(out, "Business-function calls",
         Grouped(o.calls) + " calls of " + Grouped(o.distinctFunctions) + " functions" +
             (o.calls > o.returnedCalls ? ", " + Grouped(o.calls - o.returnedCalls) + " of them without a return"
                                        : std::string()));
    Fact(out, "Statement executions",
         Grouped(o.executions) + " executions of " + Grouped(o.distinctStatements) + " statement keys");
    Fact(out, "Time in business functions", TimeWithShare(o.functionsMs, o.spanMs));
    Fact(out, "Time in statements", TimeWithShare(o.statementsMs, o.spanMs));
    // paths[0] is the root that holds all business functions (CallTree draws it under that name),
    // so it is not counted as a chain. "call" is singular only for a depth of exactly 1.
    Fact(out, "Call paths", Grouped(static_cast<int64_t>(report.paths.size()) - 1) + " distinct chains of callers" +
                                (o.pathsLeftOut ? " kept, more left out" : "") + "; the deepest " +
                                Grouped(o.deepestStack) + (o.deepestStack == 1 ? " call" : " calls") + " long");
    out << "</dl></section>" << kCrLf;
}

// Rows come in report order, which the hint describes as by self time. Shares are of the
// overview's functionsMs.
void Functions(Out& out, const HotSpotReport& report) {
    if (!OpenSection(out, "functions", "Functions", report.functions.empty(), "No business-function call was analysed.",
                     "Sorted by self time: the time a function spent in its own code, without the functions it "
                     "called. A call made while the same function was already open counts once, at the outermost "
                     "call, in its total time. Click a column heading to sort by it."))
        return;
    const int64_t whole = report.overview.functionsMs;
    TableHead(out, "functions-table",
              {{"Function", false, "The business function"},
               {"Self s", true, "Its time less the time of the functions it called"},
               {"Self %", true, "Self time as a share of the time spent in business functions"},
               {"Total s", true, "Its time including the functions it called"},
               {"Calls", true, "Calls started"},
               {"Average s", true, "Average time of one returned call"},
               {"Min s", true, "Shortest returned call"},
               {"Max s", true, "Longest returned call"},
               {"Deepest level", true, "The deepest BSFNLevel it was called at"},
               {"In statements s", true, "Time of the statements it ran itself"}},
              1);
    // The page shows at most kPageTableRows rows, and RowsNote then points to the CSV for the
    // rest.
    const size_t rows = std::min(report.functions.size(), kPageTableRows);
    for (size_t i = 0; i < rows; ++i) {
        const HotSpotFunction& f = report.functions[i];
        out << "<tr>";
        TextCell(out, ShownName(f.name));
        SecondsCell(out, f.selfMs);
        ShareCell(out, f.selfMs, whole);
        SecondsCell(out, f.totalMs);
        CountCell(out, f.calls);
        // The average counts only returned calls, since a call that never returned has no duration
        // of its own. calls may be larger than returned.
        AverageCell(out, f.returnedMs, f.returned);
        // Min and max exist only when at least one call returned; otherwise the cells are left
        // empty.
        OptionalSecondsCell(out, f.returned > 0, f.minMs);
        OptionalSecondsCell(out, f.returned > 0, f.maxMs);
        CountCell(out, f.deepestLevel);
        SecondsCell(out, f.statementMs);
        out << "</tr>" << kCrLf;
    }
    TableFoot(out);
    RowsNote(out, rows, report.functions.size(), "functions with the most self time");
    out << "</section>" << kCrLf;
}

// The hint states how many calls the report kept. This table has no row cap of its own.
void SlowestCalls(Out& out, const HotSpotReport& report) {
    const std::string hint = "The " + Grouped(static_cast<int64_t>(report.slowestCalls.size())) +
                             " longest single calls. Line numbers count from 1 without blank lines, as the reference "
                             "file counts them; the byte offset is the exact place in the trace.";
    if (!OpenSection(out, "slowest", "Slowest calls", report.slowestCalls.empty(), "No call returned.", hint)) return;
    TableHead(out, "slowest-table",
              {{"#", true, "Rank by duration"},
               {"Duration s", true, "From the call to its return"},
               {"Start", true, "Time of day of the call"},
               {"Function", false, "The function called"},
               {"Caller", false, "The function that called it"},
               {"Line", true, "Line of the call in the trace"},
               {"Byte offset", true, "Bytes in the trace before the call line"}},
              1);
    int64_t rank = 0;
    for (const HotSpotCall& call : report.slowestCalls) {
        out << "<tr>";
        CountCell(out, ++rank);
        SecondsCell(out, call.durationMs);
        NumberCell(out, call.startOfDayMs, ClockText(call.startOfDayMs));
        TextCell(out, ShownName(call.function));
        if (call.caller.empty()) {
            // An empty caller marks a call at the outermost level, shown as an en dash.
            out << "<td class=\"t\">&#8211;</td>";  // called at the outermost level
        } else {
            TextCell(out, call.caller);
        }
        LineCell(out, call.line);
        // The byte offset is shown as is; only line numbers are shifted to count from 1.
        PlaceCell(out, call.offset);
        out << "</tr>" << kCrLf;
    }
    TableFoot(out);
    out << "</section>" << kCrLf;
}

// Same layout as the function table, but keyed by statement key and with shares of the overview's
// statementsMs.
void Statements(Out& out, const HotSpotReport& report) {
    const std::string hint = "One row per statement key, as the SQL report keys them, sorted by total time. "
                             "Statements run outside any business function are listed as called from " +
                             std::string(kOutsideFunctions) + ".";
    if (!OpenSection(out, "statements", "Statements", report.statements.empty(), "No statement execution was analysed.",
                     hint))
        return;
    const int64_t whole = report.overview.statementsMs;
    TableHead(out, "statements-table",
              {{"Statement", false, "The statement key"},
               {"Total s", true, "Time of all its executions"},
               {"Total %", true, "Total time as a share of the time spent in statements"},
               {"Executions", true, "Executions ended by a fetch result"},
               {"Average s", true, "Total time per execution"},
               {"Min s", true, "Shortest execution"},
               {"Max s", true, "Longest execution"},
               {"Fetched", true, "Executions that fetched a record"},
               {"Not found", true, "Executions that found no more data"},
               {"Calling functions", false, "The business functions that ran it"}},
              1);
    const size_t rows = std::min(report.statements.size(), kPageTableRows);
    // At most six caller names go in the cell. With 9 callers, six are listed followed by "and 3
    // more".
    constexpr size_t kCallersShown = 6;
    for (size_t i = 0; i < rows; ++i) {
        const HotSpotStatement& s = report.statements[i];
        out << "<tr>";
        TextCell(out, s.key, "t key");
        SecondsCell(out, s.totalMs);
        ShareCell(out, s.totalMs, whole);
        CountCell(out, s.executions);
        // The average is over all executions, while min and max depend on the separate timed
        // count. The two counts may differ.
        AverageCell(out, s.totalMs, s.executions);
        OptionalSecondsCell(out, s.timed > 0, s.minMs);
        OptionalSecondsCell(out, s.timed > 0, s.maxMs);
        CountCell(out, s.fetched);
        CountCell(out, s.notFound);
        out << "<td class=\"t callers\">";
        for (size_t c = 0; c < s.callers.size() && c < kCallersShown; ++c) {
            if (c > 0) out << ", ";
            // An empty caller means the statement ran outside any function. It is shown under the
            // name the SQL report uses.
            out.Text(s.callers[c].empty() ? kOutsideFunctions : s.callers[c]);
        }
        if (s.callers.size() > kCallersShown)
            out << " and " << Grouped(static_cast<int64_t>(s.callers.size() - kCallersShown)) << " more";
        out << "</td></tr>" << kCrLf;
    }
    TableFoot(out);
    RowsNote(out, rows, report.statements.size(), "statements with the most total time");
    out << "</section>" << kCrLf;
}

// Lists the report's longest gaps between stamped lines, ranked from 1.
void Waits(Out& out, const HotSpotReport& report) {
    const std::string hint = "The " + Grouped(static_cast<int64_t>(report.waits.size())) +
                             " longest gaps between consecutive time stamps: there the client sat idle or waited for "
                             "the server.";
    if (!OpenSection(out, "waits", "Waits", report.waits.empty(), "The time stamps never moved on.", hint)) return;
    TableHead(out, "waits-table",
              {{"#", true, "Rank by duration"},
               {"Duration s", true, "Time between the two stamps"},
               {"From", true, "Time of day of the line before the gap"},
               {"Line before", true, "The stamped line before the gap"},
               {"Line after", true, "The stamped line that ends the gap"},
               {"Byte offset", true, "Bytes in the trace before the line after the gap"}},
              1);
    int64_t rank = 0;
    for (const HotSpotWait& wait : report.waits) {
        out << "<tr>";
        CountCell(out, ++rank);
        SecondsCell(out, wait.durationMs);
        NumberCell(out, wait.fromOfDayMs, ClockText(wait.fromOfDayMs));
        // Both line numbers are shifted to count from 1, the same way as in the table of slowest
        // calls.
        LineCell(out, wait.fromLine);
        LineCell(out, wait.toLine);
        PlaceCell(out, wait.toOffset);
        out << "</tr>" << kCrLf;
    }
    TableFoot(out);
    out << "</section>" << kCrLf;
}

// --- the call tree -------------------------------------------------------------

constexpr int64_t kTreeWidth = 1200;  // units of the drawing; the page scales it
// Each depth takes one row. Rectangles are 17 high, leaving a 1-unit gap between rows.
constexpr int kRowHeight = 18;
// Caps the number of SVG boxes; the narrowest are dropped first.
constexpr size_t kMostBoxes = 3000;
// Used by Label to estimate how many characters fit in a box.
constexpr int kCharWidth = 7;  // of the label font, roughly

// path indexes report.paths. xMilli and wMilli are in thousandths of a drawing unit, so the full
// width of 1200 units is 1,200,000.
struct Box {
    uint32_t path;
    int depth;
    int64_t xMilli;  // thousandths of a unit
    int64_t wMilli;
};

// Turns thousandths of a unit back into drawing units for SVG attributes.
std::string Milli(int64_t milli) { return FixedRatio(milli, 1000, 0, 3); }

// Allows 3 units of padding on each side, since the text starts at x + 3. A box 100 units wide
// fits (100 − 6) / 7 = 13 characters, so a 20-character name shows as its first 11 characters plus
// "..". Below 3 characters the box gets no label.
std::string Label(std::string_view name, int64_t wMilli) {
    const int64_t fit = (wMilli / 1000 - 6) / kCharWidth;
    if (fit < 3) return {};
    if (static_cast<int64_t>(name.size()) <= fit) return std::string(name);
    return std::string(name.substr(0, static_cast<size_t>(fit - 2))) + "..";
}

// Warm colours, the same for a name wherever it stands.
std::string BoxColour(std::string_view name) {
    // A 32-bit FNV-1a hash of the name chooses a hue from 6 to 51 and a lightness from 58% to 69%.
    // The same name therefore gets the same colour on every path.
    uint32_t hash = 2166136261u;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return "hsl(" + std::to_string(6 + hash % 46) + ",78%," + std::to_string(58 + (hash >> 8) % 12) + "%)";
}

// Where each call path goes: its share of the time in functions as a width,
// its children side by side below it, the longest first. A path is drawn at
// least as wide as its children together (a caller that never returned has
// no time of its own). Paths too narrow to see are left out.
std::vector<Box> LayOutTree(const std::vector<HotSpotPath>& paths) {
    // paths[0] is the root, and every other path names its parent by index. Both passes below rely
    // on each parent's index being smaller than its children's.
    const size_t count = paths.size();
    std::vector<Box> boxes;
    if (count == 0) return boxes;
    // The children of path p are kids[start[p]] up to kids[start[p + 1]].
    std::vector<uint32_t> start(count, 0), kids(count), filled(count, 0);
    start.push_back(0);
    // Children are counted into start[parent + 1]. With parents 0, 0, 1 for paths 1 to 3, start
    // becomes [0,2,1,0,0], then [0,2,3,3,3] after the running sum. Path 0's children are then
    // kids[0..2) and path 1's child is kids[2..3).
    for (size_t i = 1; i < count; ++i) ++start[paths[i].parent + 1];
    for (size_t p = 0; p < count; ++p) start[p + 1] += start[p];
    for (uint32_t i = 1; i < count; ++i) kids[start[paths[i].parent] + filled[paths[i].parent]++] = i;
    std::vector<int64_t> width(count), below(count, 0);
    // Going from the highest index down finishes every child before its parent. A parent whose own
    // time is 0 but whose children take 40 and 60 ms gets width 100.
    for (size_t i = count; i-- > 0;) {
        width[i] = std::max(paths[i].totalMs, below[i]);
        if (i > 0) below[paths[i].parent] += width[i];
    }
    // With a root width of zero there is nothing to scale, and returning here also keeps milli
    // from dividing by zero.
    if (width[0] <= 0) return boxes;
    std::vector<int64_t> x(count, 0);
    std::vector<int> depth(count, 0);
    // Children are placed side by side from the parent's x, widest first, with stable_sort keeping
    // index order among equal widths. Their widths add up to at most the parent's, so they fit
    // beneath it.
    for (uint32_t p = 0; p < count; ++p) {
        const auto first = kids.begin() + start[p], last = kids.begin() + start[p + 1];
        std::stable_sort(first, last, [&width](uint32_t a, uint32_t b) { return width[a] > width[b]; });
        int64_t at = x[p];
        for (auto child = first; child != last; ++child) {
            x[*child] = at;
            depth[*child] = depth[p] + 1;
            at += width[*child];
        }
    }
    const int64_t all = width[0];
    // Scales ms to thousandths of a unit. If the root has 60000 ms, a 600 ms path gets 600 ×
    // 1,200,000 / 60000 = 12000, which is 12 units.
    const auto milli = [all](int64_t ms) { return ms * (kTreeWidth * 1000) / all; };
    std::vector<uint32_t> shown;
    // Boxes narrower than one unit are left out. At 60000 ms in all that means 49 ms or less,
    // while 50 ms gives exactly 1000. Because a parent is never narrower than its children, a
    // shown box's ancestors are shown too.
    for (uint32_t i = 0; i < count; ++i)
        if (milli(width[i]) >= 1000) shown.push_back(i);
    // The widest first: a parent is never narrower than its child.
    std::stable_sort(shown.begin(), shown.end(), [&](uint32_t a, uint32_t b) {
        if (width[a] != width[b]) return width[a] > width[b];
        return depth[a] < depth[b];
    });
    if (shown.size() > kMostBoxes) shown.resize(kMostBoxes);
    // The final order draws row by row from the top, left to right within each row.
    std::sort(shown.begin(), shown.end(), [&](uint32_t a, uint32_t b) {
        if (depth[a] != depth[b]) return depth[a] < depth[b];
        return x[a] < x[b];
    });
    for (const uint32_t i : shown) boxes.push_back({i, depth[i], milli(x[i]), milli(width[i])});
    return boxes;
}

// Lays out the tree and writes it as an SVG, one group per box.
void CallTree(Out& out, const HotSpotReport& report) {
    const std::vector<Box> boxes = LayOutTree(report.paths);
    std::string hint = "The calls added up by call path, callers above the functions they called; a box's width "
                       "is its share of the time in business functions.";
    // The hint mentions the cap only when the report says some paths were dropped.
    if (report.overview.pathsLeftOut)
        hint += " Call paths first met after " + Grouped(HotSpotRecorder::kMaxPaths) +
                " others are left out; their time shows in their callers' boxes.";
    if (!OpenSection(out, "tree", "Call tree", boxes.empty(), "No call returned with a time.", hint)) return;
    out << "<p id=\"tree-detail\" class=\"detail\">Rest the pointer on a box to see its name, time and calls; "
           "click a box to zoom into it.</p>"
        << kCrLf;
    out << "<p class=\"tree-tools\"><button type=\"button\" id=\"tree-reset\">Show the whole tree</button></p>"
        << kCrLf;
    int deepest = 0;
    for (const Box& box : boxes) deepest = std::max(deepest, box.depth);
    // The drawing is as tall as the deepest row actually kept.
    const int height = (deepest + 1) * kRowHeight;
    // Percentages use the root's own total time, not its laid-out width.
    const int64_t all = report.paths.front().totalMs;
    out << "<svg id=\"tree-svg\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << std::to_string(kTreeWidth)
        << " " << std::to_string(height) << "\" data-width=\"" << std::to_string(kTreeWidth)
        << "\" role=\"img\" aria-label=\"Call tree\">" << kCrLf;
    for (const Box& box : boxes) {
        const HotSpotPath& path = report.paths[box.path];
        // Path 0 is the root and gets a fixed name. Percent, self time and calls are added only
        // for real paths.
        const std::string name = box.path == 0 ? std::string("all business functions") : std::string(ShownName(path.name));
        std::string info = name + ": total " + Seconds(path.totalMs) + " s";
        if (all > 0 && box.path != 0) info += " (" + FixedRatio(path.totalMs * 100, all, 0, 1) + " % of the time in functions)";
        if (box.path != 0) info += ", self " + Seconds(path.selfMs) + " s, " + Grouped(path.calls) + (path.calls == 1 ? " call" : " calls");
        // The root gets a fixed grey-blue; every other box gets the colour of its name.
        const std::string colour = box.path == 0 ? "#aab4c6" : BoxColour(name);
        const int y = box.depth * kRowHeight;
        out << "<g class=\"box\" data-x=\"" << Milli(box.xMilli) << "\" data-w=\"" << Milli(box.wMilli)
            << "\" data-d=\"" << std::to_string(box.depth) << "\" data-n=\"";
        // The name and info go into attribute values, which HtmlText makes safe by escaping
        // quotes.
        out.Text(name) << "\" data-info=\"";
        out.Text(info) << "\"><title>";
        // The rectangle is 1 unit narrower than its box to leave a gap between neighbours, but
        // never narrower than half a unit. A box 1.2 units wide is therefore drawn 0.5 wide. The
        // label starts 3 units in, with its baseline at 13 of the 17-unit height.
        out.Text(info) << "</title><rect x=\"" << Milli(box.xMilli) << "\" y=\"" << std::to_string(y)
                       << "\" width=\"" << Milli(std::max<int64_t>(box.wMilli - 1000, 500)) << "\" height=\""
                       << std::to_string(kRowHeight - 1) << "\" fill=\"" << colour << "\"/><text x=\""
                       << Milli(box.xMilli + 3000) << "\" y=\"" << std::to_string(y + 13) << "\">";
        out.Text(Label(name, box.wMilli)) << "</text></g>" << kCrLf;
    }
    out << "</svg></section>" << kCrLf;
}

}  // namespace

std::string HtmlText(std::string_view text) {
    std::string escaped;
    // Allows one extra eighth of the length for the longer character references.
    escaped.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '&': escaped.append("&amp;"); break;
            case '<': escaped.append("&lt;"); break;
            case '>': escaped.append("&gt;"); break;
            case '"': escaped.append("&quot;"); break;
            case '\'': escaped.append("&#39;"); break;
            // A tab becomes a single space.
            case '\t': escaped.push_back(' '); break;
            default:
                // All other control bytes, including CR and LF, become U+FFFD. Bytes of 0x80 and
                // above pass through unchanged, to be read as Windows-1252.
                if (byte < 0x20 || byte == 0x7F) {
                    escaped.append("&#xFFFD;");
                } else {
                    escaped.push_back(c);
                }
        }
    }
    return escaped;
}

std::string CsvField(std::string_view text) {
    std::string field;
    // A leading = + - or @ gets an apostrophe in front, so "-5" becomes "'-5". The quoting check
    // below then looks at the prefixed text.
    if (!text.empty() && (text.front() == '=' || text.front() == '+' || text.front() == '-' || text.front() == '@'))
        field.push_back('\'');
    field.append(text);
    const bool quoted = field.find_first_of(",\"\r\n") != std::string::npos ||
                        (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quoted) return field;
    std::string out = "\"";
    for (const char c : field) {
        // Each quote is doubled, so a"b is written as "a""b".
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// The sections are written in the same order as the links in the navigation bar. The result is
// false if the sink refused any piece.
bool WriteHotSpotsPage(const HotSpotReport& report, const HotSpotTrace& trace, const HotSpotSink& put) {
    Out out(put);
    // The declared charset matches HtmlText, which passes bytes of 0x80 and above through
    // unchanged.
    out << "<!DOCTYPE html>" << kCrLf << "<html lang=\"en\"><head><meta charset=\"windows-1252\">" << kCrLf
        << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">" << kCrLf
        << "<meta name=\"generator\" content=\"";
    out.Text(trace.program) << "\">" << kCrLf << "<title>Hot spots of ";
    out.Text(trace.path) << "</title>" << kCrLf << "<style>" << kHotSpotsStyle << "</style></head>" << kCrLf;
    out << "<body><header><h1>Hot spots</h1><p class=\"trace\">";
    out.Text(trace.path) << "</p><nav><a href=\"#overview\">Overview</a><a href=\"#functions\">Functions</a>"
                            "<a href=\"#slowest\">Slowest calls</a><a href=\"#statements\">Statements</a>"
                            "<a href=\"#tree\">Call tree</a><a href=\"#waits\">Waits</a></nav></header>"
                         << kCrLf << "<main>" << kCrLf;
    Overview(out, report, trace);
    Functions(out, report);
    SlowestCalls(out, report);
    Statements(out, report);
    CallTree(out, report);
    Waits(out, report);
    out << "</main><footer>Written by ";
    out.Text(trace.program) << ". Times are in seconds; the trace's time stamps carry whole "
                               "milliseconds.</footer>"
                            << kCrLf << "<script>" << kHotSpotsScript << "</script></body></html>" << kCrLf;
    return out.Flush();
}

// Unlike the page, this writes every function, with times in whole ms and the average to three
// decimals. The average, min and max are empty when no call returned.
bool WriteHotSpotFunctionsCsv(const HotSpotReport& report, const HotSpotSink& put) {
    Out out(put);
    out << "function,calls,returned_calls,self_ms,total_ms,average_ms,min_ms,max_ms,deepest_level,statement_ms"
        << kCrLf;
    for (const HotSpotFunction& f : report.functions) {
        const bool timed = f.returned > 0;
        out << CsvField(f.name) << "," << std::to_string(f.calls) << "," << std::to_string(f.returned) << ","
            << std::to_string(f.selfMs) << "," << std::to_string(f.totalMs) << ","
            << (timed ? FixedRatio(f.returnedMs, f.returned, 0, 3) : "") << ","
            << (timed ? std::to_string(f.minMs) : "") << "," << (timed ? std::to_string(f.maxMs) : "") << ","
            << std::to_string(f.deepestLevel) << "," << std::to_string(f.statementMs) << kCrLf;
    }
    return out.Flush();
}

bool WriteHotSpotStatementsCsv(const HotSpotReport& report, const HotSpotSink& put) {
    Out out(put);
    // Writes every statement, with the same column meanings as the page's statement table.
    out << "statement,executions,total_ms,average_ms,min_ms,max_ms,fetched,not_found,calling_functions" << kCrLf;
    for (const HotSpotStatement& s : report.statements) {
        const bool timed = s.timed > 0;
        std::string callers;
        // Callers are joined with "; " into one field, and that field is quoted as a whole if it
        // needs quoting.
        for (const std::string_view caller : s.callers) {
            if (!callers.empty()) callers.append("; ");
            callers.append(caller.empty() ? kOutsideFunctions : caller);
        }
        out << CsvField(s.key) << "," << std::to_string(s.executions) << "," << std::to_string(s.totalMs) << ","
            << FixedRatio(s.totalMs, s.executions, 0, 3) << "," << (timed ? std::to_string(s.minMs) : "") << ","
            << (timed ? std::to_string(s.maxMs) : "") << "," << std::to_string(s.fetched) << ","
            << std::to_string(s.notFound) << "," << CsvField(callers) << kCrLf;
    }
    return out.Flush();
}

// Copies the first count rows of each table in report order, along with the two overview totals.
// Function names pass through ShownName; statement keys are copied as they are.
HotSpotLeaders LeadersOf(const HotSpotReport& report, size_t count) {
    HotSpotLeaders leaders;
    leaders.functionsMs = report.overview.functionsMs;
    leaders.statementsMs = report.overview.statementsMs;
    for (size_t i = 0; i < report.functions.size() && i < count; ++i) {
        const HotSpotFunction& f = report.functions[i];
        leaders.functions.push_back({std::string(ShownName(f.name)), f.selfMs, f.calls});
    }
    for (size_t i = 0; i < report.statements.size() && i < count; ++i) {
        const HotSpotStatement& s = report.statements[i];
        leaders.statements.push_back({std::string(s.key), s.totalMs, s.executions});
    }
    return leaders;
}

/*
 * Builds the text of --help from fixed blocks and one generated table. HelpText joins the usage
 * lines, the option, debug and output blocks, and SettingsKeyTable. That table's rows come from
 * RunKeys, so the table follows the keys a run actually reads. Each row is laid out in columns
 * padded by PadTo, followed by a meaning that Wrapped breaks at 79 characters. The jde.ini and
 * Sifteron.ini blocks have one wording for Windows and one for other systems, chosen at compile
 * time.
 */
#include "cli/HelpText.h"

#include <string_view>

#include "cli/SettingsKeys.h"

namespace {

// Column widths of the key table. A row's lead is 2 blanks plus 23 + 8 + 6, so a meaning starts at
// column 39 when no column overflows, and wraps at 79.
constexpr size_t kLineWidth = 79;
constexpr size_t kNameWidth = 23;
constexpr size_t kDefaultWidth = 8;
constexpr size_t kForWidth = 6;

// The short label of the For column. The return after the switch gives an empty label for a value
// none of the cases names.
std::string_view ShapesLabel(KeyShapes shapes) {
    switch (shapes) {
        case KeyShapes::OptimizedLog: return "log";
        case KeyShapes::ReferenceFile: return "ref";
        case KeyShapes::FunctionsReport: return "funcs";
        case KeyShapes::SqlReport: return "SQLs";
        case KeyShapes::HotSpotsPage: return "page";
    }
    return {};
}

// Example: "ExcludeNonsence" (15 letters) at width 23 gets 8 blanks. A 25-letter text at width 23
// becomes 26 long, which pushes every later column of that row 3 to the right.
std::string PadTo(std::string text, size_t width) {
    // A wider text keeps one blank before the next column.
    text.resize(text.size() < width ? width : text.size() + 1, ' ');
    return text;
}

// `text` after `lead`, broken at blanks so that no line passes the line
// width; the lines after the first start at the lead's width.
std::string Wrapped(const std::string& lead, std::string_view text) {
    // The indent is as wide as the lead, so a continued meaning lines up under its first line.
    const std::string indent(lead.size(), ' ');
    std::string out = lead;
    size_t lineLength = lead.size();
    bool first = true;
    while (!text.empty()) {
        const size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        // With no blank left, this word is the last; the text becomes empty and the loop ends
        // after placing it.
        text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
        // The first word of a line is placed even if it alone passes 79, so a long word is never
        // split and the loop always moves on. Example: at length 75, a 4-letter word needs 75 + 1
        // + 4 = 80 > 79, so it starts a new line at the indent, 39.
        if (!first && lineLength + 1 + word.size() > kLineWidth) {
            out += "\n" + indent;
            lineLength = indent.size();
            // Marks the new line as empty, so its first word gets no blank before it. The lead
            // already ends in a blank from PadTo, which is why the first word of the first line
            // gets none either.
            first = true;
        }
        if (!first) {
            out += ' ';
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
        first = false;
    }
    return out + "\n";
}

const char kAbout[] =
    "Turns a JD Edwards EnterpriseOne debug trace (jdedebug.log) into a short\n"
    "optimized log and, beside it, a report of every business function and a\n"
    "report of every SQL SELECT, in one pass.\n";

const char kOptions[] =
    "Options (--opt VALUE or --opt=VALUE; -- ends the options):\n"
    "  -o, --output OUTPUT   the optimized log; default: res_ + the input's name, in\n"
    "                        the input's folder. The reports are named after it:\n"
    "                        res_trace_funcs.log, res_trace_SQLs.log\n"
    "  --settings FILE       take the OPTIMIZE and EXTRA keys from FILE instead of\n"
    "                        your Sifteron.ini; keys it lacks take their defaults\n"
    "  --set KEY=VALUE       one settings key for this run, over either (see the\n"
    "                        keys below); may be repeated\n"
    "  --patterns FILE       the list of irrelevant lines; default: irrelevant.txt\n"
    "                        beside your Sifteron.ini, else the one beside sifteron\n"
    "  --time-from HH:MM:SS  write from the first line stamped at or after this\n"
    "                        time of day\n"
    "  --text-from TEXT      write from the first line that contains TEXT\n"
    "  --max-size KB         end the pass once the optimized log is larger than KB\n"
    "                        kB (0: no limit)\n"
    "  --hotspots            write the hot-spot page too (--set HotSpotsReport=1):\n"
    "                        res_trace_hotspots.html, where the trace's time went\n"
    "  --csv                 the page's tables as CSV files too (and the page):\n"
    "                        res_trace_hotspots_funcs.csv and ..._sqls.csv\n"
    "  -h, --help            this text\n"
    "  --version             the version\n";

const char kWhatShapesWhat[] =
    "What shapes what:\n"
    "  Only the optimized log: --time-from, --text-from, --patterns and the keys\n"
    "  marked log below. The reports cover every line the pass reads.\n"
    "  The optimized log and the reports: --max-size. The pass ends where the\n"
    "  optimized log passes the size, so the reports cover the trace up to there.\n";

#ifdef _WIN32
// The Windows wording gives the Windows folder as the default. The other wording says --jde-ini is
// needed, which matches the debug command's status 2 for an empty default path.
const char kDebugJdeIni[] =
    "  --jde-ini PATH        the client's jde.ini; default: jde.ini in the Windows\n"
    "                        folder, the one the client reads\n";
#else
const char kDebugJdeIni[] =
    "  --jde-ini PATH        the client's jde.ini (needed here: there is no\n"
    "                        Windows folder); its DebugFile is taken as written\n";
#endif

const char kDebug[] =
    "The client's debug trace (sifteron debug ...), as the window's Debugging and\n"
    "JdeDebug.log groups do it:\n"
    "  status                whether the client writes its trace, where the trace\n"
    "                        is and how large, and the environment last signed on\n"
    "  on, off               switch the trace in jde.ini ([DEBUG] Output, and LEVEL\n"
    "                        for on); the client picks it up at its next start\n"
    "  erase                 empty the local trace (the client may keep it open)\n";

const char kKeysIntro[] =
    "Settings keys, as Sifteron.ini groups them (--set KEY=VALUE, or in a file\n"
    "given with --settings). On/off keys take 1 (on) or 0 (off); any other whole\n"
    "number is on too, also in hexadecimal as 0x.. or $...\n";

#ifdef _WIN32
const char kSettingsFile[] =
    "Your Sifteron.ini is the one the Sifteron window keeps, in your application\n"
    "data folder (%APPDATA%\\Sifteron\\). It is read only when its [OPTIMIZE]\n"
    "section has ExcludeNonsence; otherwise the Sifteron.ini beside the program\n"
    "is read, when there is one.\n";
#else
const char kSettingsFile[] =
    "Your Sifteron.ini is in $XDG_CONFIG_HOME/Sifteron/ (else ~/.config/Sifteron/).\n"
    "It is read only when its [OPTIMIZE] section has ExcludeNonsence; otherwise\n"
    "the Sifteron.ini beside the program is read, when there is one.\n";
#endif

const char kOutput[] =
    "Output: each file written with its size, then one summary line (and, with the\n"
    "hot-spot page, its five slowest functions and statements), on stdout;\n"
    "progress (on a terminal), errors and notices on stderr.\n"
    "Exit status: 0 done (also for an empty input), 1 failed (also when a report\n"
    "file could not be created), 2 a usage error.\n";

}  // namespace

std::string UsageText() {
    return "Usage: sifteron optimize INPUT [-o OUTPUT] [OPTION]...\n"
           "       sifteron debug status|on|off|erase [--jde-ini PATH]\n"
           "       sifteron --help | --version\n";
}

// Keys of one section must come together in RunKeys: a heading row is written whenever the section
// differs from the previous key's. If a section's keys were split apart, its heading would appear
// twice. `section` starts empty, so the first key with a section opens the first heading.
std::string SettingsKeyTable() {
    std::string table;
    std::string_view section;
    for (const RunKey& key : RunKeys()) {
        if (key.section != section) {
            section = key.section;
            std::string heading(1, '[');
            heading.append(section).append("]");
            table += "  " + PadTo(heading, kNameWidth) + PadTo("Default", kDefaultWidth) +
                     PadTo("For", kForWidth) + "Meaning\n";
        }
        // The three padded columns form the lead; Wrapped puts the meaning after it and any
        // further lines under it. A key whose meaning is empty gets a row that ends after the For
        // column.
        table += Wrapped("  " + PadTo(std::string(key.name), kNameWidth) + PadTo(key.defaultText, kDefaultWidth) +
                             PadTo(std::string(ShapesLabel(key.shapes)), kForWidth),
                         key.meaning);
    }
    return table +
           "  For: log the optimized log alone, ref the reference file, funcs the\n"
           "  functions report, SQLs the SQL report, page the hot-spot page.\n";
}

// The order here is the order of the output. kDebug and kDebugJdeIni are joined with no blank line
// between them, so the --jde-ini option reads as part of the debug block.
std::string HelpText() {
    return UsageText() + "\n" + kAbout + "\n" + kOptions + "\n" + kWhatShapesWhat + "\n" + kKeysIntro + "\n" +
           SettingsKeyTable() + "\n" + kSettingsFile + "\n" + kDebug + kDebugJdeIni + "\n" + kOutput;
}

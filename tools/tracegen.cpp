// sifteron-tracegen: writes a synthetic jdedebug.log for tests, demos and the
// benchmark. Nothing in it comes from a customer system; the content only has
// to be plausible enough to exercise everything the optimizer reads: stamps,
// both separator forms, nested business-function calls and their returns, SQL
// statements with their fetch results, data-structure dumps, errors and a
// great deal of database-layer bookkeeping.
//
// The same options and seed always give the same bytes, with any compiler and
// standard library: the random numbers come from our own generator and no
// std:: distribution is used.
//
// Self-contained on purpose: it must not depend on the code it is used to test.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// Generates a synthetic debug trace of a requested size whose bytes depend only on the options and
// the seed. The options are parsed first. Then TraceWriter walks a random stack of nested
// business-function calls, and each line it builds goes through Output, which buffers text and
// writes it in blocks of about a mebibyte. TraceClock turns the walk into timestamps and squeezes
// long traces into part of one day. Every random choice comes from TraceWriter's single Rng, drawn
// in a fixed order: clock, function pool, table pool, threads, then the walk. The only exception
// is call-graph edges, which use short-lived generators seeded from the options. Run steps until
// the byte target is reached, emits a return for each open call, and flushes.
constexpr std::string_view kUsage =
    "Usage: sifteron-tracegen [options] [-o FILE]\n"
    "Writes a synthetic JD Edwards client debug trace (jdedebug.log).\n"
    "\n"
    "  --size SIZE       bytes to write, e.g. 3000000, 64K, 3M, 500M, 1G\n"
    "                    (K, M, G are 1024-based; default 3M). Writing stops\n"
    "                    after the block that reaches the size, then closes the\n"
    "                    open calls, so the file is slightly larger.\n"
    "  --seed N          seed of the random numbers (default 1); a seed and the\n"
    "                    other options always give the same file\n"
    "  --functions N     distinct business-function names (default 300)\n"
    "  --tables N        distinct table names (default 120)\n"
    "  --fanout N        each business function calls at most N distinct\n"
    "                    functions and selects from at most N distinct tables,\n"
    "                    a fixed set per function as in real code (default 8);\n"
    "                    0: any function and any table at every call (a dense\n"
    "                    call graph, the traces of earlier versions)\n"
    "  --form F          separator form: tab, dash or mixed (per line)\n"
    "                    (default tab)\n"
    "  --midnight        start before midnight so the stamps run across it\n"
    "  --plain           no odd lines: only CR LF ends, no empty lines, no very\n"
    "                    long SQL, no TAB inside messages\n"
    "  -o, --output FILE write to FILE instead of standard output\n"
    "  -h, --help        show this text\n";

// ---------------------------------------------------------------------------
// Random numbers

// splitmix64: tiny, fast, and fixed by its definition, so a seed means the same
// trace everywhere.
class Rng {
public:
    // The seed becomes the whole state as it stands. A zero seed is fine, because Next adds the
    // increment before it mixes.
    explicit Rng(uint64_t seed) : state_(seed) {}

    // Each call advances the state by a fixed odd step and scrambles a copy of it. The next value
    // depends only on the state, with 64-bit unsigned wraparound, so the same seed gives the same
    // stream on every platform.
    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // 0 .. n-1 without a division (n = 0 gives 0).
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }
    // Both bounds are inclusive. Between(1, 28) calls Below(28) and yields 1 to 28. Callers always
    // pass lo <= hi.
    uint32_t Between(uint32_t lo, uint32_t hi) { return lo + Below(hi - lo + 1); }
    // True with a chance of one in n. OneIn(2) is a fair coin.
    bool OneIn(uint32_t n) { return Below(n) == 0; }
    // Below(100) lies in 0..99, so Percent(0) is never true and Percent(100) is always true.
    bool Percent(uint32_t p) { return Below(100) < p; }

    // Half of the draws uniform, half crowded towards the front, so a pool has
    // a few hot entries but every entry still turns up in a large trace.
    uint32_t Skewed(uint32_t n)
    {
        // Worked case with n = 100: index 0 comes up with a chance of 0.5/100 + 0.5 * (1 -
        // 0.99^3), which is about 0.0199. That is roughly four times the uniform share.
        if (Percent(50))
            return Below(n);
        // The three declarators are initialized left to right, so the draw order is fixed. Either
        // branch costs a fixed number of draws whatever n is: two on the uniform side and four
        // here. PickOf relies on that count.
        const uint32_t a = Below(n), b = Below(n), c = Below(n);
        return std::min({a, b, c});
    }

    // Takes built-in arrays and vectors alike through std::size and returns a reference into the
    // container it was given.
    template <class Container>
    const auto& Pick(const Container& items)
    {
        return items[Below(static_cast<uint32_t>(std::size(items)))];
    }

private:
    // The entire generator. Copying an Rng duplicates its future stream.
    uint64_t state_;
};

// ---------------------------------------------------------------------------
// Options

enum class Form { Tab, Dash, Mixed };

// The defaults here match the defaults described in kUsage. ParseOptions overwrites only the
// fields named on the command line.
struct Options {
    // 3 MiB is 3,145,728 bytes. Run stops stepping once this many bytes have been produced.
    uint64_t size = 3ull * 1024 * 1024;
    uint64_t seed = 1;
    uint32_t functions = 300;
    uint32_t tables = 120;
    // With a nonzero value, PickOf limits each function to this many distinct callees and tables.
    uint32_t fanout = 8;  // 0: no fixed call graph
    Form form = Form::Tab;
    bool midnight = false;
    bool plain = false;
    // Set through -o or --output. main opens this path in binary mode.
    std::string outFile;  // empty: standard output
};

// Without `used`, the whole text must be decimal digits. With it, only a leading run of digits is
// read and its length is reported, so the caller can look at what follows. Empty text, a sign or a
// leading blank gives nullopt.
std::optional<uint64_t> ParseUnsigned(std::string_view text, size_t* used = nullptr)
{
    uint64_t value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<uint64_t>(text[i] - '0');
        // value * 10 + digit fits in 64 bits exactly when value <= (UINT64_MAX - digit) / 10. So
        // "18446744073709551616", one more than the maximum, is refused without overflowing.
        if (value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // i == 0 means no digit was read at all. The second test rejects trailing text only when the
    // caller asked for the whole string.
    if (i == 0 || (used == nullptr && i != text.size()))
        return std::nullopt;
    if (used != nullptr)
        *used = i;
    return value;
}

// "3000000", "64K", "3M", "500M", "1G", also with a trailing "B" or "iB".
std::optional<uint64_t> ParseSize(std::string_view text)
{
    size_t used = 0;
    const auto number = ParseUnsigned(text, &used);
    if (!number)
        return std::nullopt;
    // The suffix is upper-cased by hand so that case does not matter. "64kib" becomes "KIB", loses
    // B and then I, and ends as "K", which gives 65536.
    std::string suffix(text.substr(used));
    for (char& c : suffix)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    // Only strips when something precedes the letter. A lone "B" survives and is accepted below as
    // plain bytes, so "5B" gives 5. A lone "IB" shrinks to "I" and is refused.
    if (suffix.size() > 1 && suffix.back() == 'B')
        suffix.pop_back();
    if (suffix.size() > 1 && suffix.back() == 'I')
        suffix.pop_back();
    uint64_t unit = 1;
    if (suffix == "K")
        unit = 1024;
    else if (suffix == "M")
        unit = 1024ull * 1024;
    else if (suffix == "G")
        unit = 1024ull * 1024 * 1024;
    else if (!suffix.empty() && suffix != "B")
        return std::nullopt;
    // Checked before multiplying. "17179869184G" is 2^34 times 2^30, which is 2^64, so it is
    // refused instead of wrapping to zero.
    if (*number > UINT64_MAX / unit)
        return std::nullopt;
    return *number * unit;
}

// Every command-line problem ends here with exit status 2. Status 1 is kept for failures to open,
// write or close the output.
[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "sifteron-tracegen: %s\n(try --help)\n", message.c_str());
    std::exit(2);
}

// The lower bound defaults to 1. Only --fanout passes 0, because 0 has its own meaning there.
uint32_t ParseCount(std::string_view option, std::string_view text, uint32_t max, uint32_t min = 1)
{
    const auto value = ParseUnsigned(text);
    if (!value || *value < min || *value > max)
        Fail(std::string(option) + " wants a whole number from " + std::to_string(min) + " to " +
             std::to_string(max));
    return static_cast<uint32_t>(*value);
}

// Long options take their value either as the next argument or after '='. Short options take it
// only as the next argument. Options are read left to right, so a later repeat overrides an
// earlier one.
Options ParseOptions(int argc, char** argv)
{
    Options opt;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view value;
        bool hasValue = false;
        // Only arguments starting with "--" are split at '='. "-o=x" stays whole and is reported
        // as unknown.
        if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        // Returns the inline value if there is one. Otherwise it consumes the following argument
        // by advancing i, or fails when nothing is left.
        auto next = [&]() -> std::string_view {
            if (hasValue)
                return value;
            if (i + 1 >= argc)
                Fail(std::string(arg) + " needs a value");
            return argv[++i];
        };
        // Help exits with status 0 at once, so arguments after it are not checked.
        if (arg == "-h" || arg == "--help") {
            std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
            std::exit(0);
        } else if (arg == "--size") {
            const std::string_view text = next();
            const auto size = ParseSize(text);
            // A zero size is refused along with unreadable text, so --size=0 fails instead of
            // producing an empty trace.
            if (!size || *size == 0)
                Fail("cannot read the size '" + std::string(text) + "'");
            opt.size = *size;
        } else if (arg == "--seed") {
            const auto seed = ParseUnsigned(next());
            if (!seed)
                Fail("--seed wants a whole number");
            opt.seed = *seed;
        } else if (arg == "--functions") {
            opt.functions = ParseCount(arg, next(), 2'000'000);
        } else if (arg == "--tables") {
            opt.tables = ParseCount(arg, next(), 200'000);
        } else if (arg == "--fanout") {
            opt.fanout = ParseCount(arg, next(), 1'000'000, 0);
        } else if (arg == "--form") {
            const std::string_view form = next();
            if (form == "tab")
                opt.form = Form::Tab;
            else if (form == "dash")
                opt.form = Form::Dash;
            else if (form == "mixed")
                opt.form = Form::Mixed;
            else
                Fail("--form wants tab, dash or mixed");
        } else if (arg == "--midnight" && !hasValue) {
            // The flag options refuse an inline value. "--midnight=yes" falls through to the
            // unknown-argument branch.
            opt.midnight = true;
        } else if (arg == "--plain" && !hasValue) {
            opt.plain = true;
        } else if (arg == "-o" || arg == "--output") {
            opt.outFile = std::string(next());
            // "--output=" supplies an empty name, and that is caught here.
            if (opt.outFile.empty())
                Fail("-o needs a file name");
        } else {
            // The message quotes the original argument, including any "=value" part.
            Fail("unknown argument '" + std::string(argv[i]) + "'");
        }
    }
    return opt;
}

// ---------------------------------------------------------------------------
// Output

// Collects lines in one large buffer and hands it to the file in big blocks;
// a gigabyte goes out in about a thousand writes.
// Decimal digits of value, zero-padded to width, appended to s.
void AppendDigits(std::string& s, uint64_t value, int width)
{
    // 24 characters hold the 20 digits of any uint64_t. Callers pad to at most 7.
    char digits[24];
    int n = 0;
    do {
        // Digits are collected least significant first. For value 42 and width 4 the array reads
        // "24", then "2400" after padding, and it is copied backwards as "0042".
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    // Widths smaller than the digit count are ignored, so 12345 at width 2 stays "12345".
    for (; n < width; ++n)
        digits[n] = '0';
    while (n > 0)
        s.push_back(digits[--n]);
}

// Written counts the bytes already passed to the file plus those still buffered, and Run compares
// that total with --size. Flushing happens only at line ends through FlushIfFull, so the buffer
// may pass kBlock by up to one line. The extra quarter reserved covers any line shorter than 256
// KiB without reallocating.
class Output {
public:
    explicit Output(std::FILE* file) : file_(file) { buf_.reserve(kBlock + kBlock / 4); }

    void Put(std::string_view text) { buf_.append(text); }
    void Put(char c) { buf_.push_back(c); }

    // Width 1 means no padding, and zero prints as "0".
    void PutNumber(uint64_t value) { PutPadded(value, 1); }

    void PutPadded(uint64_t value, int width) { AppendDigits(buf_, value, width); }

    // Always eight upper-case digits, most significant first. 0x1A prints as "0000001A".
    void PutHex8(uint32_t value)
    {
        static constexpr char kHex[] = "0123456789ABCDEF";
        for (int shift = 28; shift >= 0; shift -= 4)
            buf_.push_back(kHex[(value >> shift) & 0xF]);
    }

    // Field of `width` characters, text left-aligned.
    void PutLeft(std::string_view text, size_t width)
    {
        // Text longer than the width is written whole. Nothing is ever cut off.
        buf_.append(text);
        if (text.size() < width)
            buf_.append(width - text.size(), ' ');
    }

    uint64_t Written() const { return flushed_ + buf_.size(); }

    void FlushIfFull()
    {
        if (buf_.size() >= kBlock)
            Flush();
    }

    // A failed write exits, so flushed_ only ever counts bytes that fwrite accepted. clear keeps
    // the buffer's capacity for the next block.
    void Flush()
    {
        if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), file_) != buf_.size())
            WriteFailed();
        flushed_ += buf_.size();
        buf_.clear();
    }

    // fflush pushes out stdio's own buffer, and ferror also reports errors from earlier writes.
    // The file stays open; main closes it.
    void Close()
    {
        Flush();
        if (std::fflush(file_) != 0 || std::ferror(file_))
            WriteFailed();
    }

private:
    // 1 MiB. A gigabyte therefore leaves in about 1024 fwrite calls.
    static constexpr size_t kBlock = size_t{1} << 20;

    // Reports the errno left by fwrite or fflush and exits with status 1.
    [[noreturn]] static void WriteFailed()
    {
        std::fprintf(stderr, "sifteron-tracegen: writing failed: %s\n", std::strerror(errno));
        std::exit(1);
    }

    // Not owned. main opens and closes it.
    std::FILE* file_;
    std::string buf_;
    uint64_t flushed_ = 0;
};

// ---------------------------------------------------------------------------
// The clock of the trace

constexpr uint64_t kDayMs = 24ull * 3600 * 1000;
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// February is 28 days. day_ starts at 28 or below and can move forward by at most one day, so
// NextDay can only cross a month from February 28 to March 1.
constexpr uint32_t kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The pace of the trace with nothing scaled: the average number of
// microseconds a byte of output stands for (measured on generated traces).
constexpr uint64_t kNaturalUsPerByte = 195;
// A trace may use this much of the day; longer ones are compressed into it.
// Starting at 08:00-08:30 it leaves room for the pace to run over the estimate.
constexpr uint64_t kLongestTraceMs = 13ull * 3600 * 1000;

// Elapsed time since the first line, in microseconds so that compressed steps
// keep their fractions. Never passes `limitUs_`: without --midnight the stamps
// stop at 23:59:59.999 rather than wrap, and with it they wrap only once.
class TraceClock {
public:
    // For the 3 MiB default: 3,145,728 bytes times 195 µs is 613,416 ms of natural time, which is
    // under 13 h, so the scale stays at 65536. For 1 GiB the natural time is 209,379,655 ms. That
    // is compressed with scale16_ = 46,800,000 * 65536 / 209,379,655 = 14648, about 0.22 of
    // natural pace.
    TraceClock(Rng& rng, const Options& opt)
    {
        // Bytes times microseconds per byte, divided by 1000, gives the expected length in
        // milliseconds.
        const uint64_t naturalMs = opt.size * kNaturalUsPerByte / 1000;
        const uint64_t plannedMs = std::min(naturalMs, kLongestTraceMs);
        // scale16_ is a 16.16 fixed-point factor. The max with 1 keeps an enormous trace from
        // freezing the clock completely.
        scale16_ = naturalMs <= kLongestTraceMs
                       ? 65536
                       : std::max<uint64_t>(1, kLongestTraceMs * 65536 / naturalMs);
        if (opt.midnight) {
            // A third of the way in, so that even a short trace whose pace falls
            // behind the estimate still gets there.
            startMs_ = kDayMs - std::max<uint64_t>(plannedMs / 3, 1000);
            // Elapsed time stays under one full day, so the start plus elapsed time wraps at most
            // once.
            limitUs_ = (kDayMs - 1) * 1000;
        } else {
            // The extra draw happens only without --midnight. The flag therefore shifts every
            // later draw, not just the stamps.
            startMs_ = 8ull * 3600 * 1000 + rng.Below(1800) * 1000ull;
            // Chosen so that start plus elapsed time can never pass 23:59:59.999 of the first day.
            limitUs_ = (kDayMs - 1 - startMs_) * 1000;
        }
        // Drawn after the start time. Their position in the stream is fixed relative to the pools
        // built next.
        month_ = rng.Below(12);
        day_ = rng.Between(1, 28);
    }

    // Advances by `us` of natural time, compressed like the whole trace, but
    // by at least `minUs`.
    void Advance(uint64_t us, uint64_t minUs = 0)
    {
        // Natural microseconds times scale16_, shifted right by 16. At scale 14648, a 3000 µs step
        // becomes 3000 * 14648 >> 16 = 670 µs. minUs then lifts the step to any floor the caller
        // requires.
        const uint64_t step = std::max(us * scale16_ >> 16, minUs);
        // Saturates at the limit, so later lines share the final stamp instead of wrapping.
        elapsedUs_ = std::min(elapsedUs_ + step, limitUs_);
    }

    // "Mon DD hh:mm:ss.mmm"
    void PutStamp(Output& out) const
    {
        // Milliseconds since midnight of the first day. Fractions of a millisecond in elapsedUs_
        // are dropped only here.
        const uint64_t now = startMs_ + elapsedUs_ / 1000;
        uint32_t month = month_, day = day_;
        // The limit keeps now below two days, so one call to NextDay is enough.
        if (now >= kDayMs)
            NextDay(month, day);
        const uint64_t t = now % kDayMs;
        out.Put(kMonths[month]);
        out.Put(' ');
        out.PutPadded(day, 2);
        out.Put(' ');
        out.PutPadded(t / 3'600'000, 2);
        out.Put(':');
        out.PutPadded(t / 60'000 % 60, 2);
        out.Put(':');
        out.PutPadded(t / 1000 % 60, 2);
        out.Put('.');
        out.PutPadded(t % 1000, 3);
    }

private:
    static void NextDay(uint32_t& month, uint32_t& day)
    {
        if (++day > kMonthDays[month]) {
            day = 1;
            month = (month + 1) % 12;
        }
    }

    // Milliseconds after midnight of the first stamp's day.
    uint64_t startMs_ = 0;
    uint64_t elapsedUs_ = 0;
    uint64_t limitUs_ = 0;
    uint64_t scale16_ = 65536;  // 65536 = natural pace
    // Placeholder values; the constructor always overwrites month_ and day_.
    uint32_t month_ = 11;
    uint32_t day_ = 12;
};

// ---------------------------------------------------------------------------
// Pools of names

constexpr std::string_view kKnownFunctions[] = {
    "F4211FSEndDoc",      "B4200310",          "N0000563",          "X0010GetNextNumber",
    "GetPrice",           "F4211FSBeginDoc",   "F4211FSEditLine",   "B4000370",
    "N0000550",           "X4101ValidateItem", "F4311FSEditLine",   "B4000520",
    "F0911FSBeginDoc",    "CalculateTax",      "GetItemMasterDescUOM",
    "GetAuditInfo",       "B0000004",          "X0005GetUDC",       "F4311FSEndDoc",
    "ValidateAccountNumber"};

// SyntheticFunctionName concatenates verbs and nouns from these lists, so many combinations
// repeat. MakeFunctionPool redraws duplicates.
constexpr std::string_view kVerbs[] = {"Get",     "Validate", "Calculate", "Update",
                                       "Edit",    "Verify",   "Format",    "Retrieve",
                                       "Build",   "Check",    "Convert",   "Process",
                                       "Write",   "Clear",    "Load",      "Find"};
constexpr std::string_view kNouns[] = {
    "Price",  "Item",       "Account",   "Address",  "Branch",   "Lot",      "Location",
    "Tax",    "Currency",   "Order",     "Line",     "Ledger",   "Batch",    "Date",
    "Unit",   "Cost",       "Commitment", "Inventory", "Customer", "Supplier", "Status",
    "Document", "Balance",  "Quantity",  "Rate"};


// Below(6) splits the names into thirds and sixths. Two sixths are "B" or "N" plus seven digits,
// one sixth is "X" plus four digits plus verb and noun, one sixth is "F" plus digits plus "FS"
// plus verb and noun, and two sixths are verb and noun with an optional second noun. Example:
// Below(6) = 2 and Below(10000) = 42 give "X0042" followed by a verb and a noun.
std::string SyntheticFunctionName(Rng& rng)
{
    std::string name;
    switch (rng.Below(6)) {
    case 0:
    case 1:
        name = rng.Percent(60) ? "B" : "N";
        AppendDigits(name, rng.Below(10'000'000), 7);
        break;
    case 2:
        name = "X";
        AppendDigits(name, rng.Below(10'000), 4);
        name.append(rng.Pick(kVerbs)).append(rng.Pick(kNouns));
        break;
    case 3:
        name = "F";
        // Width 4 pads only the smallest values, so names run from "F1000" to "F99999".
        AppendDigits(name, rng.Between(1000, 99'999), 4);
        name.append("FS").append(rng.Pick(kVerbs)).append(rng.Pick(kNouns));
        break;
    default:
        name.append(rng.Pick(kVerbs)).append(rng.Pick(kNouns));
        if (rng.Percent(70))
            name.append(rng.Pick(kNouns));
        break;
    }
    return name;
}

// Returns exactly count distinct names. The known names come first, in their listed order, and
// Skewed favours the front of the pool, so they are the hot entries. A synthetic name that repeats
// one already taken is drawn again, and each retry spends more draws.
std::vector<std::string> MakeFunctionPool(Rng& rng, uint32_t count)
{
    std::vector<std::string> pool;
    std::unordered_set<std::string> seen;
    pool.reserve(count);
    for (std::string_view known : kKnownFunctions) {
        // With --functions below the number of known names, only that many of them are taken and
        // nothing is synthesized.
        if (pool.size() == count)
            break;
        pool.emplace_back(known);
        seen.emplace(known);
    }
    while (pool.size() < count) {
        std::string name = SyntheticFunctionName(rng);
        if (seen.insert(name).second)
            pool.push_back(std::move(name));
    }
    return pool;
}

// Owner and name are concatenated when printed. The prefix is glued in front of each column
// suffix.
struct Table {
    std::string name;    // F4211
    std::string owner;   // "PRODDTA.", "CRPCTL/", "SYS." or nothing
    std::string prefix;  // the two letters that start its column names
};

struct KnownTable {
    std::string_view name, owner, prefix;
};

// F00950 has an empty owner, so its SQL names the table bare.
constexpr KnownTable kKnownTables[] = {
    {"F4211", "PRODDTA.", "SD"}, {"F4201", "PRODDTA.", "SH"},  {"F4101", "PRODDTA.", "IM"},
    {"F00021", "CRPCTL/", "NL"}, {"F9860", "SYS.", "SI"},      {"F00950", "", "UL"},
    {"F4102", "PRODDTA.", "IB"}, {"F41021", "PRODDTA.", "LI"}, {"F0005", "CRPCTL/", "DR"},
    {"F0006", "PRODDTA.", "MC"}, {"F0101", "PRODDTA.", "AB"},  {"F4311", "PRODDTA.", "PD"},
    {"F0911", "PRODDTA.", "GL"}, {"F0411", "PRODDTA.", "RP"},  {"F0002", "CRPCTL/", "NN"},
    {"F4105", "PRODDTA.", "CO"}, {"F40205", "PRODDTA.", "LF"}, {"F98306", "SYS.", "PO"},
    {"F4301", "PRODDTA.", "PH"}, {"F0010", "CRPCTL/", "CC"}};

// Built the same way as the function pool: known tables first, then unique synthetic ones.
std::vector<Table> MakeTablePool(Rng& rng, uint32_t count)
{
    std::vector<Table> pool;
    std::unordered_set<std::string> seen;
    pool.reserve(count);
    for (const KnownTable& known : kKnownTables) {
        if (pool.size() == count)
            break;
        pool.push_back({std::string(known.name), std::string(known.owner), std::string(known.prefix)});
        seen.emplace(known.name);
    }
    while (pool.size() < count) {
        Table t;
        t.name = "F";
        // "F" plus a number from 1000 to 999,999. One name in eight also ends in "Z1" or "T".
        AppendDigits(t.name, rng.Between(1000, 999'999), 4);
        if (rng.OneIn(8))
            t.name.append(rng.OneIn(2) ? "Z1" : "T");
        // A repeated name is dropped before its owner and prefix are drawn, so a retry spends only
        // the name's draws.
        if (!seen.insert(t.name).second)
            continue;
        const uint32_t owner = rng.Below(100);
        // Below(100) gives owners of 85% "PRODDTA.", 10% "CRPCTL/" and 5% "SYS.". Synthetic tables
        // never get an empty owner.
        t.owner = owner < 85 ? "PRODDTA." : owner < 95 ? "CRPCTL/" : "SYS.";
        // Two random capital letters. Two tables may end up with the same prefix.
        t.prefix.push_back(static_cast<char>('A' + rng.Below(26)));
        t.prefix.push_back(static_cast<char>('A' + rng.Below(26)));
        pool.push_back(std::move(t));
    }
    return pool;
}

// The numeric flag decides how PutValue writes a value for this column.
struct Column {
    std::string_view suffix;
    bool numeric;
};

// Twenty-five suffixes. The column-list helpers take consecutive runs of them, wrapping around
// from a random start.
constexpr Column kColumns[] = {
    {"DOCO", true},  {"DCTO", false}, {"KCOO", false}, {"LNID", true},  {"ITM", true},
    {"LITM", false}, {"MCU", false},  {"AN8", true},   {"SHAN", true},  {"UORG", true},
    {"UPRC", true},  {"AEXP", true},  {"TRDJ", true},  {"UPMJ", true},  {"USER", false},
    {"PID", false},  {"JOBN", false}, {"NXTR", false}, {"LTTR", false}, {"LOCN", false},
    {"LOTN", false}, {"CRCD", false}, {"DSC1", false}, {"UOM", false},  {"LNTY", false}};

constexpr std::string_view kTextValues[] = {"SO", "00001", "         M30", "EA", "210",
                                            "JDE", "US", "A", "P4210", "ZJDE0001"};

// The text placed between the stamp and the message, built once in MakeThreads.
struct Thread {
    std::string field;  // "4512/3340 WRK:Starting jdeCallObject"
};

struct Application {
    std::string_view name, version;
};

constexpr Application kApplications[] = {{"P4210", "ZJDE0001"}, {"P42101", "ZJDE0001"},
                                         {"P4310", "ZJDE0001"},  {"P0411", "ZJDE0002"},
                                         {"P4101", "ZJDE0001"},  {"R42565", "XJDE0001"}};
constexpr std::string_view kUsers[] = {"JDE", "PSFT", "DEMO01", "JSMITH", "APCLERK"};

// The lower-case letters that start each name decide which kind of value DumpMember writes.
constexpr std::string_view kDumpMembers[] = {
    "mnOrderNumber",     "szOrderType",        "szOrderCompany",  "mnLineNumber",
    "mnShortItemNumber", "szItemNumber",       "szBranchPlant",   "cActionCode",
    "cErrorFlag",        "jdTransactionDate",  "mnQuantityOrdered", "mnUnitPrice",
    "szCurrencyCode",    "szUnitOfMeasure",    "idCacheCursor",   "szComputerID",
    "mnJobNumber",       "szProgramId",        "szUserId",        "cSuppressErrorMessage",
    "szErrorMessageID"};

constexpr std::string_view kDumpFrame =
    "**********************************************************************************";
// Keeps the frame line at the width that readers of the trace expect.
static_assert(kDumpFrame.size() == 82);

constexpr std::string_view kDataSource = "Business Data - PROD";
constexpr std::string_view kFetchOps[] = {"JDB_SelectKeyed", "JDB_Fetch", "JDB_FetchKeyed"};

// ---------------------------------------------------------------------------
// The trace

class TraceWriter {
public:
    // rng_ is declared before clock_, so the clock's constructor draws from an already seeded
    // generator. Reordering the members or the pool calls would change every trace for a seed.
    // opt_ and out_ are references, so both objects must outlive the writer.
    TraceWriter(const Options& opt, Output& out)
        : opt_(opt), out_(out), rng_(opt.seed), clock_(rng_, opt)
    {
        functions_ = MakeFunctionPool(rng_, opt.functions);
        tables_ = MakeTablePool(rng_, opt.tables);
        MakeThreads();
    }

    // Output may overshoot the size by the block that crosses it. The unwinding loop then writes
    // one return line, and possibly a dump, for each open frame.
    void Run()
    {
        while (out_.Written() < opt_.size)
            Step();
        while (!stack_.empty())
            ReturnFromCall();
        out_.Close();
    }

private:
    // function indexes functions_. level is the printed nesting level, starting at 1.
    // activitiesLeft counts the steps before the call returns. returnValue stays 0 unless
    // ErrorLines sets it.
    struct Frame {
        uint32_t function;
        uint32_t level;
        uint32_t activitiesLeft;
        uint32_t returnValue;
    };

    // NestingPercent drops by five points per level below kUsualDepth, falls to 3% up to kDeepest,
    // and reaches 0 there. Levels therefore never exceed 14.
    static constexpr uint32_t kUsualDepth = 8;
    static constexpr uint32_t kDeepest = 14;

    // ---- line framing ----------------------------------------------------

    void MakeThreads()
    {
        // All threads share one process number. There are two to four of them, and the first is
        // labelled as the main thread.
        const uint32_t pid = rng_.Between(1000, 9999);
        const uint32_t count = rng_.Between(2, 4);
        for (uint32_t i = 0; i < count; ++i) {
            Thread t;
            AppendDigits(t.field, pid, 1);
            t.field.push_back('/');
            AppendDigits(t.field, rng_.Between(1000, 9999), 1);
            t.field.append(i == 0 ? " MAIN_THREAD" : " WRK:Starting jdeCallObject");
            threads_.push_back(std::move(t));
        }
    }

    // Only the mixed form spends a draw, one per line. Tab and dash spend none.
    bool DashFormNow()
    {
        switch (opt_.form) {
        case Form::Tab:
            return false;
        case Form::Dash:
            return true;
        case Form::Mixed:
            return rng_.OneIn(2);
        }
        return false;
    }

    // Everything up to the message: stamp, separators and the two characters
    // the optimizer drops together with them.
    void BeginTimed()
    {
        // Most lines of a client trace share their millisecond with a
        // neighbour; some wait a few dozen.
        clock_.Advance(rng_.Percent(70) ? rng_.Below(3000) : rng_.Below(50'000));
        // The clock advances before the stamp is printed, so a stamp never runs backwards.
        clock_.PutStamp(out_);
        // thread_ changes only in OutsideCalls, so every line inside one call chain carries the
        // same thread.
        const std::string& field = threads_[thread_].field;
        if (DashFormNow()) {
            // Dash form: " - ", the thread, then TAB and "- " before the message.
            out_.Put(" - ");
            out_.Put(field);
            out_.Put("\t- ");
        } else {
            out_.Put('\t');
            out_.Put(field);
            // Tab form normally ends in TAB and two blanks. One line in eight, unless --plain,
            // uses "\t- " as in the dash form.
            out_.Put(!opt_.plain && rng_.OneIn(8) ? "\t- " : "\t  ");
        }
    }

    // Without --plain, one line in 400 ends in a bare LF, and one CR LF ending in 3000 is followed
    // by an empty line.
    void EndLine()
    {
        if (!opt_.plain && rng_.OneIn(400)) {
            out_.Put('\n');
        } else {
            out_.Put("\r\n");
            if (!opt_.plain && rng_.OneIn(3000))
                out_.Put("\r\n");
        }
        // Flushing only here keeps every write on a line boundary, which is what lets Output's
        // buffer pass its block size by one line.
        out_.FlushIfFull();
    }

    // A complete stamped line with a fixed message.
    void Timed(std::string_view message)
    {
        BeginTimed();
        out_.Put(message);
        EndLine();
    }

    // No stamp and no thread field: used for continuation lines such as dump frames.
    void Untimed(std::string_view text)
    {
        out_.Put(text);
        EndLine();
    }

    // A message separator that is sometimes a TAB, which messages may hold.
    void PutGap()
    {
        // One gap in 40 is a TAB, unless --plain is given.
        out_.Put(!opt_.plain && rng_.OneIn(40) ? '\t' : ' ');
    }

    // ---- pools -----------------------------------------------------------

    uint32_t PickFunction() { return rng_.Skewed(static_cast<uint32_t>(functions_.size())); }
    // A free pick that ignores the fanout. Callers that use it are never tied to the running
    // function's table set.
    const Table& PickTable() { return tables_[rng_.Skewed(static_cast<uint32_t>(tables_.size()))]; }

    // Real code calls the same few functions and reads the same few tables
    // each time it runs, so the running function's k-th callee (or table) is
    // fixed: drawn once from its number, the choice of k and the seed. The
    // main random stream takes exactly as many draws as a free pick would, so
    // a trace keeps its shape (lines, calls, statements) whatever the fanout.
    // Outside any call, or with no fanout, the pick is free.
    enum class Edge : uint32_t { Callee, Table };
    // Inside a call with a fanout, k is a slot number. A separate generator seeded from (seed,
    // calling function, k, kind) always maps that slot to the same pool index. So one function
    // reaches at most fanout distinct entries of each kind.
    uint32_t PickOf(Edge kind, size_t count)
    {
        const auto n = static_cast<uint32_t>(count);
        if (opt_.fanout == 0 || stack_.empty())
            return rng_.Skewed(n);
        // Skewed costs the same two or four draws whatever its bound is. Drawing k from the main
        // stream therefore keeps it in step with a free pick.
        const uint32_t k = rng_.Skewed(opt_.fanout);
        // kind sits in bits 0-1, k in bits 2-21 (k < 10^6) and the function index in bits 32-52 (<
        // 2×10^6). Different triples therefore give different seeds for one --seed.
        Rng edge(opt_.seed ^ (uint64_t{stack_.back().function} << 32) ^ (uint64_t{k} << 2) ^
                 static_cast<uint32_t>(kind));
        return edge.Skewed(n);
    }

    // For example "PRODDTA.F4211", "CRPCTL/F00021", or the bare name when the owner is empty.
    void PutTableName(const Table& t)
    {
        out_.Put(t.owner);
        out_.Put(t.name);
    }

    // Prefix and suffix together, so table prefix "SD" with column DOCO gives "SDDOCO".
    void PutColumn(const Table& t, const Column& c)
    {
        out_.Put(t.prefix);
        out_.Put(c.suffix);
    }

    // Numeric columns get 1 to 999,999 with six zero decimals, such as "4711.000000". Text columns
    // get a quoted pick from kTextValues.
    void PutValue(const Column& c)
    {
        if (c.numeric) {
            out_.PutNumber(rng_.Between(1, 999'999));
            out_.Put(".000000");
        } else {
            out_.Put('\'');
            out_.Put(rng_.Pick(kTextValues));
            out_.Put('\'');
        }
    }

    // ---- the walk --------------------------------------------------------

    void Step()
    {
        // Each step does exactly one unit of work: one outside event, one return, or one activity
        // of the innermost call.
        if (stack_.empty()) {
            OutsideCalls();
            return;
        }
        Frame& top = stack_.back();
        // A frame created with zero activities returns on the very next step.
        if (top.activitiesLeft == 0) {
            ReturnFromCall();
            return;
        }
        // The counter is decremented before InsideCall runs. InsideCall may push a new frame and
        // reallocate stack_, which would leave `top` dangling.
        --top.activitiesLeft;
        InsideCall(top.level);
    }

    // Below(100) splits the outcomes: 8% pause and thread switch, 52% top-level call, 20% select,
    // 12% bookkeeping, 8% form event.
    void OutsideCalls()
    {
        const uint32_t r = rng_.Below(100);
        if (r < 8) {
            // The user thinks, then the next event runs on some thread.
            clock_.Advance(rng_.Between(1, 10) * 1'000'000ull);
            thread_ = rng_.Below(static_cast<uint32_t>(threads_.size()));
            NeutralLine();
        } else if (r < 60) {
            // The application and user are fixed for the whole top-level call, and nested calls
            // reuse them in their lines.
            app_ = rng_.Below(static_cast<uint32_t>(std::size(kApplications)));
            user_ = rng_.Below(static_cast<uint32_t>(std::size(kUsers)));
            CallFunction(1);
        } else if (r < 80) {
            SelectBlock();
        } else if (r < 92) {
            Bookkeeping();
        } else {
            NeutralLine();
        }
    }

    // Level 1 nests 40% of the time and level 7 10%. Levels 8 to 13 nest 3% of the time, and level
    // 14 never does.
    uint32_t NestingPercent(uint32_t level)
    {
        if (level < kUsualDepth)
            return 45 - 5 * level;
        return level < kDeepest ? 3 : 0;
    }

    void InsideCall(uint32_t level)
    {
        if (rng_.Percent(NestingPercent(level))) {
            CallFunction(level + 1);
            return;
        }
        // Used when the call does not nest: 50% select, 13% cache, 10% change, 12% bookkeeping, 2%
        // error, 13% form event.
        const uint32_t r = rng_.Below(100);
        if (r < 50)
            SelectBlock();
        else if (r < 63)
            CacheLines();
        else if (r < 73)
            ChangeStatement();
        else if (r < 85)
            Bookkeeping();
        else if (r < 87)
            ErrorLines();
        else
            NeutralLine();
    }

    // ---- business functions ------------------------------------------------

    void CallFunction(uint32_t level)
    {
        // Picked before the new frame is pushed, so the edge is seeded from the caller's function.
        // A top-level call picks freely.
        const uint32_t function = PickOf(Edge::Callee, functions_.size());
        const std::string& name = functions_[function];
        // One call in ten is preceded by a cache line. One in four of those reports a miss.
        if (rng_.OneIn(10)) {
            BeginTimed();
            out_.Put(rng_.OneIn(4) ? "Object cache miss for business function "
                                   : "Object cache hit for business function ");
            out_.Put(name);
            EndLine();
        }
        BeginTimed();
        out_.Put("Calling Business function ");
        out_.Put(name);
        // Below 15 prints empty application fields. From 15 to 49 a " from" clause is added before
        // the user and application, and from 50 up the clause is left out.
        const uint32_t form = rng_.Below(100);
        if (form < 15) {
            out_.Put(". Application Name [ ], Version [ ]");
        } else {
            if (form < 50) {
                out_.Put(" from ");
                // Inside a call, this names the real caller. Outside any call, it spends an extra
                // draw on a random name.
                out_.Put(stack_.empty() ? functions_[PickFunction()] : functions_[stack_.back().function]);
            }
            out_.Put(" for ");
            out_.Put(kUsers[user_]);
            out_.Put(". Application Name [");
            out_.Put(kApplications[app_].name);
            out_.Put("], Version [");
            out_.Put(kApplications[app_].version);
            out_.Put(']');
        }
        PutLevel(level);
        EndLine();
        if (rng_.OneIn(6))
            DumpBlock(name);
        // Zero to five activities before the return. A nonzero return value can only come from a
        // later ErrorLines.
        stack_.push_back({function, level, rng_.Below(6), 0});
    }

    void ReturnFromCall()
    {
        // Copied, because pop_back destroys the element a reference would point to.
        const Frame frame = stack_.back();
        stack_.pop_back();
        const std::string& name = functions_[frame.function];
        BeginTimed();
        out_.Put("Return value is ");
        out_.PutNumber(frame.returnValue);
        out_.Put(" for ");
        out_.Put(name);
        out_.Put('.');
        PutLevel(frame.level);
        EndLine();
        // A dump follows one return in twelve, against one call in six.
        if (rng_.OneIn(12))
            DumpBlock(name);
    }

    void PutLevel(uint32_t level)
    {
        out_.Put(" (BSFNLevel = ");
        out_.PutNumber(level);
        out_.Put(')');
    }

    // Untimed, from the first frame line to the fourth.
    void DumpBlock(std::string_view name)
    {
        Untimed(kDumpFrame);
        out_.Put("*** Start dumping data structure for business function ");
        out_.Put(name);
        EndLine();
        Untimed(kDumpFrame);
        // Three to ten consecutive members out of 21, wrapping from a random start, so no member
        // appears twice in one dump.
        const uint32_t members = rng_.Between(3, 10);
        const uint32_t first = rng_.Below(static_cast<uint32_t>(std::size(kDumpMembers)));
        for (uint32_t i = 0; i < members; ++i)
            DumpMember(kDumpMembers[(first + i) % std::size(kDumpMembers)]);
        Untimed(kDumpFrame);
        out_.Put("   Members dumped: ");
        out_.PutNumber(members);
        EndLine();
        if (rng_.OneIn(2)) {
            out_.Put("   Structure size: ");
            // Four to 256 times eight gives sizes from 32 to 2048 bytes, always multiples of
            // eight.
            out_.PutNumber(rng_.Between(4, 256) * 8);
            out_.Put(" bytes");
            EndLine();
        }
        Untimed(kDumpFrame);
    }

    // Prefixes "mn" and "id" give a number below 100,000, "jd" gives a month/day date, a leading
    // "c" gives "1" one time in three and a blank otherwise, and every other member gets a text
    // value.
    void DumpMember(std::string_view member)
    {
        out_.Put("   ");
        // The longest member name has 21 characters, so every '[' lines up in column 27.
        out_.PutLeft(member, 23);
        out_.Put('[');
        if (member.starts_with("mn") || member.starts_with("id")) {
            out_.PutNumber(rng_.Below(100'000));
        } else if (member.starts_with("jd")) {
            out_.PutPadded(rng_.Between(1, 12), 2);
            out_.Put('/');
            out_.PutPadded(rng_.Between(1, 28), 2);
            out_.Put("/2023");
        } else if (member.starts_with("c")) {
            out_.Put(rng_.OneIn(3) ? "1" : " ");
        } else {
            out_.Put(rng_.Pick(kTextValues));
        }
        out_.Put(']');
        EndLine();
    }

    // ---- SQL ----------------------------------------------------------------

    void SelectBlock()
    {
        // Goes through PickOf, so within a call only the function's fixed tables are selected.
        const Table& t = tables_[PickOf(Edge::Table, tables_.size())];
        // The low 32 bits of one draw serve as the request handle. The handle is printed in hex on
        // the init, fetch, close and free lines, tying one statement's lines together.
        const uint32_t request = static_cast<uint32_t>(rng_.Next());
        if (rng_.Percent(60)) {
            TableNoise("Entering JDB_OpenTable( Table = ", t, ")");
            if (rng_.Percent(30))
                ConfigManagerLine(t);
            if (rng_.Percent(20)) {
                BeginTimed();
                out_.Put("Opening table ");
                out_.Put(t.name);
                out_.Put(" in data source ");
                out_.Put(kDataSource);
                EndLine();
            }
            TableNoise("Exiting JDB_OpenTable with Success(Table = ", t, ")");
        }
        if (rng_.Percent(40)) {
            Timed("Entering JDB_SetSelection");
            Timed("Exiting JDB_SetSelection with Success");
        }
        const std::string_view operation = rng_.Pick(kFetchOps);
        BeginTimed();
        out_.Put("Entering ");
        out_.Put(operation);
        EndLine();
        if (rng_.Percent(50))
            RequestLine("ORACLE DBInitRequest (hRequest ", request, ") on connection 1");
        SelectStatement(t);
        const uint32_t noise = rng_.Between(1, 3);
        for (uint32_t i = 0; i < noise; ++i)
            FetchNoise(request);
        // The database takes its time; now and then a slow statement.
        clock_.Advance(rng_.OneIn(200) ? rng_.Between(500, 5000) * 1000ull : rng_.Below(30'000), 1000);
        // 80% of blocks end with a fetched record, the rest with no data.
        if (rng_.Percent(80))
            RequestLine("Fetched the record (hRequest ", request, ")");
        else
            Timed("No More Data found.");
        BeginTimed();
        out_.Put("Exiting ");
        out_.Put(operation);
        out_.Put(" with Success");
        EndLine();
        // Half the blocks also close the table and write the handle on the closing line.
        if (rng_.Percent(50)) {
            TableNoise("Entering JDB_CloseTable( Table = ", t, ")");
            BeginTimed();
            out_.Put("Closing table ");
            out_.Put(t.name);
            out_.Put(" (hRequest ");
            out_.PutHex8(request);
            out_.Put(')');
            EndLine();
            TableNoise("Exiting JDB_CloseTable with Success(Table = ", t, ")");
            if (rng_.Percent(30))
                RequestLine("ORACLE DBFreeRequest (hRequest ", request, ")");
        }
    }

    // Prints the bare table name between two fixed texts; the owner is left out.
    void TableNoise(std::string_view before, const Table& t, std::string_view after)
    {
        BeginTimed();
        out_.Put(before);
        out_.Put(t.name);
        out_.Put(after);
        EndLine();
    }

    void RequestLine(std::string_view before, uint32_t request, std::string_view after)
    {
        BeginTimed();
        out_.Put(before);
        out_.PutHex8(request);
        out_.Put(after);
        EndLine();
    }

    void ConfigManagerLine(const Table& t)
    {
        BeginTimed();
        out_.Put("Object Config Manager: ");
        out_.Put(t.name);
        out_.Put(" found in data source ");
        out_.Put(kDataSource);
        EndLine();
    }

    // Below(4) picks one of four equally likely forms: a row-fetched line, a usage line, a
    // data-pointer line, or an enter/exit pair.
    void FetchNoise(uint32_t request)
    {
        switch (rng_.Below(4)) {
        case 0:
            RequestLine("ORACLE DBFetch (hRequest ", request, ") fetched 1 row");
            break;
        case 1:
            UsageLine();
            break;
        case 2:
            DataPointerLine();
            break;
        default:
            Timed("Entering JDB_Fetch");
            Timed("Exiting JDB_Fetch with Success");
            break;
        }
    }

    // The gaps may be TABs, so readers must allow a TAB inside this message.
    void UsageLine()
    {
        BeginTimed();
        out_.Put("ORACLE usage (hConnect 1):");
        PutGap();
        out_.Put("cursors ");
        out_.PutNumber(rng_.Between(1, 60));
        PutGap();
        out_.Put("statements ");
        out_.PutNumber(rng_.Between(1, 400));
        EndLine();
    }

    void DataPointerLine()
    {
        BeginTimed();
        // Releases are one line in three, gets the other two. The pointer value is one fresh draw
        // in hex.
        out_.Put(rng_.OneIn(3) ? "ReleaseDataPointer (" : "GetDataPointer (");
        out_.PutHex8(static_cast<uint32_t>(rng_.Next()));
        out_.Put(')');
        EndLine();
    }

    // Double or single blanks around keywords, as different clients write them.
    void SelectStatement(const Table& t)
    {
        const bool wide = rng_.OneIn(2);
        const std::string_view gap = wide ? "  " : " ";
        BeginTimed();
        // Drawn even when the long statement below wins, so the long case does not shift the rest
        // of the stream. The long-statement draw itself happens only without --plain.
        const uint32_t shape = rng_.Below(100);
        // One statement in 1500 becomes a long one, overriding the shape. Otherwise the shape
        // splits 45% SELECT *, 30% column list, 13% COUNT(*) and 12% FOR UPDATE.
        if (!opt_.plain && rng_.OneIn(1500)) {
            LongSelect(t, gap);
        } else if (shape < 45) {
            out_.Put("SELECT");
            out_.Put(gap);
            out_.Put('*');
            out_.Put(gap);
            out_.Put("FROM ");
            PutTableName(t);
            PutWhere(t, gap);
            if (rng_.Percent(50)) {
                out_.Put(gap);
                out_.Put("ORDER BY ");
                PutColumn(t, rng_.Pick(kColumns));
                out_.Put(" ASC");
            }
        } else if (shape < 75) {
            out_.Put("SELECT ");
            PutColumnList(t, rng_.Between(2, 12));
            out_.Put(gap);
            out_.Put("FROM ");
            PutTableName(t);
            PutWhere(t, gap);
        } else if (shape < 88) {
            out_.Put("SELECT COUNT(*) FROM ");
            PutTableName(t);
            if (rng_.Percent(40))
                PutWhere(t, gap);
        } else {
            out_.Put("SELECT");
            out_.Put(gap);
            out_.Put('*');
            out_.Put(gap);
            out_.Put("FROM ");
            PutTableName(t);
            PutWhere(t, gap);
            out_.Put(gap);
            out_.Put("FOR UPDATE OF ");
            PutColumnList(t, rng_.Between(1, 3));
        }
        EndLine();
    }

    // Consecutive columns starting at a random index. Counts up to 12 out of 25 never repeat a
    // column.
    void PutColumnList(const Table& t, uint32_t count)
    {
        const uint32_t first = rng_.Below(static_cast<uint32_t>(std::size(kColumns)));
        for (uint32_t i = 0; i < count; ++i) {
            if (i > 0)
                out_.Put(", ");
            PutColumn(t, kColumns[(first + i) % std::size(kColumns)]);
        }
    }

    // For example " WHERE ( SDDOCO = 123.000000 AND SDDCTO = 'SO' )". There are one to three terms
    // on consecutive columns, each valued to match its column's type.
    void PutWhere(const Table& t, std::string_view gap)
    {
        out_.Put(gap);
        out_.Put("WHERE");
        out_.Put(gap);
        out_.Put("( ");
        const uint32_t terms = rng_.Between(1, 3);
        const uint32_t first = rng_.Below(static_cast<uint32_t>(std::size(kColumns)));
        for (uint32_t i = 0; i < terms; ++i) {
            if (i > 0)
                out_.Put(" AND ");
            const Column& c = kColumns[(first + i) % std::size(kColumns)];
            PutColumn(t, c);
            out_.Put(" = ");
            PutValue(c);
        }
        out_.Put(" )");
    }

    // Several thousand characters: a huge column list or a huge IN list.
    void LongSelect(const Table& t, std::string_view gap)
    {
        // The column branch names 400 to 900 columns. The index divided by 25 is appended to keep
        // them apart, so column 27 is the prefix plus "KCOO1".
        out_.Put("SELECT ");
        if (rng_.OneIn(2)) {
            const uint32_t count = rng_.Between(400, 900);
            for (uint32_t i = 0; i < count; ++i) {
                if (i > 0)
                    out_.Put(',');
                out_.Put(t.prefix);
                out_.Put(kColumns[i % std::size(kColumns)].suffix);
                out_.PutNumber(i / std::size(kColumns));
            }
            out_.Put(gap);
            out_.Put("FROM ");
            PutTableName(t);
            PutWhere(t, gap);
        } else {
            out_.Put('*');
            out_.Put(gap);
            out_.Put("FROM ");
            PutTableName(t);
            out_.Put(gap);
            out_.Put("WHERE");
            out_.Put(gap);
            out_.Put("( ");
            out_.Put(t.prefix);
            out_.Put("DOCO IN (");
            // 300 to 800 values, each written like "123.000000" and separated by ", ".
            const uint32_t count = rng_.Between(300, 800);
            for (uint32_t i = 0; i < count; ++i) {
                if (i > 0)
                    out_.Put(", ");
                out_.PutNumber(rng_.Between(1, 999'999));
                out_.Put(".000000");
            }
            out_.Put(") )");
        }
    }

    // UPDATE, INSERT and DELETE statements stay in the log but are not analysed.
    void ChangeStatement()
    {
        // A free pick, so changes may touch tables outside the function's fixed set.
        const Table& t = PickTable();
        // 0 is update, 1 is insert and 2 is delete. The same index chooses the operation name on
        // the entering and exiting lines.
        const uint32_t kind = rng_.Below(3);
        static constexpr std::string_view kOps[] = {"JDB_UpdateTable", "JDB_InsertTable", "JDB_DeleteTable"};
        BeginTimed();
        out_.Put("Entering ");
        out_.Put(kOps[kind]);
        out_.Put("( Table = ");
        out_.Put(t.name);
        out_.Put(')');
        EndLine();
        BeginTimed();
        if (kind == 0) {
            out_.Put("UPDATE ");
            PutTableName(t);
            out_.Put(" SET ");
            const uint32_t count = rng_.Between(1, 4);
            const uint32_t first = rng_.Below(static_cast<uint32_t>(std::size(kColumns)));
            for (uint32_t i = 0; i < count; ++i) {
                const Column& c = kColumns[(first + i) % std::size(kColumns)];
                if (i > 0)
                    out_.Put(", ");
                PutColumn(t, c);
                out_.Put(" = ");
                PutValue(c);
            }
            // Change statements always use single blanks around WHERE.
            PutWhere(t, " ");
        } else if (kind == 1) {
            out_.Put("INSERT INTO ");
            PutTableName(t);
            out_.Put(" ( ");
            const uint32_t count = rng_.Between(2, 8);
            // The column list and the value list share count and start, so each value matches its
            // column's numeric flag.
            const uint32_t first = rng_.Below(static_cast<uint32_t>(std::size(kColumns)));
            for (uint32_t i = 0; i < count; ++i) {
                if (i > 0)
                    out_.Put(", ");
                PutColumn(t, kColumns[(first + i) % std::size(kColumns)]);
            }
            out_.Put(" ) VALUES ( ");
            for (uint32_t i = 0; i < count; ++i) {
                if (i > 0)
                    out_.Put(", ");
                PutValue(kColumns[(first + i) % std::size(kColumns)]);
            }
            out_.Put(" )");
        } else {
            out_.Put("DELETE FROM ");
            PutTableName(t);
            PutWhere(t, " ");
        }
        EndLine();
        // In 30% of cases a usage line appears between the statement and its exit.
        if (rng_.Percent(30))
            UsageLine();
        BeginTimed();
        out_.Put("Exiting ");
        out_.Put(kOps[kind]);
        out_.Put(" with Success(Table = ");
        out_.Put(t.name);
        out_.Put(')');
        EndLine();
    }

    // ---- everything else ------------------------------------------------------

    void CacheLines()
    {
        // One to three cache lines, all for the same table.
        const Table& t = PickTable();
        const uint32_t count = rng_.Between(1, 3);
        for (uint32_t i = 0; i < count; ++i) {
            BeginTimed();
            switch (rng_.Below(3)) {
            case 0:
                out_.Put("Cache hit for ");
                out_.Put(t.name);
                out_.Put(" (index ");
                out_.PutNumber(rng_.Between(1, 4));
                out_.Put(')');
                break;
            case 1:
                out_.Put("Cache miss for ");
                out_.Put(t.name);
                out_.Put(" (index 1), reading the table");
                break;
            default:
                // The hex handle is a fresh draw each time and is not tied to any other line.
                out_.Put(rng_.OneIn(2) ? "JDECACHE jdeCacheFetch(hCache " : "JDECACHE jdeCacheAdd(hCache ");
                out_.PutHex8(static_cast<uint32_t>(rng_.Next()));
                out_.Put(") records ");
                out_.PutNumber(rng_.Below(500));
                break;
            }
            EndLine();
        }
    }

    void Bookkeeping()
    {
        // Below(5) picks one of five equally likely bookkeeping forms.
        switch (rng_.Below(5)) {
        case 0:
            ConfigManagerLine(PickTable());
            break;
        case 1:
            UsageLine();
            break;
        case 2:
            DataPointerLine();
            break;
        case 3:
            Timed("Entering JDB_InitBhvr");
            Timed("Exiting JDB_InitBhvr with Success");
            break;
        default:
            Timed("Entering JDB_GetTableColInfo");
            Timed("Exiting JDB_GetTableColInfo with Success");
            break;
        }
    }

    // Errors must stay visible; one makes the function return non-zero.
    void ErrorLines()
    {
        // The table is chosen once and named on all three lines.
        const Table& t = PickTable();
        static constexpr std::string_view kCodes[] = {"JDB9900401", "JDB9900310", "JDB9909002"};
        BeginTimed();
        out_.Put(rng_.Pick(kCodes));
        out_.Put(" - Failed to ");
        out_.Put(rng_.OneIn(2) ? "fetch from table " : "update table ");
        out_.Put(t.name);
        EndLine();
        // An indented continuation without a stamp, between the two stamped error lines.
        out_.Put("    Data source ");
        out_.Put(kDataSource);
        out_.Put(", owner ");
        out_.Put(t.owner.empty() ? std::string_view("(none)") : std::string_view(t.owner));
        EndLine();
        BeginTimed();
        out_.Put("ERROR: ");
        out_.Put(rng_.OneIn(2) ? "record not found in " : "record locked in ");
        out_.Put(t.name);
        EndLine();
        // Three errors in four set 1 and the rest set 2. A later error in the same call overwrites
        // the earlier value.
        if (!stack_.empty())
            stack_.back().returnValue = rng_.OneIn(4) ? 2 : 1;
    }

    void NeutralLine()
    {
        // A form name and an event, each picked uniformly, with a gap that may be a TAB.
        static constexpr std::string_view kEvents[] = {"Button Clicked", "Row Exited", "Grid Record Is Fetched",
                                                       "Dialog Is Initialized", "Post Dialog Is Initialized"};
        static constexpr std::string_view kForms[] = {"W4210A", "W42101D", "W4310A", "W0411A", "W4101E"};
        BeginTimed();
        out_.Put("Form ");
        out_.Put(rng_.Pick(kForms));
        out_.Put(":");
        PutGap();
        out_.Put("event ");
        out_.Put(rng_.Pick(kEvents));
        EndLine();
    }

    const Options& opt_;
    Output& out_;
    // Shared by the clock's constructor, the pools and the whole walk. Every draw in the file
    // passes through it except those made by PickOf's edge generators.
    Rng rng_;
    TraceClock clock_;
    std::vector<std::string> functions_;
    std::vector<Table> tables_;
    std::vector<Thread> threads_;
    // The open calls, innermost last. Step and Run pop them one per return line.
    std::vector<Frame> stack_;
    // Indexes threads_. It changes only during outside pauses.
    uint32_t thread_ = 0;
    // Indexes kApplications and kUsers. Both are set for each top-level call and reused in nested
    // calls.
    uint32_t app_ = 0;
    uint32_t user_ = 0;
};

}  // namespace

// Exits with 0 on success, 1 when the output cannot be opened, written or closed, and 2, from
// ParseOptions, for bad arguments.
int main(int argc, char** argv)
{
    const Options opt = ParseOptions(argc, argv);
    std::FILE* file = stdout;
    if (!opt.outFile.empty()) {
        // Binary mode writes the CR LF and bare LF endings byte for byte.
        file = std::fopen(opt.outFile.c_str(), "wb");
        if (file == nullptr) {
            std::fprintf(stderr, "sifteron-tracegen: cannot write %s: %s\n", opt.outFile.c_str(),
                         std::strerror(errno));
            return 1;
        }
    } else {
#ifdef _WIN32
        // Without binary mode, the Windows C runtime would turn each LF on standard output into CR
        // LF. That would change the bytes and break the same-seed, same-file promise.
        _setmode(_fileno(stdout), _O_BINARY);
#endif
    }
    Output out(file);
    // Run ends with Output::Close, so every byte has reached the FILE by the time fclose runs.
    TraceWriter(opt, out).Run();
    // Standard output is left open. Only a file opened here is closed, and a failed close still
    // counts as a failure.
    if (file != stdout && std::fclose(file) != 0) {
        std::fprintf(stderr, "sifteron-tracegen: cannot close %s\n", opt.outFile.c_str());
        return 1;
    }
    return 0;
}

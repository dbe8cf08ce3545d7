#include "optimize/LiteralScanner.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <map>

#include "optimize/LiteralScannerSteps.h"

void LiteralScanner::Add(std::string_view literal, uint32_t tags) {
    if (literal.empty()) return;
    Literal entry;
    entry.text.assign(literal);
    entry.tags = tags;
    literals_.push_back(std::move(entry));
}

// How often each run of bytes occurs in a sample of the text to be scanned,
// by a hash of the run (collisions only make a run look more common).
class RunCounts {
public:
    static constexpr size_t kSlots = 4096;  // enough to tell rare runs from common ones

    RunCounts(std::string_view sample, size_t length) : counts_(kSlots), length_(length) {
        for (size_t at = 0; at + length <= sample.size(); ++at) ++counts_[Slot(sample.substr(at, length))];
    }

    uint32_t Count(std::string_view run) const { return counts_[Slot(run)]; }

private:
    size_t Slot(std::string_view run) const {
        uint32_t hash = 2166136261u;
        for (size_t k = 0; k < length_; ++k) hash = (hash ^ static_cast<unsigned char>(run[k])) * 16777619u;
        return hash & (kSlots - 1);
    }

    std::vector<uint32_t> counts_;
    size_t length_;
};

namespace {

// How often a byte is expected in trace text, roughly: blanks and small
// letters everywhere, capitals and digits less, most punctuation rarely.
int ByteCommonness(unsigned char byte) {
    if (byte == ' ') return 20;
    if (byte >= 'a' && byte <= 'z') return 10;
    if (byte == '\t') return 8;
    if (byte >= '0' && byte <= '9') return 6;
    if (byte == '.' || byte == ',' || byte == ':' || byte == '(' || byte == ')' || byte == '=' || byte == '-' ||
        byte == '/') {
        return 5;
    }
    if (byte >= 'A' && byte <= 'Z') return 3;
    return 1;
}

// The start of the window of `length` bytes seen least often in the sample,
// then made of the least common bytes, so that few places in a line look like
// the literal.
size_t RarestWindow(const std::string& text, size_t length, const RunCounts& counts) {
    size_t best = 0;
    uint64_t bestScore = UINT64_MAX;
    size_t runEnd = 0;  // the end of the run of equal bytes that `at` lies in
    for (size_t at = 0; at + length <= text.size(); ++at) {
        if (at >= runEnd) runEnd = std::min(text.size(), text.find_first_not_of(text[at], at));
        // A run of one byte ("***") stands at every place of a longer run in
        // the text: it is taken only when the literal offers nothing else.
        const bool run = length > 1 && runEnd >= at + length;
        uint64_t score = (uint64_t{run} << 48) + (uint64_t{counts.Count(std::string_view(text).substr(at, length))} << 16);
        for (size_t k = 0; k < length; ++k) score += ByteCommonness(static_cast<unsigned char>(text[at + k]));
        if (score < bestScore) {
            bestScore = score;
            best = at;
        }
    }
    return best;
}

}  // namespace

namespace {

// The nibbles a bucket's fingerprints allow at each position; a byte passes
// a position when its low and its high nibble are both allowed there.
struct BucketNibbles {
    uint16_t low[3] = {};
    uint16_t high[3] = {};

    bool Empty() const { return low[0] == 0; }

    // How many byte triples pass all positions: the false candidates a
    // bucket lets through grow with it.
    uint64_t Passing(size_t length) const {
        uint64_t product = 1;
        for (size_t k = 0; k < length; ++k) {
            product *= static_cast<uint64_t>(std::popcount(low[k])) * std::popcount(high[k]);
        }
        return Empty() ? 0 : product;
    }

    BucketNibbles With(std::string_view print) const {
        BucketNibbles next = *this;
        for (size_t k = 0; k < print.size(); ++k) {
            const auto byte = static_cast<unsigned char>(print[k]);
            next.low[k] = static_cast<uint16_t>(next.low[k] | (1u << (byte & 15)));
            next.high[k] = static_cast<uint16_t>(next.high[k] | (1u << (byte >> 4)));
        }
        return next;
    }
};

}  // namespace

// Literals with one fingerprint share a bucket; the most frequent fingerprints
// are placed first, each in the bucket that lets the fewest extra byte
// triples through.
void LiteralScanner::AssignBuckets(const RunCounts& counts) {
    std::map<std::string_view, std::vector<uint32_t>> groups;
    for (uint32_t i = 0; i < literals_.size(); ++i) {
        groups[std::string_view(literals_[i].text).substr(literals_[i].offset, fingerprint_)].push_back(i);
    }
    std::vector<std::pair<std::string_view, std::vector<uint32_t>>> ordered(groups.begin(), groups.end());
    std::stable_sort(ordered.begin(), ordered.end(), [&counts](const auto& a, const auto& b) {
        return counts.Count(a.first) > counts.Count(b.first);
    });

    bucketTags_.fill(0);
    std::memset(lo_, 0, sizeof lo_);
    std::memset(hi_, 0, sizeof hi_);
    // A fingerprint that is a run of one byte matches all along a longer run
    // in the text ("***" in a row of asterisks); alone in its bucket, the
    // bucket drops out of a line's scan once its literals are found.
    std::stable_partition(ordered.begin(), ordered.end(), [](const auto& group) {
        return group.first.find_first_not_of(group.first.front()) == std::string_view::npos;
    });
    BucketNibbles nibbles[kBuckets];
    bool alone[kBuckets] = {};
    for (const auto& [print, members] : ordered) {
        const bool run = print.size() > 1 && print.find_first_not_of(print.front()) == std::string_view::npos;
        int best = 0;
        uint64_t bestGrowth = UINT64_MAX;
        for (int bucket = 0; bucket < kBuckets; ++bucket) {
            if (alone[bucket] || (run && !nibbles[bucket].Empty())) continue;
            const uint64_t growth =
                nibbles[bucket].With(print).Passing(fingerprint_) - nibbles[bucket].Passing(fingerprint_);
            if (growth < bestGrowth) {
                bestGrowth = growth;
                best = bucket;
            }
        }
        if (bestGrowth == UINT64_MAX) best = kBuckets - 1;  // no bucket left to itself
        alone[best] = run;
        nibbles[best] = nibbles[best].With(print);
        for (const uint32_t member : members) bucketTags_[static_cast<size_t>(best)] |= literals_[member].tags;
        for (size_t k = 0; k < fingerprint_; ++k) {
            const auto byte = static_cast<unsigned char>(print[k]);
            lo_[k][byte & 15] = static_cast<uint8_t>(lo_[k][byte & 15] | (1u << best));
            hi_[k][byte >> 4] = static_cast<uint8_t>(hi_[k][byte >> 4] | (1u << best));
        }
    }
}

void LiteralScanner::Build(std::string_view sample, BlockWidth widest, Search search) {
    if (literals_.empty()) return;
    shortest_ = literals_.front().text.size();
    for (const Literal& literal : literals_) shortest_ = std::min(shortest_, literal.text.size());
    findLineEnd_ = ChooseLineEndFinder(widest);
    if (search == Search::Automaton) {
        BuildAutomaton(sample);
        return;
    }
    fingerprint_ = std::min<size_t>(kMaxFingerprint, shortest_);
    const RunCounts counts(sample, fingerprint_);
    for (Literal& literal : literals_) literal.offset = RarestWindow(literal.text, fingerprint_, counts);
    if (WorstCandidateCost() > kMostCandidateCost) {
        BuildAutomaton(sample);
        return;
    }

    std::stable_sort(literals_.begin(), literals_.end(), [this](const Literal& a, const Literal& b) {
        return a.text.compare(a.offset, fingerprint_, b.text, b.offset, fingerprint_) < 0;
    });
    for (Literal& literal : literals_) {  // compared 8 bytes a step (SameAsLiteral)
        const size_t words = (literal.text.size() + 7) / 8;
        literal.padded.assign(literal.text).resize(8 * words, '\0');
        literal.mask.assign(literal.text.size(), '\xFF');
        literal.mask.resize(8 * words, '\0');
    }
    AssignBuckets(counts);
    IndexFingerprints();
    usedBuckets_ = BucketsWithNews(0);
    for (Literal& literal : literals_) literal.wantedAfter = BucketsWithNews(literal.tags);
    scan_ = ChooseScan(widest);
    scanLines_ = ChooseLinesScan(widest);
}

bool LiteralScanner::SameFingerprint(const Literal& a, const Literal& b) const {
    return a.text.compare(a.offset, fingerprint_, b.text, b.offset, fingerprint_) == 0;
}

// A candidate place is compared with every literal of its fingerprint, each
// in full at worst, 8 bytes a step, and a step more each for finding it.
size_t LiteralScanner::WorstCandidateCost() const {
    std::vector<std::pair<uint32_t, size_t>> costs;  // by fingerprint
    costs.reserve(literals_.size());
    for (const Literal& literal : literals_) {
        char bytes[4] = {};
        std::memcpy(bytes, literal.text.data() + literal.offset, fingerprint_);
        uint32_t print;
        std::memcpy(&print, bytes, 4);
        costs.emplace_back(print, 1 + (literal.text.size() + 7) / 8);
    }
    std::sort(costs.begin(), costs.end());
    size_t worst = 0;
    size_t cost = 0;
    for (size_t i = 0; i < costs.size(); ++i) {
        cost = (i > 0 && costs[i].first == costs[i - 1].first ? cost : 0) + costs[i].second;
        worst = std::max(worst, cost);
    }
    return worst;
}

// The automaton takes over the literals: their copies here are let go.
void LiteralScanner::BuildAutomaton(std::string_view sample) {
    std::vector<LiteralAutomaton::Entry> entries;
    entries.reserve(literals_.size());
    for (const Literal& literal : literals_) entries.push_back({literal.text, literal.tags});
    automaton_.Build(std::move(entries), sample);
    std::vector<Literal>().swap(literals_);
    usesAutomaton_ = true;
    scan_ = &LiteralScanner::ScanAutomaton;
    scanLines_ = &LiteralScanner::CutThenScanLines;
}

uint32_t LiteralScanner::ScanAutomaton(const char* text, size_t size) const { return automaton_.Scan(text, size); }

void LiteralScanner::IndexFingerprints() {
    const unsigned char ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    unsigned char mask[4] = {};
    std::memcpy(mask, ones, fingerprint_);
    std::memcpy(&keyMask_, mask, 4);

    size_t slots = 16;
    while (slots < 2 * literals_.size()) slots *= 2;
    fingerprints_.assign(slots, Fingerprint{});
    fingerprintShift_ = 32 - std::countr_zero(slots);
    for (size_t first = 0; first < literals_.size();) {
        const Literal& literal = literals_[first];
        char bytes[4] = {};
        std::memcpy(bytes, literal.text.data() + literal.offset, fingerprint_);
        Fingerprint entry{FingerprintKey(bytes), static_cast<uint32_t>(first), 0};
        while (first < literals_.size() && SameFingerprint(literals_[first], literal)) {
            ++entry.count;
            ++first;
        }
        uint32_t slot = FingerprintSlot(entry.key, fingerprintShift_);
        while (fingerprints_[slot].count != 0) slot = (slot + 1) & static_cast<uint32_t>(slots - 1);
        fingerprints_[slot] = entry;
    }
}

uint32_t LiteralScanner::ScanPortable(const char* text, size_t size) const {
    if (usesAutomaton_) return ScanAutomaton(text, size);
    if (literals_.empty() || size < shortest_) return 0;
    uint32_t tags = 0;
    unsigned wanted = usedBuckets_;
    const size_t lastStart = size - fingerprint_;
    for (size_t position = 0; position <= lastStart && wanted != 0; ++position) {
        unsigned buckets = wanted;
        for (size_t k = 0; k < fingerprint_ && buckets != 0; ++k) {
            const auto byte = static_cast<unsigned char>(text[position + k]);
            buckets &= lo_[k][byte & 15] & hi_[k][byte >> 4];
        }
        if (buckets != 0) Verify(text, size, position, tags, wanted);
    }
    return tags;
}

// The scan for this processor and fingerprint length, chosen once.
LiteralScanner::ScanFunction LiteralScanner::ChooseScan([[maybe_unused]] BlockWidth widest) const {
#ifdef SIFTERON_X86
    if (const ScanFunction blocks = ChooseBlockScan(widest)) return blocks;
#endif
    return &LiteralScanner::ScanPortable;
}

// A literal holding a byte that ends a line could match across a line's
// end while the block scan verifies against the bytes available, before it
// has seen that end: with such a literal, and on processors without AVX2,
// each line's end is found first and the line then scanned.
LiteralScanner::LinesScanFunction LiteralScanner::ChooseLinesScan([[maybe_unused]] BlockWidth widest) const {
    for (const Literal& literal : literals_) {
        if (std::any_of(literal.text.begin(), literal.text.end(), EndsLine)) return &LiteralScanner::CutThenScanLines;
    }
#ifdef SIFTERON_X86
    if (const LinesScanFunction blocks = ChooseBlockLinesScan(widest)) return blocks;
#endif
    return &LiteralScanner::CutThenScanLines;
}

size_t LiteralScanner::CutThenScanLines(const char* text, size_t available, ScannedLine* lines,
                                        size_t count) const {
    size_t done = 0;
    size_t start = 0;
    while (done < count && start < available && !EndsLine(text[start])) {
        TabPositions tabs;
        const size_t end = start + findLineEnd_(text + start, 0, available - start, tabs);
        if (end == available) break;
        const size_t next = AfterLineEnds(text, end, available);
        if (next == available) break;
        lines[done++] = {start, end, next, tabs.first, tabs.second, Scan(text + start, end - start)};
        start = next;
    }
    return done;
}

uint32_t LiteralScanner::Scan(const char* text, size_t size) const {
    if (size < shortest_) return 0;
    return (this->*scan_)(text, size);
}

uint32_t LiteralScanner::ScanCopy(std::string_view text) const {
    copy_.assign(text);
    copy_.append(kReadSlack, '\0');
    return Scan(copy_.data(), text.size());
}

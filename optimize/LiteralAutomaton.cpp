#include "optimize/LiteralAutomaton.h"

#include <algorithm>

inline uint32_t LiteralAutomaton::Child(uint32_t state, unsigned char byte) const {
    const State& at = states_[state];
    if (at.children == 1) return at.byte == byte ? at.next : kRoot;
    // A short row of bytes is read through, a longer one halved.
    const unsigned char* begin = edgeBytes_.data() + at.next;
    const unsigned char* end = begin + at.children;
    const unsigned char* found = begin;
    if (at.children <= 8) {
        while (found != end && *found != byte) ++found;
    } else {
        found = std::lower_bound(begin, end, byte);
    }
    return found != end && *found == byte ? edgeTargets_[at.next + static_cast<uint32_t>(found - begin)] : kRoot;
}

// Before the rows are made, the root ends the way back.
inline uint32_t LiteralAutomaton::Next(uint32_t state, unsigned char byte) const {
    while (state >= rowCount_) {
        if (const uint32_t child = Child(state, byte); child != kRoot || state == kRoot) return child;
        state = states_[state].fail;
    }
    return rows_[256 * size_t{state} + byte];
}

uint32_t LiteralAutomaton::Scan(const char* text, size_t size) const {
    uint32_t found = 0;
    uint32_t state = kRoot;
    for (size_t i = 0; i < size; ++i) {
        const uint32_t link = Next(state, static_cast<unsigned char>(text[i]));
        state = link & ~kTagged;
        if (link & kTagged) {
            found |= states_[state].tags;
            if (found == allTags_) break;
        }
    }
    return found;
}

void LiteralAutomaton::Build(std::vector<Entry> literals, std::string_view sample) {
    // Sorted, equal texts as one: the literals below a state are then a range,
    // and its children's bytes come in order.
    std::sort(literals.begin(), literals.end(), [](const Entry& a, const Entry& b) { return a.text < b.text; });
    size_t kept = 0;
    for (const Entry& literal : literals) {
        if (kept > 0 && literals[kept - 1].text == literal.text) {
            literals[kept - 1].tags |= literal.tags;
        } else {
            literals[kept++] = literal;
        }
    }
    literals.resize(kept);
    rows_.clear();
    rowCount_ = 0;
    MakeTrie(literals);
    const uint32_t rows = NumberRowsFirst(LinkFailures(), sample);
    MarkTagged();
    MakeRows(rows);
}

// Depth first: each state is made with the range of sorted literals that
// start with its text, and its children are made next, in the order of
// their bytes.
void LiteralAutomaton::MakeTrie(const std::vector<Entry>& sorted) {
    constexpr uint32_t kNoEdge = UINT32_MAX;
    struct Pending {
        size_t first;  // sorted[first, last)
        size_t last;
        size_t depth;
        uint32_t parent;
        uint32_t fromEdge;  // the parent's edge to it, or kNoEdge when it is the only child
    };
    // A literal adds a state for each byte after what it shares with the one
    // before it.
    size_t count = 1;
    for (size_t i = 0; i < sorted.size(); ++i) {
        size_t shared = 0;
        if (i > 0) {
            const std::string_view a = sorted[i - 1].text;
            const std::string_view b = sorted[i].text;
            while (shared < a.size() && shared < b.size() && a[shared] == b[shared]) ++shared;
        }
        count += sorted[i].text.size() - shared;
    }
    states_.clear();
    states_.reserve(count);
    edgeBytes_.clear();
    edgeTargets_.clear();
    std::vector<Pending> pending{{0, sorted.size(), 0, kRoot, kNoEdge}};
    std::vector<Pending> children;
    while (!pending.empty()) {
        const Pending item = pending.back();
        pending.pop_back();
        const auto state = static_cast<uint32_t>(states_.size());
        states_.emplace_back();
        if (item.depth > 0) {
            (item.fromEdge == kNoEdge ? states_[item.parent].next : edgeTargets_[item.fromEdge]) = state;
        }

        size_t first = item.first;
        if (first < item.last && sorted[first].text.size() == item.depth) states_[state].tags |= sorted[first++].tags;
        children.clear();
        while (first < item.last) {
            const char byte = sorted[first].text[item.depth];
            size_t last = first + 1;
            while (last < item.last && sorted[last].text[item.depth] == byte) ++last;
            children.push_back({first, last, item.depth + 1, state, kNoEdge});
            first = last;
        }
        State& made = states_[state];
        made.children = static_cast<uint16_t>(children.size());
        if (children.size() == 1) {
            made.byte = static_cast<unsigned char>(sorted[children[0].first].text[item.depth]);
        } else if (!children.empty()) {
            made.next = static_cast<uint32_t>(edgeBytes_.size());
            for (Pending& child : children) {
                child.fromEdge = static_cast<uint32_t>(edgeBytes_.size());
                edgeBytes_.push_back(static_cast<unsigned char>(sorted[child.first].text[item.depth]));
                edgeTargets_.push_back(kRoot);
            }
        }
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

// Shorter texts first, so that a failure link, which leads to a shorter
// text, is always to a state whose own link and tags are known.
std::vector<uint32_t> LiteralAutomaton::LinkFailures() {
    std::vector<uint32_t> order{kRoot};
    order.reserve(states_.size());
    allTags_ = 0;
    for (size_t at = 0; at < order.size(); ++at) {
        const uint32_t parent = order[at];
        const State& from = states_[parent];
        const auto link = [&](uint32_t child, unsigned char byte) {
            State& state = states_[child];
            state.fail = parent == kRoot ? kRoot : Next(from.fail, byte);
            state.tags |= states_[state.fail].tags;
            allTags_ |= state.tags;
            order.push_back(child);
        };
        if (from.children == 1) {
            link(from.next, from.byte);
        } else {
            for (uint32_t edge = from.next; edge < from.next + from.children; ++edge) {
                link(edgeTargets_[edge], edgeBytes_[edge]);
            }
        }
    }
    return order;
}

// The root and the states the sample visits most take the rows, the shorter
// texts first among equals. Gives the number of rows.
uint32_t LiteralAutomaton::NumberRowsFirst(const std::vector<uint32_t>& byLength, std::string_view sample) {
    std::vector<uint32_t> visits(states_.size(), 0);
    uint32_t state = kRoot;
    for (const char byte : sample) {
        state = Next(state, static_cast<unsigned char>(byte));
        ++visits[state];
    }
    visits[kRoot] = UINT32_MAX;
    // Most visits first, then the place in byLength.
    std::vector<uint64_t> ranks;
    for (uint32_t place = 0; place < byLength.size(); ++place) {
        const uint32_t seen = visits[byLength[place]];
        if (seen > 0) ranks.push_back((uint64_t{~seen} << 32) | place);
    }
    const auto rows = static_cast<uint32_t>(std::min<size_t>(kMostRows, ranks.size()));
    if (rows < ranks.size()) std::nth_element(ranks.begin(), ranks.begin() + rows, ranks.end());
    // The rows in the order of byLength, so that a row's failure link, when
    // it has a row, has it before it.
    std::sort(ranks.begin(), ranks.begin() + rows,
              [](uint64_t a, uint64_t b) { return static_cast<uint32_t>(a) < static_cast<uint32_t>(b); });

    std::vector<uint32_t> newNumber(states_.size(), UINT32_MAX);
    for (uint32_t row = 0; row < rows; ++row) newNumber[byLength[static_cast<uint32_t>(ranks[row])]] = row;
    // The others keep their order, depth first.
    uint32_t numbered = rows;
    for (uint32_t& number : newNumber) {
        if (number == UINT32_MAX) number = numbered++;
    }
    Renumber(newNumber);
    return rows;
}

// Every way to a state other than a failure link says whether it has tags.
void LiteralAutomaton::MarkTagged() {
    const auto mark = [this](uint32_t& link) {
        if (states_[link].tags != 0) link |= kTagged;
    };
    for (State& state : states_) {
        if (state.children == 1) mark(state.next);
    }
    for (uint32_t& target : edgeTargets_) mark(target);
}

// Each row is made with the rows before it: a state whose failure link has
// a row takes that row and puts its own children in; for another, a miss
// goes on from the rows made so far.
void LiteralAutomaton::MakeRows(uint32_t count) {
    rows_.assign(256 * size_t{count}, kRoot);
    for (uint32_t row = 0; row < count; ++row) {
        rowCount_ = row;
        uint32_t* made = rows_.data() + 256 * size_t{row};
        const State& state = states_[row];
        if (row == kRoot || state.fail >= row) {
            for (unsigned byte = 0; byte < 256; ++byte) made[byte] = Next(row, static_cast<unsigned char>(byte));
            continue;
        }
        std::copy_n(rows_.data() + 256 * size_t{state.fail}, 256, made);
        if (state.children == 1) {
            made[state.byte] = state.next;
        } else {
            for (uint32_t edge = state.next; edge < state.next + state.children; ++edge) {
                made[edgeBytes_[edge]] = edgeTargets_[edge];
            }
        }
    }
    rowCount_ = count;
}

// In place: each state is moved along its cycle of the permutation.
void LiteralAutomaton::Renumber(const std::vector<uint32_t>& newNumber) {
    for (State& state : states_) {
        state.fail = newNumber[state.fail];
        if (state.children == 1) state.next = newNumber[state.next];
    }
    for (uint32_t& target : edgeTargets_) target = newNumber[target];
    std::vector<bool> placed(states_.size(), false);
    for (uint32_t start = 0; start < states_.size(); ++start) {
        if (placed[start]) continue;
        State moving = states_[start];
        for (uint32_t from = start;;) {
            const uint32_t to = newNumber[from];
            std::swap(moving, states_[to]);
            placed[to] = true;
            if (to == start) break;
            from = to;
        }
    }
}

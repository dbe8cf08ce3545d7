// Finds which of a set of literal texts occur in a text in time linear in the
// text, whatever the literals: how many, how long, how alike.
//
// The literals form a trie. Each state has a failure link (the state of the
// longest proper suffix of its text that is also a state) and the OR of the
// tags of every literal that ends at it or at a state its failure links lead
// to. A scan takes one step forward per byte and follows failure links back
// only as far as its steps went forward, so it takes at most two steps a
// byte.
//
// Most states have one child, kept in the state itself, and the states are
// numbered depth first, so that a scan that follows a literal byte by byte
// reads them one after the other in memory. The root and the states a scan of
// a sample of the text visits most are numbered first and have a row of
// their next state for every byte, failure links followed already: a step
// from them is one lookup.
//
// States are numbered in 31 bits: the literals hold less than 2 GiB in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class LiteralAutomaton {
public:
    struct Entry {
        std::string_view text;  // not empty
        uint32_t tags = 0;
    };

    // Replaces what was built before. The texts need not outlive the call.
    void Build(std::vector<Entry> literals, std::string_view sample = {});

    // The OR of the tags of the literals that occur in [text, text + size).
    uint32_t Scan(const char* text, size_t size) const;

private:
    static constexpr uint32_t kRoot = 0;
    // Set in a link to a state that has tags: the scan looks at a state's
    // tags only then.
    static constexpr uint32_t kTagged = uint32_t{1} << 31;
    // The states with a row: a row is 1 KiB.
    static constexpr uint32_t kMostRows = 1024;

    struct State {
        uint32_t fail = kRoot;
        uint32_t tags = 0;      // of the literals that end here or down the failure links
        uint32_t next = kRoot;  // one child: the link to it; more: its first entry in the edges
        uint16_t children = 0;
        unsigned char byte = 0;  // one child: the byte that leads to it
    };

    // The link to the state after `byte` at `state`.
    uint32_t Next(uint32_t state, unsigned char byte) const;
    // The link to the child of `state` for `byte`, or the root when it has
    // none (the root is nobody's child).
    uint32_t Child(uint32_t state, unsigned char byte) const;
    void MakeTrie(const std::vector<Entry>& sorted);
    // The states, shorter texts first.
    std::vector<uint32_t> LinkFailures();
    uint32_t NumberRowsFirst(const std::vector<uint32_t>& byLength, std::string_view sample);
    void Renumber(const std::vector<uint32_t>& newNumber);
    void MarkTagged();
    void MakeRows(uint32_t count);

    std::vector<State> states_;
    // The children of the states with more than one: the bytes in order, and
    // the links to them.
    std::vector<unsigned char> edgeBytes_;
    std::vector<uint32_t> edgeTargets_;
    std::vector<uint32_t> rows_;  // links: rows_[256 * s + byte] for the states below rowCount_
    uint32_t rowCount_ = 0;
    uint32_t allTags_ = 0;  // every tag there is to find: the scan may stop
};

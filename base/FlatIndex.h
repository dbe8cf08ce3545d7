// Flat hash indexes: places of texts in a list that holds them, and values by
// 64-bit keys, each one table of slots in contiguous memory.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Bytes.h"
#include "base/Compiler.h"

// An index from a name to its place in a list. Lookups take a string_view,
// so that a name already present costs no allocation.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using NameIndex = std::unordered_map<std::string, size_t, NameHash, std::equal_to<>>;

// The place of `name` in the list, adding `next` for it when it is new.
// Returns the place and whether it was added.
std::pair<size_t, bool> FindOrInsert(NameIndex& index, std::string_view name, size_t next);

// Places of texts that the list the index serves holds itself (function
// names, statement keys): a flat table of each text's hash and place, so that
// a lookup costs one hash of the text and, where the hashes agree, one
// comparison, and the texts are not kept twice. `textAt(place)` gives the
// text at a place of the list.
class TextIndex {
public:
    template <class TextAt>
    std::pair<uint32_t, bool> FindOrInsert(std::string_view text, uint32_t next, const TextAt& textAt) {
        if (4 * (used_ + 1) > 3 * slots_.size()) Grow();  // as FlatIndex below
        const uint32_t hash = Hash(text);
        const size_t mask = slots_.size() - 1;
        for (size_t at = Home(hash);; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.place == kFree) {
                slot = {hash, next};
                ++used_;
                return {next, true};
            }
            if (slot.hash == hash && SameText(textAt(slot.place), text)) return {slot.place, false};
        }
    }
    // The place of text, or kFree when it is not in the index.
    template <class TextAt>
    uint32_t Find(std::string_view text, const TextAt& textAt) const {
        if (slots_.empty()) return kFree;
        const uint32_t hash = Hash(text);
        const size_t mask = slots_.size() - 1;
        for (size_t at = Home(hash);; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.place == kFree) return kFree;
            if (slot.hash == hash && SameText(textAt(slot.place), text)) return slot.place;
        }
    }
    void Clear();

    static constexpr uint32_t kFree = UINT32_MAX;

private:
    struct Slot {
        uint32_t hash = 0;  // 8-byte slots; texts with equal hashes are compared
        uint32_t place = kFree;
    };
    static uint32_t Hash(std::string_view text);
    size_t Home(uint32_t hash) const { return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> shift_); }
    void Grow();

    std::vector<Slot> slots_;
    size_t used_ = 0;
    int shift_ = 64;  // 64 - log2 of the slot count
};

// Values by a 64-bit key made of numbers of functions: one flat table for all
// functions, so that a lookup costs one probe into contiguous memory instead
// of a walk through many small node-based maps.
template <class Value>
class FlatIndex {
public:
    // The value stored for key, or `initial` stored for it when it is new,
    // and whether it is new. The value may be changed through the pointer
    // until the next insertion.
    std::pair<Value*, bool> Entry(uint64_t key, const Value& initial) {
        // Three quarters full at most: these tables are much of what the
        // reports keep, and a fuller one costs a few probes in nearby slots.
        if (4 * (used_ + 1) > 3 * slots_.size()) Grow();
        const size_t mask = slots_.size() - 1;
        size_t at = Home(key);
        while (slots_[at].key != kEmpty) {
            if (slots_[at].key == key) return {&slots_[at].value, false};
            at = (at + 1) & mask;
        }
        slots_[at] = {key, initial};
        ++used_;
        return {&slots_[at].value, true};
    }
    // The value stored for key, nullptr when none.
    const Value* Find(uint64_t key) const {
        if (slots_.empty()) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t at = Home(key); slots_[at].key != kEmpty; at = (at + 1) & mask) {
            if (slots_[at].key == key) return &slots_[at].value;
        }
        return nullptr;
    }
    // Asks the processor to fetch the slot where key is looked for first.
    void Prefetch(uint64_t key) const {
        if (!slots_.empty()) PrefetchLine(&slots_[Home(key)]);
    }
    // Calls f(key, value) for every entry.
    template <class F>
    void ForEach(const F& f) {
        for (Slot& slot : slots_) {
            if (slot.key != kEmpty) f(slot.key, slot.value);
        }
    }
    void Clear() {
        slots_ = {};
        used_ = 0;
    }

private:
    static constexpr uint64_t kEmpty = ~uint64_t{0};
    struct Slot {
        uint64_t key = kEmpty;
        [[no_unique_address]] Value value{};  // a set's empty value takes no room
    };
    // Fibonacci hashing: the top bits of the product depend on every bit of
    // the key (lower bits would ignore the high half of the key).
    size_t Home(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
        shift_ = 64 - std::countr_zero(slots_.size());
        used_ = 0;
        for (const Slot& slot : old) {
            if (slot.key != kEmpty) Entry(slot.key, slot.value);
        }
    }

    std::vector<Slot> slots_;
    size_t used_ = 0;
    int shift_ = 64;  // 64 - log2 of the slot count
};

// Places in the per-function and per-statement lists.
class EntryIndex : public FlatIndex<uint32_t> {
public:
    // The place stored for key, or `next` stored for it when it is new.
    std::pair<uint32_t, bool> FindOrInsert(uint64_t key, uint32_t next) {
        const auto [value, added] = Entry(key, next);
        return {*value, added};
    }
};


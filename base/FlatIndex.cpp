#include "base/FlatIndex.h"

std::pair<size_t, bool> FindOrInsert(NameIndex& index, std::string_view name, size_t next) {
    const auto found = index.find(name);
    if (found != index.end()) return {found->second, false};
    index.emplace(std::string(name), next);
    return {next, true};
}

// The library's string hash reads several bytes a step; statement keys are
// long. Its two halves are folded into the 32 bits a slot keeps (all it has
// in the 32-bit build): texts with equal hashes are compared anyway.
uint32_t TextIndex::Hash(std::string_view text) {
    const uint64_t hash = std::hash<std::string_view>{}(text);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

void TextIndex::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
    shift_ = 64 - std::countr_zero(slots_.size());
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.place == kFree) continue;
        size_t at = Home(slot.hash);
        while (slots_[at].place != kFree) at = (at + 1) & mask;
        slots_[at] = slot;
    }
}

void TextIndex::Clear() {
    slots_ = {};
    used_ = 0;
}


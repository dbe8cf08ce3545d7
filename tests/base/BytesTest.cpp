// The byte routines against a plain reading, at every length and place that
// the 16-byte blocks treat differently (short ranges, a last block that
// overlaps the one before).
#include "base/Bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Bytes, FindByteAtEveryPlaceOfEveryLength) {
    for (size_t size = 0; size <= 40; ++size) {
        for (size_t place = 0; place <= size; ++place) {  // place == size: not there
            // The byte also stands just outside the range on both sides.
            std::string text(size + 2, 'a');
            text.front() = text.back() = 'x';
            if (place < size) text[1 + place] = 'x';
            const char* found = FindByte(text.data() + 1, size, 'x');
            if (place < size) {
                EXPECT_EQ(found, text.data() + 1 + place) << size << " " << place;
            } else {
                EXPECT_EQ(found, nullptr) << size;
            }
        }
    }
}

TEST(Bytes, FindByteTakesTheFirstOfSeveral) {
    const std::string text = "...x.........................x....x";
    EXPECT_EQ(FindByte(text.data(), text.size(), 'x'), text.data() + 3);
    EXPECT_EQ(FindByte(text.data() + 4, text.size() - 4, 'x'), text.data() + text.find('x', 4));
    EXPECT_EQ(text.find('x', 4), 29u);
}

TEST(Bytes, SameBytesSeesADifferenceAnywhere) {
    for (size_t size = 0; size <= 40; ++size) {
        const std::string a(size, 'q');
        EXPECT_TRUE(SameBytes(a.data(), std::string(a).data(), size)) << size;
        for (size_t place = 0; place < size; ++place) {
            std::string b = a;
            b[place] = 'r';
            EXPECT_FALSE(SameBytes(a.data(), b.data(), size)) << size << " " << place;
        }
    }
}

TEST(Bytes, CopyBytesCopiesExactlyTheRange) {
    for (size_t size = 0; size <= 40; ++size) {
        std::string from(size, ' ');
        for (size_t i = 0; i < size; ++i) from[i] = static_cast<char>('a' + i % 26);
        std::string to(size + 2, '#');
        CopyBytes(to.data() + 1, from.data(), size);
        EXPECT_EQ(to, "#" + from + "#") << size;
    }
}

}  // namespace

/*
 * Tests the app's small helpers: size and version text, Unscramble and its buffer-returning form,
 * and the split of a registered browser command into program and parameters. FileSizeOf is checked
 * on real files in a temporary folder. Scramble, defined here, builds Unscramble's input, so those
 * tests need no stored byte strings.
 */
#include "app/UnitFunctions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/TestSupport.h"

namespace {

// Up to and including 3 MiB the size shows in kB, and above it in MB, each rounded half to even.
// For example, 512 bytes is 0.5 kB and gives 0, 1536 is 1.5 and gives 2, and 2560 is 2.5 and also
// gives 2. The last case needs 64-bit arithmetic.
TEST(SizeText, KilobytesUpTo3MiBThenMegabytesRoundedHalfToEven) {
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 kB"},
        {511, "0 kB"},
        {512, "0 kB"},            // half a kB: ties go to the even neighbour
        {513, "1 kB"},
        {1536, "2 kB"},           // 1.5 -> 2
        {2560, "2 kB"},           // 2.5 -> 2
        {3145728, "3072 kB"},     // exactly 3 MiB is still kB
        {3145729, "3 MB"},
        {5767168, "6 MB"},        // 5.5 -> 6
        {4718592, "4 MB"},        // 4.5 -> 4
        {300LL * 1048576, "300 MB"},
        {5LL * 1073741824, "5120 MB"},  // beyond 32 bits
    };
    for (const auto& c : cases) EXPECT_EQ(SizeText(c.bytes), c.text) << c.bytes;
}

TEST(ShortVersionText, CutsAtTheFirstDotFromTheThirdCharacterOn) {
    const struct {
        const char* full;
        const char* shortText;
    } cases[] = {
        {"1.3.0.0", "1.3"}, {"1.23.0.0", "1.23"}, {"12.3.0.0", "12"}, {"1.3", "1."},
        {"1234", "123"},    {"1", "1"},           {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortVersionText(c.full), c.shortText) << c.full;
}

// The inverse of Unscramble, with arbitrary first and second bytes.
std::string Scramble(const std::string& plain) {
    std::string stored;
    for (const char c : plain) {
        const unsigned char b1 = 0x11, b2 = 0xF0;
        stored += static_cast<char>(b1);
        stored += static_cast<char>(b2);
        // The three bytes XOR together with 0xB7 to the plain character, so any first and second
        // byte will do. The direct cases in the next test show Unscramble undoing exactly that.
        stored += static_cast<char>(static_cast<unsigned char>(c) ^ 0xB7 ^ b1 ^ b2);
    }
    return stored;
}

TEST(Unscramble, ThreeBytesPerCharacterAndTheShortEndGroups) {
    EXPECT_EQ(Unscramble(""), "");
    EXPECT_EQ(Unscramble(Scramble("Debug log")), "Debug log");
    // A raw group decodes to the XOR of its three bytes with 0xB7.
    EXPECT_EQ(Unscramble("\x01\x02\x03"), std::string(1, static_cast<char>(0x01 ^ 0x02 ^ 0x03 ^ 0xB7)));
    // A final group of two bytes is completed with a zero byte.
    EXPECT_EQ(Unscramble(Scramble("ab") + "\x10\x20"), "ab" + std::string(1, static_cast<char>(0x10 ^ 0x20 ^ 0xB7)));
    // A final single byte is ignored.
    EXPECT_EQ(Unscramble(Scramble("ab") + "\x10"), "ab");
    // A lone byte yields nothing.
    EXPECT_EQ(Unscramble("\x10"), "");
}

// UnscrambleToBuffer returns a pointer into one shared buffer. The second call hands back the same
// address and overwrites the first text, so a caller must copy a result before the next call. The
// shorter second text also checks that the result ends at its own length.
TEST(Unscramble, IntoTheOneBufferThatTheNextCallOverwrites) {
    const char* first = UnscrambleToBuffer(Scramble("a longer first text"));
    EXPECT_STREQ(first, "a longer first text");
    const char* second = UnscrambleToBuffer(Scramble("short"));
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "short");
}

// A quoted program runs to the closing quote, and the one character after that quote is skipped
// whatever it is. Quotes are dropped from the parameters, so "%1" in quotes becomes %1. Without a
// closing quote, the rest of the text is the program. An unquoted program ends at the first blank.
TEST(SplitBrowserCommand, QuotedProgramOrFirstBlank) {
    const struct {
        const char* registered;
        const char* program;
        const char* parameters;
    } cases[] = {
        {"\"C:\\Program Files\\Mozilla Firefox\\firefox.exe\" -nohome",
         "C:\\Program Files\\Mozilla Firefox\\firefox.exe", "-nohome"},
        {"\"C:\\b.exe\"", "C:\\b.exe", ""},
        {"\"C:\\b.exe\" \"%1\"", "C:\\b.exe", "%1"},
        {"\"C:\\b.exe\" -osint -url \"%1\"", "C:\\b.exe", "-osint -url %1"},
        {"\"C:\\b.exe\"x-y", "C:\\b.exe", "-y"},  // the character after the quote goes, whatever it is
        {"\"C:\\no closing quote", "C:\\no closing quote", ""},
        {"C:\\PROGRA~1\\b.exe -nohome %1", "C:\\PROGRA~1\\b.exe", "-nohome %1"},
        {"iexplore.exe", "iexplore.exe", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const CommandParts parts = SplitBrowserCommand(c.registered);
        EXPECT_EQ(parts.program, c.program) << c.registered;
        EXPECT_EQ(parts.parameters, c.parameters) << c.registered;
    }
}

// FileSizeOf gives 0 for a missing path, a folder and an empty file. It reads a read-only file's
// size and returns sizes past 32 bits.
TEST(FileSizeOf, TrueSizeOrZeroWhenThereIsNoFile) {
    TempDir dir;
    WriteFileBytes(dir.Path("empty"), "");
    WriteFileBytes(dir.Path("small"), std::string(1536, 'x'));
    WriteFileBytes(dir.Path("read-only"), std::string(3000, 'r'));
    std::filesystem::permissions(dir.Path("read-only"), std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    // A sparse file takes no disk space, whatever its size.
    WriteFileBytes(dir.Path("huge"), "");
    std::filesystem::resize_file(dir.Path("huge"), 5LL * 1073741824 + 7);

    EXPECT_EQ(FileSizeOf(dir.Path("missing")), 0);
    EXPECT_EQ(FileSizeOf(dir.Path("")), 0);  // a folder
    EXPECT_EQ(FileSizeOf(dir.Path("empty")), 0);
    EXPECT_EQ(FileSizeOf(dir.Path("small")), 1536);
    EXPECT_EQ(FileSizeOf(dir.Path("read-only")), 3000);
    EXPECT_EQ(FileSizeOf(dir.Path("huge")), 5LL * 1073741824 + 7);
    // Gives the owner's permissions back after the checks.
    std::filesystem::permissions(dir.Path("read-only"), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

}  // namespace

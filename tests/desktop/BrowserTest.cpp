// The desktop program's shell pieces: the browser registered for a file type
// and the scrambled caption of its messages.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/UnitFunctions.h"
#include "desktop/Browser.h"
#include "desktop/MessageCaption.h"

namespace {

// The extension, the class and the command key exist only for this test under HKEY_CLASSES_ROOT,
// and TearDown deletes all three along with the keys between them.
constexpr char kExtension[] = ".sifterontest";
constexpr char kClass[] = "SifteronTest.Page";
// The command key sits three levels below the class key, so creating it also creates the Shell and
// Open keys that TearDown deletes.
constexpr char kCommandKey[] = "SifteronTest.Page\\Shell\\Open\\Command";

// Writes the unnamed default value of a key, creating the key when it is missing. Because the
// function returns void, ASSERT_EQ can end the calling test when the key cannot be created.
void SetDefault(const char* keyName, DWORD type, const void* data, DWORD size) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, keyName, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, nullptr, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

void SetDefaultText(const char* keyName, const std::string& text) {
    // The size counts the terminating zero that REG_SZ data carries, so "A page" is written as 7
    // bytes.
    SetDefault(keyName, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

class RegisteredBrowser : public ::testing::Test {
protected:
    void TearDown() override {
        // Keys are listed deepest first because RegDeleteKeyA removes only a key with no subkeys.
        // A key that is already gone simply fails to delete.
        for (const char* key : {kCommandKey, "SifteronTest.Page\\Shell\\Open", "SifteronTest.Page\\Shell", kClass,
                                kExtension})
            RegDeleteKeyA(HKEY_CLASSES_ROOT, key);
    }

    // Looks up the browser for kExtension, reports the outcome through found and returns whatever
    // the lookup filled in. Each step of the test therefore sees the registry as the steps before
    // it left it.
    static BrowserCommand Find(bool& found) {
        BrowserCommand command;
        command.extension = kExtension;
        found = FindBrowserCommand(command);
        return command;
    }
};

// One test for all registrations: they share the same keys, so they must not
// run side by side in separate test processes.
TEST_F(RegisteredBrowser, FoundAndSplitOrNotFound) {
    bool found = true;
    Find(found);
    EXPECT_FALSE(found) << "no extension key";

    SetDefaultText(kExtension, kClass);
    SetDefaultText(kClass, "A page");
    BrowserCommand command = Find(found);
    EXPECT_TRUE(found) << "class without a command";
    // A class with no command key still counts as found, with an empty program and empty
    // parameters.
    EXPECT_EQ(command.program, "");
    EXPECT_EQ(command.parameters, "");

    // The program path is quoted and contains a space. The expectations show that the quotes are
    // removed and the text after the closing quote and blank becomes the parameters.
    SetDefaultText(kCommandKey, "\"C:\\Program Files\\Browser\\b.exe\" -nohome");
    command = Find(found);
    EXPECT_TRUE(found);
    EXPECT_EQ(command.fileClass, kClass);
    EXPECT_EQ(command.program, "C:\\Program Files\\Browser\\b.exe");
    EXPECT_EQ(command.parameters, "-nohome");

    const DWORD number = 7;
    // A REG_DWORD where text is expected makes the lookup fail, first for the command and then,
    // below, for the extension's class.
    SetDefault(kCommandKey, REG_DWORD, &number, sizeof number);
    Find(found);
    EXPECT_FALSE(found) << "command that is a number";

    SetDefault(kExtension, REG_DWORD, &number, sizeof number);
    Find(found);
    EXPECT_FALSE(found) << "class that is a number";
}

// The caption is stored scrambled; this test unscrambles it into a buffer and compares the result
// with the product name.
TEST(MessageCaption, ReadsAsTheProductName) { EXPECT_STREQ(UnscrambleToBuffer(MessageCaption), "Sifteron"); }

}  // namespace

// The shared routines' Linux stand-ins.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/UnitFunctions.h"
#include "tests/TestSupport.h"

namespace {

TEST(VersionText, IsTheBuiltInVersionShortened) { EXPECT_EQ(VersionText(), "1.3"); }

TEST(OpenInBrowser, HandsTheAddressToXdgOpenAsOneArgument) {
    TempDir dir;
    const std::string seen = dir.Path("seen");
    // A stand-in for xdg-open that notes its arguments, one per line.
    const std::string script = dir.Path("xdg-open");
    WriteFileBytes(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + seen + ".part'\n/bin/mv '" + seen + ".part' '" +
                               seen + "'\n");
    chmod(script.c_str(), 0755);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", dir.Path("").c_str(), 1);
    const std::string address = "https://example.org/help page.html?a=1;b=$(touch x)&c='d'";
    OpenInBrowser(nullptr, address);
    setenv("PATH", savedPath.c_str(), 1);

    // The stand-in runs on its own; wait for its note (bounded, so a broken
    // start fails instead of hanging).
    for (int i = 0; i < 1000 && !PathExists(seen); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadFileBytes(seen), "1\n" + address + "\n");
}

}  // namespace

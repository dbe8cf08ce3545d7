// The shared routines' Linux stand-ins.
#include <gtest/gtest.h>

#include "app/UnitFunctions.h"

namespace {

TEST(VersionText, IsTheBuiltInVersionShortened) { EXPECT_EQ(VersionText(), "1.3"); }

}  // namespace

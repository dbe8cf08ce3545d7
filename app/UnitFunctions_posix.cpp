// The shared routines that meet the platform, for Linux.
#include "app/UnitFunctions.h"
#include "Version.h"

std::string VersionText() { return ShortVersionText(SIFTERON_VERSION); }


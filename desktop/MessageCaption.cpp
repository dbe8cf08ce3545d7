#include "desktop/MessageCaption.h"

// "Sifteron". Character i is stored as b1 = 0x5B + 0x2D * i, b2 = 0xE1 - 0x13 * i
// (both modulo 256) and b3 = character ^ 0xB7 ^ b1 ^ b2, all of them non-zero.
const std::string_view MessageCaption =
    "\x5B\xE1\x5E\x88\xCE\x98\xB5\xBB\xDF\xE2\xA8\x89\x0F\x95\x48\x3C\x82\x7B\x69\x6F\xDE\x96\x5C\x13";

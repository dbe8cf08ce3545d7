// The caption of Sifteron's information messages. It is kept scrambled in the
// program file (see Unscramble) and unscrambled at each use.
#pragma once

#include <string_view>

extern const std::string_view MessageCaption;

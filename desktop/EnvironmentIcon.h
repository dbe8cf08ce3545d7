// The tray icon that spells the client's current environment.
#pragma once

#include <windows.h>

#include <string>

// The colour the icon takes as transparent. The drawing never uses it (its
// blue is 0xFE, the text's is 0xFF), so the icon is opaque all over.
inline constexpr COLORREF kEnvironmentIconTransparent = RGB(0xCA, 0xAE, 0xFE);

// A 16 x 16 icon, white, with `label` in pure blue Arial at the largest of 8,
// 7 and 6 points that fits, centred. The caller destroys it (DestroyIcon).
HICON DrawEnvironmentIcon(const std::string& label);

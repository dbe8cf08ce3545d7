// What the command line tells about itself.
#pragma once

#include <string>

// The usage lines, shown with --help and after a usage error.
std::string UsageText();

// Everything `sifteron --help` shows.
std::string HelpText();

// The settings keys a run reads, grouped by section, each with its default,
// the result it shapes and its meaning; the README shows the same table.
std::string SettingsKeyTable();

// What the main window decides, kept apart from its controls: when it offers
// the default output name, how a file name goes into a file-name field, where
// a browse dialog opens, the product line of the status bar and the address
// of the help page.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/FileSystem.h"

// Leaving the input field offers the default output name when the field
// names an existing file, its text taken literally (so a name in double
// quotes never does), and the output field is empty.
bool OffersOutputNameOnExit(const std::string& inputText, const std::string& outputText,
                            const FileTest& fileExists);

// The name the output question is asked with when the input field's browse
// dialog closes: the file picked, or after Cancel the field's name without
// its enclosing quotes. The question comes either way.
std::string NameAfterBrowse(const std::optional<std::string>& picked, const std::string& fieldText);

// A file name as a file-name field shows it: in double quotes when it
// contains a blank, so that the field's text reads as one name.
std::string FieldTextForFile(const std::string& path);

// The folder a browse dialog opens in: the folder of the file the field
// names when that folder exists, else the folder the dialog used last.
std::string BrowseStartFolder(const std::string& fieldText, const std::string& lastFolder,
                              const FileTest& folderExists);

// A file dropped onto the window or given as the program's first argument
// goes into the input field only when it is an existing file (not a folder).
bool AcceptsAsInput(const std::string& path, const FileTest& fileExists);

// The status bar's product line with its first "XX" replaced by the version;
// a line without "XX" stays as it is.
std::string ProductLineWithVersion(std::string_view line, std::string_view version);

// A file as an address a browser opens, with an optional anchor:
// "file:///C:/Program%20Files/Sifteron/help.html#Top".
std::string FileAddress(const std::string& path, std::string_view anchor = {});
// The help page beside the program, as such an address.
std::string HelpPageAddress(const std::string& programFolder, std::string_view anchor = {});

// A window that leaves the screen (minimised or hidden) takes its taskbar
// button away only while the tray icon is there to bring it back.
bool HidesTaskbarButton(bool trayIconShown);

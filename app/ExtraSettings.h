// The report and tray options: one record shared by the run, the reports, the
// Additional Settings dialog and the settings store. Each field carries the
// name of its key in the settings file (sections EXTRA and TRAYBAR).
#pragma once

#include <string>
#include <string_view>

// The report name suffixes a run uses when the settings hold none.
inline constexpr std::string_view kDefaultFuncAddText = "_funcs";
inline constexpr std::string_view kDefaultSQLsAddText = "_SQLs";

struct ExtraSettings {
    std::string FuncAddText{kDefaultFuncAddText};  // inserted into the output name for the functions report
    std::string SQLsAddText{kDefaultSQLsAddText};  // inserted into the output name for the SQL report
    bool ExportAllFuncCalls = false;      // call log of every call and return
    bool ExportFuncSummary = true;        // one summary block per business function
    bool ExportCallFrom = true;           // list the callers of each function
    bool ExportCalledFuncs = true;        // list the functions each function calls
    bool SuppressFastFunctions = false;   // only functions that impact performance
    bool SQL_IgnoreSystemTables = true;   // no keys for statements on F9* / F009* tables
    bool SQL_SuppressFast = false;        // only statements that impact performance
    bool SQL_DetailStatements = false;    // detailed statement keys (table and WHERE)
    bool SQL_ShowCallFuncsList = true;    // collect and list the callers of each statement
    bool SQL_ShowNumOfRecs = true;        // fetched / not found counts
    bool ShowEnvironment = true;          // current environment in the tray icon
};

// The functions report of a small order, shared by the analysis tests and the
// tests through the whole pass: ProcessOrder (level 1, 10:00:00.000 to
// 10:00:10.000) calls GetPrice twice (2.5 s and 0.25 s) in a trace of 10 s.
#pragma once

#include <string>

inline const std::string kProcessOrderBlock =
    "Function: ProcessOrder\r\n"
    "  Levels: 1-1\r\n"
    "   Calls: 1\r\n"
    "    Time:  10.00 sec    10.000 sec/call    100.0%\r\n"
    "     Net:   7.25 sec     7.250 sec/call    72.5%\r\n"
    "   Calls: GetPrice                            (2x, 2.75 secs)\r\n"
    "\r\n";

inline const std::string kGetPriceBlock =
    "Function: GetPrice\r\n"
    "  Levels: 2-2\r\n"
    "   Calls: 2\r\n"
    "    Time:   2.75 sec     1.375 sec/call    27.5%\r\n"
    "     Net:   2.75 sec     1.375 sec/call    27.5%\r\n"
    "    From: ProcessOrder                        (2x)\r\n"
    "\r\n";

// The whole file with both blocks, as the run writes it.
inline const std::string kSmallOrderReport =
    kProcessOrderBlock + kGetPriceBlock + "\r\n\r\nTotal processing time: 10 sec";

// What follows ProcessOrder's block when GetPrice is suppressed as fast.
inline const std::string kSmallOrderNoImpactTail =
    "\r\n"
    "\r\n"
    "List of functions with no performance impact\r\n"
    "============================================\r\n"
    "Function: GetPrice\r\n"
    "\r\n"
    "Total processing time: 10 sec";

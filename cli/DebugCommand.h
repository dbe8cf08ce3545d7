// sifteron debug status|on|off|erase: the client's trace switch in jde.ini
// and its local trace, through the same code as the main window's Debugging
// and JdeDebug.log groups, for administrators who script a client's set-up.
#pragma once

#include <functional>
#include <optional>
#include <string>

// Carries out one verb. `jdeIni` is the file named on the command line, else
// the client's own (JdeIniPath). Results go to stdout; failures to `tell`,
// with exit status 1; a jde.ini that cannot be found here is status 2.
int RunDebugCommand(const std::string& verb, const std::optional<std::string>& jdeIni,
                    const std::function<void(const std::string&)>& tell);

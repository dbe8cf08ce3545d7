#include "client/JdeIni.h"

// There is no Windows folder: the caller names the file.
std::string JdeIniPath() { return {}; }

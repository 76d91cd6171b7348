#pragma once
// OpenAir airspaces into the user's chart data.
#include <iosfwd>
#include <string>
#include <vector>

namespace exchange {

// The command's own arguments (after its name); see ExchangeCommand.h for the exit status.
int runAirspaceImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace exchange

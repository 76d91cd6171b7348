#pragma once
// GPX routes into and out of the saved flight plans.
#include <iosfwd>
#include <string>
#include <vector>

namespace exchange {

// The command's own arguments (after its name); see ExchangeCommand.h for the exit status.
int runRouteImportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The command's own arguments (after its name); see ExchangeCommand.h for the exit status.
int runRouteExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace exchange

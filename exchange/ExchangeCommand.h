#pragma once
// The command line of the exchange program: the first argument names the command, the rest are
// its own. Each command prints one line naming the file, the line or record and the reason when
// it fails, and writes nothing half: its output is a temporary file renamed at the end.
//
// Exit status: 0 on success, 1 when the input was bad or the output could not be written, 2 for
// the usage text (unknown command, missing arguments), 3 when the output was written from what
// could be read of a damaged input (the error stream says what could not be read).
#include <iosfwd>
#include <string>
#include <vector>

namespace exchange {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitPartly = 3;

// args holds the arguments after the program name; messages go to out, failures to err.
int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The usage text, one command a line.
std::string usageText();

}  // namespace exchange

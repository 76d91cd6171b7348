// exchange: tracks, routes and airspaces in the files pilots already have (see README.md).
#include <iostream>
#include <string>
#include <vector>

#include "exchange/ExchangeCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return exchange::runCommand(args, std::cout, std::cerr);
}

#pragma once
// The WiFi unit's packets as tests/support/sfpacket_reference.py encodes them with python's
// struct module, by case name. Empty when python3 is missing.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceTool.h"
#include "TestPaths.h"

inline std::map<std::string, std::vector<unsigned char>> sfPacketReference() {
    std::map<std::string, std::vector<unsigned char>> cases;
    std::string output;
    if (!reftool::run("python3 " + testpaths::sourceDir() + "/tests/support/sfpacket_reference.py", output)) return cases;
    std::istringstream lines(output);
    std::string name, hex;
    while (lines >> name >> hex) {
        std::vector<unsigned char> bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        cases[name] = bytes;
    }
    return cases;
}

// chartfixture: writes a sub-chart from a text description (see ChartFixture.h), or a synthetic
// one of seeded waypoints and marks.
//
//   chartfixture [--acc] DESCRIPTION CHARTDATA_FOLDER [SCI_NAME]
//   chartfixture --synthetic N SEED WEST SOUTH EAST NORTH CHARTDATA_FOLDER [--acc]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/chartfixture/ChartFixture.h"

// Exit status 0 means written, 1 that reading or writing failed, 2 that the arguments fit neither
// form.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool acc = false;
    // The flag is taken out wherever it stands before anything is counted, so the argument counts
    // below hold with and without it.
    for (auto it = args.begin(); it != args.end();)
        if (*it == "--acc") {
            acc = true;
            // erase returns the iterator to the following argument, so this branch must not
            // advance it again.
            it = args.erase(it);
        } else {
            ++it;
        }
    std::string description, folder, sciName;
    // Eight arguments are the flag itself, the six numbers and the folder.
    if (!args.empty() && args[0] == "--synthetic" && args.size() == 8) {
        const int n = std::atoi(args[1].c_str());
        const auto seed = static_cast<uint32_t>(std::strtoul(args[2].c_str(), nullptr, 10));
        description = chartfixture::syntheticDescription(n, seed, std::atof(args[3].c_str()), std::atof(args[4].c_str()),
                                                         std::atof(args[5].c_str()), std::atof(args[6].c_str()),
                                                         "Synthetic", "synthetic");
        folder = args[7];
        sciName = "synthetic.sci";
    } else if (args.size() == 2 || args.size() == 3) {
        // Binary mode passes the bytes on unchanged; carriage returns are dealt with when the text
        // is split into blocks.
        std::ifstream in(args[0], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "chartfixture: cannot read %s\n", args[0].c_str());
            return 1;
        }
        description.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        folder = args[1];
        if (args.size() == 3) {
            sciName = args[2];
        } else {
            // "maps/demo.txt" becomes "demo.txt" and then "demo.sci". Without a slash, npos + 1
            // wraps to 0 and the whole name is kept; without a dot, substr takes everything, so
            // "demo" also gives "demo.sci".
            std::string base = args[0].substr(args[0].find_last_of('/') + 1);
            sciName = base.substr(0, base.find_last_of('.')) + ".sci";
        }
    } else {
        std::fprintf(stderr,
                     "usage: chartfixture [--acc] DESCRIPTION CHARTDATA_FOLDER [SCI_NAME]\n"
                     "       chartfixture --synthetic N SEED WEST SOUTH EAST NORTH CHARTDATA_FOLDER [--acc]\n");
        return 2;
    }
    const chartfixture::Result r = chartfixture::writeSubChart(description, folder, sciName, acc);
    if (!r.ok) {
        std::fprintf(stderr, "chartfixture: %s\n", r.error.c_str());
        return 1;
    }
    std::printf("%d elements written to %s/%s\n", r.elementCount, folder.c_str(), sciName.c_str());
    return 0;
}

#pragma once
// The first-run area chooser's data: the fixed table of world regions, the regions a catalogue
// can serve, and the questions asked after a region is chosen.
#include <cstdint>
#include <string>
#include <vector>

#include "online/ReplyRecords.h"

struct EasyDefinition {
    std::wstring name;
    std::vector<std::string> tilePackages;
    std::vector<std::string> terrainPackages;
    std::vector<std::string> dataPackages;
    std::wstring description;
};

// The 20 regions, in the order they are offered.
const std::vector<EasyDefinition>& easyDefinitions();

// One region the catalogue serves: the indexes into the available packages of its packages and
// their sizes in bytes.
struct EasyItem {
    int definitionIndex = 0;
    void* button = nullptr;  // the engine button of its row (set by the window)
    std::vector<int> dataPackageIndexes;
    std::vector<int> terrainPackageIndexes;
    std::vector<int> tilePackageIndexes;
    uint64_t dataSize = 0;
    uint64_t totalSize = 0;
    uint64_t terrainSize = 0;
    uint64_t tileSize = 0;
};

// The regions whose five data packages are all available (first entry of a name counts), with
// the terrain and tile packages found.
std::vector<EasyItem> offeredRegions(const std::vector<SubscriptionDataElement>& available);

// The region button's text before wrapping: name + " (" + data size + " - " + total size + ")".
std::wstring easyButtonLabel(const EasyItem& item);

// The questions after a region was chosen. State: 4 choosing, 0 chart-data question open,
// 1 terrain question open, 2 map-tile question open, 3 finished.
class EasyChooserFlow {
public:
    // What the window does after a step.
    struct Step {
        std::wstring question;           // a question to ask (empty: none)
        std::vector<int> checkIndexes;   // packages (indexes into the available list) to tick now
        bool uncheckAll = false;         // untick every row first
        bool finished = false;           // download the ticked packages
    };

    // A region button was pressed.
    Step chooseRegion(const EasyItem& item);
    // The open question was answered.
    Step answer(bool yes);
    int getState() const { return state; }
    void end() { state = 3; }

private:
    Step questionStep();

    int state = 4;
    EasyItem region;
};

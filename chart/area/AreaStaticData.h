#pragma once
// Static area data: the 3 static bytes of every element id in every leaf, for installed
// sub-charts calculated once by building each element and kept in the sub-chart's
// AreaLeafesAcc.dat, read back at later loads.
//
// AreaLeafesAcc.dat, little-endian: int32 version 2, then records to the end of the file:
//   int32 leaf index, int32 count c (at least 1), 3 x c bytes
// for the ids the sub-chart added to that leaf, in the leaf's order; leaves in depth-first order
// from the root; 255, 255, 255 for an element that could not be built. Beside it a flag file
// (the path + ".dirty", an INI file) holds "dirty" = "1" while a calculation runs, "0" after.
//
// The file is written to a temporary file beside it and renamed over it only when every write
// succeeded; only then does the flag go back to "0", so a failed or interrupted write is
// calculated again at the next load.
#include <iosfwd>
#include <string>

class IArea;

// What the calculation needs of a sub-chart and of the screen.
class IStaticDataSource {
public:
    virtual ~IStaticDataSource() = default;
    // The static bytes of the element with that local index; false when it cannot be built.
    virtual bool getStaticData(int localIndex, unsigned char out[3]) = 0;
    // A calculation begins (it cannot be cancelled).
    virtual void onCalculationStart() {}
    // One more area of the tree visited (of 431576), for a progress frame.
    virtual void onAreaVisited(int visited) {}
};

enum class StaticDataOutcome {
    Read,              // taken from the file
    Calculated,        // calculated and stored
    CalculatedUnsaved  // calculated, but the file or the flag could not be written (logged)
};

// Gives the leaves the static data of one sub-chart, right after its AreaLeafes.dat was merged:
// read from dataPath unless force is set, the flag says "1" or the file is missing or of another
// version; otherwise calculated through `source`. areaName names the sub-chart in console lines.
// A damaged record ends the reading (logged); a record of an inner area is skipped.
StaticDataOutcome mergeAreaStaticData(const std::string& dataPath, const std::string& areaName, IArea** areas,
                                      IStaticDataSource& source, bool force);

// The calculation and its file without the flag: the ids of every leaf that lack static bytes get
// them through `source`, and the records go to dataPath through a temporary file renamed over it.
// False when the file could not be written (the leaves have their bytes either way).
bool storeAreaStaticData(const std::string& dataPath, IArea** areas, IStaticDataSource& source);

// The recursive calculation from `area`: for every leaf the ids without static bytes yet get them
// (appended in memory) and one record is written to `out`.
void calcStaticData(int area, IStaticDataSource& source, std::ostream& out, IArea** areas, int& visited);

// True when every leaf at or below `area` holds exactly 3 static bytes per id.
bool checkStaticDataSanity(IArea** areas, unsigned area);

// The progress text of a calculation (UTF-8).
std::string staticDataProgressText(const std::string& areaName);

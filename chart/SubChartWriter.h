#pragma once
// Writes the element files of one sub-chart from elements held in memory, through the elements'
// own record writers and the area tree's placement: the files SubChart and the chart database
// read from the folder a .sci announcement names as its Location.
//
// Written into the folder: ElementOffsets.dat, Elements.dat, AreaLeafes.dat (the leaves each
// element's area-defining points touch), Names.dat (each element's names in upper case, and the
// names added for it) and, when asked for, AreaLeafesAcc.dat, so that the
// chart database reads the static data instead of calculating them at the next load. Element k
// added is the element with local index k.
#include <string>
#include <vector>

class IChartElement;

class SubChartWriter {
public:
    // The element stays the caller's and must live until write has returned.
    void add(IChartElement* element);
    // A whole record (type tag and payload) as given: it is neither placed nor named.
    void addRecord(const std::string& bytes);
    // One more name (taken as given: upper-case it for the search) under which the element of
    // local index `local` is found.
    void addName(const std::string& name, int local);
    int count() const { return static_cast<int>(entries.size()); }

    // Writes the files into the folder, which must exist. False with the reason in error (an
    // element whose kind writes no record, a file that cannot be written).
    bool write(const std::string& folder, bool withStaticData, std::string& error) const;

private:
    struct Entry {
        IChartElement* element = nullptr;  // null for a raw record
        std::string record;
    };
    std::vector<Entry> entries;
    std::vector<std::pair<std::string, int>> extraNames;
};

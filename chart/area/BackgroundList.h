#pragma once
// Background chart sets on disk: the ".bg" list files and the folder and image names beside them.
// Shared by the program's chart database and the chart import tool, which both read and write
// the same files.
//
// In a background folder F (with its trailing separator) a set of vendor V is
//   - a list file F + name + ".bg": the vendor, a placeholder line, the kind word, the common flag
//     ("1" for a vendor's list of parent images), one area index per line and a last placeholder
//     line without a line feed;
//   - its images in F + V + "_Backgrounds/", one PNG per area: prefix of the kind + index + ".png";
//   - the vendor's dirty flag "dirty.ini" in that folder, set after images were added.
#include <list>
#include <string>

#include "chart/area/IArea.h"

namespace bglist {
// The kind read from a list file without a kind line; no request ever matches it.
constexpr int kNoKind = 5;
constexpr const char* kListSuffix = ".bg";
constexpr const char* kDirtyFileName = "dirty.ini";
// What the import tool writes into the dirty flag file.
constexpr const char* kDirtyFileText = "dirty = 1\n";
}  // namespace bglist

// "vfr" for kind 0, "ifr" for 1, "ifrh" for any other value.
std::string bgKindWord(IArea::BgType type);
// The image name prefix: "vfr_", "ifr_", "ifrh_" for any other value.
std::string bgImagePrefix(IArea::BgType type);
// folder + vendor + "_Backgrounds/"; folder ends in a separator.
std::string bgVendorFolder(const std::string& folder, const std::string& vendor);
// vendorFolder + prefix + index + ".png".
std::string bgImagePath(const std::string& vendorFolder, IArea::BgType type, int index);

// A vendor name names a folder and is the first line of a list file, so it must be one plain
// path component on one line: not empty, not "." or "..", no '/', '\', line feed or carriage
// return, no NUL.
bool isValidBgVendorName(const std::string& vendor);

// Writes the list file: vendor, "Placeholder", kind word, "1"/"0", the indices in list order,
// "Placeholder" without a line feed. The file is replaced whole (written beside it, then renamed
// over it), so a failed write leaves the old list. False when it could not be written.
bool writeBgFile(const std::string& path, const std::string& vendor, IArea::BgType type, bool common,
                 const std::list<int>& leaves);

// Reads a list file; a missing or unreadable file reads as empty: vendor and second line empty,
// kind 5, common true, no indices. Empty lines before the vendor line are skipped; an empty index
// line reads as 0; a line with anything but digits ends the index list, and it and every later
// line become the trailer. Each output may be null.
std::list<int> parseBgFile(const std::string& path, std::string* vendor, std::string* second,
                           IArea::BgType* type, bool* common, std::string* trailer);

// Unites the indices already listed in the file (when it can be read) with the given ones, in
// ascending order without repeats, and rewrites the file under the vendor, kind and flag given.
// Without a readable file the list is written as given. False when it could not be written.
bool mergeBgFile(const std::string& path, const std::string& vendor, IArea::BgType type, bool common,
                 std::list<int> leaves);

// True for an image name "vfr_<digits>.png", "ifr_..." or "ifrh_..." (anything may follow "png");
// type and index are set only then.
bool parseBgFileName(const std::string& name, IArea::BgType& type, int& index);

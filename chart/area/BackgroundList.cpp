/*
 * Builds the text of a background list file in memory and hands it over for one whole replacement,
 * and reads such files back line by line. Reading tells the lines apart by position, not by any
 * label, so the write order in writeBgFile and the read order in parseBgFile must change together.
 * mergeBgFile joins the two: it reads the indices already listed, unites them with new ones and
 * writes the result. The name helpers put folder and image names together, and parseBgFileName
 * takes an image name apart again.
 */
#include "chart/area/BackgroundList.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>

#include "common/FileReplace.h"
#include "common/StringHelpers.h"

std::string bgKindWord(IArea::BgType type) {
    switch (type) {
        case IArea::VFR:
            return "vfr";
        case IArea::IFR:
            return "ifr";
        default:
            return "ifrh";
    }
}

std::string bgImagePrefix(IArea::BgType type) {
    return bgKindWord(type) + "_";
}

std::string bgVendorFolder(const std::string& folder, const std::string& vendor) {
    return folder + vendor + "_Backgrounds/";
}

std::string bgImagePath(const std::string& vendorFolder, IArea::BgType type, int index) {
    return vendorFolder + bgImagePrefix(type) + std::to_string(index) + ".png";
}

bool isValidBgVendorName(const std::string& vendor) {
    if (vendor.empty() || vendor == "." || vendor == "..") return false;
    // A line feed would shift the lines after it. For a name made of A, line feed, B, the parser
    // would take A as the vendor, B as the second line and Placeholder as the kind word, and would
    // read the flag line as an area index.
    for (char c : vendor)
        if (c == '/' || c == '\\' || c == '\n' || c == '\r' || c == '\0') return false;
    return true;
}

bool writeBgFile(const std::string& path, const std::string& vendor, IArea::BgType type, bool common,
                 const std::list<int>& leaves) {
    std::string text = vendor + "\nPlaceholder\n" + bgKindWord(type) + "\n" + (common ? "1" : "0") + "\n";
    for (int leaf : leaves) text += std::to_string(leaf) + "\n";
    text += "Placeholder";
    return files::replaceFileAtomically(path, text);
}

namespace {
// An index line: digits only (or empty, which reads 0); beyond the 32-bit range it reads as the
// largest value, as a stream extraction clamps it.
bool readIndexLine(const std::string& line, int* value) {
    long long v = 0;
    for (char c : line) {
        if (c < '0' || c > '9') return false;
        // Digits stop counting once the value has passed INT_MAX, so v cannot overflow however
        // long the line is, but the loop goes on checking them. "2147483648" comes out as
        // 2147483647.
        if (v <= INT_MAX) v = v * 10 + (c - '0');
    }
    *value = v > INT_MAX ? INT_MAX : static_cast<int>(v);
    return true;
}
}  // namespace

std::list<int> parseBgFile(const std::string& path, std::string* vendorOut, std::string* secondOut,
                           IArea::BgType* typeOut, bool* commonOut, std::string* trailerOut) {
    std::string vendor, second, buffer;
    int type = bglist::kNoKind;
    bool common = true;
    bool commonRead = false;
    bool listEnded = false;
    std::list<int> indices;

    std::ifstream in(path, std::ios::binary);
    char chunk[65536];
    while (in) {
        // The last read comes up short and fails the stream, yet gcount still reports its bytes,
        // so they are handled before the loop ends.
        in.read(chunk, sizeof chunk);
        const std::streamsize got = in.gcount();
        for (std::streamsize k = 0; k < got; ++k) {
            const char c = chunk[k];
            if (c != '\n') {
                buffer += c;
                continue;
            }
            int index = 0;
            // An empty string doubles as "not read yet", so empty lines before the second line are
            // passed over as well.
            if (vendor.empty()) {
                vendor = buffer;
            } else if (second.empty()) {
                second = buffer;
            } else if (type == bglist::kNoKind) {
                // An unknown word counts as IFRH, the same fallback as in bgKindWord. The result
                // is never kNoKind, so this branch runs once per file.
                type = buffer == "vfr" ? IArea::VFR : buffer == "ifr" ? IArea::IFR : IArea::IFRH;
            } else if (!commonRead) {
                // The leading number as strtol reads it, taken as a 32-bit value.
                const long value = std::strtol(buffer.c_str(), nullptr, 10);
                common = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(value))) != 0;
                commonRead = true;
            } else if (!listEnded && readIndexLine(buffer, &index)) {
                indices.push_back(index);
            } else {
                // Not an index: the list ends here and the rest of the file is the trailer.
                listEnded = true;
                // The buffer is kept and its line feed put back, so the trailer grows with its
                // line breaks intact. A last line without a line feed simply stays in the buffer
                // and becomes the trailer.
                buffer += '\n';
                continue;
            }
            buffer.clear();
        }
        if (got == 0) break;
    }

    if (vendorOut) *vendorOut = vendor;
    if (secondOut) *secondOut = second;
    if (typeOut) *typeOut = static_cast<IArea::BgType>(type);
    if (commonOut) *commonOut = common;
    if (trailerOut) *trailerOut = buffer;
    return indices;
}

bool mergeBgFile(const std::string& path, const std::string& vendor, IArea::BgType type, bool common,
                 std::list<int> leaves) {
    if (std::ifstream(path, std::ios::binary).is_open()) {
        // The set both sorts and removes repeats: 7 and 3 in the file with 5 and 3 given are
        // written as 3, 5, 7.
        std::set<int> all(leaves.begin(), leaves.end());
        for (int index : parseBgFile(path, nullptr, nullptr, nullptr, nullptr, nullptr)) all.insert(index);
        leaves.assign(all.begin(), all.end());
    }
    return writeBgFile(path, vendor, type, common, leaves);
}

bool parseBgFileName(const std::string& name, IArea::BgType& type, int& index) {
    // The shortest name that can match has 9 characters, such as "vfr_1.png".
    if (name.size() <= 8) return false;
    IArea::BgType kind;
    std::size_t pos;
    if (name.compare(0, 4, "vfr_") == 0) {
        kind = IArea::VFR;
        pos = 4;
    } else if (name.compare(0, 4, "ifr_") == 0) {
        kind = IArea::IFR;
        pos = 4;
    } else if (name.compare(0, 5, "ifrh_") == 0) {
        kind = IArea::IFRH;
        pos = 5;
    } else {
        return false;
    }
    const std::size_t digitsStart = pos;
    while (pos < name.size() && name[pos] >= '0' && name[pos] <= '9') ++pos;
    // For "vfr_123.png" the digits start at 4 and pos stops at 7, on the dot. Since pos is inside
    // the name here, the comparison below starts at most at its end, which compare accepts.
    if (pos == digitsStart || pos >= name.size() || name[pos] != '.') return false;
    if (name.compare(pos + 1, 3, "png") != 0) return false;
    type = kind;
    index = convertStringTo<int>(name.substr(digitsStart, pos - digitsStart));
    return true;
}

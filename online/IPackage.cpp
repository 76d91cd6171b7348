/*
 * Reads and writes package descriptions as keys of an INI file's unnamed section, and joins the
 * packages into a tree. Lists are stored as one value with '$' between the entries. Reading a
 * MetaPackage yields only the names of its children; linkPackages must run once the table holds
 * the packages, and turns those names into pointers. A LeafPackage keeps mirrors with prefixes,
 * and file names with checksums, as lists matched by position.
 */
#include "online/IPackage.h"

#include <cstdio>
#include <limits>

#include "common/IniFile.h"
#include "core/Logger.h"

namespace {

// Leading decimal digits; anything after them is ignored and a value without them reads as 0.
// Too many digits give the largest value rather than wrapping round.
uint64_t readLeadingDigits(const std::string& text) {
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, since the product itself could wrap. With value
        // 1844674407370955161 a further digit 5 still fits and gives exactly the maximum, while 6
        // returns the maximum early.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::numeric_limits<uint64_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

template <typename List>
std::string at(const List& list, size_t index) {
    return index < list.size() ? list[index] : std::string();
}

const char* const monthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

}  // namespace

// The match is exact and case-sensitive. Any other word, an empty one included, becomes META and
// is written back as META.
IPackage::Type StringToPkgType(const std::string& word) {
    if (word == "TERRAIN") return IPackage::TERRAIN;
    if (word == "BACKGROUND") return IPackage::BACKGROUND;
    if (word == "DATA") return IPackage::DATA;
    return IPackage::META;
}

std::string PkgTypeToString(IPackage::Type type) {
    switch (type) {
        case IPackage::TERRAIN:
            return "TERRAIN";
        case IPackage::BACKGROUND:
            return "BACKGROUND";
        case IPackage::DATA:
            return "DATA";
        default:
            return "META";
    }
}

// Empty entries inside the list are kept so that lists matched by position stay aligned: "a$$b"
// gives a, an empty entry and b. A closing '$' adds nothing, so "a$b$" gives just a and b, and an
// empty value gives an empty list.
std::vector<std::string> splitPackageList(const std::string& value) {
    std::vector<std::string> out;
    std::string piece;
    for (char c : value) {
        if (c == '$') {
            out.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) out.push_back(piece);
    return out;
}

std::string joinPackageList(const std::vector<std::string>& entries) {
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) out += '$';
        out += entries[i];
    }
    return out;
}

void IPackage::readFromIni(const IniFile* ini) {
    name = ini->get("", "Name");
    const uint64_t v = readLeadingDigits(ini->get("", "Version"));
    // Clamped because a plain cast would wrap: 5000000000 becomes 4294967295 instead of 705032704.
    version = v > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(v);
    type = StringToPkgType(ini->get("", "Type"));
    vendor = ini->get("", "Vendor");
    downloadSize = readLeadingDigits(ini->get("", "Size"));
    sizeMultiplier = readLeadingDigits(ini->get("", "SizeMult"));
}

void IPackage::writeToIni(IniFile* ini) const {
    ini->set("", "Name", name);
    ini->set("", "Version", std::to_string(version));
    ini->set("", "Type", PkgTypeToString(type));
    ini->set("", "Vendor", vendor);
    ini->set("", "Size", std::to_string(downloadSize));
    ini->set("", "SizeMult", std::to_string(sizeMultiplier));
}

MetaPackage::MetaPackage(const IniFile* ini) {
    // The qualified name fixes which readFromIni runs during construction. The children stay
    // unlinked, so getChild returns null until link has run.
    MetaPackage::readFromIni(ini);
}

IPackage* MetaPackage::getChild(unsigned index) const {
    return index < children.size() ? children[index] : nullptr;
}

unsigned MetaPackage::getChildrenCount() const {
    return static_cast<unsigned>(children.size());
}

void MetaPackage::readFromIni(const IniFile* ini) {
    IPackage::readFromIni(ini);
    childNames = splitPackageList(ini->get("", "Children"));
}

void MetaPackage::writeToIni(IniFile* ini) const {
    IPackage::writeToIni(ini);
    ini->set("", "Children", joinPackageList(childNames));
}

void MetaPackage::link(std::map<std::string, IPackage*>* table) {
    // Starting from an empty list lets link run again without doubling the children.
    children.clear();
    for (const std::string& childName : childNames) {
        // Uses find because operator[] would insert unknown names into the map that linkPackages
        // is iterating over.
        const auto found = table->find(childName);
        if (found == table->end() || found->second == nullptr) {
            logLine("package " + name + ": child " + childName + " is not known, skipped");
            continue;
        }
        // The table's own pointer is stored, so the child must outlive its use through this
        // package.
        children.push_back(found->second);
        found->second->setParent(this);
    }
}

LeafPackage::LeafPackage(const IniFile* ini) {
    LeafPackage::readFromIni(ini);
}

std::string LeafPackage::getMirror(int index) const {
    return index < 0 ? std::string() : at(mirrors, static_cast<size_t>(index));
}

std::string LeafPackage::getPrefixForMirror(int index) const {
    return index < 0 ? std::string() : at(mirrorPrefixes, static_cast<size_t>(index));
}

int LeafPackage::getMirrorCount() const {
    return static_cast<int>(mirrors.size());
}

std::string LeafPackage::getFileName(unsigned index) const {
    // The suffix is added only to an existing name, so an index past the end gives an empty string
    // and not a bare suffix.
    return index < fileNames.size() ? fileNames[index] + suffix : std::string();
}

std::string LeafPackage::getChecksum(unsigned index) const {
    return at(checksums, index);
}

unsigned LeafPackage::getFileNameCount() const {
    return static_cast<unsigned>(fileNames.size());
}

void LeafPackage::readFromIni(const IniFile* ini) {
    IPackage::readFromIni(ini);
    suffix = ini->get("", "Suffix");
    mirrors = splitPackageList(ini->get("", "Mirror"));
    mirrorPrefixes = splitPackageList(ini->get("", "MirrorPrefix"));
    // A mismatch is only reported and both lists are kept. With three mirrors and two prefixes,
    // getPrefixForMirror(2) returns an empty string.
    if (mirrors.size() != mirrorPrefixes.size()) std::printf("ERROR: Prefix and mirror amount must be equal.\n");
    fileNames = splitPackageList(ini->get("", "FileNames"));
    checksums = splitPackageList(ini->get("", "CheckSums"));
    if (fileNames.size() != checksums.size()) std::printf("ERROR: FileName and CheckSum amount must be equal.\n");
}

void LeafPackage::writeToIni(IniFile* ini) const {
    IPackage::writeToIni(ini);
    ini->set("", "Suffix", suffix);
    ini->set("", "Mirror", joinPackageList(mirrors));
    ini->set("", "MirrorPrefix", joinPackageList(mirrorPrefixes));
    ini->set("", "FileNames", joinPackageList(fileNames));
    ini->set("", "CheckSums", joinPackageList(checksums));
}

void linkPackages(std::map<std::string, IPackage*>* table) {
    // Null entries are passed over here, and link skips them as children too.
    for (auto& entry : *table)
        if (entry.second) entry.second->link(table);
}

std::string getNameOfMonth(int month) {
    return month >= 1 && month <= 12 ? monthNames[month - 1] : "???";
}

/*
 * Decides whether a package descriptor's texts may serve as file names and addresses, and builds
 * the paths that follow from them. checkDescriptor is the gate: packageFolder and packageFilePaths
 * join the texts without looking at them, so a path they return counts for nothing until the
 * descriptor has passed. planRemoval runs the gate itself and tests each file path once more with
 * isPathUnder. The remaining functions finish delayed renames through callbacks, recognise cache
 * announcements, sort package names and encode URL text. Nothing is kept between calls.
 */
#include "online/PackageFiles.h"

#include <cctype>
#include <cstring>

#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "online/ReplyRecords.h"

namespace packages {

namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool isHostLabelChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.';
}

// The length test comes before std::stol, which throws on an empty or overflowing text. "65536" is
// converted and fails the range, "123456" is refused unconverted, and "00080" passes as 80.
bool isPort(const std::string& digits) {
    if (digits.empty() || digits.size() > 5) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    const long port = std::stol(digits);
    return port >= 1 && port <= 65535;
}

// Splits a path into its parts, resolving "." and ".."; false when ".." would climb above the
// start.
bool normalParts(const std::string& path, std::vector<std::string>& parts) {
    parts.clear();
    for (const std::string& part : parseSeparatedString(path, '/', true)) {
        if (part == ".") continue;
        if (part == "..") {
            // Climbing above the start is an error and is not clamped to the root: "/a/../../b"
            // pops "a" and then finds nothing left to pop.
            if (parts.empty()) return false;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    return true;
}

}  // namespace

bool isSingleName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || isControl(static_cast<unsigned char>(c))) return false;
    return true;
}

bool isMirrorHost(const std::string& mirror) {
    if (mirror.empty()) return false;
    std::string host = mirror;
    std::string port;
    if (mirror[0] == '[') {
        const size_t close = mirror.find(']');
        if (close == std::string::npos || close < 3) return false;
        for (size_t i = 1; i < close; ++i)
            if (std::isxdigit(static_cast<unsigned char>(mirror[i])) == 0 && mirror[i] != ':' && mirror[i] != '.')
                return false;
        const std::string rest = mirror.substr(close + 1);
        if (rest.empty()) return true;
        return rest[0] == ':' && isPort(rest.substr(1));
    }
    // The first colon splits host and port, so an IPv6 address without brackets fails: "fe80::1"
    // gives the port text ":1", which is not all digits.
    const size_t colon = mirror.find(':');
    if (colon != std::string::npos) {
        host = mirror.substr(0, colon);
        port = mirror.substr(colon + 1);
        if (!isPort(port)) return false;
    }
    if (host.empty() || host.size() > 253 || host[0] == '-' || host[0] == '.') return false;
    for (char c : host)
        if (!isHostLabelChar(c)) return false;
    return host.find("..") == std::string::npos;
}

bool isSha256Hex(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return false;
    return true;
}

bool sameSha256(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool isPathUnder(const std::string& base, const std::string& path) {
    if (base.empty() || path.empty() || base[0] != '/' || path[0] != '/') return false;
    std::vector<std::string> b, p;
    if (!normalParts(base, b) || !normalParts(path, p)) return false;
    // Whole parts are compared, so "/d/Images2/x" is not under "/d/Images/". The base does not
    // count as under itself, and "/d/Images/../x" shrinks to two parts, no more than the base has.
    // Symbolic links are not looked at.
    if (p.size() <= b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i] != p[i]) return false;
    return true;
}

std::vector<std::string> descriptorList(const IniFile& descriptor, const char* key) {
    return parseSeparatedString(descriptor.get("", key), '$', false);
}

std::string checkDescriptor(const IniFile& d, const std::string& packageName) {
    if (!isSingleName(packageName)) return "the package name is not one file name";
    const std::string& type = d.get("", "Type");
    if (!isSingleName(d.get("", "Name"))) return "\"Name\" is not one file name";
    const std::string& vendor = d.get("", "Vendor");
    // Terrain and tile packages go straight into their base folder; the others use the vendor as
    // part of a folder or file name.
    const bool vendorNeeded = type != "TERRAIN" && type != "TILES";
    if ((vendorNeeded || !vendor.empty()) && !isSingleName(vendor)) return "\"Vendor\" is not one file name";
    const std::string& suffix = d.get("", "Suffix");
    if (!suffix.empty() && !isSingleName(suffix)) return "\"Suffix\" is not part of one file name";
    const std::vector<std::string> names = descriptorList(d, "FileNames");
    const std::vector<std::string> sums = descriptorList(d, "CheckSums");
    // Two empty lists pass, so a package without files is acceptable here and later code has to
    // cope with an empty list.
    if (names.size() != sums.size()) return "\"FileNames\" and \"CheckSums\" differ in count";
    for (const std::string& name : names)
        if (!isSingleName(name) || !isSingleName(name + suffix)) return "a \"FileNames\" entry is not one file name";
    for (const std::string& sum : sums)
        if (!isSha256Hex(sum)) return "a \"CheckSums\" entry is not a SHA-256 (64 hex digits)";
    const std::vector<std::string> mirrors = descriptorList(d, "Mirror");
    const std::vector<std::string> prefixes = descriptorList(d, "MirrorPrefix");
    if (mirrors.size() != prefixes.size()) return "\"Mirror\" and \"MirrorPrefix\" differ in count";
    for (const std::string& mirror : mirrors)
        if (!isMirrorHost(mirror)) return "a \"Mirror\" entry is not a host with an optional port";
    // The prefix continues the address after the host: it must start the path, or it could
    // change the host ("a" + ".example/").
    for (const std::string& prefix : prefixes) {
        if (!prefix.empty() && prefix[0] != '/') return "a \"MirrorPrefix\" entry does not start with '/'";
        // The file name is appended to the prefix, and a '?' or '#' would make it part of a query
        // or fragment instead of the path.
        for (char c : prefix)
            if (isControl(static_cast<unsigned char>(c)) || c == ' ' || c == '#' || c == '?' || c == '\\')
                return "a \"MirrorPrefix\" entry is not a plain path";
    }
    return std::string();
}

std::string baseFolder(const FolderResolver& resolve, const std::string& type) {
    if (type == "TERRAIN") return resolve("Terrain/");
    if (type == "BACKGROUND" || type == "TILES") return resolve("Images/");
    return resolve("ChartData/");
}

// The resolved base must end with '/', as the rest is appended directly. With vendor "Acme" and
// name "West", "DATA" gives "Acme_West/" below the chart folder, while "BACKGROUND" gives
// "Acme_Backgrounds/" below the image folder, shared by that vendor's background packages.
std::string packageFolder(const FolderResolver& resolve, const IniFile& d) {
    const std::string& type = d.get("", "Type");
    const std::string base = baseFolder(resolve, type);
    if (type == "BACKGROUND") return base + d.get("", "Vendor") + "_Backgrounds/";
    if (type == "DATA") return base + d.get("", "Vendor") + "_" + d.get("", "Name") + "/";
    return base;
}

std::vector<std::string> packageFilePaths(const FolderResolver& resolve, const IniFile& d) {
    const std::string folder = packageFolder(resolve, d);
    const std::string& suffix = d.get("", "Suffix");
    std::vector<std::string> paths;
    for (const std::string& name : descriptorList(d, "FileNames")) paths.push_back(folder + name + suffix);
    return paths;
}

// "/p/A.ini" becomes "/p/pending/A.ini"; without a slash the cut is 0 and "A.ini" becomes
// "pending/A.ini".
std::string pendingDescriptorPath(const std::string& descriptorPath) {
    const size_t slash = descriptorPath.rfind('/');
    const size_t cut = slash == std::string::npos ? 0 : slash + 1;
    return descriptorPath.substr(0, cut) + "pending/" + descriptorPath.substr(cut);
}

std::string installJournalPath(const std::string& descriptorPath) {
    const size_t slash = descriptorPath.rfind('/');
    const size_t dot = descriptorPath.rfind('.');
    // A dot starts an extension only if it comes after the last slash: "/p/A.ini" gives
    // "/p/A.journal", while "/p.d/A" keeps its folder and gives "/p.d/A.journal".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? descriptorPath.substr(0, dot) : descriptorPath) + ".journal";
}

RemovalPlan planRemoval(const FolderResolver& resolve, const std::string& descriptorPath, const IniFile& d,
                        const std::string& packageName) {
    RemovalPlan plan;
    plan.lines.push_back(descriptorPath);
    // The descriptor's own path is already in the plan, so a broken package can still lose its
    // entry, but no path built from unchecked texts is added.
    if (!checkDescriptor(d, packageName).empty()) return plan;
    const std::string& type = d.get("", "Type");
    const std::string base = baseFolder(resolve, type);
    const std::string& vendor = d.get("", "Vendor");
    const std::string& name = d.get("", "Name");
    const std::string folder = packageFolder(resolve, d);
    if (type == "DATA") {
        plan.lines.push_back(base + vendor + "_" + name + ".sci");
    } else if (type == "TERRAIN") {
        plan.lines.push_back(base + name + ".ti");
        plan.flagFile = base + "dirty.ini";
    } else if (type == "BACKGROUND") {
        plan.lines.push_back(base + name + ".bg");
        plan.flagFile = folder + "dirty.ini";
    } else if (type == "TILES") {
        plan.flagFile = base + "tileInfoDirty.ini";
    }
    for (const std::string& path : packageFilePaths(resolve, d))
        if (isPathUnder(base, path)) plan.lines.push_back(path);
    return plan;
}

bool writeFlagFile(const std::string& path) {
    IniFile flag;
    flag.set("", "dirty", "1");
    return flag.save(path);
}

// The returned text holds just the lines worth another try. If a run renames a file and ends
// before the list is rewritten, the next run finds the source missing and drops the line.
std::string runDatRenames(const std::string& listText, const RenameOps& ops) {
    std::string keep;
    std::string line;
    auto handle = [&](const std::string& from) {
        if (from.empty()) return;
        std::vector<std::string> parts;
        // The size test stands before the comparison because size() - 4 would wrap around on a
        // shorter line. A ".." between slashes is refused even where it would resolve to a valid
        // path.
        if (from[0] != '/' || from.size() <= 4 || from.compare(from.size() - 4, 4, ".000") != 0 ||
            from.find("/../") != std::string::npos || !normalParts(from, parts) ||
            from.find('\r') != std::string::npos) {
            ops.log("Error: not a file to rename: " + from + "\n");
            return;
        }
        const std::string to = stripExt(from);
        if (!ops.exists(from)) {
            ops.log("Error: File to rename does not exist: " + from + "\n");
            return;
        }
        if (ops.rename(from, to)) {
            ops.log("Renaming: " + from + " -> " + to + "\n");
        } else {
            ops.log("Rename unsuccessful: " + from + " -> " + to + "\n");
            keep += from + "\n";
        }
    };
    for (char c : listText) {
        if (c == '\n') {
            handle(line);
            line.clear();
        } else {
            line += c;
        }
    }
    handle(line);
    return keep;
}

const char kWebCacheToken[] = "Vantora-WebCache;";

bool isWebCacheAnnouncement(const char* data, size_t length) {
    // sizeof counts the terminating zero, hence 17 and not 18. Testing length == n first keeps
    // data[n] from being read beyond the message.
    const size_t n = sizeof kWebCacheToken - 1;
    if (data == nullptr || length < n || std::memcmp(data, kWebCacheToken, n) != 0) return false;
    return length == n || data[n] == '\0';
}

bool isListedWebCacheHost(const std::string& hostsSetting, const std::string& sender) {
    // An empty sender must not match an empty piece of the setting. Addresses are compared as
    // text, so another spelling of the same address does not match.
    if (sender.empty()) return false;
    std::vector<std::string> hosts;
    parseSeparatedString(hosts, hostsSetting, ",; \t", true);
    for (const std::string& host : hosts)
        if (host == sender) return true;
    return false;
}

// Case counts, and a name shorter than a prefix does not match it: "Dat" falls into class 3.
int packageClass(const std::string& name) {
    if (name.compare(0, 4, "Data") == 0) return 0;
    if (name.compare(0, 3, "OSM") == 0) return 1;
    if (name.compare(0, 7, "Terrain") == 0) return 2;
    return 3;
}

std::string percentEncode(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // The byte must be unsigned: a negative char is not allowed in std::isalnum and would give
        // a negative index into hex. 0xC3 becomes "%C3"; '/' becomes "%2F", so encode one path
        // piece at a time.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace packages

// Equal names give false both ways, as std::sort requires of an ordering. The class decides first,
// so "OSM_Z" precedes "Terrain_A"; names are compared just within a class.
bool isSubscriptionDataElementLess(const SubscriptionDataElement& a, const SubscriptionDataElement& b) {
    const int ca = packages::packageClass(a.name);
    const int cb = packages::packageClass(b.name);
    if (ca != cb) return ca < cb;
    return a.name < b.name;
}

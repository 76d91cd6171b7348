#pragma once
// Where packages live on disk and the checks that keep the server's words inside those folders.
// A descriptor comes from the server (or from a file the server once sent): every name in it is
// outside input, so it is checked before anything is written, queued or removed by it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IniFile;
struct SubscriptionDataElement;

namespace packages {

// One file or folder name: not empty, not "." or "..", no '/', '\' or control byte (below 0x20
// or 0x7f).
bool isSingleName(const std::string& name);
// A host name, an IPv4 address or a bracketed IPv6 address, with an optional ":port" (1..65535).
bool isMirrorHost(const std::string& mirror);
// 64 hexadecimal digits, either case.
bool isSha256Hex(const std::string& text);
// Lower-case hex comparison of two SHA-256 texts (either may be upper case).
bool sameSha256(const std::string& a, const std::string& b);
// Lexically (".", ".." and repeated '/' resolved) path lies inside base (a folder path).
bool isPathUnder(const std::string& base, const std::string& path);

// Empty when the descriptor may be stored, queued and downloaded; otherwise the reason, for the
// log. packageName is the descriptor's file name without ".ini" (the reply's package name).
std::string checkDescriptor(const IniFile& descriptor, const std::string& packageName);

// The lists of a descriptor ("$"-joined, empty pieces kept, a trailing empty piece dropped).
std::vector<std::string> descriptorList(const IniFile& descriptor, const char* key);

// Resolves "Terrain/", "Images/" and "ChartData/" to absolute folders (SystemManager in the
// program, a temporary folder in tests).
using FolderResolver = std::function<std::string(const std::string& relative)>;

// The base folder of a type: "TERRAIN" -> "Terrain/", "BACKGROUND" and "TILES" -> "Images/",
// anything else -> "ChartData/"; resolved.
std::string baseFolder(const FolderResolver& resolve, const std::string& type);
// The folder the package's files go to (ends with '/').
std::string packageFolder(const FolderResolver& resolve, const IniFile& descriptor);
// packageFolder + name + "Suffix" for every "FileNames" entry.
std::vector<std::string> packageFilePaths(const FolderResolver& resolve, const IniFile& descriptor);

// A descriptor the server sent waits as "pending/<name>.ini" beside the installed descriptor
// "<name>.ini" until its package is installed: a download that fails leaves the installed
// package (and its descriptor) as it was. descriptorPath is the installed descriptor's path.
std::string pendingDescriptorPath(const std::string& descriptorPath);
// The installation journal of a package, "<name>.journal" beside its descriptor: written before
// the first of its files moves into place, removed once the package is installed.
std::string installJournalPath(const std::string& descriptorPath);

// The lines "data/remList.txt" gets when the package is removed (without line ends), and the flag
// file to write ("" for none). A descriptor that fails checkDescriptor yields only its own path.
struct RemovalPlan {
    std::vector<std::string> lines;
    std::string flagFile;
};
RemovalPlan planRemoval(const FolderResolver& resolve, const std::string& descriptorPath, const IniFile& descriptor,
                        const std::string& packageName);

// Saves an IniFile holding "dirty" = "1" (a flag the terrain service, chart container or tile
// updater rebuilds from). False (and logged by the caller) when it cannot be written.
bool writeFlagFile(const std::string& path);

// The renames left in "data/datRenames": each non-empty line (split at '\n') names a file that
// still carries its temporary extension. Runs every line through rename(line, line without its
// last extension), which replaces the old file in one step. Lines that are not an absolute path
// ending in ".000", that hold "..", or whose source is missing are dropped (reported through
// log); lines whose rename failed while the source exists are returned, in order, each followed
// by '\n' (the text the list is rewritten with; empty: the list can go).
struct RenameOps {
    std::function<bool(const std::string&)> exists;
    std::function<bool(const std::string& from, const std::string& to)> rename;
    std::function<void(const std::string&)> log;
};
std::string runDatRenames(const std::string& listText, const RenameOps& ops);

// A LAN web-cache announcement: exactly the token "Vantora-WebCache;", or the token followed by a
// zero byte and anything.
extern const char kWebCacheToken[];
bool isWebCacheAnnouncement(const char* data, size_t length);
// hostsSetting: the setting "webCacheHosts", addresses separated by ',', ';' or spaces. True when
// sender is one of them.
bool isListedWebCacheHost(const std::string& hostsSetting, const std::string& sender);

// The order of the installed list and the catalogue: "Data" names first, then "OSM", then
// "Terrain", then the rest; byte-wise within a class (a prefix first).
int packageClass(const std::string& name);

// RFC 3986: every byte but the unreserved ones as %XX.
std::string percentEncode(const std::string& text);

}  // namespace packages

bool isSubscriptionDataElementLess(const SubscriptionDataElement& a, const SubscriptionDataElement& b);

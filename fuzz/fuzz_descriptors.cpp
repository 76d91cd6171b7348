// Package descriptors from the server: any text must read as either kind without a fault; what
// the writer makes of a descriptor reads back with the same plain keys, and a list comes back as
// it was, less an empty last entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/IniFile.h"
#include "online/IPackage.h"
#include "online/PackageFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    IniFile ini;
    ini.setFromString(bytes.c_str());
    LeafPackage leaf(&ini);
    MetaPackage group(&ini);
    for (unsigned i = 0; i <= leaf.getFileNameCount(); ++i) (void)(leaf.getFileName(i) + leaf.getChecksum(i));
    for (int i = -1; i <= leaf.getMirrorCount(); ++i) (void)(leaf.getMirror(i) + leaf.getPrefixForMirror(i));
    (void)leaf.getRequiredSpace();

    std::map<std::string, IPackage*> table = {{leaf.getName(), &leaf}, {group.getName() + "~", &group}};
    linkPackages(&table);
    for (unsigned i = 0; i <= group.getChildrenCount(); ++i) (void)group.getChild(i);

    IniFile written;
    leaf.writeToIni(&written);
    IniFile again;
    again.setFromString(written.toString().c_str());
    IniFile rewritten;
    LeafPackage(&again).writeToIni(&rewritten);
    for (const char* key : {"Name", "Version", "Type", "Vendor", "Size", "SizeMult", "Suffix"})
        if (rewritten.get("", key) != written.get("", key)) std::abort();
    for (const char* key : {"Mirror", "MirrorPrefix", "FileNames", "CheckSums", "Children"}) {
        std::vector<std::string> list = splitPackageList(ini.get("", key));
        const std::vector<std::string> back = splitPackageList(joinPackageList(list));
        if (!list.empty() && list.back().empty()) list.pop_back();
        if (back != list) std::abort();
    }

    // A descriptor the checks pass keeps every file, and every line its removal lists, inside the
    // folders of the user data.
    const auto resolve = [](const std::string& relative) { return "/u/" + relative; };
    const std::string name = ini.get("", "Name");
    if (packages::checkDescriptor(ini, name).empty()) {
        const std::string base = packages::baseFolder(resolve, ini.get("", "Type"));
        for (const std::string& path : packages::packageFilePaths(resolve, ini))
            if (!packages::isPathUnder(base, path)) std::abort();
        const packages::RemovalPlan plan = packages::planRemoval(resolve, "/a/data/Packages/x.ini", ini, name);
        for (size_t i = 1; i < plan.lines.size(); ++i)
            if (!packages::isPathUnder("/u", plan.lines[i]) || plan.lines[i].find('\n') != std::string::npos) std::abort();
    }
    return 0;
}

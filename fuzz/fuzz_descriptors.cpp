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
    return 0;
}

// Package descriptors from the server: any text must read as either kind without a fault, and
// what the writer makes of a descriptor must read back to the same descriptor.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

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
    LeafPackage back(&again);
    IniFile rewritten;
    back.writeToIni(&rewritten);
    if (rewritten.toString() != written.toString()) std::abort();
    return 0;
}

// Settings text from any source: the reader must take every byte sequence, and what the writer
// makes of the result must read back to the same model (the text form cannot carry an empty key
// or a key that ends in a space, so models holding one are not compared).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/IniFile.h"
#include "common/IniIterator.h"
#include "common/IniParser.h"

namespace {

bool canRoundTrip(const IniFile& ini) {
    IniIterator* it = ini.createNewIterator();
    bool ok = true;
    for (; ok && it->isSectionAvail(); it->gotoNextSection())
        for (; it->isValueAvail(); it->gotoNextValue())
            if (it->getCurrentKey().empty() || it->getCurrentKey().back() == ' ') ok = false;
    delete it;
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Byte-level reader as a file load sees it (NUL bytes included).
    IniParser parser;
    for (char c : bytes)
        if (parser.doStep(c)) (void)unescapeIniStrings(parser.getValue());

    IniFile ini;
    ini.setFromString(bytes.c_str());
    const std::string text = ini.toString();
    if (canRoundTrip(ini)) {
        IniFile again;
        again.setFromString(text.c_str());
        if (again.toString() != text) std::abort();
    }
    if (unescapeIniStrings(escapeIniStrings(bytes)) != bytes) std::abort();
    return 0;
}

// XML from the weather server and AML text are outside input: any bytes must be survived, with
// every reported element consistent and every open element freed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/XMLParser.h"

namespace {
class Touch : public IParsingCallback {
public:
    void OnOpenTag(XMLParser* parser) override { visit(parser->getCurrentDOM()); }
    void OnCloseTag(XMLParser* parser) override { visit(parser->getCurrentDOM()); }

private:
    void visit(XMLTag* tag) {
        if (!tag) std::abort();
        size_t n = tag->getInheritance().size() + tag->content.str().size();
        for (const auto& a : tag->attributes) n += a.first.size() + a.second.size();
        sink_ += n;
    }
    size_t sink_ = 0;
};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Mismatched closing tags print warnings; keep the fuzzer's output readable.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Touch touch;
    XMLParser parser(&touch);
    for (size_t i = 0; i < size; ++i) parser.parse(static_cast<char>(data[i]));
    parser.OnFinishFile();
    parser.OnFinishAll();
    return 0;
}

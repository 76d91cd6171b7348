#pragma once
// XML that other programs write (GPX from planning tools and moving maps), read with expat as the
// XML standard has it: any encoding expat knows when declared (UTF-8 with or without its byte
// order mark and UTF-16 found by themselves; ISO-8859-1, US-ASCII) and Windows' windows-1252,
// character and entity references, CDATA, either
// quote, namespace prefixes, comments and document type lines. Nothing external is ever loaded:
// a file that declares entities of its own is refused, and so are references to entities nobody
// declared; expat's own bounds on entity expansion stay on as well. The program's own pages and
// the weather replies keep their own tag reader (common/XMLParser).
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace exchange {

// An element as it opens: its namespace (empty when it has none) and its local name, the line of
// the file it starts on (from 1), its depth (the root is 1) and its attributes without a namespace.
struct ForeignXmlElement {
    std::string space;
    std::string name;
    int line = 0;
    int depth = 0;
    std::vector<std::pair<std::string, std::string>> attributes;

    // The attribute's value, or null when the element has none of the name.
    const std::string* attribute(const char* local) const;
    // Whether it is the element of this namespace and local name.
    bool is(const std::string& ofSpace, const char* local) const { return name == local && space == ofSpace; }
};

// What a reader of one format does with the elements and their text. A handler that meets
// something it cannot take calls ForeignXml::refuse, which ends the reading.
class ForeignXmlHandler {
public:
    virtual ~ForeignXmlHandler() = default;
    virtual void onStart(const ForeignXmlElement& element) = 0;
    // The element of this depth closes.
    virtual void onEnd(int depth) = 0;
    // Text (character data and CDATA, references resolved, as UTF-8) directly inside the
    // element of the depth; one text may come in several pieces.
    virtual void onText(int depth, const char* data, size_t length) = 0;
};

class ForeignXml {
public:
    enum class Outcome {
        read,       // the whole document, well-formed
        noElement,  // no element at all (an empty file, or only a declaration and comments)
        cutShort,   // the text ends before the root element closes
        malformed,  // not well-formed XML, or a declaration the reader refuses: see reason and line
        refused,    // the handler refused it: see reason and line
    };

    // The deepest element read; a deeper one is refused.
    static constexpr int kMaxDepth = 256;

    // Reads the text through the handler. The handler may be called before a fault further on
    // is found: it keeps what it collects until the outcome is known.
    Outcome read(const std::string& text, ForeignXmlHandler& handler);

    // From a handler: ends the reading with the reason, on the line of the element being read.
    void refuse(const std::string& why);

    // Once read: the reason of a malformed or refused outcome, and its line (from 1; 0 when unknown).
    const std::string& reason() const { return why; }
    int line() const { return failedLine; }

    // For expat's callbacks.
    struct Callbacks;

private:
    void* parser = nullptr;  // expat's, while read runs
    ForeignXmlHandler* handler = nullptr;
    int depth = 0;
    bool sawRoot = false;
    bool stopped = false;
    std::string why;
    int failedLine = 0;
};

}  // namespace exchange

#pragma once
// A small push parser for XML-like tagged text, fed one byte at a time. It reports every opened
// and closed element to a callback and builds no tree. Comments, processing instructions and
// CDATA sections are skipped; entities and character sets are not decoded, nothing is validated.
#include <map>
#include <string>

class XMLParser;

// Text gathered a byte at a time (a string: a string stream per element cost more than the rest
// of the parse).
class XMLText {
public:
    void put(char c) { text_.push_back(c); }
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

// One open element. The parser owns it; it is destroyed right after OnCloseTag returns.
class XMLTag {
public:
    explicit XMLTag(XMLTag* parent) : parent(parent) {}

    // "b->a" for an element b inside a.
    std::string getInheritance() const;
    void printInheritance() const;

    XMLTag* parent;  // not owned
    std::string name;
    std::map<std::string, std::string> attributes;
    XMLText content;  // text directly inside the element, as the filter lets it through
};

class IParsingCallback {
public:
    virtual void OnOpenTag(XMLParser* parser) = 0;
    virtual void OnCloseTag(XMLParser* parser) = 0;
    virtual void OnFinishFile(XMLParser* /*parser*/) {}
    virtual void OnFinishAll(XMLParser* /*parser*/) {}
    virtual ~IParsingCallback() = default;
};

// Decides which text bytes reach an element's content; this default drops line feeds and
// carriage returns.
class IIntermediateCharacterFilter {
public:
    virtual bool useIntermediateChar(char c) { return c != '\n' && c != '\r'; }
    virtual ~IIntermediateCharacterFilter() = default;
};

class XMLParser {
public:
    // The weather and AML sources nest a handful of levels; text nested deeper than this is not
    // a document the program reads, and every open element costs memory, so the parser stops
    // reading (with one message) when an element would go deeper.
    static constexpr int kMaxOpenElements = 256;

    explicit XMLParser(IParsingCallback* callback);
    ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    void parse(char c);
    XMLTag* getCurrentDOM() const { return current_; }
    int getCurrentLine() const { return line_; }
    // A null filter is ignored; otherwise the parser owns the new filter.
    void setIntermediateCharacterFilter(IIntermediateCharacterFilter* filter);
    void OnFinishFile();
    void OnFinishAll();
    // Closes the innermost open element without a callback.
    void domBack();

private:
    void startToken(char c);
    std::string takeToken() const { return token_; }
    void openTag();
    void closeTag();
    void pushTag();

    XMLTag* current_ = nullptr;
    int state_ = 0;
    std::string token_;
    std::string attributeName_;
    IParsingCallback* callback_;
    int line_ = 0;
    IIntermediateCharacterFilter* filter_;
    int openElements_ = 0;
};

// Feeds the bytes of a file to the parser, then calls the callback's OnFinishFile (also when the
// file cannot be opened).
void parseFile(XMLParser* parser, std::string path);

// Text for an XML element or a double-quoted attribute: the markup characters as their entities
// (&amp; &lt; &gt; &quot;), control characters other than tab, line feed and carriage return (which
// XML does not allow) as spaces, everything else as it stands (UTF-8 passes through).
std::string escapeXMLText(const std::string& text);

#pragma once
// The elements of a hypertext page and the parsers of their commands: heading (\H), style (\S),
// text (\T), figure (\F), link (\L) and rows/columns (\R, \C).
#include <string>
#include <vector>

#include "gui/HyperTextDocument.h"

namespace irr {
namespace video {
class IVideoDriver;
class ITexture;
}  // namespace video
namespace scene {
template <class T>
class CMeshBuffer;
}
namespace video {
struct S3DVertex;
}
}  // namespace irr

// ---- Heading ----

class HeadElement : public IDocElement {
public:
    HeadElement(Document* document, IDocElement* child);
    ~HeadElement() override;
    void print(int depth) override;
    irr::core::rect<int> calcRelativeViewPort(Style* style, int width) override;
    void render(const irr::core::rect<int>& position, const irr::core::rect<int>& clip, int clickState,
                irr::core::vector2d<int> cursor) const override;
    std::string toHTML() override;
    IDocElement* getChild() const { return child; }

private:
    Document* document;
    IDocElement* child;
    Style style;
    irr::core::rect<int> childRect;
};

class HeadParser : public ISubParser {
public:
    explicit HeadParser(Document* document) : document(document) {}
    ~HeadParser() override;
    int acceptChar(char c) override;
    IDocElement* getDocElement() override;
    ISubParser* createNewEntity() override { return new HeadParser(document); }

private:
    Document* document;
    IDocElement* child = nullptr;
    IDocElement* built = nullptr;
    int parserState = 0;
    int parserStatus = CONTINUE;
    SubParserList* nestedParsers = nullptr;
};

// ---- Style ----

class StyleElement : public IDocElement {
public:
    StyleElement(Document* document, IDocElement* child, int sizeStep, int red, int green, int blue, bool centered);
    ~StyleElement() override;
    void print(int depth) override;
    irr::core::rect<int> calcRelativeViewPort(Style* style, int width) override;
    void render(const irr::core::rect<int>& position, const irr::core::rect<int>& clip, int clickState,
                irr::core::vector2d<int> cursor) const override;
    std::string toHTML() override;
    IDocElement* getChild() const { return child; }
    irr::video::SColor getColor() const { return color; }
    bool isCentered() const { return centered; }
    int getSizeStep() const { return sizeStep; }

private:
    Document* document;
    IDocElement* child;
    irr::video::SColor color;
    bool centered;
    int sizeStep;
};

class StyleParser : public ISubParser {
public:
    explicit StyleParser(Document* document) : document(document) {}
    ~StyleParser() override;
    int acceptChar(char c) override;
    IDocElement* getDocElement() override;
    ISubParser* createNewEntity() override { return new StyleParser(document); }

private:
    Document* document;
    IDocElement* child = nullptr;
    IDocElement* built = nullptr;
    int parserState = 0;
    int parserStatus = CONTINUE;
    SubParserList* nestedParsers = nullptr;
    std::string fields[5];  // size, red, green, blue, centred
};

// ---- Text ----

class TextElement : public IDocElement {
public:
    TextElement(Document* document, std::string text);
    ~TextElement() override;
    void print(int depth) override;
    irr::core::rect<int> calcRelativeViewPort(Style* style, int width) override;
    void render(const irr::core::rect<int>& position, const irr::core::rect<int>& clip, int clickState,
                irr::core::vector2d<int> cursor) const override;
    std::string toHTML() override;
    const std::string& getText() const { return text; }
    // The text as wrapped by the last layout.
    const std::wstring& getWideText() const { return wideText; }
    const irr::core::rect<int>& getViewPort() const { return viewPort; }

private:
    Document* document;
    std::string text;
    Style style;
    std::wstring wideText;
    irr::core::rect<int> viewPort;
    irr::video::IVideoDriver* driver;
    irr::scene::CMeshBuffer<irr::video::S3DVertex>* meshBuffer;
    unsigned textWidth = 0, textHeight = 0;
};

class TextParser : public ISubParser {
public:
    explicit TextParser(Document* document) : document(document) {}
    ~TextParser() override;
    int acceptChar(char c) override;
    IDocElement* getDocElement() override;
    ISubParser* createNewEntity() override { return new TextParser(document); }

private:
    Document* document;
    std::string buffer;
    IDocElement* built = nullptr;
    int parserState = 0;
    int parserStatus = CONTINUE;
};

// ---- Figure ----

class FigureElement : public IDocElement {
public:
    // hspace and vspace are held within [0, 0.49] (non-finite: 0) so that the layout never divides
    // by zero or gives a negative width.
    FigureElement(Document* document, std::string file, float hspace, float vspace);
    ~FigureElement() override;
    void print(int depth) override;
    irr::core::rect<int> calcRelativeViewPort(Style* style, int width) override;
    void render(const irr::core::rect<int>& position, const irr::core::rect<int>& clip, int clickState,
                irr::core::vector2d<int> cursor) const override;
    std::string toHTML() override;
    const std::string& getFileName() const { return fileName; }
    irr::video::ITexture* getTexture() const { return texture; }
    float getHSpace() const { return hspace; }
    float getVSpace() const { return vspace; }
    const irr::core::rect<int>& getImageRect() const { return imageRect; }

private:
    Document* document;
    irr::video::ITexture* texture = nullptr;
    std::string path;
    std::string fileName;
    float hspace;
    float vspace;
    Style style;
    irr::core::rect<int> imageRect;
    irr::core::rect<int> boxRect;
};

class FigureParser : public ISubParser {
public:
    explicit FigureParser(Document* document) : document(document) {}
    int acceptChar(char c) override;
    IDocElement* getDocElement() override;
    ISubParser* createNewEntity() override { return new FigureParser(document); }

private:
    Document* document;
    IDocElement* built = nullptr;
    std::string fileName, first, second;
    int parserState = 0;
    int parserStatus = CONTINUE;
};

// ---- Link ----

class LinkElement : public IDocElement {
public:
    LinkElement(Document* document, std::string target, IDocElement* child);
    ~LinkElement() override;
    void print(int depth) override;
    irr::core::rect<int> calcRelativeViewPort(Style* style, int width) override;
    void render(const irr::core::rect<int>& position, const irr::core::rect<int>& clip, int clickState,
                irr::core::vector2d<int> cursor) const override;
    std::string toHTML() override;
    IDocElement* getChild() const { return child; }
    const std::string& getTarget() const { return target; }
    int getMargin() const { return margin; }
    const irr::core::rect<int>& getLinkRect() const { return linkRect; }

private:
    Document* document;
    IDocElement* child;
    std::string target;
    irr::core::rect<int> childRect;
    irr::core::rect<int> linkRect;
    int margin;
    Style style;
};

class LinkParser : public ISubParser {
public:
    explicit LinkParser(Document* document) : document(document) {}
    ~LinkParser() override;
    int acceptChar(char c) override;
    IDocElement* getDocElement() override;
    ISubParser* createNewEntity() override { return new LinkParser(document); }

private:
    Document* document;
    IDocElement* child = nullptr;
    IDocElement* built = nullptr;
    std::string target;
    int parserState = 0;
    int parserStatus = CONTINUE;
    SubParserList* nestedParsers = nullptr;
};

// ---- Rows and columns ----

class DivideElement : public IDocElement {
public:
    DivideElement(Document* document, const std::vector<IDocElement*>& children, bool isRow);
    ~DivideElement() override;
    void print(int depth) override;
    irr::core::rect<int> calcRelativeViewPort(Style* style, int width) override;
    void render(const irr::core::rect<int>& position, const irr::core::rect<int>& clip, int clickState,
                irr::core::vector2d<int> cursor) const override;
    std::string toHTML() override;
    const std::vector<IDocElement*>& getChildren() const { return children; }
    bool getIsRow() const { return isRow; }

private:
    Document* document;
    std::vector<IDocElement*> children;
    std::vector<irr::core::rect<int>> childRects;
    irr::core::rect<int> viewPort;
    bool isRow;
};

class DivideParser : public ISubParser {
public:
    explicit DivideParser(Document* document) : document(document) {}
    ~DivideParser() override;
    int acceptChar(char c) override;
    IDocElement* getDocElement() override;
    ISubParser* createNewEntity() override { return new DivideParser(document); }

private:
    Document* document;
    std::vector<IDocElement*> children;
    bool isRow = false;
    IDocElement* built = nullptr;
    int parserState = 0;
    int parserStatus = CONTINUE;
    SubParserList* nestedParsers = nullptr;
};

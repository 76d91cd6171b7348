#pragma once
// Hypertext help pages (".hti"): the text style that flows down the element tree, the element
// and parser contracts, and Document, which parses one page, lays it out, draws it scrolled, turns
// mouse input into scrolling and clicks, keeps the back/forward history and exports HTML.
//
// The page text is a tree of backslash commands (\H heading, \S style, \T text, \F figure,
// \L link, \R rows, \C columns), each closed by backslash-n. The first complete command is the
// page. Comment lines start with "#", whitespace outside double quotes is dropped.
#include <SColor.h>
#include <rect.h>
#include <vector2d.h>

#include <string>
#include <vector>

namespace irr {
class IrrlichtDevice;
struct SEvent;
}  // namespace irr
class FlexibleFont;

// The text style handed down the tree during layout; elements copy it and may change the copy
// for their children.
struct Style {
    explicit Style(FlexibleFont* font = nullptr) : font(font) {}

    FlexibleFont* font;  // not owned; null: text is not drawn
    float scale = 1.0f;
    irr::video::SColor textColor{255, 0, 0, 0};
    irr::video::SColor backgroundColor{255, 0, 0, 0};
    irr::video::SColor hoverColor{255, 0, 0, 0};
    irr::video::SColor pressedColor{255, 0, 0, 0};
    bool drawBackground = false;
    bool drawBorder = false;
    bool centered = false;

    // Same font, scales within 0.01, same colours and flags: no new layout needed.
    bool operator==(const Style& other) const;
    bool operator!=(const Style& other) const { return !(*this == other); }
};

// Keeps the scale within 1/64 to 64 times the font's own, so that no pixel size overflows.
float limitTextScale(const Style& style, double scale);

class IDocElement {
public:
    // Debug dump to standard output, indented by depth dashes.
    virtual void print(int depth) = 0;
    // Lays the element out for the style and width; returns its rectangle relative to its origin.
    virtual irr::core::rect<int> calcRelativeViewPort(Style* style, int width) = 0;
    // Draws at position's upper-left corner plus the laid-out rectangle, nothing outside clip.
    virtual void render(const irr::core::rect<int>& position, const irr::core::rect<int>& clip, int clickState,
                        irr::core::vector2d<int> cursor) const = 0;
    virtual std::string toHTML() = 0;
    virtual ~IDocElement() = default;
};

// A character-driven parser of one command: acceptChar answers 0 (rejected), 1 (complete) or 2
// (continue); rejection and completion are final.
class ISubParser {
public:
    enum { REJECTED = 0, COMPLETE = 1, CONTINUE = 2 };
    virtual int acceptChar(char c) = 0;
    // The element built by a completed parser, else null; the caller takes it over.
    virtual IDocElement* getDocElement() = 0;
    // A new parser of the same kind for the same document, in its initial state.
    virtual ISubParser* createNewEntity() = 0;
    virtual ~ISubParser() = default;

    // How deep this parser's command sits in the page (1: the page's own command).
    int level = 1;
};

using SubParserList = std::vector<ISubParser*>;

// A page name, link target or figure name may only name a file below the help folder: relative,
// no "..", no URL scheme or drive (no ":"), no control characters.
bool isSafeHelpName(const std::string& name);

// Drops one leading and one trailing double quote, each where present (a lone quote stays).
std::string StripQuotationMarks(const std::string& s);

class Document {
public:
    // Limits of the parser: a larger page or a deeper tree is an empty page.
    static constexpr int maxPageBytes = 4 * 1024 * 1024;
    static constexpr int maxNesting = 64;

    // A page parsed from memory; the directory is not used (the working folder stays "./").
    Document(irr::IrrlichtDevice* device, const char* hti, int length, const char* dir);
    // A page loaded from file in the folder dir.
    Document(irr::IrrlichtDevice* device, std::string file, const char* dir);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    void setHTI(const char* text, int length);
    // Loads a page of the working folder (dir, when not null, becomes the working folder). A
    // missing page or an unsafe name leaves page and history as they were.
    void gotoFile(std::string file, const char* dir, bool addToHistory);
    void Backwards();
    void Forwards();
    // Elements call it while drawing: the page switches at the start of the next render.
    void gotoOnNextRender(std::string file);
    // Lays out when needed and draws the page into area.
    void render(Style* style, irr::core::rect<int> area);
    void processEvent(const irr::SEvent& event);
    std::string getWorkingDir() const { return workingDir; }
    irr::IrrlichtDevice* getDevice() const { return device; }

    SubParserList* createSubParserList(int level = 1);
    IDocElement* runSubParser(SubParserList* list, char c);
    void deleteSubParserList(SubParserList* list);

    std::string toHTML(std::string title);
    void print();

    // State, for the view and for tests.
    IDocElement* getRoot() const { return root; }
    const std::string& getCurrentFile() const { return currentFile; }
    const std::vector<std::string>& getBackHistory() const { return backHistory; }
    const std::vector<std::string>& getForwardHistory() const { return forwardHistory; }
    int getTextSizeStep() const { return textSizeStep; }
    void setTextSizeStep(int step) { textSizeStep = step; }
    float getScrollPosition() const { return scrollPosition; }
    int getClickState() const { return clickState; }
    int getDragState() const { return dragState; }
    const irr::core::rect<int>& getLayoutRect() const { return layoutRect; }
    // How many times the page was laid out (layouts are cached between frames).
    int getLayoutCount() const { return layoutCount; }

private:
    void init();

    irr::IrrlichtDevice* device;
    IDocElement* root = nullptr;
    std::vector<ISubParser*> parserPrototypes;
    int textSizeStep = 0;
    float scrollPosition = 0.f;
    bool gotoPending = false;
    std::string pendingFile;
    bool buttonDown = false;
    int clickState = 0;
    std::vector<std::string> backHistory;
    std::string currentFile;
    std::vector<std::string> forwardHistory;
    int dragState = 0;
    int dragStartX = 0, dragStartY = 0;
    float dragStartScroll = 0.f;
    double contentHeight = 1.0;
    double viewHeight = 1.0;
    Style layoutStyle;
    irr::core::rect<int> layoutRect;
    int layoutWidth = -1;
    std::string workingDir = "./";
    // The pointer position of the last mouse event.
    irr::core::vector2d<int> lastMouse{-1, -1};
    bool mouseSeen = false;
    // Set while parsing when a command nests deeper than maxNesting.
    bool nestingExceeded = false;
    int layoutCount = 0;
};

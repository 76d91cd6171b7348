#pragma once
// The AML document builder: turns the tags that the XML reader reports for one AML page into
// layout elements (rows, columns, texts, images, spacers, scroll bars and link buttons) below a
// root column, and fills the view's registries (ids, link targets, scroll links, loaded pictures,
// variables) as it goes. One builder serves one build of a page.
//
// The builder talks to the view through AMLBuildTarget only: the view fills one with its settings
// and with pointers to its own registries before each build. buildAMLPage runs a whole build.
//
// Page text is outside input: character references ("&lt;", "&gt;", "&amp;", "&quot;") are
// decoded only after the reader has split the text into tags, so text escaped with escapeAMLText
// can never form markup; pages are limited in size, element count and nesting depth; and the
// pictures a page names stay inside the view's folder.
#include <SColor.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/XMLParser.h"

namespace irr {
namespace gui {
class IGUIElement;
class IGUIEnvironment;
}  // namespace gui
namespace video {
class ITexture;
}  // namespace video
}  // namespace irr

class AMLGUIElement;
class AggregateGUIElement;
class Drawer2D;
class IScrollable;
class ScrollBar;

// A function that a page calls by name (`execute`, `enable-if`). It gets the view and the tag
// that names it; for `enable-if` a false result skips the element with everything inside it.
using AMLFunction = std::function<bool(AMLGUIElement*, XMLTag*)>;

// What a tap on a link button does.
struct AMLButtonParams {
    std::string href;
    std::string action;
};

// The two sides coupled by one scroll id; either may be missing.
struct AMLScrollLink {
    IScrollable* scrollable = nullptr;
    ScrollBar* bar = nullptr;
};

using AMLFunctionMap = std::unordered_map<std::string, AMLFunction>;
using AMLIdMap = std::unordered_map<std::string, irr::gui::IGUIElement*>;
using AMLLinkMap = std::map<irr::gui::IGUIElement*, AMLButtonParams>;
using AMLScrollLinkMap = std::map<std::string, AMLScrollLink>;
using AMLTextureSet = std::set<irr::video::ITexture*>;
using AMLVariableMap = std::unordered_map<std::string, std::string>;

// Everything a build reads from the view and the registries it writes. The registry pointers may
// be null (nothing is recorded there); the view's registries outlive the build.
struct AMLBuildTarget {
    AMLGUIElement* view = nullptr;  // handed to page functions; may be null
    irr::gui::IGUIEnvironment* environment = nullptr;
    Drawer2D* drawer = nullptr;  // handed to images
    std::string language;        // compared with the `label` of `lang` blocks
    std::string folder;          // base of picture paths; ends in a slash (or is empty)
    float zoom = 1.f;            // factor of every text size
    irr::video::SColor defaultTextColor{255, 255, 255, 255};
    irr::s32 contentId = -1;    // GUI id of every `aggregate`
    irr::s32 scrollBarId = -1;  // GUI id of every `scrollbar`
    irr::s32 linkId = -1;       // GUI id of every `link` button

    const AMLFunctionMap* functions = nullptr;
    AMLIdMap* ids = nullptr;
    AMLLinkMap* links = nullptr;
    AMLScrollLinkMap* scrollLinks = nullptr;
    AMLTextureSet* textures = nullptr;
    AMLVariableMap* variables = nullptr;
};

class AMLParseCallback : public IParsingCallback {
public:
    // Outside pages are refused beyond these bounds, with a fault like any other broken page.
    static constexpr size_t kMaxPageBytes = 1u << 20;
    static constexpr int kMaxElements = 20000;  // layout elements made for one page
    static constexpr int kMaxDepth = 128;       // open tags, root column not counted

    // One open container and the sizes gathered for it so far (pixels).
    struct OpenAggregation {
        AggregateGUIElement* container = nullptr;  // a link's button for a `link`
        bool row = false;
        float width = 0.f;
        float height = 0.f;
        float childSum = 0.f;  // children's lengths along the container's axis
        float childMax = 0.f;  // largest child size across the container's axis
        bool childSized = false;
    };

    // root is the page's root column, rootWidth and rootHeight its laid-out size in pixels.
    AMLParseCallback(const AMLBuildTarget& target, AggregateGUIElement* root, float rootWidth, float rootHeight);

    void OnOpenTag(XMLParser* parser) override;
    void OnCloseTag(XMLParser* parser) override;
    // Couples every scroll id that has both a container and a bar.
    void OnFinishFile(XMLParser* parser) override;

    // False from the first fault on; every later tag is then ignored.
    bool isOk() const { return ok; }
    // The fault's message (without the line), empty while ok.
    const std::wstring& getError() const { return error; }
    // Sets a fault from outside the tag handlers (the page size limit); the first fault stays.
    void fail(const std::wstring& message);

    // The default for an empty value or exactly "auto", else the number read from the value
    // (0 when none can be read).
    static float getF32Value(const std::string& value, float defaultValue);
    // "r,g,b[,a]" in decimal, blanks and tabs ignored, low eight bits of each component;
    // components not written keep the default's value.
    static irr::video::SColor getColorValue(const std::string& value, irr::video::SColor defaultColor);
    // Registers the element under the tag's `id` (an empty value too); the first one keeps an id.
    void addElementIdIfAvail(irr::gui::IGUIElement* element, XMLTag* tag);

    const std::vector<OpenAggregation>& getStack() const { return stack; }

private:
    std::string attr(XMLTag* tag, const char* name) const;
    bool hasAttr(XMLTag* tag, const char* name) const;
    bool callFunction(const std::string& name, XMLTag* tag, bool* result);
    bool countElement();
    void openContainer(XMLTag* tag, bool link);
    void makeLeaf(XMLTag* tag);
    void closeContainer();
    void buildText(XMLTag* tag);
    void setError(const std::wstring& message);

    AMLBuildTarget target;
    bool ok = true;
    std::wstring error;
    bool langActive = true;
    bool langMatched = false;
    std::vector<OpenAggregation> stack;
    int skipDepth = 0;
    int depth = 0;
    int elements = 0;
};

// Character references of page text and attribute values decoded: "&lt;", "&gt;", "&amp;" and
// "&quot;". Any other "&" stays as written, so pages without references read unchanged.
std::string decodeAMLReferences(const std::string& text);

// True when a path that a page names, put after a folder, stays inside that folder: no ".."
// component (between slashes or backslashes) and no NUL byte. A leading slash is harmless only
// when a folder is put in front of the path.
bool isAMLPathInsideFolder(const std::string& path);

struct AMLBuildResult {
    bool ok = true;
    // On a fault: the fault's text, a line feed, "In line: " and the 1-based line number.
    std::wstring message;
    int line = 1;  // line of the fault (or the last line read)
};

// One whole build: feeds the page to an XML reader reporting to a builder, line by line as
// counted from line feeds, stops at the first fault, and couples the scroll links when the page
// was built without one. The caller lays out and reports the result.
AMLBuildResult buildAMLPage(const AMLBuildTarget& target, AggregateGUIElement* root, float rootWidth, float rootHeight,
                            const std::string& code);

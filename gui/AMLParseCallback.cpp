/*
 * Builds a page while it is being read: buildAMLPage feeds the XML reader one character at a time,
 * and the reader reports tags to the builder. An opening container tag pushes a record on a stack,
 * leaf elements and finished texts join the container on top, and a closing tag pops the record
 * and passes its gathered pixel sizes up to its parent. Sizes can thus flow both ways: shares come
 * down from the root's size, measured ones come back up. The first fault is kept and ends the
 * build, and scroll ids are coupled last, when both sides can be known.
 */
#include "gui/AMLParseCallback.h"

#include <IFileSystem.h>
#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <ITexture.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIButton.h"
#include "gui/BeautifulGUIImage.h"
#include "gui/BeautifulGUIText.h"
#include "gui/FlexibleFont.h"
#include "gui/ScrollBar.h"
#include "common/StringHelpers.h"
#include "gui/WordWrap.h"
#include "common/utf8.h"

namespace {

const wchar_t* const kSameAlignment =
    L"Previous aggregation has same alignment as current aggregation.\n"
    L"This is not possible in combination with automatically using the children's size for the current aggregation "
    L"size.";
// Also the answer when the path leaves the folder or there is no video driver, since in those
// cases the texture simply stays null.
const wchar_t* const kImageNotLoaded = L"Image could not be loaded, please check the src attribute.";

// Numbers a page writes are taken as written, but values far beyond any real page (a space a
// hundred times the container, a zero or negative ratio) would only drive the layout into
// overflowing pixel sizes.
constexpr float kMaxSpace = 100.f;
// The lower bound is above zero, so a clamped ratio is always positive: a written 0 or -2 becomes
// 0.001.
constexpr float kMinRatio = 1e-3f;
constexpr float kMaxRatio = 1e3f;
constexpr float kMaxTextScale = 100.f;
constexpr float kMaxItalic = 10.f;
// Wider than any screen; keeps wrapping (which measures each line as it grows) bounded.
constexpr float kMaxWrapWidth = 8192.f;

// NaN and infinity give 0, because min and max alone would not reliably stop a NaN. Otherwise -1
// becomes 0 and 250 becomes 100.
float clampSpace(float v) {
    return std::isfinite(v) ? std::min(std::max(v, 0.f), kMaxSpace) : 0.f;
}

float clampRatio(float v) {
    return std::isfinite(v) ? std::min(std::max(v, kMinRatio), kMaxRatio) : 1.f;
}

// a / b, or 0 where that is no finite number (a container laid out without size).
float share(float a, float b) {
    // Written as a negation so that a NaN divisor is caught together with zero and negative ones.
    if (!(b > 0.f)) return 0.f;
    const float r = a / b;
    return std::isfinite(r) ? r : 0.f;
}

// The range is settled before the cast because converting a NaN, negative or oversized float to
// unsigned is undefined. Widths below one pixel and NaN give 0, and 350.7 gives 350.
unsigned wrapWidth(float w) {
    if (!(w >= 1.f)) return 0u;
    return static_cast<unsigned>(std::min(w, kMaxWrapWidth));
}

// Whether the driver holds the picture already, under the name as written or made absolute (the
// two names the driver files a loaded picture under).
bool isTextureCached(irr::gui::IGUIEnvironment* environment, irr::video::IVideoDriver* driver,
                     const irr::io::path& path) {
    if (driver->findTexture(path)) return true;
    irr::io::IFileSystem* files = environment->getFileSystem();
    return files && driver->findTexture(files->getAbsolutePath(path));
}

// The container's length along its own axis, which is what a child's space is a share of: the
// width of a row, the height of a column.
float extentOf(const AMLParseCallback::OpenAggregation& record) {
    return record.row ? record.width : record.height;
}

}  // namespace

AMLParseCallback::AMLParseCallback(const AMLBuildTarget& targetIn, AggregateGUIElement* root, float rootWidth,
                                   float rootHeight)
    : target(targetIn) {
    // The root's record lies at the bottom of the stack and is never popped, so stack.back() is
    // valid in every handler. Its pixel size is the base from which all nested sizes are computed.
    OpenAggregation rootRecord;
    rootRecord.container = root;
    rootRecord.row = false;
    rootRecord.width = rootWidth;
    rootRecord.height = rootHeight;
    stack.push_back(rootRecord);
}

// A missing attribute reads the same as an empty one. Where the difference matters, as for `id`
// and `enable-if`, hasAttr has to be asked as well.
std::string AMLParseCallback::attr(XMLTag* tag, const char* name) const {
    const auto it = tag->attributes.find(name);
    return it == tag->attributes.end() ? std::string() : decodeAMLReferences(it->second);
}

bool AMLParseCallback::hasAttr(XMLTag* tag, const char* name) const {
    return tag->attributes.find(name) != tag->attributes.end();
}

// Faults that follow from the first one must not hide it, so later messages are dropped.
void AMLParseCallback::setError(const std::wstring& message) {
    if (!ok) return;
    ok = false;
    error = message;
}

void AMLParseCallback::fail(const std::wstring& message) {
    setError(message);
}

// Callers ask this before creating the element and give up on false, so nothing is allocated
// beyond the bound. Element 20000 still passes, the next one sets the fault.
bool AMLParseCallback::countElement() {
    if (++elements <= kMaxElements) return true;
    setError(L"The page has too many elements.");
    return false;
}

// Calls the named page function; false (and a line on the error stream) when none is registered.
bool AMLParseCallback::callFunction(const std::string& name, XMLTag* tag, bool* result) {
    // The stored function is tested too, since calling an empty std::function throws. When nothing
    // is called, *result keeps the caller's value.
    if (target.functions) {
        const auto it = target.functions->find(name);
        if (it != target.functions->end() && it->second) {
            const bool r = it->second(target.view, tag);
            if (result) *result = r;
            return true;
        }
    }
    std::cerr << "Error: Function " << name << " not found." << std::endl;
    return false;
}

void AMLParseCallback::OnOpenTag(XMLParser* parser) {
    // Counted before anything else, so that the bound holds inside skipped and hidden parts too.
    if (++depth > kMaxDepth) setError(L"The elements of the page are nested too deeply.");
    // Inside a skipped element only the nesting is counted. The tag that began the skip counts as
    // 1, a child raises it to 2, and the end tags bring it back to 0.
    if (skipDepth > 0) {
        ++skipDepth;
        return;
    }
    if (!ok || !parser) return;
    XMLTag* tag = parser->getCurrentDOM();
    if (!tag || !langActive) return;

    // `enabled` starts as true and an unknown function leaves it so: a page naming a function that
    // is not registered still shows the element.
    if (hasAttr(tag, "enable-if")) {
        bool enabled = true;
        if (callFunction(attr(tag, "enable-if"), tag, &enabled) && !enabled) {
            skipDepth = 1;
            return;
        }
    }

    const std::string& name = tag->name;
    if (name == "link" || name == "aggregate") {
        openContainer(tag, name == "link");
    } else if (name == "img" || name == "empty" || name == "scrollbar") {
        makeLeaf(tag);
    } else if (name == "lang") {
        // langMatched remembers across the sibling blocks whether one has fitted. With language
        // "en", a block labelled "de" turns building off until its end tag, then "en" is built and
        // sets langMatched.
        langActive = attr(tag, "label") == target.language;
        langMatched = langMatched || langActive;
    } else if (name == "translation") {
        langMatched = false;
    } else if (name == "defaultLang") {
        // Only the `lang` blocks already read can count here, so the default block has to come
        // after them within its `translation`.
        langActive = !langMatched;
    } else if (name == "set") {
        if (target.variables) {
            // Takes effect as soon as the tag is read and overwrites earlier values, so page
            // functions called further down see it. A later fault in the build does not take it
            // back here.
            for (const auto& a : tag->attributes) (*target.variables)[a.first] = decodeAMLReferences(a.second);
        }
    } else if (name == "execute") {
        // The function runs in the middle of the build and finds only what earlier tags have
        // registered. Its result is ignored, and an unknown name is no fault.
        callFunction(attr(tag, "function"), tag, nullptr);
    } else if (name == "text" || name == "span") {
        // A text is built at its end tag, when its character data is complete.
    } else {
        setError(L"Unknown opening tag: " + convertUtf8ToWString(name));
    }
}

void AMLParseCallback::OnCloseTag(XMLParser* parser) {
    // Lowered before any early return, just as the start tag raises it before any, so the two stay
    // in step in skipped and hidden parts.
    --depth;
    if (skipDepth > 0) {
        --skipDepth;
        return;
    }
    if (!ok || !parser) return;
    XMLTag* tag = parser->getCurrentDOM();
    if (!tag) return;
    const std::string& name = tag->name;
    // In a block of another language the end tags of texts and containers must do nothing, because
    // their start tags made nothing. Only the end of a language block turns building on again.
    if (!langActive) {
        if (name == "lang" || name == "defaultLang") langActive = true;
        return;
    }
    // The size test protects the root's record. A surplus end tag fails it and falls through to
    // the fault for invalid closing tags.
    if ((name == "aggregate" || name == "link") && stack.size() > 1) {
        closeContainer();
    } else if (name == "text") {
        buildText(tag);
    } else if (name == "translation") {
        langMatched = false;
    } else if (name == "img" || name == "empty" || name == "scrollbar" || name == "lang" || name == "defaultLang" ||
               name == "set" || name == "execute" || name == "span") {
        // Nothing to finish.
    } else {
        setError(L"Unknown/invalid closing tag: " + convertUtf8ToWString(name));
    }
}

// Waits for the end of the page because the bar may be written before or after its container. An
// id with only one side is left uncoupled.
void AMLParseCallback::OnFinishFile(XMLParser* /*parser*/) {
    if (!target.scrollLinks) return;
    for (auto& entry : *target.scrollLinks) {
        if (entry.second.scrollable && entry.second.bar) entry.second.bar->linkToScrollable(entry.second.scrollable);
    }
}

void AMLParseCallback::openContainer(XMLTag* tag, bool link) {
    // A copy, because the push_back below may move the stack's storage and leave a reference
    // dangling.
    const OpenAggregation parent = stack.back();
    const std::string spaceText = attr(tag, "space");
    // The size of the children is not known yet, so the container starts with the whole extent of
    // its parent, and closeContainer sets the real share.
    const bool childSized = spaceText == "child";
    const float space = childSized ? 1.f : clampSpace(getF32Value(spaceText, 1.f));
    const std::string ratioText = attr(tag, "aspectRatio");
    // Any non-empty text turns the fixed ratio on, "auto" included, which then stands for a ratio
    // of 1.
    const bool keepRatio = !ratioText.empty();
    const float ratio = clampRatio(getF32Value(ratioText, 1.f));
    const bool row = attr(tag, "align") == "horizontal";
    const std::string scrollText = attr(tag, "scrollable");
    // Anything but "yes" or "no" falls back to the default of the tag: an `aggregate` scrolls, a
    // `link` does not.
    const bool scrollable = scrollText == "yes" ? true : (scrollText == "no" ? false : !link);

    // closeContainer takes the size from childMax, which is measured across the container's own
    // axis. That is the parent's axis only when the two directions differ.
    if (childSized && parent.row == row) {
        setError(kSameAlignment);
        return;
    }
    if (!countElement()) return;

    AggregateGUIElement* container = nullptr;
    if (link) {
        container = new BeautifulGUIButton(target.environment, space, ratio, keepRatio, row, scrollable, {}, {},
                                           target.linkId, nullptr, nullptr, irr::core::rect<irr::s32>());
        if (target.links) (*target.links)[container] = AMLButtonParams{attr(tag, "href"), attr(tag, "action")};
    } else {
        container = new AggregateGUIElement(target.environment, space, ratio, 1.f, 1.f, keepRatio, row, scrollable, {},
                                            {}, false, target.contentId, nullptr, nullptr, irr::core::rect<irr::s32>());
    }
    addElementIdIfAvail(container, tag);
    if (parent.container) parent.container->addSubElement(container);

    OpenAggregation record;
    record.container = container;
    record.row = row;
    // Only the side along the parent's axis is scaled. In a column of 800 by 600, a space of 0.25
    // gives 800 by 150.
    record.width = parent.row ? space * parent.width : parent.width;
    record.height = parent.row ? parent.height : space * parent.height;
    record.childSized = childSized;
    stack.push_back(record);

    // A later container with the same scroll id replaces the earlier one, and so does a later bar
    // in makeLeaf.
    const std::string scrollId = attr(tag, "scrollId");
    if (!scrollId.empty() && target.scrollLinks) (*target.scrollLinks)[scrollId].scrollable = container;
}

void AMLParseCallback::makeLeaf(XMLTag* tag) {
    // A reference is enough here, as nothing in this method pushes to or pops from the stack.
    OpenAggregation& parent = stack.back();
    const std::string& name = tag->name;
    IAggregatableGUIElement* element = nullptr;
    ScrollBar* bar = nullptr;
    if (name == "img") {
        const std::string src = attr(tag, "src");
        irr::video::IVideoDriver* driver = target.environment ? target.environment->getVideoDriver() : nullptr;
        // A page names pictures inside its own folder only.
        irr::video::ITexture* texture = nullptr;
        bool cachedBefore = false;
        if (driver && isAMLPathInsideFolder(src)) {
            const irr::io::path path = (target.folder + src).c_str();
            // Has to be asked before getTexture, after which a loaded picture would be found in
            // any case. When a page uses a picture twice, the second use finds it cached, but the
            // first has already entered it in the set.
            cachedBefore = isTextureCached(target.environment, driver, path);
            texture = driver->getTexture(path);
        }
        if (!texture) {
            setError(kImageNotLoaded);
            return;
        }
        if (!countElement()) return;
        // The view releases the pictures its pages loaded; one that was in the cache before is
        // someone else's and must stay.
        if (target.textures && !cachedBefore) target.textures->insert(texture);
        element = new BeautifulGUIImage(target.drawer, texture, target.environment,
                                        clampSpace(getF32Value(attr(tag, "space"), 1.f)), true, -1,
                                        getColorValue(attr(tag, "color"), irr::video::SColor(255, 255, 255, 255)),
                                        nullptr, nullptr, irr::core::rect<irr::s32>());
    } else if (name == "empty") {
        if (!countElement()) return;
        const float space = clampSpace(getF32Value(attr(tag, "space"), 1.f));
        const std::string ratioText = attr(tag, "aspectRatio");
        const float ratio = clampRatio(getF32Value(ratioText, 1.f));
        element = new EmptyGUIElement(target.environment, space, ratio, space, ratio, !ratioText.empty(), false, -1,
                                      nullptr, nullptr, irr::core::rect<irr::s32>());
    } else {
        if (!countElement()) return;
        bar = new ScrollBar(target.environment, clampSpace(getF32Value(attr(tag, "space"), 0.1f)),
                            attr(tag, "align") == "horizontal", target.scrollBarId, nullptr, nullptr,
                            irr::core::rect<irr::s32>(), true);
        element = bar;
    }

    // Leaves report their pixel sizes to the parent's record at once; containers do so only when
    // they close.
    const float extent = extentOf(parent);
    parent.childMax = std::max(parent.childMax, element->getOtherSpaceForAspectRatio(parent.row, extent, 0.f));
    parent.childSum += element->getThisSpace(extent);
    if (parent.container) parent.container->addSubElement(element);

    // The registry needs the ScrollBar type for linkToScrollable, hence the pointer kept beside
    // the general one.
    if (bar) {
        const std::string scrollId = attr(tag, "scrollId");
        if (!scrollId.empty() && target.scrollLinks) (*target.scrollLinks)[scrollId].bar = bar;
    }
    addElementIdIfAvail(element, tag);
}

// Relies on the caller's check that a parent is left after the pop. A child-sized row whose
// tallest child has 150 pixels, in a column 600 high, gets the space 0.25; a parent without extent
// gives 0.
void AMLParseCallback::closeContainer() {
    const OpenAggregation closed = stack.back();
    stack.pop_back();
    OpenAggregation& parent = stack.back();
    if (closed.childSized && closed.container) {
        const float s = clampSpace(share(closed.childMax, extentOf(parent)));
        closed.container->setRecommendedSpace(s);
        closed.container->setRecommendedActiveSpace(s);
    }
    // Sum and maximum change places because a container lying across its parent has its length on
    // the parent's cross axis. A row 300 long and 150 high adds 150 to the column's childSum and
    // offers 300 for its childMax.
    parent.childMax = std::max(parent.childMax, closed.childSum);
    parent.childSum += closed.childMax;
}

// Wrapping and measuring go through the skin's font, so its default scale is changed for the
// duration of this method. An early return added after that change would have to restore the scale
// first.
void AMLParseCallback::buildText(XMLTag* tag) {
    if (!countElement()) return;
    OpenAggregation& parent = stack.back();
    irr::gui::IGUISkin* skin = target.environment ? target.environment->getSkin() : nullptr;
    irr::gui::IGUIFont* engineFont = skin ? skin->getFont() : nullptr;
    FlexibleFont* font = dynamic_cast<FlexibleFont*>(engineFont);
    const irr::core::vector2d<irr::f32> savedScale = font ? font->getDefaultScale() : irr::core::vector2d<irr::f32>();

    // The page's scale multiplies the view's zoom: zoom 1.1 with scale 2 gives 2.2. A negative
    // scale counts as 0.
    float factor = target.zoom;
    const std::string scaleText = attr(tag, "scale");
    if (!scaleText.empty() && scaleText != "auto") {
        const float s = convertStringTo<float>(scaleText);
        factor *= std::isfinite(s) ? std::min(std::max(s, 0.f), kMaxTextScale) : 1.f;
    }
    // The view's zoom has no bound of its own; a factor that no screen could show only overflows
    // the font's pixel sizes.
    factor = std::isfinite(factor) ? std::min(std::max(factor, 0.f), kMaxTextScale * kMaxTextScale) : 1.f;
    // Must come before the wrapping and getDimension, which would otherwise measure the text at
    // the wrong size. With a font of another class nothing is scaled here, though the text element
    // still receives the factor.
    if (font) font->setDefaultScale(savedScale * factor);

    const std::wstring text = convertUtf8ToWString(decodeAMLReferences(tag->content.str()));
    const std::string spaceText = attr(tag, "space");
    const bool explicitSpace = !spaceText.empty() && spaceText != "auto";
    const float v = explicitSpace ? clampSpace(convertStringTo<float>(spaceText)) : 0.f;

    std::wstring shown = text;
    float wrapped = 0.f;
    // In a column a text wraps at the full width, in a row at its written share: 0.25 of 800
    // pixels wraps at 200. A text in a row without a written space stays unwrapped, since its own
    // width decides its space.
    if (!parent.row) {
        wrapped = parent.width;
    } else if (explicitSpace) {
        wrapped = v * parent.width;
    }
    if (!parent.row || explicitSpace) shown = makeWordWrappedText(text, wrapWidth(wrapped), engineFont, true, true);

    irr::core::dimension2d<irr::u32> size(0, 0);
    if (engineFont) size = engineFont->getDimension(shown.c_str());
    const float measuredW = static_cast<float>(size.Width);
    const float measuredH = static_cast<float>(size.Height);

    // Without a written space the measured size is turned into a share: 30 pixels of height in a
    // column 600 high give 0.05.
    float space = v;
    if (!explicitSpace)
        space = clampSpace(parent.row ? share(measuredW, parent.width) : share(measuredH, parent.height));

    const irr::video::SColor colour = getColorValue(attr(tag, "color"), target.defaultTextColor);
    const std::string italicText = attr(tag, "italic");
    float italic = 0.f;
    if (!italicText.empty() && italicText != "auto") {
        italic = convertStringTo<float>(italicText);
        italic = std::isfinite(italic) ? std::min(std::max(italic, -kMaxItalic), kMaxItalic) : 0.f;
    }
    const bool hcenter = attr(tag, "hcenter") == "yes";
    const bool vcenter = attr(tag, "vcenter") == "yes";

    BeautifulGUIText* element =
        new BeautifulGUIText(shown.c_str(), colour, italic, nullptr, hcenter, vcenter, target.environment, space, -1,
                             factor, nullptr, nullptr, irr::core::rect<irr::s32>());

    if (parent.row) {
        parent.childMax = std::max(parent.childMax, measuredH);
        parent.childSum += space * parent.width;
    } else {
        // A wrapped text counts with the width it was wrapped to, not with its longest line. A
        // child-sized column holding a text therefore fills its row.
        const float cross = wrapped > 0.f ? wrapped : measuredW;
        parent.childMax = std::max(parent.childMax, cross);
        parent.childSum += space * parent.height;
    }
    if (parent.container) parent.container->addSubElement(element);
    // Without this the next text would multiply the changed scale again: two texts at zoom 1.1
    // would reach 1.21.
    if (font) font->setDefaultScale(savedScale);
    addElementIdIfAvail(element, tag);
}

// Returns the number unbounded; callers in this file pass it through clampSpace or clampRatio.
float AMLParseCallback::getF32Value(const std::string& value, float defaultValue) {
    if (value.empty() || value == "auto") return defaultValue;
    return convertStringTo<float>(value);
}

// With a white default, "255,0" sets red to 255 and green to 0 and leaves blue and alpha at 255.
// Only the low byte counts, so 300 becomes 44.
irr::video::SColor AMLParseCallback::getColorValue(const std::string& value, irr::video::SColor defaultColor) {
    if (value.empty()) return defaultColor;
    irr::video::SColor colour = defaultColor;
    unsigned index = 0;
    std::string number;
    auto store = [&]() {
        const irr::u32 component = static_cast<irr::u32>(convertStringTo<int>(number)) & 0xFFu;
        switch (index) {
            case 0:
                colour.setRed(component);
                break;
            case 1:
                colour.setGreen(component);
                break;
            case 2:
                colour.setBlue(component);
                break;
            default:
                colour.setAlpha(component);
        }
    };
    for (char c : value) {
        if (c == ' ' || c == '\t') continue;
        if (c == ',') {
            store();
            if (index < 3) ++index;  // every later component sets alpha again
            number.clear();
        } else {
            number.push_back(c);
        }
    }
    // The last component has no comma after it, so it is stored here.
    store();
    return colour;
}

// A duplicate id is reported but is no fault: its element stays on the page and merely cannot be
// found by that id.
void AMLParseCallback::addElementIdIfAvail(irr::gui::IGUIElement* element, XMLTag* tag) {
    if (!tag || !target.ids || !hasAttr(tag, "id")) return;
    const std::string id = attr(tag, "id");
    if (!target.ids->emplace(id, element).second) std::cerr << "Error: Duplicate id: " << id << std::endl;
}

std::string decodeAMLReferences(const std::string& text) {
    if (text.find('&') == std::string::npos) return text;
    static const struct {
        const char* reference;
        char character;
    } references[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}};
    std::string out;
    out.reserve(text.size());
    // One pass from left to right that never reads its own output again, so "&amp;lt;" becomes the
    // text "&lt;" and not "<".
    for (size_t i = 0; i < text.size();) {
        bool decoded = false;
        if (text[i] == '&') {
            for (const auto& r : references) {
                if (text.compare(i, std::char_traits<char>::length(r.reference), r.reference) == 0) {
                    out.push_back(r.character);
                    i += std::char_traits<char>::length(r.reference);
                    decoded = true;
                    break;
                }
            }
        }
        if (!decoded) out.push_back(text[i++]);
    }
    return out;
}

bool isAMLPathInsideFolder(const std::string& path) {
    // makeLeaf hands the path on as a C string, which would end at a NUL, so the driver would see
    // another path than the one checked here.
    if (path.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        // Whole components are compared: "a/../b" is refused, while "..a/b" passes because its
        // first component is only similar.
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

AMLBuildResult buildAMLPage(const AMLBuildTarget& target, AggregateGUIElement* root, float rootWidth, float rootHeight,
                            const std::string& code) {
    AMLBuildResult result;
    AMLParseCallback builder(target, root, rootWidth, rootHeight);
    // Checked before the first character is parsed; a page of exactly 1048576 bytes is still
    // accepted.
    if (code.size() > AMLParseCallback::kMaxPageBytes) {
        builder.fail(L"The page is too large.");
    } else {
        XMLParser parser(&builder);
        for (char c : code) {
            // Counted before the character is parsed, so a fault carries the line of the character
            // that raised it, and one raised by a line feed the line after it.
            if (c == '\n') ++result.line;
            parser.parse(c);
            if (!builder.isOk()) break;
        }
        // After a fault the scroll links stay uncoupled, while elements already made remain below
        // the root for the caller to deal with.
        if (builder.isOk()) parser.OnFinishFile();
    }
    result.ok = builder.isOk();
    if (!result.ok) result.message = builder.getError() + L"\nIn line: " + std::to_wstring(result.line);
    return result;
}

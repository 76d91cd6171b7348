/*
 * Implements the commands of a help page, each as a parser that reads it character by character
 * and an element that lays it out, draws it and writes its HTML. A parser waits for its letter,
 * collects its arguments, feeds nested commands to a fresh parser list and builds its element on
 * the closing backslash-n; each handover moves ownership, so unfinished parsers free what they
 * still hold. calcRelativeViewPort must run before render, because drawing uses the style and
 * rectangles stored then. The font's default scale is shared, so text code sets it and puts it
 * back.
 */
#include "gui/HyperTextElements.h"

#include <CMeshBuffer.h>
#include <IFileSystem.h>
#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <IImage.h>
#include <IImageLoader.h>
#include <IReadFile.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/utf8.h"
#include "gui/FlexibleFont.h"

namespace {

using irr::core::rect;
using irr::core::vector2d;

// A decimal integer at the start of the text (leading blanks skipped); 0 when there is none.
// Values that do not fit an int saturate.
int readInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capped at every digit, so value never overflows. The cap is one above INT_MAX so that
        // -2147483648 can still be reached; 99999999999 ends as 2147483647.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

// Two rectangles share at least a point (touching counts).
bool rectsOverlap(const rect<int>& a, const rect<int>& b) {
    return a.UpperLeftCorner.X <= b.LowerRightCorner.X && b.UpperLeftCorner.X <= a.LowerRightCorner.X &&
           a.UpperLeftCorner.Y <= b.LowerRightCorner.Y && b.UpperLeftCorner.Y <= a.LowerRightCorner.Y;
}

bool inside(const rect<int>& r, vector2d<int> p) {
    return p.X >= r.UpperLeftCorner.X && p.X <= r.LowerRightCorner.X && p.Y >= r.UpperLeftCorner.Y &&
           p.Y <= r.LowerRightCorner.Y;
}

// r limited to limit; an upper-left coordinate past its lower-right one is pulled onto it.
rect<int> clipTo(rect<int> r, const rect<int>& limit) {
    r.UpperLeftCorner.X = std::max(r.UpperLeftCorner.X, limit.UpperLeftCorner.X);
    r.UpperLeftCorner.Y = std::max(r.UpperLeftCorner.Y, limit.UpperLeftCorner.Y);
    r.LowerRightCorner.X = std::min(r.LowerRightCorner.X, limit.LowerRightCorner.X);
    r.LowerRightCorner.Y = std::min(r.LowerRightCorner.Y, limit.LowerRightCorner.Y);
    // Disjoint ranges such as 0..10 and a limit of 20..30 give 20..10 at this point; pulling the
    // left edge back to 10 leaves a width of 0 instead of -10.
    if (r.UpperLeftCorner.X > r.LowerRightCorner.X) r.UpperLeftCorner.X = r.LowerRightCorner.X;
    if (r.UpperLeftCorner.Y > r.LowerRightCorner.Y) r.UpperLeftCorner.Y = r.LowerRightCorner.Y;
    return r;
}

rect<int> moved(const rect<int>& r, const vector2d<int>& by) {
    return rect<int>(r.UpperLeftCorner + by, r.LowerRightCorner + by);
}

void dashes(int depth) {
    for (int i = 0; i < depth; ++i) std::fputc('-', stdout);
}

// Attribute values: the characters that would end or confuse the attribute are escaped.
std::string escapeAttribute(const std::string& text) {
    // Goes character by character so that the & of an inserted entity is not escaped again. Bytes
    // of multi-byte UTF-8 characters pass through unchanged.
    std::string out;
    for (char c : text) {
        switch (c) {
            case '"':
                out += "&quot;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// The shared pattern of commands that enclose one element: feeds c to the nested list and, when
// the element completes, keeps it and frees the list.
bool feedNested(Document* document, SubParserList*& nested, IDocElement*& child, char c) {
    // If all nested parsers have rejected, the list yields nothing more and the enclosing command
    // never completes. On success the list is freed at once, since the next characters belong to
    // the enclosing command, and the null pointer keeps the parser's destructor from freeing it
    // twice.
    IDocElement* element = document->runSubParser(nested, c);
    if (element == nullptr) return false;
    child = element;
    document->deleteSubParserList(nested);
    nested = nullptr;
    return true;
}

// The width of a text growing at its end, measured by the rules of FlexibleFont::getDimension:
// the widest line, kerning included, characters the font lacks as blanks, tabs to the next stop.
class LineMeasure {
public:
    // Works in the font's unscaled units and refers to the font's own tables, so an instance may
    // be used only while the font lives.
    explicit LineMeasure(const FlexibleFont& font) : definition(font.getFontDefintion()) {
        const auto found = definition.characters.find(static_cast<irr::u32>(' '));
        space = found == definition.characters.end() ? nullptr : &found->second;
        const int tabSize = font.getDefaultTabSize();
        // With a blank 5 wide and tab size 4 a stop lies every 20 units. Without a blank glyph the
        // value is 0 and tabs add nothing.
        tabStop = space != nullptr && tabSize > 0 ? static_cast<long long>(space->xadvance) * tabSize : 0;
    }
    void reset() {
        x = 0;
        widest = 0;
        previous = 1;
    }
    void add(wchar_t c) {
        if (c == L'\n' || c == L'\r') {
            x = 0;
        } else if (c == L'\t') {
            // With stops every 20, x = 45 moves to 60, and x = 40 also moves to 60, since a tab on
            // a stop goes to the next one. widest is untouched, so a tab at the end of a line adds
            // no width. Negative x, which kerning can cause, counts as 0.
            if (tabStop > 0) x = (std::max<long long>(x, 0) / tabStop + 1) * tabStop;
        } else {
            const auto found = definition.characters.find(static_cast<irr::u32>(c));
            // A missing character takes the blank's advance, but kerning is still looked up with
            // the character itself.
            const IFontLoader::FontCharacter* glyph = found == definition.characters.end() ? space : &found->second;
            if (glyph != nullptr) {
                if (!definition.kerning.empty()) {
                    pair[0] = previous;
                    pair[1] = c;
                    const auto amount = definition.kerning.find(pair);
                    if (amount != definition.kerning.end()) x += amount->second;
                }
                // widest only grows, so a negative kerning later in the line cannot make a line
                // that was too wide fit again.
                widest = std::max(widest, x + glyph->xadvance);
                x += glyph->xadvance;
            }
        }
        previous = c;
    }
    // Rounded to whole pixels at the scale, as the font rounds.
    unsigned pixels(float scale) const {
        // The sum is scaled once, not each character: 101 units at 0.5 give 50.5, and with the
        // added 0.5 the result is 51.
        const double value = static_cast<double>(widest) * static_cast<double>(scale) + 0.5;
        if (!(value > 0.0)) return 0;
        if (value >= 4294967295.0) return 4294967295u;
        return static_cast<unsigned>(value);
    }

private:
    const IFontLoader::Font& definition;
    const IFontLoader::FontCharacter* space = nullptr;
    long long tabStop = 0;
    long long x = 0;
    long long widest = 0;
    wchar_t previous = 1;
    irr::core::stringw pair{L"  "};
};

}  // namespace

// ---- Heading ----

HeadElement::HeadElement(Document* document, IDocElement* child)
    : document(document), child(child), style(nullptr), childRect(0, 0, 0, 0) {}

HeadElement::~HeadElement() {
    delete child;
}

void HeadElement::print(int depth) {
    dashes(depth);
    std::printf("HEAD:\n");
    child->print(depth + 1);
}

// The child gets a pointer to this element's own copy of the style, which is kept because render
// needs its text colour. The factor multiplies what came from outside, so a heading inside a
// heading is 1.69 times as large, within the limits.
rect<int> HeadElement::calcRelativeViewPort(Style* given, int width) {
    style = *given;
    style.centered = true;
    style.scale = limitTextScale(style, static_cast<double>(style.scale) * 1.3);
    childRect = child->calcRelativeViewPort(&style, width);
    return childRect;
}

void HeadElement::render(const rect<int>& position, const rect<int>& clip, int clickState, vector2d<int> cursor) const {
    child->render(position, clip, clickState, cursor);
    const rect<int> screen = moved(childRect, position.UpperLeftCorner);
    // Needed before clipTo: for a heading outside the clip that gives an empty rectangle, whose
    // bottom edge would still be drawn as a line.
    if (!rectsOverlap(screen, clip)) return;
    // draw2DLine takes no clip rectangle, so the underline's end points are limited here.
    const rect<int> line = clipTo(screen, clip);
    irr::video::IVideoDriver* driver = document->getDevice()->getVideoDriver();
    driver->draw2DLine(irr::core::position2d<int>(line.UpperLeftCorner.X, line.LowerRightCorner.Y),
                       irr::core::position2d<int>(line.LowerRightCorner.X, line.LowerRightCorner.Y), style.textColor);
}

std::string HeadElement::toHTML() {
    return "<div align=\"center\"><u><h1>\n" + child->toHTML() + "</h1></u></div>\n";
}

// A parser may be dropped in any state: while the nested list is open, while it holds a finished
// child, or with a built element that nobody fetched. Whatever has been handed on is null by then.
HeadParser::~HeadParser() {
    document->deleteSubParserList(nestedParsers);
    delete child;
    delete built;
}

// State 0 expects the backslash, 1 the letter, 2 feeds the nested command, 3 and 4 expect the
// closing backslash and n. In \H\Ttitle\n\n the first \n ends the text and the second the heading.
int HeadParser::acceptChar(char c) {
    if (parserStatus != CONTINUE) return parserStatus;
    switch (parserState) {
        case 0:
            if (c != '\\') return parserStatus = REJECTED;
            parserState = 1;
            break;
        case 1:
            if (c != 'H') return parserStatus = REJECTED;
            // Created only once the letter fits. Each list contains a parser of this kind too, so
            // creating lists along with the parsers would never end.
            nestedParsers = document->createSubParserList(level + 1);
            parserState = 2;
            break;
        case 2:
            if (feedNested(document, nestedParsers, child, c)) parserState = 3;
            break;
        case 3:
            if (c != '\\') return parserStatus = REJECTED;
            parserState = 4;
            break;
        default:
            if (c != 'n') return parserStatus = REJECTED;
            built = new HeadElement(document, child);
            // The element owns the child from here on; without the reset the destructor would
            // delete it a second time.
            child = nullptr;
            return parserStatus = COMPLETE;
    }
    return parserStatus;
}

// Hands the element over once; a second call returns null, which the callers read as no element.
IDocElement* HeadParser::getDocElement() {
    IDocElement* element = built;
    built = nullptr;
    return element;
}

// ---- Style ----

StyleElement::StyleElement(Document* document, IDocElement* child, int sizeStep, int red, int green, int blue,
                           bool centered)
    : document(document),
      child(child),
      color(255, static_cast<irr::u32>(red) & 0xff, static_cast<irr::u32>(green) & 0xff,
            static_cast<irr::u32>(blue) & 0xff),
      centered(centered),
      sizeStep(sizeStep) {}

StyleElement::~StyleElement() {
    delete child;
}

void StyleElement::print(int depth) {
    dashes(depth);
    std::printf("Style: \n");
    child->print(depth + 1);
}

// Colour and centring replace what came from outside, while the size multiplies it: step 2 in a
// heading gives 1.3 * 1.21 = 1.573 times the surrounding scale. The copy lives only during this
// call, so children copy what they need for drawing.
rect<int> StyleElement::calcRelativeViewPort(Style* given, int width) {
    Style copy = *given;
    copy.textColor = color;
    copy.centered = centered;
    copy.scale = limitTextScale(copy, static_cast<double>(copy.scale) * std::pow(1.1, sizeStep));
    return child->calcRelativeViewPort(&copy, width);
}

void StyleElement::render(const rect<int>& position, const rect<int>& clip, int clickState,
                          vector2d<int> cursor) const {
    child->render(position, clip, clickState, cursor);
}

std::string StyleElement::toHTML() {
    std::string html;
    if (centered) html += "<div align=\"center\">\n";
    char colour[16];
    std::snprintf(colour, sizeof colour, "%02x%02x%02x", color.getRed(), color.getGreen(), color.getBlue());
    html += "<font color=\"#";
    html += colour;
    html += "\"";
    if (sizeStep != 0) {
        html += " size=\"";
        if (sizeStep > 0) html += "+";
        // The HTML size is twice the step, 3 becoming +6 and -1 becoming -2. The product is taken
        // in long long because a step may be as large as INT_MAX.
        html += std::to_string(2LL * sizeStep);
        html += "\"";
    }
    html += ">\n" + child->toHTML() + "</font>\n";
    if (centered) html += "</div>\n";
    return html;
}

StyleParser::~StyleParser() {
    document->deleteSubParserList(nestedParsers);
    delete child;
    delete built;
}

// After the letter come five fields, each ended by a backslash: size step, red, green, blue,
// centred. \S1\255\0\0\1\\Thi\n\n is red centred text one step larger; the doubled backslash is
// the end of the last field followed by the start of the nested command.
int StyleParser::acceptChar(char c) {
    if (parserStatus != CONTINUE) return parserStatus;
    switch (parserState) {
        case 0:
            if (c != '\\') return parserStatus = REJECTED;
            parserState = 1;
            break;
        case 1:
            if (c != 'S') return parserStatus = REJECTED;
            parserState = 2;
            break;
        case 2:
        case 3:
        case 4:
        case 5:
        case 6: {
            // States 2 to 6 fill fields 0 to 4. A backslash cannot be escaped here, it ends the
            // field.
            std::string& field = fields[parserState - 2];
            if (c != '\\') {
                field.push_back(c);
                break;
            }
            field = StripQuotationMarks(field);
            if (parserState == 6) nestedParsers = document->createSubParserList(level + 1);
            ++parserState;
            break;
        }
        case 7:
            if (feedNested(document, nestedParsers, child, c)) parserState = 8;
            break;
        case 8:
            if (c != '\\') return parserStatus = REJECTED;
            parserState = 9;
            break;
        default:
            if (c != 'n') return parserStatus = REJECTED;
            // A field without digits reads as 0.
            built = new StyleElement(document, child, readInt(fields[0]), readInt(fields[1]), readInt(fields[2]),
                                     readInt(fields[3]), readInt(fields[4]) != 0);
            child = nullptr;
            return parserStatus = COMPLETE;
    }
    return parserStatus;
}

IDocElement* StyleParser::getDocElement() {
    IDocElement* element = built;
    built = nullptr;
    return element;
}

// ---- Text ----

TextElement::TextElement(Document* document, std::string text)
    : document(document),
      text(std::move(text)),
      style(nullptr),
      viewPort(0, 0, 0, 0),
      driver(document->getDevice() != nullptr ? document->getDevice()->getVideoDriver() : nullptr),
      meshBuffer(new irr::scene::CMeshBuffer<irr::video::S3DVertex>()) {}

TextElement::~TextElement() {
    // The driver finds the hardware copy through the mesh buffer, so it is released before the
    // buffer itself is dropped.
    if (driver != nullptr) driver->removeHardwareBuffer(meshBuffer);
    meshBuffer->drop();
}

void TextElement::print(int depth) {
    dashes(depth);
    std::printf("TEXT: %s\n", text.c_str());
}

rect<int> TextElement::calcRelativeViewPort(Style* given, int width) {
    style = *given;
    // Converted again for each layout because wrapping overwrites blanks in wideText; otherwise
    // the breaks of a narrow layout would remain in a wider one.
    wideText = convertUtf8ToWString(text);
    FlexibleFont* font = style.font;
    if (font == nullptr) return rect<int>(0, 0, width, 0);

    const irr::core::vector2d<irr::f32> savedScale = font->getDefaultScale();
    // The font is shared with other elements, so its default scale is changed only for this layout
    // and restored at the end.
    font->setDefaultScale(irr::core::vector2d<irr::f32>(style.scale, style.scale));

    // Words wrap at the last blank before the line grows too wide; a word wider than the line
    // stays whole. The line is measured as the font measures it, but growing one character at a
    // time instead of from its start again for every character.
    LineMeasure line(*font);
    std::size_t lineStart = 0;
    bool haveCandidate = false;
    std::size_t candidate = 0;
    // With room for five equally wide characters, "aaa bbb ccc" overflows at the second b. The
    // blank at index 3 becomes a line break, "bb" is measured anew and the search goes on, which
    // gives three lines.
    for (std::size_t i = 0; i < wideText.size(); ++i) {
        line.add(wideText[i]);
        // The blank is recorded before the width test, so a blank that itself goes over the width
        // becomes the break.
        if (wideText[i] == L' ' || wideText[i] == L'\t') {
            candidate = i;
            haveCandidate = true;
        }
        // A word without a blank before it on its line is left to run over.
        if (!haveCandidate) continue;
        if (static_cast<long long>(line.pixels(style.scale)) > width) {
            wideText[candidate] = L'\n';
            lineStart = candidate + 1;
            haveCandidate = false;
            line.reset();
            // The characters already read after the break start the new line, so their width has
            // to be counted again.
            for (std::size_t k = lineStart; k <= i; ++k) line.add(wideText[k]);
        }
    }

    const irr::core::dimension2d<irr::u32> size = font->getDimension(wideText.c_str());
    int w = static_cast<int>(std::min<irr::u32>(size.Width, INT_MAX / 2));
    int h = static_cast<int>(std::min<irr::u32>(size.Height, INT_MAX / 2));
    // Three pixels on each side; render moves the text in by the same 3.
    if (style.drawBorder) {
        w += 6;
        h += 6;
    }
    if (style.centered) {
        // A text 40 wide in a width of 100 lies at 30..70. The rectangle is never wider than the
        // given width, even when a long word is.
        const int m = std::min(w, width);
        viewPort = rect<int>(width / 2 - m / 2, 0, width / 2 + m / 2, h);
    } else {
        viewPort = rect<int>(0, 0, std::min(w, width), h);
    }

    meshBuffer->Vertices.set_used(0);
    meshBuffer->Indices.set_used(0);
    font->fillMeshBuffer(*meshBuffer, wideText.c_str(), 4, style.centered, style.textColor, 0.f, nullptr,
                         font->getDefaultMaterialType(), true, true);
    // Measured at scale 1, not at style.scale: render passes this size on while the font's default
    // scale is set to style.scale.
    const irr::core::dimension2d<unsigned> unscaled =
        font->getDimensionWithTabs(wideText.c_str(), 4, irr::core::vector2d<irr::f32>(1.f, 1.f));
    textWidth = unscaled.Width;
    textHeight = unscaled.Height;
    meshBuffer->setHardwareMappingHint(irr::scene::EHM_STATIC, irr::scene::EBT_VERTEX_AND_INDEX);
    // The driver may keep an uploaded copy of a static buffer; without the dirty mark it would go
    // on drawing the old text.
    meshBuffer->setDirty(irr::scene::EBT_VERTEX_AND_INDEX);

    font->setDefaultScale(savedScale);
    return viewPort;
}

void TextElement::render(const rect<int>& position, const rect<int>& clip, int clickState, vector2d<int> cursor) const {
    rect<int> area = moved(viewPort, position.UpperLeftCorner);
    if (!rectsOverlap(area, clip) || style.font == nullptr || driver == nullptr) return;
    if (style.drawBackground) {
        irr::video::SColor fill = style.backgroundColor;
        // In the frame of the release, clickState 3, the hover colour shows again.
        if (inside(area, cursor)) fill = (clickState == 1 || clickState == 2) ? style.pressedColor : style.hoverColor;
        driver->draw2DRectangle(fill, area, &clip);
    }
    if (style.drawBorder) {
        driver->draw2DRectangleOutline(rect<int>(area.UpperLeftCorner.X + 1, area.UpperLeftCorner.Y + 1,
                                                 area.LowerRightCorner.X - 2, area.LowerRightCorner.Y - 2),
                                       style.textColor);
        // Takes off the 6 pixels that the layout added for the border, so the text gets the size
        // it was measured with.
        area = rect<int>(area.UpperLeftCorner.X + 3, area.UpperLeftCorner.Y + 3, area.LowerRightCorner.X - 3,
                         area.LowerRightCorner.Y - 3);
    }
    FlexibleFont* font = style.font;
    const irr::core::vector2d<irr::f32> savedScale = font->getDefaultScale();
    // The mesh was laid out for style.scale, and the layout put the font's scale back afterwards,
    // so it has to be set again for drawing.
    font->setDefaultScale(irr::core::vector2d<irr::f32>(style.scale, style.scale));
    font->drawFontMeshBuffer(*meshBuffer, irr::core::dimension2d<irr::u32>(textWidth, textHeight), area, style.centered,
                             false, &clip);
    font->setDefaultScale(savedScale);
}

std::string TextElement::toHTML() {
    if (text.empty()) return "<br>";
    std::string html;
    // Uses the original text, not the wrapped copy, so the browser breaks the lines itself; line
    // breaks written inside quotes in the page are kept as br tags.
    for (char c : text) {
        switch (c) {
            case '"':
                html += "&quot;";
                break;
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '\n':
                html += "<br>";
                break;
            default:
                html.push_back(c);
        }
    }
    return html;
}

TextParser::~TextParser() {
    delete built;
}

// A backslash either ends the command, when n follows, or escapes the next character: \Ta\\b\n
// gives the text a\b. An n can therefore not be escaped.
int TextParser::acceptChar(char c) {
    if (parserStatus != CONTINUE) return parserStatus;
    switch (parserState) {
        case 0:
            if (c != '\\') return parserStatus = REJECTED;
            parserState = 1;
            break;
        case 1:
            if (c != 'T') return parserStatus = REJECTED;
            parserState = 2;
            break;
        case 2:
            if (c == '\\')
                parserState = 3;
            else
                buffer.push_back(c);
            break;
        default:
            if (c == 'n') {
                built = new TextElement(document, StripQuotationMarks(buffer));
                return parserStatus = COMPLETE;
            }
            buffer.push_back(c);  // the backslash escaped this character
            parserState = 2;
    }
    return parserStatus;
}

IDocElement* TextParser::getDocElement() {
    IDocElement* element = built;
    built = nullptr;
    return element;
}

// ---- Figure ----

namespace {
float limitSpace(float value) {
    if (!std::isfinite(value)) return 0.f;
    // The upper limit stays below a half because the margins on both sides must leave something of
    // the picture: the layout divides by 1 - 2 * vspace, which is thus no smaller than about 0.02.
    return std::min(0.49f, std::max(0.f, value));
}
}  // namespace

FigureElement::FigureElement(Document* document, std::string file, float hspaceIn, float vspaceIn)
    : document(document),
      fileName(std::move(file)),
      hspace(limitSpace(hspaceIn)),
      vspace(limitSpace(vspaceIn)),
      style(nullptr),
      imageRect(0, 0, 0, 0),
      boxRect(0, 0, 0, 0) {
    path = document->getWorkingDir() + fileName;
    irr::IrrlichtDevice* device = document->getDevice();
    if (device == nullptr || !isSafeHelpName(fileName)) return;  // pictures only from the help folder
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::io::IFileSystem* fileSystem = device->getFileSystem();
    if (driver == nullptr || fileSystem == nullptr) return;
    // Each loader gets the file newly opened. The loop does not end at the first success: a later
    // loader that also reads the file replaces the texture, and the earlier one is then removed
    // from the driver.
    for (irr::u32 i = 0; i < driver->getImageLoaderCount(); ++i) {
        irr::video::IImageLoader* loader = driver->getImageLoader(i);
        irr::io::IReadFile* in = fileSystem->createAndOpenFile(path.c_str());
        if (in == nullptr) continue;
        in->seek(0);
        if (loader != nullptr && loader->isALoadableFileFormat(in)) {
            // The format test reads from the file, so the position has to go back to the start
            // before loading.
            in->seek(0);
            if (irr::video::IImage* image = loader->loadImage(in)) {
                // An image without width has nothing to show and would divide the layout by 0.
                if (image->getDimension().Width > 0 && image->getDimension().Height > 0) {
                    const std::string name = std::to_string(driver->getTextureCount()) + "no_tex_cache.png";
                    // The engine has no memory-copy flag to switch; mip-maps are not needed for
                    // a picture drawn at about its size.
                    const bool mipMaps = driver->getTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS);
                    // The flag belongs to the driver and affects all textures created later, so
                    // its old value is put back after this one.
                    driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, false);
                    if (texture != nullptr) driver->removeTexture(texture);
                    texture = driver->addTexture(name.c_str(), image);
                    driver->setTextureCreationFlag(irr::video::ETCF_CREATE_MIP_MAPS, mipMaps);
                }
                image->drop();
            }
        }
        in->drop();
    }
}

FigureElement::~FigureElement() {
    // A texture exists only if the constructor found a device and a driver, so neither is tested.
    // Both must still be alive when the page is deleted.
    if (texture == nullptr) return;
    std::printf("removeTexture\n");
    document->getDevice()->getVideoDriver()->removeTexture(texture);
}

void FigureElement::print(int depth) {
    dashes(depth);
    std::printf("Figure: %s hspace:%f vspace:%f\n", path.c_str(), static_cast<double>(hspace),
                static_cast<double>(vspace));
}

// The spaces are fractions of the box, not of the picture. With width 400, both spaces 0.25 and a
// 200 x 100 texture, the inner width is 200, the height by the texture's proportions 100, and the
// margin (100 / 0.5 - 100) / 2 = 50. That gives imageRect 100,50 to 300,150 in a box of 400 x 200,
// and 50 is a quarter of the box height.
rect<int> FigureElement::calcRelativeViewPort(Style* given, int width) {
    style = *given;
    const float W = static_cast<float>(width);
    const int x1 = static_cast<int>(W * hspace);
    // Without a texture the figure keeps its width but takes no height.
    if (texture == nullptr) {
        imageRect = rect<int>(x1, 0, x1, 0);
        boxRect = rect<int>(0, 0, width, 0);
        return boxRect;
    }
    const float ow = static_cast<float>(texture->getOriginalSize().Width);
    const float oh = static_cast<float>(texture->getOriginalSize().Height);
    const int innerWidth = static_cast<int>(W - 2.f * hspace * W);
    const int imageHeight = static_cast<int>(oh / ow * static_cast<float>(innerWidth));
    const float h = static_cast<float>(imageHeight);
    const int margin = static_cast<int>((h / (1.f - 2.f * vspace) - h) * 0.5f);
    imageRect = rect<int>(x1, margin, innerWidth + static_cast<int>(W * hspace), imageHeight + margin);
    boxRect = rect<int>(0, 0, width, imageHeight + 2 * margin);
    return boxRect;
}

void FigureElement::render(const rect<int>& position, const rect<int>& clip, int clickState,
                           vector2d<int> cursor) const {
    if (texture == nullptr) return;
    const rect<int> image = moved(imageRect, position.UpperLeftCorner);
    if (!rectsOverlap(image, clip)) return;
    // The picture is drawn inside imageRect with the same fractions taken off once more: a
    // rectangle of 200 x 100 with both spaces 0.25 loses 50 left and right and 25 above and below.
    const float dw = static_cast<float>(image.getWidth()) * hspace;
    const float dh = static_cast<float>(image.getHeight()) * vspace;
    const rect<int> destination(static_cast<int>(static_cast<float>(image.UpperLeftCorner.X) + dw),
                                static_cast<int>(static_cast<float>(image.UpperLeftCorner.Y) + dh),
                                static_cast<int>(static_cast<float>(image.LowerRightCorner.X) - dw),
                                static_cast<int>(static_cast<float>(image.LowerRightCorner.Y) - dh));
    const irr::core::dimension2d<irr::u32> original = texture->getOriginalSize();
    const rect<int> source(0, 0, static_cast<int>(original.Width), static_cast<int>(original.Height));
    const rect<int> box = moved(boxRect, position.UpperLeftCorner);
    // White leaves the picture's own colours as they are. The style's colours act as a tint of the
    // picture, not as a fill behind it, and the pointer test covers the whole box including the
    // margins.
    irr::video::SColor colour(255, 255, 255, 255);
    if (style.drawBackground) {
        colour = style.backgroundColor;
        if (inside(box, cursor)) colour = (clickState == 1 || clickState == 2) ? style.pressedColor : style.hoverColor;
    }
    const irr::video::SColor colours[4] = {colour, colour, colour, colour};
    irr::video::IVideoDriver* driver = document->getDevice()->getVideoDriver();
    driver->draw2DImage(texture, destination, source, &clip, colours, true);
    if (style.drawBorder)
        driver->draw2DRectangleOutline(rect<int>(box.UpperLeftCorner.X + 1, box.UpperLeftCorner.Y + 1,
                                                 box.LowerRightCorner.X - 2, box.LowerRightCorner.Y - 2),
                                       style.textColor);
}

std::string FigureElement::toHTML() {
    // A space of 0.25 gives 25% and a size of 75%. The file name goes in without the working
    // folder, so the exported page finds it relative to itself.
    const int H = static_cast<int>(100.f * hspace);
    const int V = static_cast<int>(100.f * vspace);
    return "<div align=\"center\"> <img src=\"" + escapeAttribute(fileName) + "\" hspace=\"" + std::to_string(H) +
           "%\" vspace=\"" + std::to_string(V) + "%\" width=\"" + std::to_string(100 - H) + "%\" height=\"" +
           std::to_string(100 - V) + "%\"></div>";
}

// Reads three fields without escapes and no nested command, as in \Fpic.png\0.1\0.2\n, where the
// backslash that ends the last number is also the first half of the closing \n.
int FigureParser::acceptChar(char c) {
    if (parserStatus != CONTINUE) return parserStatus;
    switch (parserState) {
        case 0:
            if (c != '\\') return parserStatus = REJECTED;
            parserState = 1;
            break;
        case 1:
            if (c != 'F') return parserStatus = REJECTED;
            parserState = 2;
            break;
        case 2:
            if (c == '\\') {
                fileName = StripQuotationMarks(fileName);
                parserState = 3;
            } else {
                fileName.push_back(c);
            }
            break;
        case 3:
            if (c == '\\')
                parserState = 4;
            else
                first.push_back(c);
            break;
        case 4:
            if (c == '\\')
                parserState = 5;
            else
                second.push_back(c);
            break;
        default: {
            if (c != 'n') return parserStatus = REJECTED;
            const float h = static_cast<float>(std::strtod(first.c_str(), nullptr));
            const float v = static_cast<float>(std::strtod(second.c_str(), nullptr));
            built = new FigureElement(document, fileName, h, v);
            return parserStatus = COMPLETE;
        }
    }
    return parserStatus;
}

IDocElement* FigureParser::getDocElement() {
    IDocElement* element = built;
    built = nullptr;
    return element;
}

// ---- Link ----

LinkElement::LinkElement(Document* document, std::string target, IDocElement* child)
    : document(document),
      child(child),
      target(std::move(target)),
      childRect(0, 0, 0, 0),
      linkRect(0, 0, 0, 0),
      margin(0),
      style(nullptr) {
    // The margin is 1.25% of the screen height, cut to whole pixels, so 1080 gives 13. It is taken
    // once, when the page is parsed.
    irr::IrrlichtDevice* device = document->getDevice();
    if (device != nullptr && device->getVideoDriver() != nullptr)
        margin = static_cast<int>(static_cast<double>(device->getVideoDriver()->getScreenSize().Height) * 0.0125);
}

LinkElement::~LinkElement() {
    delete child;
}

void LinkElement::print(int depth) {
    dashes(depth);
    std::printf("Link: %s\n", target.c_str());
    child->print(depth + 1);
}

// The child is laid out in the width without both margins, and the button is its rectangle widened
// by the margin on each side and made two margins higher. With width 400, margin 10 and a centred
// text of 100 x 30 the child spans 140..240 and the button 130..250, 50 high.
rect<int> LinkElement::calcRelativeViewPort(Style* given, int width) {
    style = *given;
    irr::IrrlichtDevice* device = document->getDevice();
    irr::gui::IGUIEnvironment* environment = device != nullptr ? device->getGUIEnvironment() : nullptr;
    if (environment != nullptr && environment->getSkin() != nullptr)
        style.textColor = environment->getSkin()->getColor(irr::gui::EGDC_BUTTON_TEXT);
    style.centered = true;
    childRect = child->calcRelativeViewPort(&style, width - 2 * margin);
    linkRect = rect<int>(childRect.UpperLeftCorner.X - margin, childRect.UpperLeftCorner.Y,
                         childRect.LowerRightCorner.X + margin, childRect.LowerRightCorner.Y + 2 * margin);
    return linkRect;
}

void LinkElement::render(const rect<int>& position, const rect<int>& clip, int clickState, vector2d<int> cursor) const {
    const rect<int> button = moved(linkRect, position.UpperLeftCorner);
    const bool hover = inside(button, cursor);
    // The layout put both margins below the child, so moving it down by one centres it in the
    // button.
    rect<int> childPosition(position.UpperLeftCorner.X, position.UpperLeftCorner.Y + margin,
                            position.LowerRightCorner.X, position.LowerRightCorner.Y);
    irr::IrrlichtDevice* device = document->getDevice();
    irr::gui::IGUIEnvironment* environment = device != nullptr ? device->getGUIEnvironment() : nullptr;
    irr::gui::IGUISkin* skin = environment != nullptr ? environment->getSkin() : nullptr;
    if (hover && (clickState == 1 || clickState == 2)) {
        if (skin != nullptr) skin->draw3DButtonPanePressed(nullptr, button, &clip);
        childPosition += vector2d<int>(1, 1);
    } else {
        if (skin != nullptr) skin->draw3DButtonPaneStandard(nullptr, button, &clip);
        // State 3 lasts one frame, so one release queues the page once. Loading it here would
        // delete this element while it is drawing; the text below stands in for the child until
        // the next render switches the page.
        if (hover && clickState == 3) {
            document->gotoOnNextRender(target);
            if (FlexibleFont* font = style.font) {
                const irr::core::vector2d<irr::f32> savedScale = font->getDefaultScale();
                font->setDefaultScale(irr::core::vector2d<irr::f32>(style.scale, style.scale));
                font->draw(L"Loading...", button, style.textColor, true, true, &clip);
                font->setDefaultScale(savedScale);
            }
            return;
        }
    }
    child->render(childPosition, clip, clickState, cursor);
}

std::string LinkElement::toHTML() {
    // The link points to the exported page: intro.hti becomes intro.html. The name is cut at its
    // first dot, and one without a dot gets the ending added.
    const std::size_t dot = target.find('.');
    const std::string page = dot == std::string::npos ? target : target.substr(0, dot);
    return "<div align=\"center\"><a href=\"" + escapeAttribute(page) + ".html\" class=\"Button\">" + child->toHTML() +
           "</a></div>";
}

LinkParser::~LinkParser() {
    document->deleteSubParserList(nestedParsers);
    delete child;
    delete built;
}

// In \Lintro.hti\\Tgo\n\n the target runs to the first backslash after the letter, the nested
// command follows with its own backslash, and the last \n ends the link.
int LinkParser::acceptChar(char c) {
    if (parserStatus != CONTINUE) return parserStatus;
    switch (parserState) {
        case 0:
            if (c != '\\') return parserStatus = REJECTED;
            parserState = 1;
            break;
        case 1:
            if (c != 'L') return parserStatus = REJECTED;
            parserState = 2;
            break;
        case 2:
            if (c == '\\') {
                target = StripQuotationMarks(target);
                nestedParsers = document->createSubParserList(level + 1);
                parserState = 3;
            } else {
                target.push_back(c);
            }
            break;
        case 3:
            if (feedNested(document, nestedParsers, child, c)) parserState = 4;
            break;
        case 4:
            if (c != '\\') return parserStatus = REJECTED;
            parserState = 5;
            break;
        default:
            if (c != 'n') return parserStatus = REJECTED;
            built = new LinkElement(document, target, child);
            child = nullptr;
            return parserStatus = COMPLETE;
    }
    return parserStatus;
}

IDocElement* LinkParser::getDocElement() {
    IDocElement* element = built;
    built = nullptr;
    return element;
}

// ---- Rows and columns ----

DivideElement::DivideElement(Document* document, const std::vector<IDocElement*>& children, bool isRow)
    : document(document), children(children), viewPort(0, 0, 0, 0), isRow(isRow) {}

DivideElement::~DivideElement() {
    for (IDocElement* child : children) delete child;
}

void DivideElement::print(int depth) {
    dashes(depth);
    std::printf("Divide: Row?:%i\n", isRow ? 1 : 0);
    for (IDocElement* child : children) child->print(depth + 1);
}

rect<int> DivideElement::calcRelativeViewPort(Style* style, int width) {
    // Holds one rectangle per child in the same order; render depends on that and draws nothing
    // before the first layout.
    childRects.clear();
    const int count = static_cast<int>(children.size());
    // Rows lie below each other in the full width; columns share it in whole pixels, so three
    // columns in 100 get 33 each and 1 pixel stays free at the right.
    const int childWidth = isRow || count == 0 ? width : width / count;
    int height = 0;
    for (IDocElement* child : children) {
        const rect<int> r = child->calcRelativeViewPort(style, childWidth);
        childRects.push_back(r);
        const int h = r.LowerRightCorner.Y - r.UpperLeftCorner.Y;
        // Saturating sums: a tall page stays a tall page, never a negative one.
        if (isRow)
            height = static_cast<int>(std::min<long long>(INT_MAX / 2, static_cast<long long>(height) + h));
        else
            height = std::max(height, h);
    }
    viewPort = rect<int>(0, 0, width, height);
    return viewPort;
}

void DivideElement::render(const rect<int>& position, const rect<int>& clip, int clickState,
                           vector2d<int> cursor) const {
    if (children.empty() || childRects.size() != children.size()) return;
    const rect<int> area = clipTo(moved(viewPort, position.UpperLeftCorner), position);
    if (!rectsOverlap(area, clip)) return;
    if (isRow) {
        // Rows are stacked by the heights from the layout. A child outside the clip is still
        // called and its height still counted, so the rows below keep their place.
        int offset = 0;
        for (std::size_t k = 0; k < children.size(); ++k) {
            const int h = childRects[k].LowerRightCorner.Y - childRects[k].UpperLeftCorner.Y;
            const rect<int> at(position.UpperLeftCorner.X, position.UpperLeftCorner.Y + offset,
                               position.LowerRightCorner.X, position.UpperLeftCorner.Y + offset + h);
            children[k]->render(at, clip, clickState, cursor);
            offset += h;
        }
        return;
    }
    const int columnWidth = position.getWidth() / static_cast<int>(children.size());
    for (std::size_t k = 0; k < children.size(); ++k) {
        const int i = static_cast<int>(k);
        const rect<int> at(position.UpperLeftCorner.X + i * columnWidth, position.UpperLeftCorner.Y,
                           position.UpperLeftCorner.X + (i + 1) * columnWidth,
                           position.UpperLeftCorner.Y + area.getHeight());
        children[k]->render(at, clip, clickState, cursor);
    }
}

std::string DivideElement::toHTML() {
    if (children.empty()) return "";
    std::string html =
        "<table border=\"0\" align=\"center\" hspace=\"0\" vspace=\"0\" style=\"table-layout: fixed; width: "
        "100%;\">\n";
    if (isRow) {
        for (IDocElement* child : children) html += "<tr><td>\n" + child->toHTML() + "</td></tr>\n";
    } else {
        html += "<tr>\n";
        for (IDocElement* child : children) html += "<td>\n" + child->toHTML() + "</td>\n";
        html += "</tr>\n";
    }
    html += "</table>\n";
    return html;
}

DivideParser::~DivideParser() {
    document->deleteSubParserList(nestedParsers);
    // Children collected for a command that never completed still belong to the parser.
    for (IDocElement* child : children) delete child;
    delete built;
}

// Children are separated by a single backslash and the command ends with \n, so \R\Ta\n\\Tb\n\n
// holds two texts. State 4 tells the two apart by the character after the backslash.
int DivideParser::acceptChar(char c) {
    if (parserStatus != CONTINUE) return parserStatus;
    switch (parserState) {
        case 0:
            if (c != '\\') return parserStatus = REJECTED;
            parserState = 1;
            break;
        case 1:
            if (c != 'R' && c != 'C') return parserStatus = REJECTED;
            isRow = c == 'R';
            nestedParsers = document->createSubParserList(level + 1);
            parserState = 2;
            break;
        case 2: {
            IDocElement* element = nullptr;
            if (feedNested(document, nestedParsers, element, c)) {
                children.push_back(element);
                parserState = 3;
            }
            break;
        }
        case 3:
            if (c != '\\') return parserStatus = REJECTED;
            parserState = 4;
            break;
        default:
            if (c == 'n') {
                built = new DivideElement(document, children, isRow);
                // The element has taken a copy of the list and owns the children now; leaving them
                // here would delete them twice.
                children.clear();
                return parserStatus = COMPLETE;
            }
            // This character is already the first one of the next child, so the new list has to
            // see it. The result can be ignored, since no command is complete after one character.
            nestedParsers = document->createSubParserList(level + 1);
            document->runSubParser(nestedParsers, c);
            parserState = 2;
    }
    return parserStatus;
}

IDocElement* DivideParser::getDocElement() {
    IDocElement* element = built;
    built = nullptr;
    return element;
}

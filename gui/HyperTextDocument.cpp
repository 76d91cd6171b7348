/*
 * Turns the bytes of a help page into a tree of elements and runs that tree frame by frame. setHTI
 * strips the text and feeds it character by character to one parser of each kind; the first
 * command that completes becomes the root. processEvent records the mouse and scrolls, while
 * render derives the click state, switches to a queued page, lays out when style or width changed,
 * and draws. render also stores the two heights that processEvent needs to turn a drag into a
 * scroll position.
 */
#include "gui/HyperTextDocument.h"

#include <ICursorControl.h>
#include <IFileSystem.h>
#include <IReadFile.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/RelativePath.h"
#include "gui/FlexibleFont.h"
#include "gui/HyperTextElements.h"

bool Style::operator==(const Style& other) const {
    return font == other.font && std::fabs(scale - other.scale) < 0.01f && textColor == other.textColor &&
           backgroundColor == other.backgroundColor && hoverColor == other.hoverColor &&
           pressedColor == other.pressedColor && drawBackground == other.drawBackground &&
           drawBorder == other.drawBorder && centered == other.centered;
}

// The limits hang on the font's own scale: 0.5 allows 0.0078125 to 32. A missing font, or a font
// scale that is not a positive finite number, counts as 1.
float limitTextScale(const Style& style, double scale) {
    double base = 1.0;
    if (style.font != nullptr) base = style.font->getDefaultScale().X;
    if (!std::isfinite(base) || base <= 0.0) base = 1.0;
    // NaN fails the comparison and so ends at the lower limit, like negative infinity.
    if (!std::isfinite(scale)) scale = scale > 0 ? base * 64.0 : base / 64.0;
    return static_cast<float>(std::min(base * 64.0, std::max(base / 64.0, scale)));
}

bool isSafeHelpName(const std::string& name) {
    // ':' would let the engine's file system reach into archives and drives.
    return files::isContainedRelativePath(name) && name.find(':') == std::string::npos;
}

std::string StripQuotationMarks(const std::string& s) {
    if (s.size() < 2) return s;  // empty, or a lone quote that is both first and last
    std::size_t begin = s.front() == '"' ? 1 : 0;
    std::size_t end = s.back() == '"' ? s.size() - 1 : s.size();
    return s.substr(begin, end - begin);
}

Document::Document(irr::IrrlichtDevice* device, const char* hti, int length, const char* /*dir*/) : device(device) {
    init();
    setHTI(hti, length);
}

Document::Document(irr::IrrlichtDevice* device, std::string file, const char* dir) : device(device) {
    init();
    gotoFile(std::move(file), dir, true);
}

// Elements and parsers free what they hold themselves. Figures reach the video driver through this
// document's device while they are deleted, so the device must still exist here.
Document::~Document() {
    delete root;
    for (ISubParser* p : parserPrototypes) delete p;
}

void Document::init() {
    root = nullptr;
    textSizeStep = 0;
    scrollPosition = 0.f;
    gotoPending = false;
    buttonDown = false;
    clickState = 0;
    dragState = 0;
    contentHeight = viewHeight = 1.0;
    workingDir = "./";
    layoutStyle = Style(nullptr);
    layoutStyle.scale = -1.0f;
    layoutWidth = -1;
    layoutRect = irr::core::rect<int>(0, 0, 0, 0);
    parserPrototypes.push_back(new TextParser(this));
    parserPrototypes.push_back(new HeadParser(this));
    parserPrototypes.push_back(new LinkParser(this));
    parserPrototypes.push_back(new DivideParser(this));
    parserPrototypes.push_back(new FigureParser(this));
    parserPrototypes.push_back(new StyleParser(this));
}

SubParserList* Document::createSubParserList(int level) {
    auto* list = new SubParserList();
    if (level > maxNesting) {
        // Nothing in this list can complete, so neither can any command around it.
        nestingExceeded = true;
        return list;
    }
    for (ISubParser* prototype : parserPrototypes) {
        ISubParser* parser = prototype->createNewEntity();
        parser->level = level;
        list->push_back(parser);
    }
    return list;
}

// The command letters differ, so at most one parser is still reading after the second character,
// and stopping at the first completion withholds nothing that the others could use. Null means
// that no command ended with c.
IDocElement* Document::runSubParser(SubParserList* list, char c) {
    for (ISubParser* parser : *list)
        if (parser->acceptChar(c) == ISubParser::COMPLETE) return parser->getDocElement();
    return nullptr;
}

void Document::deleteSubParserList(SubParserList* list) {
    if (list == nullptr) return;
    for (ISubParser* parser : *list) delete parser;
    delete list;
}

void Document::setHTI(const char* text, int length) {
    layoutWidth = -1;
    delete root;
    root = nullptr;
    scrollPosition = 0.f;
    if (text == nullptr || length <= 0) return;
    if (length > maxPageBytes) {
        std::fprintf(stderr, "Help page too large (%d bytes, at most %d): shown empty.\n", length, maxPageBytes);
        return;
    }

    // Comments and layout whitespace go; quotes group text and are dropped themselves.
    std::string commands;
    commands.reserve(static_cast<std::size_t>(length));
    bool lineStart = true, inComment = false, inQuotes = false;
    // For example \T "a b" \n leaves \Ta b\n: the blanks outside the quotes go, the one inside
    // stays.
    for (int i = 0; i < length; ++i) {
        const char c = text[i];
        // Tested before the quotes, so a # in the first column starts a comment even within quoted
        // text; after a leading blank it does not.
        if (lineStart && c == '#') {
            inComment = true;
            lineStart = false;
            continue;
        }
        if (inComment) {
            if (c == '\n') {
                inComment = false;
                lineStart = true;
            }
            continue;
        }
        // An escaped quote is kept together with its backslash, which TextParser removes later.
        if (c == '"' && (i == 0 || text[i - 1] != '\\')) {
            inQuotes = !inQuotes;
            lineStart = false;
            continue;
        }
        lineStart = c == '\n';
        if (!inQuotes && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) continue;
        commands.push_back(c);
    }
    if (commands.empty()) return;

    nestingExceeded = false;
    SubParserList* list = createSubParserList(1);
    for (char c : commands) {
        bool done = false;
        for (ISubParser* parser : *list) {
            if (parser->acceptChar(c) != ISubParser::COMPLETE) continue;
            // Taking the element moves its ownership here, so deleting the parser list below does
            // not free the new root.
            IDocElement* element = parser->getDocElement();
            if (element != nullptr) {
                root = element;
                done = true;
            }
            break;
        }
        if (done || nestingExceeded) break;
    }
    deleteSubParserList(list);
    if (nestingExceeded) {
        delete root;
        root = nullptr;
        std::fprintf(stderr, "Help page nested deeper than %d commands: shown empty.\n", maxNesting);
        nestingExceeded = false;
    }
}

void Document::gotoFile(std::string file, const char* dir, bool addToHistory) {
    // Backwards and Forwards have already set currentFile when they call this, so they pass false
    // to get past this test.
    if (addToHistory && file == currentFile) return;
    if (dir != nullptr) {
        workingDir = dir;
        if (workingDir.empty() || workingDir.back() != '/') workingDir += "/";
    }
    // Cleared before the checks that can refuse the page, so a queued name that cannot be opened
    // is tried once and not in each frame.
    gotoPending = false;
    layoutWidth = -1;
    // Pages only ever come from the help folder.
    if (!isSafeHelpName(file)) return;
    irr::io::IFileSystem* fileSystem = device != nullptr ? device->getFileSystem() : nullptr;
    if (fileSystem == nullptr) return;
    irr::io::IReadFile* in = fileSystem->createAndOpenFile((workingDir + file).c_str());
    if (in == nullptr) return;
    // History changes only after the file has opened. With A, B, C visited, going back shows B
    // with A behind and C ahead; following a link to D then drops C and leaves A, B behind.
    if (addToHistory) {
        forwardHistory.clear();
        if (!currentFile.empty()) backHistory.push_back(currentFile);
        currentFile = file;
    }
    scrollPosition = 0.f;
    dragState = 0;
    const long size = in->getSize();
    if (size > maxPageBytes) {
        in->drop();
        setHTI(nullptr, 0);
        std::fprintf(stderr, "Help page %s too large (%ld bytes, at most %d): shown empty.\n", file.c_str(), size,
                     maxPageBytes);
        return;
    }
    std::vector<char> buffer(static_cast<std::size_t>(std::max(0L, size)));
    const long read = buffer.empty() ? 0 : in->read(buffer.data(), static_cast<irr::u32>(buffer.size()));
    in->drop();
    setHTI(buffer.data(), static_cast<int>(std::max(0L, read)));
}

void Document::Backwards() {
    if (backHistory.empty()) return;
    const std::string entry = backHistory.back();
    backHistory.pop_back();
    forwardHistory.push_back(currentFile);
    currentFile = entry;
    gotoFile(entry, nullptr, false);
}

void Document::Forwards() {
    if (forwardHistory.empty()) return;
    const std::string entry = forwardHistory.back();
    forwardHistory.pop_back();
    backHistory.push_back(currentFile);
    currentFile = entry;
    gotoFile(entry, nullptr, false);
}

// A link calls this from inside root's render, and loading at once would delete the tree that is
// still drawing. Resetting clickState uses the click up.
void Document::gotoOnNextRender(std::string file) {
    gotoPending = true;
    pendingFile = std::move(file);
    clickState = 0;
}

// clickState is 0 idle, 1 first frame of a press, 2 held, 3 the one frame after release: a press
// lasting three frames gives 1, 2, 2, 3, 0.
void Document::render(Style* style, irr::core::rect<int> area) {
    switch (clickState) {
        case 0:
            clickState = buttonDown ? 1 : 0;
            break;
        case 1:
            clickState = buttonDown ? 2 : 3;
            break;
        case 2:
            clickState = buttonDown ? 2 : 3;
            break;
        default:
            clickState = buttonDown ? 1 : 0;
            break;
    }
    // Once a frame has seen the drag, the release goes from 0 to 0 instead of to 3, which a link
    // would follow.
    if (dragState == 2) clickState = 0;
    if (gotoPending) gotoFile(pendingFile, nullptr, true);
    if (root == nullptr || style == nullptr) return;

    Style layout = *style;
    if (layout.font != nullptr)
        layout.scale = limitTextScale(layout, layout.font->getDefaultScale().X * std::pow(1.1, textSizeStep));
    const int width = area.getWidth();
    // Elements keep their layout results, so this pass is skipped while style and width stay the
    // same.
    if (!(layout == layoutStyle) || width != layoutWidth) {
        layoutRect = root->calcRelativeViewPort(&layout, width);
        layoutStyle = layout;
        layoutWidth = width;
        ++layoutCount;
    }

    // scrollPosition is a fraction of the page height: for an area at 100, a page of 2000 and
    // position 0.25 the top lies at 100 - 500 = -400.
    const int h = layoutRect.getHeight();
    const float top = static_cast<float>(area.UpperLeftCorner.Y) - scrollPosition * static_cast<float>(h);
    const irr::core::rect<int> position(area.UpperLeftCorner.X, static_cast<int>(top), area.LowerRightCorner.X,
                                        static_cast<int>(top + static_cast<float>(h)));
    // The pointer as the mouse events told it; before the first event, the cursor control's.
    irr::core::vector2d<int> cursor = lastMouse;
    if (!mouseSeen && device != nullptr && device->getCursorControl() != nullptr)
        cursor = device->getCursorControl()->getPosition();
    root->render(position, area, clickState, cursor);

    // A height of 0 becomes 1 because processEvent divides by it.
    contentHeight = std::abs(h) < 0.5 ? 1.0 : static_cast<double>(h);
    const double areaHeight = area.getHeight();
    viewHeight = std::fabs(areaHeight) < 0.5 ? 1.0 : areaHeight;
}

void Document::processEvent(const irr::SEvent& event) {
    if (event.EventType != irr::EET_MOUSE_INPUT_EVENT) return;
    const irr::SEvent::SMouseInput& mouse = event.MouseInput;
    buttonDown = (mouse.ButtonStates & 1) != 0;
    lastMouse = irr::core::vector2d<int>(mouse.X, mouse.Y);
    mouseSeen = true;
    switch (mouse.Event) {
        case irr::EMIE_LMOUSE_PRESSED_DOWN:
            dragState = 1;
            dragStartX = mouse.X;
            dragStartY = mouse.Y;
            dragStartScroll = scrollPosition;
            break;
        case irr::EMIE_LMOUSE_LEFT_UP:
            dragState = 0;
            break;
        case irr::EMIE_MOUSE_MOVED:
            if (dragState > 0) {
                // Moving the pointer up scrolls down. With content 2000, view 500 and start 0.1,
                // moving up 200 gives 0.2, and the maximum is 0.75. The lower bound comes last: a
                // page shorter than the view has a negative maximum and must end at 0.
                const double dy = static_cast<double>(dragStartY) - mouse.Y;
                double position = dy / contentHeight + dragStartScroll;
                position = std::min(position, (contentHeight - viewHeight) / contentHeight);
                position = std::max(position, 0.0);
                scrollPosition = static_cast<float>(position);
                // Beyond 5% of the view height, 25 pixels of 500, the press counts as a drag until
                // the next press or release.
                if (std::fabs(dy) > 0.05 * viewHeight) dragState = 2;
            }
            break;
        default:
            break;
    }
}

std::string Document::toHTML(std::string title) {
    std::string html =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">\n";
    html += "<html>\n<head>\n";
    html += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n";
    html += "<link rel=\"stylesheet\" type=\"text/css\" href=\"css/style.css\">\n";
    html += "<title>" + title + "</title>\n</head>\n";
    html += "<body style=\"margin-top:1%;margin-left:10%;margin-right:10%;\">\n";
    if (root != nullptr) html += root->toHTML();
    html += "</body>\n</html>";
    return html;
}

void Document::print() {
    if (root != nullptr) root->print(0);
}

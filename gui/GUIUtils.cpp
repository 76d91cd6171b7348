/*
 * Helpers shared by GUI code: a status frame, file loading through the engine's file system,
 * overlap tests on the element tree, colour sampling and text fitting. The loaders share one
 * routine that accepts complete files only, while the INI reader makes do with what arrives. The
 * overlap tests work on absolute pixel positions and ignore hidden elements, but they differ in
 * whether touching edges count. Nothing is kept between calls, so the functions can be used in any
 * order.
 */
#include "gui/GUIUtils.h"

#include <irrlicht.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "common/IniFile.h"

// Draws one frame with the text centred on black. The result is that of run(), false once the
// device is to close, so a caller in a long task can stop; a frame that could not be drawn does
// not change it.
bool showState(irr::IrrlichtDevice* device, const wchar_t* text) {
    if (!device) return false;
    // Runs first even when nothing gets drawn, as it also handles the window's pending messages.
    const bool running = device->run();
    // Drawn unless minimised: without a window manager the window never becomes active, and the
    // status would never be seen.
    if (device->isWindowMinimized()) return running;

    irr::video::IVideoDriver* driver = device->getVideoDriver();
    if (!driver) return running;
    const irr::core::dimension2d<irr::u32> screen = driver->getScreenSize();
    driver->beginScene(true, true, irr::video::SColor(0xFF000000));
    irr::gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    irr::gui::IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    irr::gui::IGUIFont* font = skin ? skin->getFont(irr::gui::EGDF_DEFAULT) : nullptr;
    // Without a font or text the frame is still cleared and presented, so the screen turns black.
    if (font && text) {
        const irr::core::rect<irr::s32> area(0, 0, static_cast<irr::s32>(screen.Width),
                                             static_cast<irr::s32>(screen.Height));
        // The two true flags centre the text across and down the area, here the whole screen.
        font->draw(text, area, irr::video::SColor(0xFFFFFFFF), true, true, nullptr);
    }
    driver->endScene();
    return running;
}

// When the file cannot be opened or is too large, out is left untouched. An empty file does reach
// setFromString, with an empty text.
void readIniWithAssetSupport(irr::io::IFileSystem* fs, const std::string& path, IniFile& out) {
    if (!fs) return;
    irr::io::IReadFile* file = fs->createAndOpenFile(path.c_str());
    if (!file) return;
    const long size = file->getSize();
    // A folder opened as a file reports a giant size: nothing to read there.
    if (size > std::numeric_limits<irr::s32>::max()) {
        file->drop();
        return;
    }
    // The extra byte ends the text with a zero, which is needed because setFromString gets a bare
    // pointer without a length. An empty file yields a buffer holding just that zero.
    std::vector<char> text(size > 0 ? static_cast<size_t>(size) + 1 : 1, '\0');
    const irr::s32 got = size > 0 ? file->read(text.data(), static_cast<irr::u32>(size)) : 0;
    // createAndOpenFile hands over a reference, so each path out of this function has to drop the
    // file.
    file->drop();
    // A short read keeps what arrived: the rest of the buffer is zero.
    (void)got;
    out.setFromString(text.data());
}

// An element shows only if it and all its ancestors are visible. Null gives true, as the loop does
// not run, so callers have to test for null first.
bool isTrulyVisible(const irr::gui::IGUIElement* element) {
    for (; element; element = element->getParent()) {
        if (!element->isVisible()) return false;
    }
    return true;
}

namespace {

// Opens the file and reads all of it into a buffer from allocate(size). False when the file
// cannot be opened, is too large to read at once or delivers fewer bytes than its size; a partial
// file is no file.
template <typename Allocate>
bool readWholeFile(irr::io::IFileSystem* fs, const std::string& path, Allocate allocate) {
    if (!fs) return false;
    irr::io::IReadFile* file = fs->createAndOpenFile(path.c_str());
    if (!file) return false;
    const long size = file->getSize();
    // The engine reads at most 2^31 - 1 bytes at once; a larger size is also what a folder
    // opened as a file reports, and must not become a giant allocation.
    bool ok = size >= 0 && size <= std::numeric_limits<irr::s32>::max();
    // allocate runs at most once, and only for an accepted size. If the read then falls short, the
    // buffer already exists and the caller has to dispose of it.
    if (ok) {
        char* buffer = allocate(static_cast<size_t>(size));
        // An empty file counts as a success and is not read at all.
        ok = size == 0 || file->read(buffer, static_cast<irr::u32>(size)) == static_cast<irr::s32>(size);
    }
    file->drop();
    return ok;
}

// Strict comparisons, so rectangles that merely touch do not overlap: 0 to 10 and 10 to 20 fail at
// 10 < 10.
bool overlaps(const irr::core::rect<irr::s32>& a, const irr::core::rect<int>& r) {
    return r.UpperLeftCorner.Y < a.LowerRightCorner.Y && a.UpperLeftCorner.Y < r.LowerRightCorner.Y &&
           r.UpperLeftCorner.X < a.LowerRightCorner.X && a.UpperLeftCorner.X < r.LowerRightCorner.X;
}

// Unlike overlaps, this includes all four edges: x = 10 lies within 0 to 10.
bool contains(const irr::core::rect<irr::s32>& a, const irr::core::vector2d<int>& p) {
    return a.UpperLeftCorner.X <= p.X && p.X <= a.LowerRightCorner.X && a.UpperLeftCorner.Y <= p.Y &&
           p.Y <= a.LowerRightCorner.Y;
}

// Tests the descendants but not the element itself, and does not look at whether the element or
// its parents are visible. It also descends below a child that misses, since a grandchild may
// reach outside its parent's rectangle.
template <typename Hits>
bool anyVisibleDescendant(irr::gui::IGUIElement* element, const Hits& hits) {
    if (!element) return false;
    for (irr::gui::IGUIElement* child : element->getChildren()) {
        // A hidden child hides everything below it, so its whole branch is skipped.
        if (!child->isVisible()) continue;
        if (hits(child->getAbsolutePosition())) return true;
        if (anyVisibleDescendant(child, hits)) return true;
    }
    return false;
}

}  // namespace

// On success the caller owns data and releases it with delete[], for an empty file too. On failure
// data becomes null and size 0. A buffer that data pointed to before the call is not freed in
// either case.
bool loadFileWithAssetSupport(irr::io::IFileSystem* fs, const std::string& path, char*& data, unsigned int& size) {
    char* buffer = nullptr;
    size_t length = 0;
    const bool ok = readWholeFile(fs, path, [&](size_t n) {
        buffer = new char[n];
        length = n;
        return buffer;
    });
    if (!ok) {
        // After a short read the buffer exists; if the file never opened it is null, which
        // delete[] accepts.
        delete[] buffer;
        std::fprintf(stderr, "Unable to load file: %s\n", path.c_str());
        data = nullptr;
        size = 0;
        return false;
    }
    data = buffer;
    // Cannot lose digits, as readWholeFile refuses sizes above 2^31 - 1.
    size = static_cast<unsigned int>(length);
    return true;
}

bool loadFileWithAssetSupportIntoVector(irr::io::IFileSystem* fs, const std::string& path, std::vector<char>& data) {
    // Read into a buffer of our own so a failed read leaves the caller's vector untouched.
    std::vector<char> buffer;
    const bool ok = readWholeFile(fs, path, [&](size_t n) {
        buffer.resize(n);
        return buffer.data();
    });
    // Exchanges the contents without copying; the caller's old bytes go away with the local
    // vector.
    if (ok) data.swap(buffer);
    return ok;
}

// Opens nothing yet: the file is read anew at each call of the returned function. The path is
// copied into it, but fs is kept as a plain pointer without a grab, so the file system has to
// outlive the function.
std::function<bool(char*&, unsigned int&)> createLoadFileFunction(irr::io::IFileSystem* fs, const std::string& path) {
    return [fs, path](char*& data, unsigned int& size) { return loadFileWithAssetSupport(fs, path, data, size); };
}

// Holds fs and path on the same terms as createLoadFileFunction.
std::function<bool(std::vector<char>&)> createLoadFileIntoVectorFunction(irr::io::IFileSystem* fs,
                                                                         const std::string& path) {
    return [fs, path](std::vector<char>& data) { return loadFileWithAssetSupportIntoVector(fs, path, data); };
}

irr::core::rect<int> limitRect(irr::core::rect<int> rect, const irr::core::rect<int>& bounds) {
    const int dw = rect.getWidth() - bounds.getWidth();
    // Takes the same amount off both sides, which keeps the centre in place. With bounds from 0 to
    // 100, a rectangle from -20 to 130 is 50 too wide and becomes 5 to 105; the shift below then
    // moves it to 0 to 100.
    if (dw > 0) {
        rect.UpperLeftCorner.X += dw / 2;
        rect.LowerRightCorner.X -= dw / 2;
    } else {
        const int dh = rect.getHeight() - bounds.getHeight();
        if (dh > 0) {
            rect.UpperLeftCorner.Y += dh / 2;
            rect.LowerRightCorner.Y -= dh / 2;
        }
    }
    // How far each side sticks out of the bounds, positive meaning outside. All four are measured
    // before any shift. A rectangle of 80 to 120 in bounds of 0 to 100 has right = 20 and moves to
    // 60 to 100 with its size unchanged.
    const int left = bounds.UpperLeftCorner.X - rect.UpperLeftCorner.X;
    const int right = rect.LowerRightCorner.X - bounds.LowerRightCorner.X;
    const int top = bounds.UpperLeftCorner.Y - rect.UpperLeftCorner.Y;
    const int bottom = rect.LowerRightCorner.Y - bounds.LowerRightCorner.Y;
    if (left > 0) rect += irr::core::vector2d<int>(left, 0);
    if (right > 0) rect -= irr::core::vector2d<int>(right, 0);
    if (top > 0) rect += irr::core::vector2d<int>(0, top);
    if (bottom > 0) rect -= irr::core::vector2d<int>(0, bottom);
    return rect;
}

// The null test has to come first, because isTrulyVisible answers true for null.
bool isOverlayedBySingleGUIElement(irr::gui::IGUIElement* element, const irr::core::rect<int>& rect) {
    return element && isTrulyVisible(element) && overlaps(element->getAbsolutePosition(), rect);
}

bool isOverlayedBySingleGUIElement(irr::gui::IGUIElement* element, const irr::core::vector2d<int>& point) {
    return element && isTrulyVisible(element) && contains(element->getAbsolutePosition(), point);
}

// Asks about the elements below the given one; its own rectangle does not count, so passing a
// container that fills the screen does not make every test succeed.
bool isOverlayedByGUIElements(irr::gui::IGUIElement* element, const irr::core::rect<int>& rect) {
    return anyVisibleDescendant(element, [&](const irr::core::rect<irr::s32>& r) { return overlaps(r, rect); });
}

bool isOverlayedByGUIElements(irr::gui::IGUIElement* element, const irr::core::vector2d<int>& point) {
    return anyVisibleDescendant(element, [&](const irr::core::rect<irr::s32>& r) { return contains(r, point); });
}

// Searches depth first and returns the first window that overlaps r. Once a window counts, it
// settles its branch: if it misses r, the windows inside it are not searched. A window that counts
// turns down is walked through like any other element.
irr::gui::IGUIElement* findOverlappingWindow(irr::gui::IGUIElement* element, const irr::core::rect<int>& r,
                                             const std::function<bool(const irr::gui::IGUIElement*)>& counts) {
    // The hidden menu windows and their many children need not be walked (twice a frame for the
    // page previews, once more for the toast box).
    if (element == nullptr || !element->isVisible()) return nullptr;
    // An empty counts accepts each window. The full visibility check covers a starting element
    // whose own flag is set but whose ancestors are hidden.
    if (element->getType() == irr::gui::EGUIET_WINDOW && (!counts || counts(element)) && isTrulyVisible(element)) {
        const irr::core::rect<int> w = element->getAbsolutePosition();
        // True when either end of a lies within b or a encloses b. The ends are included, so 0 to
        // 10 and 10 to 20 do overlap here, unlike in overlaps.
        const auto axis = [](int a1, int a2, int b1, int b2) {
            return (a1 >= b1 && a1 <= b2) || (a2 >= b1 && a2 <= b2) || (a1 <= b1 && a2 >= b2);
        };
        const bool overlapping =
            axis(w.UpperLeftCorner.X, w.LowerRightCorner.X, r.UpperLeftCorner.X, r.LowerRightCorner.X) &&
            axis(w.UpperLeftCorner.Y, w.LowerRightCorner.Y, r.UpperLeftCorner.Y, r.LowerRightCorner.Y);
        return overlapping ? element : nullptr;
    }
    for (irr::gui::IGUIElement* child : element->getChildren())
        if (irr::gui::IGUIElement* found = findOverlappingWindow(child, r, counts)) return found;
    return nullptr;
}

bool checkGUIOverlap(irr::gui::IGUIElement* element, const irr::core::rect<int>& r) {
    return findOverlappingWindow(element, r) != nullptr;
}

// Blends the four pixels around the point, the nearer ones counting more. A null image or a
// non-finite coordinate gives transparent black.
irr::video::SColor getInterpolatedColor(irr::video::IImage* image, double x, double y) {
    if (!image || !std::isfinite(x) || !std::isfinite(y)) return irr::video::SColor(0);
    const double ix = std::trunc(x);
    const double iy = std::trunc(y);
    // The corners in order: upper left, upper right, lower right, lower left. The distances and
    // weights below use the same order.
    const double px[4] = {ix, ix + 1.0, ix + 1.0, ix};
    const double py[4] = {iy, iy, iy + 1.0, iy + 1.0};
    double d[4];
    for (int i = 0; i < 4; ++i) d[i] = std::hypot(x - px[i], y - py[i]);
    // Each weight is the product of the distances to the other three, so it is proportional to
    // 1/d and a sample on a pixel gets that pixel alone.
    const double w[4] = {d[1] * d[2] * d[3], d[0] * d[2] * d[3], d[3] * d[1] * d[0], d[2] * d[1] * d[0]};
    const irr::core::dimension2d<irr::u32> size = image->getDimension();
    double a = 0, r = 0, g = 0, b = 0, sum = 0;
    for (int i = 0; i < 4; ++i) {
        // Neighbours outside the image add neither colour nor weight, so samples at the border are
        // not darkened. The test also has to precede the casts to unsigned in getPixel's
        // arguments.
        if (px[i] < 0 || py[i] < 0 || px[i] >= size.Width || py[i] >= size.Height) continue;
        const irr::video::SColor c = image->getPixel(static_cast<irr::u32>(px[i]), static_cast<irr::u32>(py[i]));
        a += c.getAlpha() * w[i];
        r += c.getRed() * w[i];
        g += c.getGreen() * w[i];
        b += c.getBlue() * w[i];
        sum += w[i];
    }
    // No neighbour inside (or a non-finite sample): nothing to divide by.
    if (!(sum > 0) || !std::isfinite(sum)) return irr::video::SColor(0);
    // Dividing by the sum of the weights used turns the total into an average, and the fraction is
    // cut off: 127.9 becomes 127.
    const auto channel = [sum](double total) {
        return static_cast<irr::u32>(static_cast<long long>(total / sum)) & 0xFFu;
    };
    return irr::video::SColor(channel(a), channel(r), channel(g), channel(b));
}

// Frees the driver's copies on the graphics side. The mesh keeps its own vertex data and is not
// dropped here.
void removeMeshHardwareBuffers(irr::video::IVideoDriver* driver, irr::scene::IMesh* mesh) {
    if (!driver || !mesh) return;
    for (irr::u32 i = 0; i < mesh->getMeshBufferCount(); ++i) driver->removeHardwareBuffer(mesh->getMeshBuffer(i));
}

// Focuses the box and selects its text by imitating keys: End puts the cursor at the end, then
// Ctrl+A selects everything. The focus has to be set first, since the engine sends key events to
// the focused element.
void focusTargetBox(irr::IrrlichtDevice* device, irr::gui::IGUIElement* element) {
    if (device == nullptr || element == nullptr) return;
    device->getGUIEnvironment()->setFocus(element);
    // The braces zero the event, so Shift and Control start out unset; with Shift, End would
    // select text instead of just moving the cursor.
    irr::SEvent key{};
    key.EventType = irr::EET_KEY_INPUT_EVENT;
    key.KeyInput.Key = irr::KEY_END;
    key.KeyInput.Char = 0;
    key.KeyInput.PressedDown = true;
    device->postEventFromUser(key);
    // Each press is followed by its release, so that code tracking key states does not take the
    // key as held down.
    key.KeyInput.PressedDown = false;
    device->postEventFromUser(key);
    key.KeyInput.Key = irr::KEY_KEY_A;
    key.KeyInput.Char = L'a';
    key.KeyInput.Control = true;
    key.KeyInput.PressedDown = true;
    device->postEventFromUser(key);
    key.KeyInput.PressedDown = false;
    device->postEventFromUser(key);
}

// Shortens the text to the given pixel width and marks the cut with dots. With characters 10 wide
// and a width of 100, "Hello, world" keeps 7 characters plus the dots; the trailing blank and
// comma then go, leaving "Hello...".
std::wstring fitWithEllipsis(const std::wstring& text, irr::gui::IGUIFont* font, irr::s32 width) {
    // Nothing can be measured without a font, so the text is returned whole.
    if (font == nullptr) return text;
    auto widthOf = [font](const std::wstring& t) { return static_cast<irr::s32>(font->getDimension(t.c_str()).Width); };
    if (widthOf(text) <= width) return text;
    const std::wstring dots = L"...";
    // The longest start of the text that leaves room for the dots: halving the range.
    size_t low = 0, high = text.size();
    // The best length stays between low and high throughout. This relies on a longer start never
    // being narrower than a shorter one.
    while (low < high) {
        // Rounds up so that the range shrinks each time: with low 3 and high 4, rounding down
        // would try 3 again and loop forever.
        const size_t mid = (low + high + 1) / 2;
        if (widthOf(text.substr(0, mid) + dots) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    // When not even the three dots fit, a single dot is tried and then an empty string. If the
    // dots do fit, low may still be 0 and the result is the dots alone.
    if (low == 0 && widthOf(dots) > width) return widthOf(L".") <= width ? std::wstring(L".") : std::wstring();
    // No blank before the dots.
    std::wstring kept = text.substr(0, low);
    while (!kept.empty() && (kept.back() == L' ' || kept.back() == L',')) kept.pop_back();
    return kept + dots;
}

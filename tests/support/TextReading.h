#pragma once
// Whether small text in a picture reads as written: an outside reader (tesseract OCR) on a cut of
// the picture, and the counters (closed holes) of a glyph's ink, which tell a "6" from a "5" and
// a "9" from an "S".
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ReferenceTool.h"

namespace textreading {

// A picture as GLTestWindow::backBuffer gives it: top row first, 0xAARRGGBB.
struct Picture {
    const std::vector<irr::u32>& pixels;
    int width, height;
    double luminance(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return -1.0;
        const irr::u32 c = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        return 0.299 * ((c >> 16) & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c & 0xFF);
    }
};

inline bool haveTesseract() { return std::system("command -v tesseract >/dev/null 2>&1") == 0; }

// The text tesseract reads in the rectangle of the picture, as one line, its spaces and line ends
// taken out. The cut is enlarged k times (bilinear), turned into dark text on white (bright
// text when brightText) with a white margin, and written as a PNG into folder.
inline std::string ocrLine(irr::video::IVideoDriver* driver, const Picture& picture, irr::core::rect<int> r,
                           bool brightText, const std::string& folder, const std::string& name,
                           const char* allowed = nullptr, int k = 4) {
    constexpr int margin = 16;
    r.clipAgainst(irr::core::rect<int>(0, 0, picture.width, picture.height));
    if (r.getWidth() <= 0 || r.getHeight() <= 0) return "";
    // The cut's darkest and brightest, stretched to black and white.
    double low = 255.0, high = 0.0;
    for (int y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; ++y)
        for (int x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X; ++x) {
            low = std::min(low, picture.luminance(x, y));
            high = std::max(high, picture.luminance(x, y));
        }
    const double span = std::max(1.0, high - low);
    const irr::u32 w = static_cast<irr::u32>(r.getWidth() * k + 2 * margin);
    const irr::u32 h = static_cast<irr::u32>(r.getHeight() * k + 2 * margin);
    irr::video::IImage* image = driver->createImage(irr::video::ECF_R8G8B8, irr::core::dimension2d<irr::u32>(w, h));
    if (image == nullptr) return "";
    image->fill(irr::video::SColor(255, 255, 255, 255));
    for (int y = 0; y < r.getHeight() * k; ++y)
        for (int x = 0; x < r.getWidth() * k; ++x) {
            const double fx = std::clamp((x + 0.5) / k - 0.5, 0.0, r.getWidth() - 1.0);
            const double fy = std::clamp((y + 0.5) / k - 0.5, 0.0, r.getHeight() - 1.0);
            const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
            const int x1 = std::min(x0 + 1, r.getWidth() - 1), y1 = std::min(y0 + 1, r.getHeight() - 1);
            const double ax = fx - x0, ay = fy - y0;
            const auto at = [&](int px, int py) {
                return picture.luminance(r.UpperLeftCorner.X + px, r.UpperLeftCorner.Y + py);
            };
            const double l = (1 - ay) * ((1 - ax) * at(x0, y0) + ax * at(x1, y0)) +
                             ay * ((1 - ax) * at(x0, y1) + ax * at(x1, y1));
            double v = (l - low) / span * 255.0;
            if (brightText) v = 255.0 - v;
            const irr::u32 g = static_cast<irr::u32>(std::clamp(v, 0.0, 255.0));
            image->setPixel(static_cast<irr::u32>(x + margin), static_cast<irr::u32>(y + margin),
                            irr::video::SColor(255, g, g, g));
        }
    const std::string file = folder + "/" + name + "-" + std::to_string(k) + ".png";
    driver->writeImageToFile(image, file.c_str());
    image->drop();
    std::string command = "tesseract '" + file + "' stdout --psm 7";
    if (allowed != nullptr) command += std::string(" -c tessedit_char_whitelist='") + allowed + "'";
    std::string out;
    reftool::run(command + " 2>/dev/null", out);
    out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return c == ' ' || c == '\n' || c == '\f'; }),
              out.end());
    return out;
}

// The counters of the ink in the rectangle: the background regions that do not reach its edge,
// each by the height of its middle as a share of the ink's height from the ink's top (0 top,
// 1 bottom). Ink is what is darker (or, with brightText, brighter) than the middle of the cut's
// darkest and brightest.
inline std::vector<double> counters(const Picture& picture, irr::core::rect<int> r, bool brightText) {
    r.clipAgainst(irr::core::rect<int>(0, 0, picture.width, picture.height));
    const int w = r.getWidth(), h = r.getHeight();
    std::vector<double> found;
    if (w <= 0 || h <= 0) return found;
    double low = 255.0, high = 0.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double l = picture.luminance(r.UpperLeftCorner.X + x, r.UpperLeftCorner.Y + y);
            low = std::min(low, l);
            high = std::max(high, l);
        }
    const double middle = (low + high) / 2.0;
    std::vector<char> ink(static_cast<size_t>(w * h));
    int inkTop = h, inkBottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double l = picture.luminance(r.UpperLeftCorner.X + x, r.UpperLeftCorner.Y + y);
            const bool isInk = brightText ? l > middle : l < middle;
            ink[static_cast<size_t>(y * w + x)] = isInk;
            if (isInk) {
                inkTop = std::min(inkTop, y);
                inkBottom = std::max(inkBottom, y);
            }
        }
    if (inkBottom < inkTop) return found;
    // Background regions, four-connected (a diagonal gap between two ink pixels is no opening).
    std::vector<int> region(ink.size(), -1);
    int next = 0;
    for (int start = 0; start < w * h; ++start) {
        if (ink[static_cast<size_t>(start)] || region[static_cast<size_t>(start)] >= 0) continue;
        std::vector<int> stack{start};
        region[static_cast<size_t>(start)] = next;
        bool open = false;
        long sumY = 0, count = 0;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int x = p % w, y = p / w;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) open = true;
            sumY += y;
            ++count;
            const int neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : neighbours) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
                const int q = n[1] * w + n[0];
                if (ink[static_cast<size_t>(q)] || region[static_cast<size_t>(q)] >= 0) continue;
                region[static_cast<size_t>(q)] = next;
                stack.push_back(q);
            }
        }
        if (!open)
            found.push_back((static_cast<double>(sumY) / static_cast<double>(count) - inkTop) /
                            std::max(1, inkBottom - inkTop));
        ++next;
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace textreading

namespace textreading {

// The readings of the cut at three and at four times its size, the first that reads as expected
// if one does: tesseract's own reading of a whole glyph changes now and then with the enlargement
// (a "5" read as "9" at one size, as "5" at the next), while a glyph drawn wrong reads wrong at
// both.
inline std::string ocrEither(irr::video::IVideoDriver* driver, const Picture& picture, const irr::core::rect<int>& r,
                             bool brightText, const std::string& folder, const std::string& name,
                             const std::string& expected, const char* allowed = nullptr) {
    std::string readings;
    for (int k : {3, 4}) {
        const std::string read = ocrLine(driver, picture, r, brightText, folder, name, allowed, k);
        if (read == expected) return read;
        readings += (readings.empty() ? "" : " | ") + read;
    }
    return readings;
}

}  // namespace textreading

#include "GUI.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>

#include <sstream>

#include "IniFile.h"

using namespace irr;

GUI::GUI(gui::IGUIEnvironment*, IniFile*, core::rect<int>, gui::IGUIElement*, bool) {}

GUI::~GUI() = default;

gui::IGUIElement* GUI::getElement(const std::string&) {
    return nullptr;
}

void GUI::Update(const SEvent::SGUIEvent&) {}

core::rect<int> calcRatioRect(core::rect<int> area, double ratio) {
    if (!(ratio > 0.0)) return area;
    const double x1 = area.UpperLeftCorner.X;
    const double y1 = area.UpperLeftCorner.Y;
    const double width = area.LowerRightCorner.X - x1;
    const double height = area.LowerRightCorner.Y - y1;
    double halfWidth, halfHeight;
    if (width / ratio >= height + 0.5) {
        halfWidth = 0.5 * height * ratio;
        halfHeight = 0.5 * height;
    } else {
        halfWidth = 0.5 * width;
        halfHeight = 0.5 * width / ratio;
    }
    const double cx = x1 + 0.5 * width;
    const double cy = y1 + 0.5 * height;
    return core::rect<int>(static_cast<int>(cx - halfWidth + 0.5), static_cast<int>(cy - halfHeight + 0.5),
                           static_cast<int>(cx + halfWidth + 0.5), static_cast<int>(cy + halfHeight + 0.5));
}

gui::IGUIElement* addWindowForRatio(gui::IGUIEnvironment* env, IniFile* definition, core::rect<int> area, bool modal,
                                    gui::IGUIElement* parent, int id) {
    if (!env) return nullptr;
    double ratio = 0.0;
    if (definition) {
        std::istringstream in(definition->get("", "Ratio"));
        if (!(in >> ratio)) ratio = 0.0;
    }
    gui::IGUIWindow* window = env->addWindow(calcRatioRect(area, ratio), modal, L"", parent, id);
    if (!window) return nullptr;
    if (window->getCloseButton()) window->getCloseButton()->setVisible(false);
    window->setDrawTitlebar(false);
    return window;
}

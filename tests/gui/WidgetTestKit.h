#pragma once
// The layout fixture with a skin that records the engine skin calls widgets make (panes, icons)
// before passing them on, and a few event helpers for the widget tests.
#include <IGUIEnvironment.h>

#include <vector>

#include "gui/IExtendableSkin.h"
#include "LayoutTestKit.h"

namespace widgetkit {

class RecordingWidgetSkin : public IExtendableSkin {
public:
    using Rect = irr::core::rect<irr::s32>;
    RecordingWidgetSkin(irr::gui::IGUISkin* parent, Drawer2D* drawer) : IExtendableSkin(parent, drawer) {}

    struct Call {
        char kind;  // 'S' standard button pane, 'P' pressed button pane, 'K' sunken pane, 'I' icon, 'R' rectangle
        irr::gui::IGUIElement* element;
        Rect rect;  // the pane; for an icon its position as the upper-left corner
        irr::video::SColor colour;
        bool enabled;
        irr::gui::EGUI_DEFAULT_ICON icon;
    };
    std::vector<Call> calls;

    void draw3DButtonPaneStandard(irr::gui::IGUIElement* element, const Rect& rect, const Rect* clip) override {
        record('S', element, rect);
        IExtendableSkin::draw3DButtonPaneStandard(element, rect, clip);
    }
    void draw3DButtonPanePressed(irr::gui::IGUIElement* element, const Rect& rect, const Rect* clip) override {
        record('P', element, rect);
        IExtendableSkin::draw3DButtonPanePressed(element, rect, clip);
    }
    void draw3DSunkenPane(irr::gui::IGUIElement* element, irr::video::SColor colour, bool flat, bool fill,
                          const Rect& rect, const Rect* clip) override {
        record('K', element, rect, colour);
        IExtendableSkin::draw3DSunkenPane(element, colour, flat, fill, rect, clip);
    }
    void draw2DRectangle(irr::gui::IGUIElement* element, const irr::video::SColor& colour, const Rect& rect,
                         const Rect* clip) override {
        record('R', element, rect, colour);
        IExtendableSkin::draw2DRectangle(element, colour, rect, clip);
    }
    void drawIcon(irr::gui::IGUIElement* element, irr::gui::EGUI_DEFAULT_ICON icon, const irr::core::position2di pos,
                  irr::u32 start, irr::u32 now, bool loop, const Rect* clip) override {
        record('I', element, Rect(pos, pos), irr::video::SColor(0), icon);
        IExtendableSkin::drawIcon(element, icon, pos, start, now, loop, clip);
    }
    std::vector<Call> of(char kind) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.kind == kind) out.push_back(c);
        return out;
    }

private:
    void record(char kind, irr::gui::IGUIElement* element, const Rect& rect,
                irr::video::SColor colour = irr::video::SColor(0),
                irr::gui::EGUI_DEFAULT_ICON icon = irr::gui::EGDI_COUNT) {
        calls.push_back({kind, element, rect, colour, element ? element->isEnabled() : true, icon});
    }
};

// The layout fixture with the recording skin in place (its own pane and highlight extensions
// under the fixture's ids).
struct WidgetFixture : layoutkit::LayoutFixture {
    WidgetFixture() {
        if (!device) return;
        recording = new RecordingWidgetSkin(base, drawer);
        recordingPane = new layoutkit::RecordingPane(recording);
        recording->registerExtension(new layoutkit::RecordingHighlight(recording), layoutkit::HIGHLIGHT_ID);
        recording->registerExtension(recordingPane, layoutkit::PANE_ID);
        env->setSkin(recording);
        recording->drop();  // the environment holds it until the base fixture puts the base skin back
    }
    // Posts a press at one point, moves through the others and releases at the last.
    void gesture(std::initializer_list<irr::core::position2d<irr::s32>> points) {
        const auto* p = points.begin();
        post(irr::EMIE_MOUSE_MOVED, p->X, p->Y);
        post(irr::EMIE_LMOUSE_PRESSED_DOWN, p->X, p->Y);
        for (++p; p != points.end(); ++p) post(irr::EMIE_MOUSE_MOVED, p->X, p->Y);
        const auto& last = *(points.end() - 1);
        post(irr::EMIE_LMOUSE_LEFT_UP, last.X, last.Y);
    }
    RecordingWidgetSkin* recording = nullptr;
    layoutkit::RecordingPane* recordingPane = nullptr;
};

}  // namespace widgetkit

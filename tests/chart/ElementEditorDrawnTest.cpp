// One element editor frame in a real window with the program's skin: the form over the dialog's
// grey background, drawn before the frame is shown.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "ElementEditorScript.h"
#include "GLTestWindow.h"
#include "NullChart.h"
#include "ProgramLook.h"
#include "TempDir.h"
#include "chart/IChartElementFactory.h"
#include "chart/MarkElement.h"

namespace {

// Hands the editor the context's own factories, so the real mark editor can run against a chart
// that is otherwise a null one. The context pointer is borrowed and must outlive the chart.
class FactoryChart : public NullChart {
public:
    explicit FactoryChart(Context* context) : context(context) {}
    IChartElementFactory* getChartElementFactory(IChartElement::Type type) override {
        return context->getChartElementFactories()[type];
    }
    Context* context;
};

}  // namespace

TEST(ElementEditorDrawn, FormOverTheGreyBackground) {
    GLTestWindow win({800, 600});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    irr::IrrlichtDevice* device = win.device();
    device->getLogger()->setLogLevel(irr::ELL_ERROR);
    ProgramLook look(device);
    TempDir dir;
    {
        // The inner block ends the script before the window goes: its destructor still calls the
        // device to take its event receiver off.
        ChartTestContext context(device, dir.path());
        context.skin = look.skin;
        EditorScript script(context);
        FactoryChart chart(&context);

        // Empty means no frame has been taken yet; the hook tests this to keep only the first one
        // with a form.
        std::vector<irr::u32> frame;
        irr::core::rect<irr::s32> okButton;
        // Called in every frame. The button's rectangle is copied here because the form is gone
        // once the run returns.
        script.screen.onRenderAfterGUI = [&] {
            if (!frame.empty()) return;
            irr::gui::IGUIElement* form = script.shownForm();
            if (form == nullptr) return;
            okButton = buttonSaying(form, L"Ok")->getAbsolutePosition();
            frame = win.backBuffer();
        };
        const auto shown = script.run({{MarkElement::settingsForm(), {}, FormStep::CANCEL}}, [&] {
            chart.getChartElementFactory(IChartElement::MARK)->edit(&chart, true, 0, nullptr);
        });
        ASSERT_EQ(shown.size(), 1u);
        // Also catches a hook that never saw a form, which leaves the size at 0.
        ASSERT_EQ(frame.size(), 800u * 600u);
        // Pixels lie row by row: (799, 599) is index 599 * 800 + 799 = 479999, the last of 480000.
        auto at = [&](irr::s32 x, irr::s32 y) { return irr::video::SColor(frame[static_cast<size_t>(y) * 800 + x]); };
        // The form fills the screen; its rounded corners leave the dialog's grey background showing.
        for (const auto& [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}})
            GLTestWindow::expectColour(at(x, y), irr::video::SColor(255, 128, 128, 128), "a corner", 2);
        const irr::video::SColor body = at(400, 300);
        GLTestWindow::expectColour(body, look.skin->getWindowColor()[0], "the form in the skin's window colour", 0x10);
        // The OK button: a face of its own with the white label on it.
        bool label = false;
        // Four pixels in from the left edge at half height, so the sample is the face only while
        // the label stays clear of that spot.
        const irr::video::SColor face = at(okButton.UpperLeftCorner.X + 4, okButton.getCenter().Y);
        for (irr::s32 y = okButton.UpperLeftCorner.Y; y < okButton.LowerRightCorner.Y && !label; ++y)
            for (irr::s32 x = okButton.UpperLeftCorner.X; x < okButton.LowerRightCorner.X && !label; ++x)
                label = at(x, y).getRed() > 240 && at(x, y).getGreen() > 240 && at(x, y).getBlue() > 240;
        EXPECT_TRUE(label) << "the OK label";
        // The channels are unsigned, so they are cast before subtracting: 20 - 70 must give -50,
        // not wrap round. A difference of exactly 40 still fails.
        EXPECT_GT(std::abs(static_cast<int>(face.getBlue()) - static_cast<int>(body.getBlue())), 40) << "the OK face";
    }
}

// The GNSS source-choice screen drawn in a real window (under Xvfb) with a fake device service:
// its texts are on screen and the checked box is the chosen source, first the device's own GNSS,
// then the external device after the pilot ticks it. With VANTORA_SCREENSHOT_DIR set the two
// frames are written there as source_choice_internal.png and source_choice_external.png.
#include <gtest/gtest.h>
#include <irrlicht.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FolderContext.h"
#include "GLTestWindow.h"
#include "GuiTreeSearch.h"
#include "TempDir.h"
#include "common/IniFile.h"
#include "core/EventReceiver.h"
#include "core/IExternalDevices.h"
#include "fusion/SourceChoiceScreen.h"

namespace sourcechoicedrawn_test {

// One device in the list; the check passes.
class OneDevice : public IExternalDeviceChoice {
public:
    explicit OneDevice(irr::gui::IGUIListBox* list) : list(list) {}
    void initFromExtConfig(IniFile&) override {
        list->addItem(L"Flight unit 7 (00:11:22:33:44:55)");
        list->setSelected(0);
    }
    void storeExtConfig(IniFile& file) override { file.set("", "btDevice", "Flight unit 7"); }
    void runDiscovery() override {}
    bool runConnectionCheck(std::string& name, std::string& address) override {
        name = "Flight unit 7";
        address = "00:11:22:33:44:55";
        return true;
    }

private:
    irr::gui::IGUIListBox* list;
};

class OneDeviceService : public IExternalDevices {
public:
    IRawSource* createExternalSource(bool, const std::string&, const std::string&, ThreadInfo*, int, int,
                                     int) override {
        return nullptr;
    }
    std::unique_ptr<IExternalDeviceChoice> createChoice(Context*, irr::gui::IGUIListBox* list) override {
        return std::make_unique<OneDevice>(list);
    }
};

using Frame = std::vector<irr::u32>;

bool shown(irr::gui::IGUIElement* e) {
    for (; e != nullptr; e = e->getParent())
        if (!e->isVisible()) return false;
    return true;
}

// Pixels inside the rectangle much darker than the grey the screen stands on: text, ticks, edges.
int darkPixels(const Frame& frame, int width, const irr::core::rect<irr::s32>& r) {
    int count = 0;
    for (int y = std::max(0, r.UpperLeftCorner.Y); y < r.LowerRightCorner.Y; ++y)
        for (int x = std::max(0, r.UpperLeftCorner.X); x < std::min(width, r.LowerRightCorner.X); ++x) {
            const irr::video::SColor c(frame[static_cast<size_t>(y * width + x)]);
            if (c.getRed() + c.getGreen() + c.getBlue() < 3 * 60) ++count;
        }
    return count;
}

// Marks inside the white square of a check box (found within the rectangle): its tick, if any.
int tickPixels(const Frame& frame, int width, const irr::core::rect<irr::s32>& r) {
    auto sum = [&](int x, int y) {
        const irr::video::SColor c(frame[static_cast<size_t>(y * width + x)]);
        return c.getRed() + c.getGreen() + c.getBlue();
    };
    irr::core::rect<irr::s32> box(width, 1 << 20, -1, -1);
    for (int y = std::max(0, r.UpperLeftCorner.Y); y < r.LowerRightCorner.Y; ++y)
        for (int x = std::max(0, r.UpperLeftCorner.X); x < std::min(width, r.LowerRightCorner.X); ++x)
            if (sum(x, y) > 700) box.addInternalPoint(x, y);
    if (box.getWidth() < 8 || box.getHeight() < 8) return -1;  // no square there
    int count = 0;
    for (int y = box.UpperLeftCorner.Y + 1; y < box.LowerRightCorner.Y; ++y)
        for (int x = box.UpperLeftCorner.X + 1; x < box.LowerRightCorner.X; ++x)
            if (sum(x, y) < 600) ++count;
    return count;
}

void writePicture(irr::video::IVideoDriver* driver, const Frame& frame, const char* name) {
    const char* folder = std::getenv("VANTORA_SCREENSHOT_DIR");
    if (folder == nullptr) return;
    irr::video::IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, driver->getScreenSize());
    std::memcpy(image->lock(), frame.data(), frame.size() * 4);
    image->unlock();
    driver->writeImageToFile(image, (std::string(folder) + "/" + name).c_str());
    image->drop();
}

TEST(SourceChoiceScreenDrawn, ShowsItsTextsAndTheChosenSource) {
    constexpr int kWidth = 800, kHeight = 480;
    GLTestWindow window(irr::core::dimension2du(kWidth, kHeight));
    if (!window.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    irr::IrrlichtDevice* device = window.device();
    irr::video::IVideoDriver* driver = window.driver();
    irr::gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    TempDir dir;
    ASSERT_EQ(::mkdir((dir.path() + "/data").c_str(), 0700), 0);
    FolderContext context(device, dir.path());
    EventReceiver receiver(device, dir.path(), 64);
    context.eventReceiver = &receiver;
    context.externalDevices = std::make_unique<OneDeviceService>();

    auto find = [&](const wchar_t* text) -> irr::gui::IGUIElement* {
        std::vector<irr::gui::IGUIElement*> all;
        collect(environment->getRootGUIElement(), all);
        for (irr::gui::IGUIElement* e : all)
            if (shown(e) && e->getText() != nullptr && std::wstring(e->getText()) == text) return e;
        return nullptr;
    };
    auto queue = [&](irr::gui::IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE type) {
        irr::SEvent event;
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.Caller = caller;
        event.GUIEvent.Element = nullptr;
        event.GUIEvent.EventType = type;
        receiver.getEventQueue().push_back(event);
    };
    // The screen's frame as its loop draws it (its grey, then the GUI), read before the swap.
    auto draw = [&] {
        driver->beginScene(true, true, irr::video::SColor(0xff808080));
        environment->drawAll();
        Frame frame = window.backBuffer();
        driver->endScene();
        return frame;
    };
    // The tick box at the left of a check box: as wide as the box is high.
    auto tickBox = [](irr::gui::IGUIElement* box) {
        irr::core::rect<irr::s32> r = box->getAbsolutePosition();
        r.LowerRightCorner.X = r.UpperLeftCorner.X + r.getHeight();
        return r;
    };

    // Where the texts and the tick boxes are, taken while the screen is up.
    struct Probe {
        irr::core::rect<irr::s32> title, internalText, externalText, internalTick, externalTick, ok, discovery;
    };
    Probe probe;
    auto takePositions = [&] {
        irr::gui::IGUIElement* title = find(L"Select source of gps data:");
        irr::gui::IGUIElement* internal = find(L"Internal gps only");
        irr::gui::IGUIElement* external = find(L"External gps (via bluetooth)");
        irr::gui::IGUIElement* ok = find(L"Ok");
        if (title == nullptr || internal == nullptr || external == nullptr || ok == nullptr) return;
        probe.title = title->getAbsolutePosition();
        probe.internalTick = tickBox(internal);
        probe.externalTick = tickBox(external);
        probe.internalText = internal->getAbsolutePosition();
        probe.internalText.UpperLeftCorner.X += internal->getAbsolutePosition().getHeight();
        probe.externalText = external->getAbsolutePosition();
        probe.externalText.UpperLeftCorner.X += external->getAbsolutePosition().getHeight();
        probe.ok = ok->getAbsolutePosition();
    };
    Frame internalFrame, externalFrame;
    int step = 0;
    context.onFrameWork = [&] {
        const int pass = step++;
        if (pass == 1) {
            takePositions();
            EXPECT_EQ(find(L"Start Discovery"), nullptr) << "no device search with the device's own GNSS";
            internalFrame = draw();
            irr::gui::IGUIElement* external = find(L"External gps (via bluetooth)");
            ASSERT_NE(external, nullptr);
            static_cast<irr::gui::IGUICheckBox*>(external)->setChecked(true);
            queue(external, irr::gui::EGET_CHECKBOX_CHANGED);
        } else if (pass == 3) {
            // The external device's list and search are shown now, beside the rest.
            const wchar_t* texts[] = {L"Select source of gps data:", L"Internal gps only",
                                      L"External gps (via bluetooth)", L"Start Discovery", L"Ok"};
            for (const wchar_t* text : texts) EXPECT_NE(find(text), nullptr) << "shown with the external choice";
            if (irr::gui::IGUIElement* discovery = find(L"Start Discovery"))
                probe.discovery = discovery->getAbsolutePosition();
            externalFrame = draw();
            irr::gui::IGUIElement* ok = find(L"Ok");
            ASSERT_NE(ok, nullptr);
            queue(ok, irr::gui::EGET_BUTTON_CLICKED);
        } else if (pass > 50) {
            ADD_FAILURE() << "the screen did not close";
            context.frameWorkAnswer = 2;
        }
    };

    SourceChoice choice;
    ASSERT_TRUE(runSourceChoiceScreen(&context, nullptr, choice));
    context.eventReceiver = nullptr;
    ASSERT_FALSE(internalFrame.empty());
    ASSERT_FALSE(externalFrame.empty());
    writePicture(driver, internalFrame, "source_choice_internal.png");
    writePicture(driver, externalFrame, "source_choice_external.png");

    // Texts: dark glyph pixels inside each text's place, on both frames.
    const struct {
        const char* what;
        irr::core::rect<irr::s32> Probe::*where;
    } texts[] = {{"title", &Probe::title},
                 {"internal label", &Probe::internalText},
                 {"external label", &Probe::externalText},
                 {"OK button", &Probe::ok}};
    for (const auto& t : texts) {
        EXPECT_GT(darkPixels(internalFrame, kWidth, probe.*t.where), 20) << t.what << " on the internal frame";
        EXPECT_GT(darkPixels(externalFrame, kWidth, probe.*t.where), 20) << t.what << " on the external frame";
    }
    // The choice: the checked box holds a tick, the other box is blank.
    const int internalTickFirst = tickPixels(internalFrame, kWidth, probe.internalTick);
    const int externalTickFirst = tickPixels(internalFrame, kWidth, probe.externalTick);
    const int internalTickThen = tickPixels(externalFrame, kWidth, probe.internalTick);
    const int externalTickThen = tickPixels(externalFrame, kWidth, probe.externalTick);
    EXPECT_GE(internalTickFirst, 10) << "the internal source ticked at first";
    EXPECT_EQ(externalTickFirst, 0) << "the external source not ticked at first";
    EXPECT_EQ(internalTickThen, 0) << "the internal source not ticked after the click";
    EXPECT_GE(externalTickThen, 10) << "the external source ticked after the click";
    // The device search appears with the external choice only.
    EXPECT_EQ(darkPixels(internalFrame, kWidth, probe.discovery), 0);
    EXPECT_GT(darkPixels(externalFrame, kWidth, probe.discovery), 20);
    // Between the title and the first box the screen's own background, no stray drawing.
    irr::core::rect<irr::s32> gap(probe.title.UpperLeftCorner.X + 10, probe.title.LowerRightCorner.Y + 2,
                                  probe.title.LowerRightCorner.X - 10, probe.internalTick.UpperLeftCorner.Y - 2);
    if (gap.isValid()) EXPECT_EQ(darkPixels(internalFrame, kWidth, gap), 0);

    EXPECT_TRUE(choice.externalEnabled);
    EXPECT_EQ(choice.deviceName, "Flight unit 7");
    EXPECT_EQ(IniFile(dir.path() + "/data/extSensorConfig.ini").get("", "mode"), "1");
}

}  // namespace sourcechoicedrawn_test

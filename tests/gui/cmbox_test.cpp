// The message box answers through the GUI event path and then removes itself.
#include "CMBox.h"

#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUISkin.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <vector>

namespace {

using namespace irr;

class GUIEventLog : public IEventReceiver {
public:
    bool OnEvent(const SEvent& event) override {
        if (event.EventType == EET_GUI_EVENT) types.push_back(event.GUIEvent.EventType);
        return false;
    }
    std::vector<gui::EGUI_EVENT_TYPE> types;
};

// Every button below the element, in tree order.
void collectButtons(gui::IGUIElement* element, std::vector<gui::IGUIButton*>& out) {
    for (gui::IGUIElement* child : element->getChildren()) {
        if (child->getType() == gui::EGUIET_BUTTON && child->isVisible()) {
            out.push_back(static_cast<gui::IGUIButton*>(child));
        }
        collectButtons(child, out);
    }
}

void click(gui::IGUIButton* button) {
    SEvent event{};
    event.EventType = EET_GUI_EVENT;
    event.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
    event.GUIEvent.Caller = button;
    event.GUIEvent.Element = nullptr;
    // The button hands its click to its parent, the engine's box, as a real click does.
    button->getParent()->OnEvent(event);
}

struct BoxCase {
    bool modal;
    const wchar_t* negative;
    int clickIndex;  // which button to press
    gui::EGUI_EVENT_TYPE answer;
};

class MessageBox : public testing::TestWithParam<BoxCase> {
protected:
    void TearDown() override {
        if (device) device->drop();
    }
    IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2d<u32>(1280, 720));
};

TEST_P(MessageBox, AnswersAndRemovesItself) {
    ASSERT_NE(device, nullptr);
    GUIEventLog log;
    device->setEventReceiver(&log);
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    gui::IGUIElement* root = env->getRootGUIElement();
    const core::stringw okBefore = env->getSkin()->getDefaultText(gui::EGDT_MSG_BOX_OK);

    new CMBox(device, L"Please note", 0.75f, 0.75f, L"Yes", GetParam().negative, -1, -1, GetParam().modal,
              gui::EGUIA_UPPERLEFT, gui::EGUIA_UPPERLEFT);
    ASSERT_EQ(root->getChildren().size(), 1u);
    std::vector<gui::IGUIButton*> buttons;
    collectButtons(root, buttons);
    ASSERT_EQ(buttons.size(), GetParam().negative ? 2u : 1u);
    EXPECT_EQ(core::stringw(buttons[0]->getText()), L"Yes");
    if (GetParam().negative) {
        EXPECT_EQ(core::stringw(buttons[1]->getText()), core::stringw(GetParam().negative));
    }
    // The skin keeps its own labels for other boxes.
    EXPECT_EQ(core::stringw(env->getSkin()->getDefaultText(gui::EGDT_MSG_BOX_OK)), okBefore);
    // The box never takes the pointer where its window is not.
    EXPECT_EQ(root->getElementFromPoint(core::position2d<s32>(2, 2)) == root, !GetParam().modal);

    click(buttons[static_cast<size_t>(GetParam().clickIndex)]);
    EXPECT_TRUE(root->getChildren().empty());
    ASSERT_FALSE(log.types.empty());
    EXPECT_EQ(log.types.back(), GetParam().answer);
    device->setEventReceiver(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Boxes, MessageBox,
                         testing::Values(BoxCase{true, nullptr, 0, gui::EGET_MESSAGEBOX_OK},
                                         BoxCase{false, nullptr, 0, gui::EGET_MESSAGEBOX_OK},
                                         BoxCase{true, L"No", 1, gui::EGET_MESSAGEBOX_CANCEL},
                                         BoxCase{false, L"No", 0, gui::EGET_MESSAGEBOX_OK}));

TEST(MessageBoxAtShutdown, UnansweredBoxGoesWithTheEnvironment) {
    IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2d<u32>(640, 480));
    ASSERT_NE(device, nullptr);
    new CMBox(device, L"Left open", 0.75f, 0.75f, L"OK", nullptr, -1, -1, true, gui::EGUIA_UPPERLEFT,
              gui::EGUIA_UPPERLEFT);
    EXPECT_EQ(device->getGUIEnvironment()->getRootGUIElement()->getChildren().size(), 1u);
    device->drop();  // the sanitizer reports a leak or a double release
}

}  // namespace

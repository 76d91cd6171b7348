// The adapter that lets a layout container place plain engine elements, and the functions that
// create engine elements already wrapped, on the null device.
#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIComboBox.h>
#include <IGUIEditBox.h>
#include <IGUIStaticText.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gui/AggregatableGUIElementAdapter.h"
#include "gui/AggregateGUIElement.h"
#include "LayoutTestKit.h"

using namespace irr;

namespace {

using layoutkit::LayoutFixture;

// The button starts as a plain child of f.parent and ends up under the adapter. The checks follow
// it through three stages: taken over but not yet sized, sized by updateAbsolutePosition, and
// released when the adapter goes.
TEST(ElementAdapter, TakesTheElementFromItsFormerParentAndHoldsItsOnlyReference) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    gui::IGUIButton* button = f.env->addButton(core::rect<s32>(0, 0, 10, 10), f.parent, 5, L"Go");
    auto* adapter = new AggregatableGUIElementAdapter(f.env, 0.3f, 2.f, true, button, true, 4, nullptr, f.parent,
                                                      core::rect<s32>(10, 20, 110, 70));
    EXPECT_EQ(button->getParent(), adapter);
    // Both objects were given f.parent, so a count of two would mean the button was added to the
    // adapter without leaving the child list of its old parent.
    EXPECT_TRUE(f.parent->getChildren().getSize() == 1u) << "the former parent keeps only the adapter";
    EXPECT_EQ(getFirstGUIElementChild(adapter), button);
    // The button keeps its 10 x 10 size and is only shifted by the adapter's corner: (0, 0, 10,
    // 10) plus (10, 20) gives (10, 20, 20, 30). The update that follows stretches it to the
    // adapter.
    EXPECT_EQ(button->getAbsolutePosition(), core::rect<s32>(10, 20, 20, 30)) << "moved along, not yet resized";
    adapter->updateAbsolutePosition();
    EXPECT_EQ(button->getAbsolutePosition(), core::rect<s32>(10, 20, 110, 70));
    EXPECT_FLOAT_EQ(adapter->getRecommendedSpace(), 0.3f);
    EXPECT_FLOAT_EQ(adapter->getAspectRatio(), 2.f);
    EXPECT_TRUE(adapter->mustMaintainAspectRatio());
    EXPECT_TRUE(adapter->getActivableFlag());
    adapter->setActive(true, false);
    EXPECT_FLOAT_EQ(adapter->getRecommendedSpace(), 0.3f) << "the active space is the same";
    EXPECT_FLOAT_EQ(adapter->getAspectRatio(), 2.f);

    // Destroying the adapter releases the element.
    button->grab();
    // One reference belongs to the adapter's child list and one is the grab above. Without that
    // grab, removing the adapter would delete the button and the next checks would read freed
    // memory.
    EXPECT_EQ(button->getReferenceCount(), 2);
    // Removal drops the reference f.parent holds. The adapter is destroyed with it, which clears
    // the button's parent pointer and gives up the adapter's reference to the button.
    adapter->remove();
    EXPECT_EQ(button->getParent(), nullptr);
    EXPECT_EQ(button->getReferenceCount(), 1);
    button->drop();
}

TEST(ElementAdapter, NullElementOrAnAncestorLeavesTheAdapterEmpty) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    auto* empty = new AggregatableGUIElementAdapter(f.env, 1.f, 1.f, false, nullptr, false, 0, nullptr, f.parent,
                                                    core::rect<s32>(0, 0, 50, 50));
    EXPECT_EQ(getFirstGUIElementChild(empty), nullptr);
    // An adapter without an element must get through an update, as there is no child to resize.
    empty->updateAbsolutePosition();

    // Wrapping its own parent would make the parent its own ancestor.
    auto* looped = new AggregatableGUIElementAdapter(f.env, 1.f, 1.f, false, f.parent, false, 0, nullptr, f.parent,
                                                     core::rect<s32>(0, 0, 50, 50));
    // The adapter still joins f.parent as usual; only the wrapping is refused. With a cycle in the
    // tree, the engine's recursive walks down the children would never end.
    EXPECT_EQ(looped->getParent(), f.parent);
    EXPECT_EQ(f.parent->getParent(), f.env->getRootGUIElement());
    EXPECT_EQ(getFirstGUIElementChild(looped), nullptr);
}

TEST(ElementAdapter, WrappedElementCoversTheAdapterAfterEveryLayout) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    // The values 1 and 3 are recommended spaces, which the row treats as proportions of its own
    // width and not as pixels.
    AggregatableGUIElementAdapter* first = addAggregatableButton(f.env, L"One", 1.f, 1);
    AggregatableGUIElementAdapter* second = addAggregatableEditBox(f.env, L"Two", 3.f, true, 2);
    auto* row = new AggregateGUIElement(f.env, 1.f, 1.f, 1.f, 1.f, false, true, false, {first, second}, {}, false, 0,
                                        nullptr, f.parent, core::rect<s32>(100, 50, 501, 151));
    // An ASSERT in a lambda leaves only the lambda, so a missing child skips the comparisons for
    // that adapter while the test goes on. The trace names the layout being checked.
    const auto expectCovered = [](AggregatableGUIElementAdapter* adapter, const char* when) {
        SCOPED_TRACE(when);
        gui::IGUIElement* inner = getFirstGUIElementChild(adapter);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->getAbsolutePosition(), adapter->getAbsolutePosition());
        // Relative positions count from the adapter's corner, so the rectangle starts at (0, 0)
        // wherever the adapter stands. For second after the first layout it is (0, 0, 300, 100).
        EXPECT_EQ(inner->getRelativePosition(), core::rect<s32>(0, 0, adapter->getAbsolutePosition().getWidth(),
                                                                adapter->getAbsolutePosition().getHeight()));
    };
    f.frame();
    // Shares 1 : 3 of 400 pixels.
    EXPECT_EQ(first->getAbsolutePosition(), core::rect<s32>(100, 50, 200, 150));
    EXPECT_EQ(second->getAbsolutePosition(), core::rect<s32>(200, 50, 500, 150));
    expectCovered(first, "first layout");
    expectCovered(second, "first layout");

    // The row is now 201 x 301 and hands out 200 x 300, one pixel less each way as before. A
    // quarter of 200 is 50, so second runs from x = 50 to 200.
    row->setRelativePosition(core::rect<s32>(0, 0, 201, 301));
    f.frame();
    EXPECT_EQ(second->getAbsolutePosition(), core::rect<s32>(50, 0, 200, 300));
    expectCovered(first, "after the container shrank");
    expectCovered(second, "after the container shrank");
}

struct AddCase {
    const char* name;
    std::function<AggregatableGUIElementAdapter*(gui::IGUIEnvironment*)> add;
    gui::EGUI_ELEMENT_TYPE type;
    // Id of the wrapped element, not of the adapter. The static text expects -1, the engine's
    // default, because its add function takes no id.
    s32 id;
    const wchar_t* text;
    float space;
};

TEST(ElementAdapter, AddFunctionsWrapANewEngineElement) {
    const AddCase cases[] = {
        {"button", [](gui::IGUIEnvironment* e) { return addAggregatableButton(e, L"Start", 0.5f, 7); },
         gui::EGUIET_BUTTON, 7, L"Start", 0.5f},
        {"edit box", [](gui::IGUIEnvironment* e) { return addAggregatableEditBox(e, L"N123", 0.25f, false, 8); },
         gui::EGUIET_EDIT_BOX, 8, L"N123", 0.25f},
        {"check box", [](gui::IGUIEnvironment* e) { return addAggregatableCheckBox(e, L"Sound", true, 2.f, 9); },
         gui::EGUIET_CHECK_BOX, 9, L"Sound", 2.f},
        {"combo box", [](gui::IGUIEnvironment* e) { return addAggregatableComboBox(e, 0.75f, 10); },
         gui::EGUIET_COMBO_BOX, 10, L"", 0.75f},
        {"static text",
         [](gui::IGUIEnvironment* e) {
             return addAggregatableStaticText(e, L"Altitude", gui::EGUIA_CENTER, gui::EGUIA_LOWERRIGHT, 0.1f);
         },
         gui::EGUIET_STATIC_TEXT, -1, L"Altitude", 0.1f},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutFixture f;
        ASSERT_NE(f.device, nullptr);
        gui::IGUIElement* root = f.env->getRootGUIElement();
        // Counted before the add, because the fixture already has f.parent under the root.
        const u32 rootChildren = root->getChildren().getSize();
        AggregatableGUIElementAdapter* adapter = c.add(f.env);
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(adapter->getID(), 0);
        EXPECT_EQ(adapter->getParent(), root);
        EXPECT_EQ(root->getChildren().getSize(), rootChildren + 1) << "only the adapter joins the root";
        // The root's child list holds this one reference, so the returned pointer is borrowed. A
        // caller must not drop it without grabbing it first.
        EXPECT_EQ(adapter->getReferenceCount(), 1);
        EXPECT_FLOAT_EQ(adapter->getRecommendedSpace(), c.space);
        EXPECT_FLOAT_EQ(adapter->getAspectRatio(), 1.f);
        EXPECT_FALSE(adapter->mustMaintainAspectRatio());
        EXPECT_FALSE(adapter->getActivableFlag());
        EXPECT_EQ(adapter->getData(), nullptr);

        gui::IGUIElement* inner = getFirstGUIElementChild(adapter);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->getType(), c.type);
        EXPECT_EQ(inner->getID(), c.id);
        // Building a std::wstring from a null pointer is undefined, so a null text is read as an
        // empty one.
        const wchar_t* text = inner->getText();
        EXPECT_EQ(std::wstring(text ? text : L""), std::wstring(c.text));
        EXPECT_EQ(inner->getReferenceCount(), 1) << "the adapter holds the element's only reference";
        EXPECT_EQ(adapter->getChildren().getSize(), 1u);
        if (c.type == gui::EGUIET_CHECK_BOX) {
            EXPECT_TRUE(static_cast<gui::IGUICheckBox*>(inner)->isChecked());
        }
        if (c.type == gui::EGUIET_STATIC_TEXT) {
            auto* label = static_cast<gui::IGUIStaticText*>(inner);
            EXPECT_TRUE(label->isWordWrapEnabled());
            EXPECT_FALSE(label->isDrawBorderEnabled());
            EXPECT_FALSE(label->isDrawBackgroundEnabled());
        }
    }
}

// No device exists here, so each function has to test the environment before it creates anything
// with it.
TEST(ElementAdapter, AddFunctionsWithoutEnvironmentGiveNull) {
    EXPECT_EQ(addAggregatableButton(nullptr, L"x", 1.f, 1), nullptr);
    EXPECT_EQ(addAggregatableEditBox(nullptr, L"x", 1.f, true, 1), nullptr);
    EXPECT_EQ(addAggregatableCheckBox(nullptr, L"x", false, 1.f, 1), nullptr);
    EXPECT_EQ(addAggregatableComboBox(nullptr, 1.f, 1), nullptr);
    EXPECT_EQ(addAggregatableStaticText(nullptr, L"x", gui::EGUIA_CENTER, gui::EGUIA_CENTER, 1.f), nullptr);
}

TEST(ElementAdapter, FirstChildOfNullOrChildlessIsNull) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    EXPECT_EQ(getFirstGUIElementChild(nullptr), nullptr);
    EXPECT_EQ(getFirstGUIElementChild(f.parent), nullptr);
    // Two children are added so that the last check settles which one counts as first: the one
    // added earlier, at the front of the child list.
    gui::IGUIElement* a = f.env->addStaticText(L"a", core::rect<s32>(0, 0, 5, 5), false, false, f.parent);
    f.env->addStaticText(L"b", core::rect<s32>(0, 0, 5, 5), false, false, f.parent);
    EXPECT_EQ(getFirstGUIElementChild(f.parent), a);
}

}  // namespace

#pragma once
// Lets a row or column container place a plain engine element (button, edit box, check box,
// combo box, static text, ...): the element becomes the adapter's child and always covers the
// adapter exactly.
// (EGUI_ALIGNMENT comes with the engine element header that the base includes.)
#include "gui/IAggregatableGUIElement.h"

class AggregatableGUIElementAdapter : public IAggregatableGUIElement {
public:
    // element (may be null) is taken away from its former parent and owned by the adapter. The
    // adapter itself or one of its ancestors cannot be wrapped: that would close a loop in the
    // element tree; the adapter then stays empty.
    AggregatableGUIElementAdapter(irr::gui::IGUIEnvironment* environment, float recommendedSpace, float aspectRatio,
                                  bool maintainAspectRatio, irr::gui::IGUIElement* element, bool activable, irr::s32 id,
                                  void* data, irr::gui::IGUIElement* parent,
                                  const irr::core::rect<irr::s32>& rectangle);

    // Places every child on the whole of the adapter.
    void updateAbsolutePosition() override;
};

// Each creates the engine element without a parent and wraps it in a new adapter of the given
// space (aspect ratio 1, not kept, not activable, id 0: the id given goes to the engine element).
// The adapter starts as a child of the environment's root element; move it into a container.
// Null when there is no environment.
AggregatableGUIElementAdapter* addAggregatableStaticText(irr::gui::IGUIEnvironment* environment, const wchar_t* text,
                                                         irr::gui::EGUI_ALIGNMENT alignX,
                                                         irr::gui::EGUI_ALIGNMENT alignY, float space);
AggregatableGUIElementAdapter* addAggregatableButton(irr::gui::IGUIEnvironment* environment, const wchar_t* text,
                                                     float space, irr::s32 id);
AggregatableGUIElementAdapter* addAggregatableEditBox(irr::gui::IGUIEnvironment* environment, const wchar_t* text,
                                                      float space, bool border, irr::s32 id);
AggregatableGUIElementAdapter* addAggregatableCheckBox(irr::gui::IGUIEnvironment* environment, const wchar_t* text,
                                                       bool checked, float space, irr::s32 id);
AggregatableGUIElementAdapter* addAggregatableComboBox(irr::gui::IGUIEnvironment* environment, float space,
                                                       irr::s32 id);

// The first child of the element (the engine element inside an adapter); null when element is
// null or has no children.
irr::gui::IGUIElement* getFirstGUIElementChild(irr::gui::IGUIElement* element);

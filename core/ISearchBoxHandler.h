#pragma once
// The destination search over chart elements that the location and procedure dialogs share. The
// main menu implements it; dialogs get one from Context::createSearchBoxHandler.
#include <rect.h>

namespace irr {
struct SEvent;
namespace gui {
class IGUIButton;
class IGUICheckBox;
class IGUIEditBox;
class IGUIListBox;
class IGUIStaticText;
}  // namespace gui
}  // namespace irr
class IChartElement;
struct IndicatedProcedure;

class ISearchBoxHandler {
public:
    // The id no chart element has.
    static constexpr int invalidElementId = -9999999;

    virtual ~ISearchBoxHandler() = default;

    // Binds the handler to a dialog's widgets (null for those the dialog lacks).
    virtual void init(IChartElement* element, int elementIndex, irr::gui::IGUIEditBox* searchBox,
                      irr::gui::IGUIListBox* resultList, irr::gui::IGUIStaticText* infoText,
                      irr::gui::IGUICheckBox* positionBox, irr::gui::IGUIButton* recentButton,
                      irr::gui::IGUIButton* nearestButton, irr::gui::IGUIButton* directButton,
                      irr::gui::IGUIListBox* procedureList, irr::gui::IGUIButton* insertButton,
                      bool keepSelection) = 0;
    // True only when the handler itself added a direct-to procedure.
    virtual bool processEvent(const irr::SEvent& event) = 0;
    // The id of the selected match, or invalidElementId.
    virtual int getSelectedChartElement() const = 0;
    // Records the selected destination in the recent list.
    virtual void finish() = 0;
    // The offered procedure selected in the procedure list, or null.
    virtual IndicatedProcedure* getSelectedProcedure() = 0;
    // Draws the selected procedure's preview into the rectangle (nothing without a selection).
    virtual void renderPreview(irr::core::rect<int> rect) = 0;
};

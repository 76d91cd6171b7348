#pragma once
// The destination search over chart elements that the location and procedure dialogs share.
// Placeholder until the search lands: it binds to the dialog's widgets and finds nothing yet, so
// no element is ever selected.
namespace irr {
struct SEvent;
class IrrlichtDevice;
namespace gui {
class IGUIButton;
class IGUICheckBox;
class IGUIEditBox;
class IGUIElement;
class IGUIListBox;
class IGUIStaticText;
}  // namespace gui
}  // namespace irr
class Context;
class IChartElement;

class SearchBoxHandler {
public:
    // The id no chart element has.
    static constexpr int invalidElementId = -1;

    explicit SearchBoxHandler(Context* context);
    ~SearchBoxHandler();
    SearchBoxHandler(const SearchBoxHandler&) = delete;
    SearchBoxHandler& operator=(const SearchBoxHandler&) = delete;

    // Binds the handler to a dialog's widgets (null for those the dialog lacks).
    void init(IChartElement* element, int elementIndex, irr::gui::IGUIEditBox* searchBox,
              irr::gui::IGUIListBox* resultList, irr::gui::IGUIStaticText* infoText,
              irr::gui::IGUICheckBox* positionBox, irr::gui::IGUIButton* recentButton,
              irr::gui::IGUIButton* nearestButton, irr::gui::IGUIButton* directButton,
              irr::gui::IGUIListBox* procedureList, irr::gui::IGUIButton* insertButton, bool keepSelection);
    // True only when the handler itself added a direct-to procedure.
    bool processEvent(const irr::SEvent& event);
    // The id of the selected match, or invalidElementId.
    int getSelectedChartElement() const;
    // Records the selected destination in the recent list.
    void finish();

private:
    [[maybe_unused]] Context* context;
    [[maybe_unused]] irr::gui::IGUIEditBox* searchBox = nullptr;
    [[maybe_unused]] irr::gui::IGUIListBox* resultList = nullptr;
};

// Focuses the edit box, puts the cursor at its end and selects its whole text, so that typing
// replaces it.
void focusTargetBox(irr::IrrlichtDevice* device, irr::gui::IGUIElement* element);

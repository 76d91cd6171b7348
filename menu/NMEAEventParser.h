#pragma once
// The knob unit's sentences turned into ordinary engine input: push buttons become key presses
// (F1 to F10, Return), the large ring types through a character set or moves a list selection or
// zooms the map, the second ring types or deletes a character or dims the display, and the single
// control moves the keyboard focus through the GUI in reading order.
#include <IEventReceiver.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fusion/NMEA_Parser.h"

namespace irr {
class IrrlichtDevice;
namespace gui {
class ICursorControl;
class IGUIElement;
class IGUIEnvironment;
}  // namespace gui
}  // namespace irr
class Context;
class HWInputManager;

class NMEAEventParser : public IAdditionalParser {
public:
    // context and manager may be null (focus navigation alone: no zoom, no brightness, no frame).
    NMEAEventParser(Context* context, irr::IrrlichtDevice* device, irr::gui::IGUIEnvironment* env,
                    irr::gui::ICursorControl* cursor, HWInputManager* manager);

    // True for an accepted push-button sentence ("EVBTN"); a rotation ("EVROT") is acted upon but
    // answers false. Sentences with a bad checksum or too few fields are ignored.
    bool parse(const std::vector<std::string>& fields, bool checksumOk) override;

    void processLargeRing(bool forward);
    void processSecondRing(bool forward);
    // One detent of the single control: the focus moves to the next (or previous) element.
    void processSingleRing(bool forward);

    // The acceptable element lying deepest below start (the first of equally deep ones) and its
    // depth below start.
    std::pair<irr::gui::IGUIElement*, unsigned> findDeepestAcceptableElement(irr::gui::IGUIElement* start);
    // The first acceptable element below start in child order, not descending into acceptable ones.
    irr::gui::IGUIElement* findFirstAcceptableElement(irr::gui::IGUIElement* start);
    // The element after current in knob order; wraps inside the innermost window (or the root).
    irr::gui::IGUIElement* findNextAcceptableElement(irr::gui::IGUIElement* current);

private:
    void postKey(wchar_t character, int keyCode, bool pressed);
    void postKeyStroke(wchar_t character, int keyCode);
    // Puts the children of a window or of the root in reading order, unless they still are in the
    // order made last time (a child added or moved to the front or back since asks for it again).
    void reorderIfNeeded(irr::gui::IGUIElement* element);
    bool needsReorder(irr::gui::IGUIElement* element) const;
    struct ChildTable {
        std::vector<irr::gui::IGUIElement*> children;
        std::unordered_map<irr::gui::IGUIElement*, size_t> positions;
    };
    // The children of parent as a table, kept for the rest of the focus step (only while
    // tableLookups is set).
    const ChildTable& childTable(irr::gui::IGUIElement* parent);

    Context* context;
    irr::IrrlichtDevice* device;
    irr::gui::IGUIEnvironment* env;
    [[maybe_unused]] irr::gui::ICursorControl* cursor;
    irr::SEvent keyEvent;
    HWInputManager* manager;

    // The child lists as last put in reading order, per window and the root.
    std::unordered_map<irr::gui::IGUIElement*, std::vector<irr::gui::IGUIElement*>> orderedChildren;
    // Within one focus step the GUI does not change: each child list is checked once and the
    // positions of its children are looked up in a table instead of walking it again.
    bool inStep = false;
    // A backward step looks up every element's position: tables instead of walks.
    bool tableLookups = false;
    std::unordered_set<irr::gui::IGUIElement*> checkedInStep;
    std::unordered_map<irr::gui::IGUIElement*, ChildTable> tablesInStep;
};

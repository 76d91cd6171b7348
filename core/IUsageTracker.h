#pragma once
// The usage statistics as the folders below the online folder reach them: a screen registers
// itself under a short name, and the record notes in which frames it is seen. The usage tracker
// implements it; the Context points to it (null while there is none).
#include <string>

namespace irr {
namespace gui {
class IGUIElement;
}
}  // namespace irr

class IUsageTracker {
public:
    virtual ~IUsageTracker() = default;
    // Registers a screen under a short name: the record notes each frame in which the element is
    // drawn. A null element is ignored.
    virtual void addGUIElementTracker(const std::string& name, irr::gui::IGUIElement* element) = 0;
};

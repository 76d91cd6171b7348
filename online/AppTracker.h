#pragma once
// The usage-statistics tracker. For now it counts in memory only; the statistics file and the
// pushes to the server grow here later.
#include <string>
#include <vector>

namespace irr {
namespace gui {
class IGUIElement;
}
}  // namespace irr

class AppTracker {
public:
    AppTracker() = default;
    virtual ~AppTracker() = default;
    AppTracker(const AppTracker&) = delete;
    AppTracker& operator=(const AppTracker&) = delete;
    // Per-frame work.
    virtual void update();

    // Counts the use of a window under a name (nothing is counted yet).
    void addGUIElementTracker(const std::string& name, irr::gui::IGUIElement* element) {}
    // Stores a text as additional field index (the list grows as needed); a changed value with
    // markChanged marks the statistics as changed.
    void setAdditionalField(unsigned index, const std::string& value, bool markChanged);
    // The text of an additional field, empty when never set.
    const std::string& getAdditionalField(unsigned index) const;
    // Adds one to the counter in an additional field (an empty or unreadable field counts as 0).
    void incrementField(unsigned index, bool markChanged);
    bool isChanged() const { return changed; }

private:
    std::vector<std::string> additionalFields;
    bool changed = false;
};

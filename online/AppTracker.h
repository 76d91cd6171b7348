#pragma once
// The usage-statistics tracker. For now it keeps its figures in memory only; the statistics file
// and the pushes to the server grow here later.
#include <map>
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

    // Counts one showing of a window under the name.
    void addGUIElementTracker(const std::string& name, irr::gui::IGUIElement* element);
    unsigned getGUIElementCount(const std::string& name) const;
    // Stores a text as additional field index (the list grows as needed); a changed value with
    // markChanged marks the statistics as changed.
    void setAdditionalField(unsigned index, const std::string& value, bool markChanged);
    // The text of an additional field, empty when never set.
    const std::string& getAdditionalField(unsigned index) const;
    // Adds one to the counter in an additional field (an empty or unreadable field counts as 0).
    void incrementField(unsigned index, bool markChanged);
    bool isChanged() const { return changed; }

private:
    std::map<std::string, unsigned> guiElementCounts;
    std::vector<std::string> additionalFields;
    bool changed = false;
};

#include "online/AppTracker.h"

#include <cstdlib>

void AppTracker::update() {}

void AppTracker::addGUIElementTracker(const std::string& name, irr::gui::IGUIElement* /*element*/) {
    ++guiElementCounts[name];
}

unsigned AppTracker::getGUIElementCount(const std::string& name) const {
    const auto found = guiElementCounts.find(name);
    return found == guiElementCounts.end() ? 0u : found->second;
}

void AppTracker::setAdditionalField(unsigned index, const std::string& value, bool markChanged) {
    if (index >= additionalFields.size()) additionalFields.resize(index + 1u);
    if (additionalFields[index] == value) return;
    additionalFields[index] = value;
    if (markChanged) changed = true;
}

const std::string& AppTracker::getAdditionalField(unsigned index) const {
    static const std::string empty;
    return index < additionalFields.size() ? additionalFields[index] : empty;
}

void AppTracker::incrementField(unsigned index, bool markChanged) {
    const long long count = std::strtoll(getAdditionalField(index).c_str(), nullptr, 10);
    setAdditionalField(index, std::to_string(count + 1), markChanged);
}

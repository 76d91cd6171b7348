#include "online/AppTracker.h"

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

std::string AppTracker::getAdditionalField(unsigned index) const {
    return index < additionalFields.size() ? additionalFields[index] : std::string();
}

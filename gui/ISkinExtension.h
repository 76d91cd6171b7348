#pragma once
// A small drawing object held by an extendable skin under a name and an id, through which the
// layout elements draw what the engine's skin knows nothing of.
#include <string>

class ISkinExtension {
public:
    virtual ~ISkinExtension() = default;
    // The name under which the skin files the extension.
    virtual const std::string& getName() const = 0;
};

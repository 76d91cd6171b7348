#pragma once
// Makes the panels of one kind; its position in the panel manager's list is the "FactoryIndex"
// stored in a panel section.
#include <string>

class Context;

class IPanelFactory {
public:
    explicit IPanelFactory(Context* context) : context(context) {}
    virtual ~IPanelFactory() = default;

    // The kind's name, stored beside the index as "FactoryName".
    virtual std::string getName() = 0;

protected:
    Context* context;
};

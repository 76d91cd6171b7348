#pragma once
// Makes the panels of one kind, loads and edits that kind's settings and draws its preview. Its
// position in the panel manager's list is the "FactoryIndex" stored in a panel section.
#include <rect.h>

#include <string>

class Context;
class IniFile;
class IPanel;

class IPanelFactory {
public:
    explicit IPanelFactory(Context* context) : context(context) {}
    virtual ~IPanelFactory() = default;
    IPanelFactory(const IPanelFactory&) = delete;
    IPanelFactory& operator=(const IPanelFactory&) = delete;

    // Reads the kind's keys of the section, for the next Create and renderPreview.
    virtual void loadSetupFromIni(IniFile* ini, std::string section) = 0;
    // The kind's settings dialog on the section; true when the user confirmed it.
    virtual bool setup(IniFile* ini, std::string section) = 0;
    // A new panel from the settings loaded last; the caller owns it.
    virtual IPanel* Create() = 0;
    // The kind's name, stored beside the index as "FactoryName".
    virtual std::string getName() = 0;
    virtual void renderPreview(irr::core::rect<int> rect) = 0;
    // For kinds whose preview depends on the live panel; ends in the one-argument form.
    virtual void renderPreview(irr::core::rect<int> rect, IPanel* panel) { renderPreview(rect); }

    Context* context;
};

#pragma once
// The settings form as the setup dialogs of the program use it: the skin's button styles, the
// program's textures and manual pages, and the screen's modal-dialog flag raised while the form
// is open.
#include <string>

#include "gui/CommonIniEditor.h"
#include "gui/IIniEditorCustomization.h"

namespace irr {
class IrrlichtDevice;
}
class Context;
class IniFile;
class IScreenServices;

class IniEditorCustomization : public IIniEditorCustomization {
public:
    // Takes the context and loads the two textures; returns this object.
    IniEditorCustomization* init(Context* context);

    int getCancelButtonId() override;
    int getOkButtonId() override;
    void OnHelpButtonPressed(const char* helpFile) override;
    irr::video::ITexture* getAlphaBackground() override { return alphaBackground; }
    irr::video::ITexture* getWhiteBackground() override { return whiteBackground; }
    int getAggregationID() override { return 4; }
    int getInvisibleAggregationID() override { return 4; }
    int getAggregatableID() override { return 0; }
    int getScrollBarID() override { return 10; }

    Context* getContext() const { return context; }

private:
    int styleId(const char* name) const;

    Context* context = nullptr;
    irr::video::ITexture* alphaBackground = nullptr;
    irr::video::ITexture* whiteBackground = nullptr;
};

// Shared by every form; each IniEditor constructor points it at its context again.
extern IniEditorCustomization thisCustomization;

class IniEditor : public CommonIniEditor {
public:
    // Records from parallel arrays, taken over as by CommonIniEditor. helpFile null: no Help.
    IniEditor(Context* context, std::string section, int count, std::string* keys, std::string* labels,
              std::string* defaults, CommonIniEditor::ValueType* types, const char* helpFile);
    // Records from a spec text.
    IniEditor(Context* context, std::string section, const std::wstring& spec, const char* helpFile);

    void edit(IniFile* file) override;
    void OnCancel() override;
    void OnSuccess() override;

private:
    void restoreModalFlag();

    irr::IrrlichtDevice* device;
    IScreenServices* screen;
    // The screen's flag was clear when edit began.
    bool savedFlag = true;
};

// Shows the form on the file and runs its frame loop until it closes (or the device stops):
// each pass optionally updates the sensors, hands every queued event to the form, gives up the
// edit when a screen change is pending, and draws one frame on grey with the GUI, the form's own
// layer, the panel manager's overlays and the text input. Returns whether the user confirmed the form.
bool runIniEditorForm(Context* context, IniEditor* form, IniFile* file, bool updateSensors);

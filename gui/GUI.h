#pragma once
// Screens built from ".gui" definitions: small INI documents that list engine GUI elements with
// their place as fractions of a rectangle, their caption, text alignment and a string Id, plus
// simple behaviour between them (check boxes that show, hide, enable or disable a group of
// elements, and check boxes that exclude each other like radio buttons).
#include <IEventReceiver.h>
#include <rect.h>
// The alignment header needs the engine's base types, which the headers above bring in.
#include <EGUIAlignment.h>

#include <map>
#include <string>
#include <vector>

namespace irr {
namespace gui {
class IGUIElement;
class IGUIEnvironment;
}  // namespace gui
}  // namespace irr
class IniFile;

// A built screen as other code uses it.
class IGUIDefinition {
public:
    virtual ~IGUIDefinition() = default;
    // The engine element created for the Id, or null.
    virtual irr::gui::IGUIElement* getElement(const std::string& id) = 0;
    // The pixel rectangle of the "SpecialRectangle" with the Id, or 0, 0, 0, 0.
    virtual irr::core::rect<int> getSpecialRectangle(const std::string& id) = 0;
};

class ExtendedGUIElement;
using ExtendedGUIElementMap = std::map<std::string, ExtendedGUIElement*>;

// The companion of one created engine element. It holds a reference to the element, so the
// pointer stays valid for the companion's lifetime even when the element's parent went first,
// and removes the element from its parent when destroyed.
class ExtendedGUIElement {
public:
    ExtendedGUIElement(irr::gui::IGUIElement* element, int visibilityDomain, const std::string& defaultValue);
    virtual ~ExtendedGUIElement();
    ExtendedGUIElement(const ExtendedGUIElement&) = delete;
    ExtendedGUIElement& operator=(const ExtendedGUIElement&) = delete;

    virtual void setDefaults() {}
    virtual void OnEvent(const irr::SEvent::SGUIEvent& /*event*/) {}
    // Once after the whole screen is built, with every companion of the screen.
    virtual void OnFinish(ExtendedGUIElementMap* /*elements*/) {}
    virtual void sendIntMessage(ExtendedGUIElement* /*sender*/, int /*message*/) {}

    irr::gui::IGUIElement* getElement() const { return element; }
    int getVisibilityDomain() const { return visibilityDomain; }
    const std::string& getDefaultValue() const { return defaultValue; }

    // Gives up the element without removing it from its parent: an element whose Id was taken
    // over by a later one of the same definition stays where it is.
    void releaseElement();

protected:
    irr::gui::IGUIElement* element;
    int visibilityDomain;
    std::string defaultValue;
};

class ExtendedEditBox : public ExtendedGUIElement {
public:
    using ExtendedGUIElement::ExtendedGUIElement;
    // The edit box shows the default value (UTF-8) again.
    void setDefaults() override;
};

class ExtendedCheckBox : public ExtendedGUIElement {
public:
    // The message that tells a check box to uncheck itself.
    static constexpr int UNCHECK_MESSAGE = 666;

    ExtendedCheckBox(irr::gui::IGUIElement* element, int visibilityDomain, const std::string& defaultValue, int hides,
                     int switches, const std::vector<std::string>& counterPartIds);

    // Checked when the default value is a non-zero integer; the dependent elements stay as they are.
    void setDefaults() override;
    void OnEvent(const irr::SEvent::SGUIEvent& event) override;
    void OnFinish(ExtendedGUIElementMap* elements) override;
    void sendIntMessage(ExtendedGUIElement* sender, int message) override;

private:
    bool isChecked() const;
    void setChecked(bool checked);

    int hides;
    int switches;
    std::vector<std::string> counterPartIds;
    std::vector<ExtendedGUIElement*> hiddenElements;
    std::vector<ExtendedGUIElement*> switchedElements;
    std::vector<ExtendedGUIElement*> counterParts;
};

class GUI : public IGUIDefinition {
public:
    // Builds the whole screen under parent. rect is the area the fractions refer to, in the
    // parent's coordinates; with keepRatio every element becomes the largest rectangle of its
    // designed aspect ratio inside its fractional rectangle. The definition is only read here.
    GUI(irr::gui::IGUIEnvironment* env, IniFile* definition, irr::core::rect<int> rect, irr::gui::IGUIElement* parent,
        bool keepRatio);
    // Removes every created element from its parent; delete the screen before its parent goes.
    ~GUI() override;
    GUI(const GUI&) = delete;
    GUI& operator=(const GUI&) = delete;

    irr::gui::IGUIElement* getElement(const std::string& id) override;
    irr::core::rect<int> getSpecialRectangle(const std::string& id) override;
    const std::map<std::string, irr::core::rect<int>>& getAllSpecialRectangles() const { return specialRectangles; }

    // Hands a GUI event to every element's companion (ascending Id); never consumes it.
    void Update(const irr::SEvent::SGUIEvent& event);
    // Check boxes and edit boxes back to their Default.
    void setDefaults();
    void setVisible(bool visible);
    // The visibility of the element with the smallest Id; false without elements.
    bool isVisible() const;

private:
    irr::core::rect<int> placeElement(const irr::core::rect<float>& fractions, double ratio) const;

    irr::gui::IGUIEnvironment* env;
    irr::core::rect<int> screenRect;
    irr::gui::IGUIElement* parent;
    bool keepRatio;
    ExtendedGUIElementMap elements;
    std::map<std::string, irr::core::rect<int>> specialRectangles;
};

// Reads the keys every element section may hold. The caller zeroes fractions first; numbers
// missing from "Rect" leave their field as it was.
void readGuiElement(IniFile* definition, std::string section, int& visibilityDomain, irr::core::rect<float>& fractions,
                    irr::gui::EGUI_ALIGNMENT& alignmentAcross, irr::gui::EGUI_ALIGNMENT& alignmentDown,
                    std::string& text, std::string& id, std::string& defaultValue);

// The largest rectangle of the ratio (width / height) centred in area. A ratio that is not
// positive gives the area itself.
irr::core::rect<int> calcRatioRect(irr::core::rect<int> area, double ratio);

// Adds a window, the largest rectangle of the definition's "Ratio" centred in area, with its
// close button hidden and no title bar. The window belongs to the engine's element tree.
irr::gui::IGUIElement* addWindowForRatio(irr::gui::IGUIEnvironment* env, IniFile* definition, irr::core::rect<int> area,
                                         bool modal, irr::gui::IGUIElement* parent, int id);

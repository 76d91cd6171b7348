/*
 * Builds a screen of engine GUI elements from an INI definition and then keeps groups of elements
 * in step with its check boxes. The constructor gathers the element sections, turns each one's
 * fractions into pixels and stores a companion object under the element's Id. Once the map is
 * complete, OnFinish lets each check box look up the elements it controls, so it cannot run any
 * earlier. From then on the owner passes GUI events to Update, and the box that raised one adjusts
 * its groups and counterparts. Companions refer to each other by raw pointer and live until the
 * screen is deleted.
 */
#include "gui/GUI.h"

#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIComboBox.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIListBox.h>
#include <IGUIScrollBar.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>

#include <algorithm>
#include <cmath>

#include "common/IniFile.h"
#include "common/IniIterator.h"
#include "gui/InputSystem.h"
#include "common/StringHelpers.h"
#include "common/utf8.h"

using namespace irr;

namespace {

// Far beyond any screen, yet small enough that the engine's rectangle arithmetic (widths, parent
// offsets) cannot overflow.
constexpr double pixelLimit = 16777216.0;

// A computed coordinate as a pixel, truncated towards zero. Absurd values (a definition with
// huge fractions) are clamped instead of overflowing the conversion.
int toPixel(double value) {
    // NaN fails both comparisons below and would reach the cast, where converting it to int is
    // undefined.
    if (std::isnan(value)) return 0;
    // Infinity ends here too, so the cast at the end sees only values that fit an int.
    if (value >= pixelLimit) return static_cast<int>(pixelLimit);
    if (value <= -pixelLimit) return -static_cast<int>(pixelLimit);
    return static_cast<int>(value);
}

// Serves both axes: the caller passes "Left" for the horizontal and "Top" for the vertical one.
// Any other word, a misspelt or missing one included, gives the lower or right edge.
gui::EGUI_ALIGNMENT readAlignment(const std::string& value, const char* upperLeftName) {
    if (value == upperLeftName) return gui::EGUIA_UPPERLEFT;
    if (value == "Center") return gui::EGUIA_CENTER;
    return gui::EGUIA_LOWERRIGHT;
}

// The result becomes the engine's numeric id of the edit box, which is separate from the string Id
// used as the key in the element map. Unknown types count as plain string edits.
int editBoxIdOf(const std::string& editType) {
    if (editType == "INT_EDIT") return INT_EDIT;
    if (editType == "DOUBLE_EDIT") return DOUBLE_EDIT;
    if (editType == "NO_EDIT") return NO_EDIT;
    if (editType == "MULTILINE_STRING_EDIT") return MULTILINE_STRING_EDIT;
    if (editType == "DESTINATION_EDIT") return DESTINATION_EDIT;
    if (editType == "TERMINAL_EDIT") return TERMINAL_EDIT;
    return STRING_EDIT;
}

// The index of an element section name "E<n>" (decimal, no leading zeros), or -1.
long elementSectionIndex(const std::string& name) {
    // At most ten digits may follow the E.
    if (name.size() < 2 || name.size() > 11 || name[0] != 'E') return -1;
    // Allows a single spelling per number: "E0" gives 0, but "E07" is refused. The constructor
    // rebuilds the name from the number, and for "E07" it would look up "E7", a different section.
    if (name[1] == '0' && name.size() > 2) return -1;
    long index = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        // For "E42" the index goes from 0 to 4 and then to 4 * 10 + 2 = 42.
        index = index * 10 + (name[i] - '0');
    }
    return index;
}

// Guards the static casts to IGUICheckBox in this file; a null companion or one without an element
// counts as no check box.
bool isCheckBox(const ExtendedGUIElement* companion) {
    return companion && companion->getElement() && companion->getElement()->getType() == gui::EGUIET_CHECK_BOX;
}

}  // namespace

ExtendedGUIElement::ExtendedGUIElement(gui::IGUIElement* element, int visibilityDomain, const std::string& defaultValue)
    : element(element), visibilityDomain(visibilityDomain), defaultValue(defaultValue) {
    // This extra reference is given back by either the destructor or releaseElement, whichever
    // comes first; releaseElement clears the pointer so that it cannot happen twice.
    if (element) element->grab();
}

// remove() gives up the parent's reference, and the companion's own reference keeps the element
// alive during that call. Dropping first could destroy the element before remove() runs on it.
ExtendedGUIElement::~ExtendedGUIElement() {
    if (!element) return;
    element->remove();
    element->drop();
}

// With the pointer cleared, the destructor returns early and leaves the element under its parent.
void ExtendedGUIElement::releaseElement() {
    if (element) element->drop();
    element = nullptr;
}

void ExtendedEditBox::setDefaults() {
    if (element) element->setText(convertUtf8ToWString(defaultValue).c_str());
}

// The counterparts are kept as Ids for now, because a box may name elements from sections that
// have not been built yet. OnFinish turns them into pointers.
ExtendedCheckBox::ExtendedCheckBox(gui::IGUIElement* element, int visibilityDomain, const std::string& defaultValue,
                                   int hides, int switches, const std::vector<std::string>& counterPartIds)
    : ExtendedGUIElement(element, visibilityDomain, defaultValue),
      hides(hides),
      switches(switches),
      counterPartIds(counterPartIds) {}

bool ExtendedCheckBox::isChecked() const {
    return isCheckBox(this) && static_cast<gui::IGUICheckBox*>(element)->isChecked();
}

void ExtendedCheckBox::setChecked(bool checked) {
    if (isCheckBox(this)) static_cast<gui::IGUICheckBox*>(element)->setChecked(checked);
}

// Changes the check mark alone. The constructor of the screen calls this before OnFinish, which
// then derives the first state of the dependent elements from the mark.
void ExtendedCheckBox::setDefaults() {
    setChecked(convertStringTo<int>(defaultValue) != 0);
}

// Resolves the Ids and domains into pointers and brings the whole screen to a consistent first
// state. Starting from cleared lists means that a repeated call would not enter anything twice.
void ExtendedCheckBox::OnFinish(ExtendedGUIElementMap* elements) {
    hiddenElements.clear();
    switchedElements.clear();
    counterParts.clear();
    if (!elements) return;
    const bool checked = isChecked();
    for (const std::string& id : counterPartIds) {
        // An Id that no element carries is skipped, so a definition may name a counterpart that
        // does not exist.
        const auto found = elements->find(id);
        if (found == elements->end() || !found->second) continue;
        ExtendedGUIElement* counterPart = found->second;
        // Only check boxes have a checked state; any other element named here just gets the
        // (ignored) uncheck messages.
        if (isCheckBox(counterPart)) {
            auto* box = static_cast<gui::IGUICheckBox*>(counterPart->getElement());
            // A checked box clears its counterpart, while an unchecked one leaves it alone. If A
            // and B name each other and both default to checked, A comes first in the map and
            // unchecks B; B then finds itself unchecked and leaves A checked.
            box->setChecked(!checked && box->isChecked());
        }
        counterParts.push_back(counterPart);
    }
    for (const auto& entry : *elements) {
        ExtendedGUIElement* companion = entry.second;
        if (!companion || !companion->getElement()) continue;
        // The group is visible while the box is checked and hidden while it is not, whatever the
        // field's name suggests.
        if (companion->getVisibilityDomain() == hides) {
            companion->getElement()->setVisible(checked);
            hiddenElements.push_back(companion);
        }
        // Tested independently of the group above, so an element is both shown and enabled by the
        // box when the two domains are equal.
        if (companion->getVisibilityDomain() == switches) {
            companion->getElement()->setEnabled(checked);
            switchedElements.push_back(companion);
        }
    }
}

// Update hands each event to all companions, so a box has to pick out the changes it raised
// itself.
void ExtendedCheckBox::OnEvent(const SEvent::SGUIEvent& event) {
    if (!element || event.Caller != element || event.EventType != gui::EGET_CHECKBOX_CHANGED) return;
    // With counterparts the box is one of a radio group: clicking it never unchecks it.
    if (!counterParts.empty()) setChecked(true);
    // Read after the forced check above, so that a second click on a radio box still leaves its
    // group shown and enabled.
    const bool checked = isChecked();
    // The listed companions all had an element in OnFinish, and releaseElement is called only
    // while the screen is being built, before these lists are filled. That is why no null check is
    // needed here.
    for (ExtendedGUIElement* hidden : hiddenElements) hidden->getElement()->setVisible(checked);
    for (ExtendedGUIElement* switched : switchedElements) switched->getElement()->setEnabled(checked);
    for (ExtendedGUIElement* counterPart : counterParts) counterPart->sendIntMessage(this, UNCHECK_MESSAGE);
}

// Switches off the box and its groups but passes nothing on to its own counterparts. Two boxes
// that name each other would otherwise send the message back and forth without end.
void ExtendedCheckBox::sendIntMessage(ExtendedGUIElement* /*sender*/, int message) {
    if (message != UNCHECK_MESSAGE) return;
    setChecked(false);
    for (ExtendedGUIElement* hidden : hiddenElements) hidden->getElement()->setVisible(false);
    for (ExtendedGUIElement* switched : switchedElements) switched->getElement()->setEnabled(false);
}

// Fills its output parameters from one section; which of them matter depends on the element type,
// so the caller decides what to use.
void readGuiElement(IniFile* definition, std::string section, int& visibilityDomain, core::rect<float>& fractions,
                    gui::EGUI_ALIGNMENT& alignmentAcross, gui::EGUI_ALIGNMENT& alignmentDown, std::string& text,
                    std::string& id, std::string& defaultValue) {
    visibilityDomain = convertStringTo<int>(definition->get(section, "VisibilityDomain"));
    alignmentAcross = readAlignment(definition->get(section, "HAlign"), "Left");
    alignmentDown = readAlignment(definition->get(section, "VAlign"), "Top");
    text = definition->get(section, "Text");
    id = definition->get(section, "Id");
    defaultValue = definition->get(section, "Default");

    // The order of the numbers in "Rect": left, top, right, bottom.
    float* const fields[4] = {&fractions.UpperLeftCorner.X, &fractions.UpperLeftCorner.Y, &fractions.LowerRightCorner.X,
                              &fractions.LowerRightCorner.Y};
    size_t field = 0;
    std::string token;
    // Writes the collected token to the next field. From the fifth number on the index stays at 3,
    // so extra numbers overwrite the bottom edge instead of running past the array.
    const auto store = [&]() {
        *fields[field < 3 ? field : 3] = convertStringTo<float>(token);
        ++field;
        token.clear();
    };
    for (char c : definition->get(section, "Rect")) {
        // Blanks are dropped wherever they stand, so "0.1, 0.2" and "0.1,0.2" read the same.
        if (c == ' ' || c == '\t') continue;
        if (c == ',' || c == ';') {
            store();
        } else {
            token += c;
        }
    }
    // No separator follows the last number, so it is stored here. In "0.1,0.2,0.5,0.6" the commas
    // store three numbers and this call stores 0.6 as the bottom edge.
    store();
}

GUI::GUI(gui::IGUIEnvironment* env, IniFile* definition, core::rect<int> rect, gui::IGUIElement* parent, bool keepRatio)
    : env(env), screenRect(rect), parent(parent), keepRatio(keepRatio) {
    // Leaves an empty screen on which the other methods still work: lookups find nothing and the
    // loops do nothing.
    if (!env || !definition) return;
    const int count = convertStringTo<int>(definition->get("", "EleCount"));
    const double ratio = convertStringTo<double>(definition->get("", "Ratio"));

    // Walk the element sections that exist rather than every index below the count: a huge count
    // with one far section ("E2000000000") must not keep the GUI thread busy.
    std::vector<long> indices;
    {
        // The iterator belongs to this block and is deleted at its end.
        IniIterator* it = definition->createNewIterator();
        for (; it->isSectionAvail(); it->gotoNextSection()) {
            const long index = elementSectionIndex(it->getCurrentSection());
            // The count is an exclusive bound: with a count of 5, "E4" is built and "E5" is
            // ignored. Gaps in the numbering do no harm.
            if (index >= 0 && index < count) indices.push_back(index);
        }
        delete it;
    }
    // Builds in numeric order, E2 before E10, whatever order the iterator delivers. The order
    // matters because a later element takes over a repeated Id and the engine draws later children
    // on top of earlier ones.
    std::sort(indices.begin(), indices.end());
    // std::unique removes neighbouring duplicates only, so it relies on the sort above.
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());

    for (const long index : indices) {
        const std::string section = "E" + std::to_string(index);
        const std::string& type = definition->get(section, "Type");

        int domain = 0;
        // Zeroed for each section, because readGuiElement may leave fields unwritten.
        core::rect<float> fractions(0.f, 0.f, 0.f, 0.f);
        gui::EGUI_ALIGNMENT alignAcross = gui::EGUIA_LOWERRIGHT;
        gui::EGUI_ALIGNMENT alignDown = gui::EGUIA_LOWERRIGHT;
        std::string text, id, defaultValue;
        readGuiElement(definition, section, domain, fractions, alignAcross, alignDown, text, id, defaultValue);
        const core::rect<int> pixels = placeElement(fractions, ratio);
        const std::wstring wideText = convertUtf8ToWString(text);

        // Stays null for an unknown type and for a special rectangle, neither of which gets an
        // entry in the element map.
        ExtendedGUIElement* companion = nullptr;
        if (type == "Button") {
            companion = new ExtendedGUIElement(env->addButton(pixels, parent, -1, wideText.c_str(), nullptr), domain,
                                               defaultValue);
        } else if (type == "Text") {
            gui::IGUIStaticText* staticText =
                env->addStaticText(wideText.c_str(), pixels, false, true, parent, -1, false);
            if (staticText) staticText->setTextAlignment(alignAcross, alignDown);
            companion = new ExtendedGUIElement(staticText, domain, defaultValue);
        } else if (type == "ListBox") {
            companion = new ExtendedGUIElement(env->addListBox(pixels, parent, -1, true), domain, defaultValue);
        } else if (type == "ComboBox") {
            companion = new ExtendedGUIElement(env->addComboBox(pixels, parent, -1), domain, defaultValue);
        } else if (type == "CheckBox") {
            const int hides = convertStringTo<int>(definition->get(section, "Hides"));
            const int switches = convertStringTo<int>(definition->get(section, "Switches"));
            const std::vector<std::string> counterParts =
                parseSeparatedString(definition->get(section, "ExclusiveCounterParts"), ',', false);
            companion = new ExtendedCheckBox(env->addCheckBox(false, pixels, parent, -1, wideText.c_str()), domain,
                                             defaultValue, hides, switches, counterParts);
            // Has to come before the OnFinish pass at the end, which reads the check mark to show,
            // hide, enable or disable elements.
            companion->setDefaults();
        } else if (type == "VerticalScrollBar" || type == "HorizontalScrollBar") {
            companion = new ExtendedGUIElement(env->addScrollBar(type == "HorizontalScrollBar", pixels, parent, -1),
                                               domain, defaultValue);
        } else if (type == "EditBox") {
            gui::IGUIEditBox* editBox =
                env->addEditBox(L"", pixels, true, parent, editBoxIdOf(definition->get(section, "EditType")));
            companion = new ExtendedEditBox(editBox, domain, defaultValue);
            companion->setDefaults();
            if (editBox) editBox->setTextAlignment(alignAcross, alignDown);
        } else if (type == "SpecialRectangle") {
            // Just an area for other code to use, with no engine element behind it. It lives in a
            // map of its own, so it may share its Id with an element; a later rectangle of the
            // same Id replaces the earlier one.
            specialRectangles[id] = pixels;
        }
        if (!companion) continue;

        // A new Id starts with a null slot, while a repeated one still holds the earlier
        // companion.
        ExtendedGUIElement*& slot = elements[id];
        if (slot) {
            // The earlier element of a repeated Id stays under the parent, out of this screen's reach.
            slot->releaseElement();
            delete slot;
        }
        slot = companion;
    }

    // Runs in ascending Id order, not in section order, and that decides which of several checked
    // counterparts stays checked.
    for (auto& entry : elements) entry.second->OnFinish(&elements);
}

// The deletion order does not matter: check boxes hold pointers to other companions, but no
// destructor follows them.
GUI::~GUI() {
    for (auto& entry : elements) delete entry.second;
    elements.clear();
    specialRectangles.clear();
}

// With keepRatio, take a 1000 by 1000 screen at 0, 0, a ratio of 2 and fractions 0, 0, 0.5, 0.5.
// The box is 500 by 500 and the aspect 0.5 * 2 / 0.5 = 2. The width is the limit, so the element
// is 500 by 250 around 250, 250, which gives 0, 125, 500, 375.
core::rect<int> GUI::placeElement(const core::rect<float>& fractions, double ratio) const {
    const float fl = fractions.UpperLeftCorner.X;
    const float ft = fractions.UpperLeftCorner.Y;
    const float fr = fractions.LowerRightCorner.X;
    const float fb = fractions.LowerRightCorner.Y;
    const int x1 = screenRect.UpperLeftCorner.X;
    const int y1 = screenRect.UpperLeftCorner.Y;
    const float width = static_cast<float>(screenRect.getWidth());
    const float height = static_cast<float>(screenRect.getHeight());

    if (keepRatio) {
        const float dw = fr - fl;
        const float dh = fb - ft;
        const float boxWidth = width * dw;
        const float boxHeight = height * dh;
        // The fractions relate to the screen's width and height separately, so the screen's ratio
        // is needed to get the element's true shape. A zero dh gives infinity or NaN here, which
        // the test below sorts out.
        const double aspect = static_cast<double>(dw) * ratio / static_cast<double>(dh);
        // Without a usable designed aspect (no "Ratio", or an element without width or height)
        // the element simply fills its fractional rectangle.
        if (aspect > 0.0 && std::isfinite(aspect)) {
            const double cx = static_cast<double>(fl + fr) * 0.5 * width + x1;
            const double cy = static_cast<double>(ft + fb) * 0.5 * height + y1;
            double w, h;
            // The box is too wide for the aspect, so its height sets the size; otherwise its width
            // does.
            if (boxWidth / aspect > boxHeight) {
                w = aspect * boxHeight;
                h = boxHeight;
            } else {
                w = boxWidth;
                h = boxWidth / aspect;
            }
            // Adding one half before toPixel truncates rounds positive coordinates to the nearest
            // pixel.
            return core::rect<int>(toPixel(cx - 0.5 * w + 0.5), toPixel(cy - 0.5 * h + 0.5),
                                   toPixel(cx + 0.5 * w + 0.5), toPixel(cy + 0.5 * h + 0.5));
        }
    }
    // Truncates without rounding. Elements that share a fraction still meet at the same pixel, as
    // both edges come from the same calculation.
    return core::rect<int>(toPixel(static_cast<float>(x1) + width * fl), toPixel(static_cast<float>(y1) + height * ft),
                           toPixel(static_cast<float>(x1) + width * fr), toPixel(static_cast<float>(y1) + height * fb));
}

// The caller gets no reference of its own, so the pointer should not be used after the screen is
// gone unless the caller grabs the element.
gui::IGUIElement* GUI::getElement(const std::string& id) {
    const auto found = elements.find(id);
    return found == elements.end() ? nullptr : found->second->getElement();
}

// Uses find, since operator[] would add an entry for an unknown Id and it would then show up in
// getAllSpecialRectangles.
core::rect<int> GUI::getSpecialRectangle(const std::string& id) {
    const auto found = specialRectangles.find(id);
    return found == specialRectangles.end() ? core::rect<int>(0, 0, 0, 0) : found->second;
}

// Check boxes alone react; the other companions inherit the empty OnEvent.
void GUI::Update(const SEvent::SGUIEvent& event) {
    for (auto& entry : elements) entry.second->OnEvent(event);
}

void GUI::setDefaults() {
    for (auto& entry : elements) entry.second->setDefaults();
}

// The elements sit directly under the parent, with no container for this screen, so each one has
// to be switched by itself.
void GUI::setVisible(bool visible) {
    for (auto& entry : elements) {
        if (entry.second->getElement()) entry.second->getElement()->setVisible(visible);
    }
}

// One element stands for the whole screen, and its own flag is read without regard to hidden
// parents.
bool GUI::isVisible() const {
    if (elements.empty()) return false;
    const gui::IGUIElement* first = elements.begin()->second->getElement();
    return first && first->isVisible();
}

core::rect<int> calcRatioRect(core::rect<int> area, double ratio) {
    // Written as a negation so that NaN also returns the area unchanged.
    if (!(ratio > 0.0)) return area;
    const double x1 = area.UpperLeftCorner.X;
    const double y1 = area.UpperLeftCorner.Y;
    const double width = area.LowerRightCorner.X - x1;
    const double height = area.LowerRightCorner.Y - y1;
    double halfWidth, halfHeight;
    // The half pixel lets an almost matching area keep its full size: 1201 by 400 at ratio 3 needs
    // a height of 400.33 and stays whole. A 1000 by 400 area at ratio 2 is too wide (500 against
    // 400.5) and becomes 100, 0, 900, 400.
    if (width / ratio >= height + 0.5) {
        halfWidth = 0.5 * height * ratio;
        halfHeight = 0.5 * height;
    } else {
        halfWidth = 0.5 * width;
        halfHeight = 0.5 * width / ratio;
    }
    const double cx = x1 + 0.5 * width;
    const double cy = y1 + 0.5 * height;
    return core::rect<int>(toPixel(cx - halfWidth + 0.5), toPixel(cy - halfHeight + 0.5), toPixel(cx + halfWidth + 0.5),
                           toPixel(cy + halfHeight + 0.5));
}

gui::IGUIElement* addWindowForRatio(gui::IGUIEnvironment* env, IniFile* definition, core::rect<int> area, bool modal,
                                    gui::IGUIElement* parent, int id) {
    if (!env) return nullptr;
    // Without a definition the ratio is 0, for which calcRatioRect returns the whole area.
    const double ratio = definition ? convertStringTo<double>(definition->get("", "Ratio")) : 0.0;
    gui::IGUIWindow* window = env->addWindow(calcRatioRect(area, ratio), modal, L"", parent, id);
    if (!window) return nullptr;
    // Hidden rather than removed, because the window keeps using its own button.
    if (window->getCloseButton()) window->getCloseButton()->setVisible(false);
    window->setDrawTitlebar(false);
    return window;
}

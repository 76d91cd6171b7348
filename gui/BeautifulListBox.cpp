/*
 * Builds a single-selection list from layout elements and keeps its own record of it. The children
 * of rows and the label pointers in items share their indices, so a row has to be added or removed
 * in both. A tap changes the active row inside rows, whose event reaches OnEvent, is turned into
 * selected and goes on to the parent; setSelected works the other way and marks rows without
 * telling the parent. Row heights are shares of the list box's height, converted from pixels.
 */
#include "gui/BeautifulListBox.h"

#include <IGUIEnvironment.h>
#include <IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIText.h"
#include "gui/ScrollBar.h"

using namespace irr;

namespace {

gui::IGUIElement* parentOrRoot(gui::IGUIEnvironment* environment, gui::IGUIElement* parent) {
    return parent ? parent : environment->getRootGUIElement();
}

core::dimension2d<u32> screenSizeOf(gui::IGUIEnvironment* environment) {
    video::IVideoDriver* driver = environment->getVideoDriver();
    return driver ? driver->getScreenSize() : core::dimension2d<u32>(0, 0);
}

const video::SColor listOpaqueWhite(255, 255, 255, 255);

}  // namespace

BeautifulListBox::BeautifulListBox(gui::IGUIEnvironment* environment, s32 containerId, s32 rowsId, s32 scrollBarId,
                                   s32 rowIdIn, s32 textIdIn, gui::IGUIElement* parent,
                                   const core::rect<s32>& rectangle, s32 id, bool allowNoSelectionIn)
    : gui::IGUIListBox(environment, parentOrRoot(environment, parent), id, rectangle),
      textId(textIdIn),
      rowId(rowIdIn),
      allowNoSelection(allowNoSelectionIn) {
    setName("BeautifulListBox");
    const int width = rectangle.getWidth();
    const int height = rectangle.getHeight();
    container = new AggregateGUIElement(environment, 1.f, 1.f, 1.f, 1.f, false, true, false, {}, {}, false, containerId,
                                        nullptr, this, core::rect<s32>(0, 0, width, height));

    const core::dimension2d<u32> screen = screenSizeOf(environment);
    // The bar is about a hundredth of the screen wide, however narrow the list is; a list
    // without width gets the plain share instead of a division by zero.
    scrollBarSpace =
        width >= 1 ? std::max(0.011f, 0.011f * static_cast<float>(screen.Width) / static_cast<float>(width)) : 0.011f;

    // The column gets what the bar leaves: on a screen 1920 wide, a list 480 wide gives the bar
    // 0.011 * 1920 / 480 = 0.044 and the column 0.956.
    rows = new AggregateGUIElement(environment, 1.f - scrollBarSpace, 1.f, 1.f, 1.f, false, false, true, {}, {}, false,
                                   rowsId, nullptr, nullptr, core::rect<s32>(0, 0, 0, 0));
    container->addSubElement(rows);
    scrollBar = new ScrollBar(environment, scrollBarSpace, false, scrollBarId, nullptr, nullptr,
                              core::rect<s32>(0, 0, 0, 0), true);
    container->addSubElement(scrollBar);
    scrollBar->linkToScrollable(rows);

    // The geometric mean of the screen's sides gives the same row height in portrait and
    // landscape. For 1920 by 1080 it is 1440; a twentieth of that is 72 pixels, or 0.1 of a list
    // 720 high.
    const double unit = std::sqrt(static_cast<double>(screen.Width) * static_cast<double>(screen.Height));
    itemHeight = heightShare(std::floor(unit * 0.05));

    updateAbsolutePosition();
    // The parent holds the only reference from here on.
    drop();
}

BeautifulListBox::~BeautifulListBox() = default;

float BeautifulListBox::heightShare(double pixels) const {
    const int height = AbsoluteRect.getHeight();
    return height < 1 ? 0.1f : static_cast<float>(pixels / static_cast<double>(height));
}

// An empty text or a missing font gives 0, which lets the standard height win in addItem. Two
// lines of 20 pixels each, 40 together, need 40 + 10 = 50.
double BeautifulListBox::textRowPixels(const wchar_t* text) const {
    gui::IGUISkin* skin = Environment->getSkin();
    gui::IGUIFont* font = skin ? skin->getFont(gui::EGDF_DEFAULT) : nullptr;
    if (!font || !text || !*text) return 0.0;
    // Half a line of room shared above and below, as a single line has in a row of the standard height.
    const double line = static_cast<double>(font->getDimension(L"A").Height);
    return static_cast<double>(font->getDimension(text).Height) + std::ceil(line / 2.0);
}

bool BeautifulListBox::OnEvent(const SEvent& event) {
    if (event.EventType != EET_GUI_EVENT || event.GUIEvent.Caller != rows ||
        event.GUIEvent.EventType != gui::EGET_LISTBOX_CHANGED)
        return false;
    const s32 index = rows->getSingleSelected();
    if (index >= 0) {
        // Stored before the event goes on, so a parent that calls getSelected while handling it
        // gets the new row.
        selected = index;
        if (!Parent) return false;
        SEvent changed = event;
        changed.GUIEvent.Caller = this;
        return Parent->OnEvent(changed);
    }
    // The tap deactivated the selected row.
    if (allowNoSelection) {
        selected = -1;
    } else {
        // setSelected returns at once for the index already stored, so the index is cleared first;
        // otherwise the row would stay unmarked. The parent is told nothing, as the selection ends
        // up unchanged.
        const s32 previous = selected;
        selected = -1;
        setSelected(previous);
    }
    return false;
}

u32 BeautifulListBox::getItemCount() const {
    return static_cast<u32>(items.size());
}

const wchar_t* BeautifulListBox::getListItem(u32 index) const {
    return index < items.size() ? items[index]->getText() : nullptr;
}

u32 BeautifulListBox::addItem(const wchar_t* text) {
    gui::IGUIEnvironment* env = Environment;
    const core::rect<s32> none(0, 0, 0, 0);
    auto* spacer =
        new EmptyGUIElement(env, scrollBarSpace, 1.f, scrollBarSpace, 1.f, false, false, -1, nullptr, nullptr, none);
    // Without a colour of its own the text follows the skin's button-text colour.
    auto* label =
        new BeautifulGUIText(text, 0.f, nullptr, textCentered, true, env, 1.f, textId, 1.f, nullptr, nullptr, none);
    // The larger of the standard height and the text's need: with a standard share of 0.1 in a
    // list 720 high, a text needing 105 pixels gets 105 / 720, about 0.146.
    const float height = std::max(itemHeight, heightShare(textRowPixels(text)));
    auto* row = new AggregateGUIElement(env, height, 1.f, height, 1.f, false, true, false, {spacer, label}, {}, true,
                                        rowId, nullptr, nullptr, none);
    rows->addSubElement(row);
    items.push_back(label);
    updateAbsolutePosition();
    return static_cast<u32>(items.size() - 1);
}

u32 BeautifulListBox::addItem(const wchar_t* text, s32) {
    return addItem(text);
}

void BeautifulListBox::removeItem(u32 index) {
    if (index >= items.size()) return;
    scrollBar->setPos(0.f, true);
    rows->removeSubElement(index);
    items.erase(items.begin() + index);
    // Rows behind the removed one move up by one index, so the column is asked for the selection
    // instead of correcting the old index here.
    selected = rows->getSingleSelected();
}

s32 BeautifulListBox::getItemAt(s32, s32) const {
    return -1;
}

s32 BeautifulListBox::getIcon(u32) const {
    return 0;
}

void BeautifulListBox::setSpriteBank(gui::IGUISpriteBank*) {}

void BeautifulListBox::clear() {
    scrollBar->setPos(0.f, true);
    rows->clear();
    items.clear();
    selected = -1;
}

s32 BeautifulListBox::getSelected() const {
    return selected;
}

void BeautifulListBox::setSelected(s32 index) {
    if (index == selected) return;
    const s32 count = static_cast<s32>(items.size());
    // Both indices are checked because one outside the list may be stored; passing -1 thus simply
    // unmarks the old row. allowNoSelection plays no part here, it governs taps.
    if (selected >= 0 && selected < count) rows->getSubElement(static_cast<u32>(selected))->setActive(false, false);
    if (index >= 0 && index < count) rows->getSubElement(static_cast<u32>(index))->setActive(true, false);
    selected = index;
}

void BeautifulListBox::setSelected(const wchar_t* item) {
    if (!item) return;
    for (size_t i = 0; i < items.size(); ++i) {
        const wchar_t* text = items[i]->getText();
        if (text && std::wcscmp(text, item) == 0) {
            setSelected(static_cast<s32>(i));
            return;
        }
    }
}

void BeautifulListBox::setAutoScrollEnabled(bool) {}

bool BeautifulListBox::isAutoScrollEnabled() const {
    return false;
}

void BeautifulListBox::setItemOverrideColor(u32, video::SColor) {}

void BeautifulListBox::setItemOverrideColor(u32, gui::EGUI_LISTBOX_COLOR, video::SColor) {}

void BeautifulListBox::clearItemOverrideColor(u32) {}

void BeautifulListBox::clearItemOverrideColor(u32, gui::EGUI_LISTBOX_COLOR) {}

bool BeautifulListBox::hasItemOverrideColor(u32, gui::EGUI_LISTBOX_COLOR) const {
    return false;
}

video::SColor BeautifulListBox::getItemOverrideColor(u32, gui::EGUI_LISTBOX_COLOR) const {
    return listOpaqueWhite;
}

video::SColor BeautifulListBox::getItemDefaultColor(gui::EGUI_LISTBOX_COLOR) const {
    return listOpaqueWhite;
}

void BeautifulListBox::setItem(u32 index, const wchar_t* text, s32) {
    // Only the text changes: the row keeps the height addItem gave it, and the label's mesh
    // follows at its next draw.
    if (index < items.size()) items[index]->setText(text);
}

s32 BeautifulListBox::insertItem(u32, const wchar_t* text, s32 icon) {
    // The result is the index at the end of the list, which may differ from the one asked for.
    return static_cast<s32>(addItem(text, icon));
}

void BeautifulListBox::swapItems(u32, u32) {}

void BeautifulListBox::setItemHeight(s32 height) {
    // Converted with the list box's present height: 36 pixels in a list 720 high become 0.05.
    itemHeight = heightShare(static_cast<double>(height));
}

void BeautifulListBox::setDrawBackground(bool) {}

void BeautifulListBox::setTextCentered(bool centered) {
    // Each setCenter call rebuilds a mesh, so an unchanged setting returns early. Vertical
    // centring stays on, as in addItem.
    if (centered == textCentered) return;
    textCentered = centered;
    for (BeautifulGUIText* text : items) text->setCenter(centered, true);
}

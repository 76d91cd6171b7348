/*
 * Builds a browser window for choosing a file to open or a name to save under, out of Irrlicht GUI
 * elements with a places list, a path bar, a sortable listing and a bottom row of buttons. The
 * organizer supplies directories and items, and results go out through the callback. User input
 * arrives in OnEvent(), which either ends the dialog through finish() or changes directory or sort
 * order and rebuilds the affected widgets. Replaced widgets are hidden at once but removed in
 * OnPostRender(), because the event being handled may come from inside them. The selection is an
 * index into the current listing, so it has to be reset whenever that listing is fetched again.
 */
#include "gui/ItemSelectElement.h"

#include <IGUIButton.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIFont.h>
#include <IGUISkin.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>

#include "common/ConstantLanguagePhrases.h"
#include "common/IrrCompat.h"
#include "common/StringHelpers.h"
#include "common/flightMath.h"
#include "common/utf8.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIButton.h"
#include "gui/BeautifulGUIImage.h"
#include "gui/BeautifulGUIText.h"
#include "gui/CMBox.h"
#include "gui/EditBoxDialog.h"
#include "gui/FileSystemItemOrganizer.h"
#include "gui/IItemSelectIconSource.h"

using namespace irr;

namespace {

// Serves as the whole phrase table when the constructor gets none, and is also handed to
// getPhrase() by phrase() as the second source. A key used in this code therefore needs an entry
// here too.
const ConstantLanguagePhrases defaultPhrases({
    {L"ItemSelectElement::NAME", L"Name:"},
    {L"ItemSelectElement::PLACES", L"Places:"},
    {L"ItemSelectElement::CANCEL", L"Cancel"},
    {L"ItemSelectElement::OPEN", L"Open"},
    {L"ItemSelectElement::SAVE", L"Save"},
    {L"ItemSelectElement::MKDIR_ERROR", L"Error while creating new directory."},
    {L"ItemSelectElement::MKDIR_DESC", L"Please enter the name of the new directory:"},
    {L"ItemSelectElement::OK", L"OK"},
    {L"ItemSelectElement::EMPTY_FILENAME", L"Error: No filename specified."},
    {L"ItemSelectElement::ASK_OVERWRITE", L"Do you want to overwrite the existing file?"},
    {L"ItemSelectElement::YES", L"Yes"},
    {L"ItemSelectElement::NO", L"No"},
    {L"ItemSelectElement::NO_SELECTION", L"Error: No file selected."},
    {L"ItemSelectElement::UNSUCCESSFUL_CD", L"Error: Unable to change directory.\nPlease check your permissions."},
});

// Passed where an element has no rectangle of its own: pieces sized by fractions inside an
// aggregate, and the browser element itself when it is not modal.
const core::rect<s32> none(0, 0, 0, 0);
const video::SColor white(255, 255, 255, 255);

core::dimension2d<u32> itemScreenOf(IrrlichtDevice* device) {
    return device->getVideoDriver()->getScreenSize();
}

// Falls back to the built-in font both when there is no skin and when the skin has no default
// font. The layout code measures texts with this result.
gui::IGUIFont* fontOf(gui::IGUIEnvironment* env) {
    gui::IGUISkin* skin = env->getSkin();
    gui::IGUIFont* font = skin ? skin->getFont(gui::EGDF_DEFAULT) : nullptr;
    return font ? font : env->getBuiltInFont();
}

s32 itemTextWidth(gui::IGUIFont* font, const std::wstring& text) {
    return static_cast<s32>(font->getDimension(text.c_str()).Width);
}

s32 textHeight(gui::IGUIFont* font, const std::wstring& text) {
    return static_cast<s32>(font->getDimension(text.c_str()).Height);
}

// Blank filler whose size is a fraction of the surrounding aggregate, so a row's spacers and
// contents are meant to add up to about 1.
EmptyGUIElement* spacer(gui::IGUIEnvironment* env, float space, bool keepRatio = false) {
    return new EmptyGUIElement(env, space, 1.f, space, 1.f, keepRatio, false, -1, nullptr, nullptr, none);
}

BeautifulGUIText* label(gui::IGUIEnvironment* env, const std::wstring& text, float space, bool hcenter) {
    return new BeautifulGUIText(text.c_str(), 0.f, nullptr, hcenter, true, env, space, -1, 1.f, nullptr, nullptr,
                                none);
}

}  // namespace

// Receives the new-folder dialog's answer for its browser.
class ItemSelectEditBoxCallback : public IEditBoxDialogCallback {
public:
    explicit ItemSelectEditBoxCallback(ItemSelectElement* browser) : browser(browser) {}
    void OnResult(EditBoxDialog* /*dialog*/, const wchar_t* text, bool accepted) override {
        browser->onNewFolderName(text, accepted);
    }

private:
    // Not owned. The browser creates this callback in its constructor and deletes it in its
    // destructor, so the pointer stays valid for as long as the callback exists.
    ItemSelectElement* browser;
};

// Lays out the whole dialog from the screen size and fills it from the organizer's current
// directory. A modal browser covers the full screen and a non-modal one has an empty rectangle; in
// both cases the visible part is the window created inside it. The organizer and the callback are
// stored as plain pointers and must outlive the browser, unless the callback is handed over with
// adoptCallback().
ItemSelectElement::ItemSelectElement(IrrlichtDevice* device, Drawer2D* drawer, const std::string& startPath,
                                     IItemOrganizer* organizer, IItemSelectCallback* callback, s32 containerId,
                                     s32 rowId, s32 barId, s32 /*unusedId*/, bool saveMode,
                                     IItemSelectIconSource* icons,
                                     const std::vector<IAggregatableGUIElement*>& extraElements, float widthFraction,
                                     float heightFraction, const ILanguagePhrases* phrases, bool modal,
                                     const std::regex& filter)
    : gui::IGUIElement(gui::EGUIET_ELEMENT, device->getGUIEnvironment(),
                       device->getGUIEnvironment()->getRootGUIElement(), -1,
                       modal ? core::rect<s32>(0, 0, static_cast<s32>(itemScreenOf(device).Width),
                                               static_cast<s32>(itemScreenOf(device).Height))
                             : none),
      device(device),
      drawer(drawer),
      organizer(organizer),
      callback(callback),
      icons(icons),
      saveMode(saveMode),
      driver(device->getVideoDriver()),
      phrases(phrases ? phrases : &defaultPhrases),
      containerId(containerId),
      rowId(rowId),
      barId(barId),
      filter(filter) {
    const s32 W = static_cast<s32>(itemScreenOf(device).Width);
    const s32 H = static_cast<s32>(itemScreenOf(device).Height);
    // Set before any widget is built, since the place names and column labels shown below are read
    // from the organizer.
    organizer->setLanguage(this->phrases);

    // The requested share of the screen, for example 0.75 of 1920x1080 giving 1440x810, goes
    // through makeXic() with the ratio 1.6. Just the width and height of the result are used; the
    // position is worked out when the window is centred.
    const core::rect<s32> fitted =
        makeXic(core::rect<s32>(0, 0, static_cast<s32>(static_cast<float>(W) * widthFraction),
                                static_cast<s32>(static_cast<float>(H) * heightFraction)),
                1.6f);
    const s32 w = fitted.getWidth();
    const s32 h = fitted.getHeight();
    // The geometric mean of the screen sides, so line height and margin follow both dimensions.
    // For 1920x1080 it is 1440, which gives a line height of 71 and a margin of 36 pixels.
    const double s = std::sqrt(static_cast<double>(W) * static_cast<double>(H));
    lineHeight = static_cast<s32>(s * 0.049410625);
    const s32 m = static_cast<s32>(s * 0.025);

    // Must be read before the cd() below, because finish() uses it to put the organizer back where
    // the caller had it.
    startDirectory = organizer->pwd();
    const std::string directory = stripFile(startPath);
    // A start path without a directory part leaves the organizer in its current directory.
    if (!directory.empty()) organizer->cd(directory);

    editBoxCallback = new ItemSelectEditBoxCallback(this);

    // The right edge is the left edge plus w, not W / 2 + w / 2, so an odd width survives the
    // integer division. With W = 100 and w = 75 the window runs from 13 to 88, which is 75 wide;
    // the other form would end at 87.
    gui::IGUIWindow* frame = Environment->addWindow(
        core::rect<s32>(W / 2 - w / 2, H / 2 - h / 2, W / 2 - w / 2 + w, H / 2 - h / 2 + h), modal, L"", this, -1);
    window = frame;
    // With the close button hidden, the user leaves through the Cancel and OK buttons, whose
    // handlers report the outcome to the callback.
    if (frame->getCloseButton()) frame->getCloseButton()->setVisible(false);
    frame->setDrawTitlebar(false);
    frame->setDraggable(false);
    frame->setNotClipped(true);
    bringToFrontRecursive(frame);

    gui::IGUIFont* font = fontOf(Environment);
    const std::wstring nameText = phrase(L"ItemSelectElement::NAME");
    // On a small screen the scaled line height can fall below the height of the font, so the
    // measured text height is the lower limit.
    lineHeight = std::max(lineHeight, textHeight(font, nameText));

    // Vertical shift for everything below the name row. It stays 0 when opening; when saving it
    // becomes one line plus one margin, for example 71 + 36 = 107.
    s32 t = 0;
    if (saveMode) {
        const s32 tw = itemTextWidth(font, nameText);
        gui::IGUIStaticText* nameLabel = Environment->addStaticText(
            nameText.c_str(), core::rect<s32>(m, m, tw + m, lineHeight + m), false, false, window, -1, false);
        nameLabel->setTextAlignment(gui::EGUIA_CENTER, gui::EGUIA_CENTER);
        nameBox = Environment->addEditBox(convertUtf8ToWString(stripDir(startPath)).c_str(),
                                          core::rect<s32>(tw + 2 * m, m, w - m, lineHeight + m), true, window, -3);
        Environment->setFocus(nameBox);
        // A synthetic press and release of the End key puts the cursor behind the suggested name,
        // as if the user had pressed it.
        SEvent end{};
        end.EventType = EET_KEY_INPUT_EVENT;
        end.KeyInput.Key = KEY_END;
        end.KeyInput.PressedDown = true;
        nameBox->OnEvent(end);
        end.KeyInput.PressedDown = false;
        nameBox->OnEvent(end);
        t = lineHeight + m;
    } else {
        Environment->setFocus(window);
    }

    // The places take the left quarter of the window, and the path bar and listing share the rest.
    // With m = 36 and a line height of 71, the path bar ends at 107 + t and the listing starts at
    // 125 + t, a gap of m / 2. The same gap separates the listing from the bottom row.
    buildPlaces(core::rect<s32>(m, m / 2 + t, (w >> 2) - m, h - 3 * m / 2 - lineHeight), m / 2, lineHeight);
    // Kept as a member, like listRect, because cd() rebuilds the path bar and the listing in the
    // same places long after the constructor has returned.
    navRect = core::rect<s32>(w >> 2, m / 2 + t, w - m, lineHeight + m + t);
    buildNavigationBar(saveMode);
    listRect = core::rect<s32>(w >> 2, 3 * m / 2 + lineHeight + t, w - m, h - 3 * m / 2 - lineHeight);
    // Both sort settings must be in place before buildFileList(), which passes them to the
    // organizer and picks the arrow icon from them.
    sortField = 0;
    sortAscending = true;
    buildFileList();
    buildBottomRow(core::rect<s32>(m, h - m - lineHeight, w - m, h - m), extraElements);

    // The GUI root holds the only reference.
    drop();
}

// The dialog was grabbed when it was created, so it needs a drop() besides its removal from the
// GUI. It goes before editBoxCallback, to which it was given a pointer. Deleting a null
// ownedCallback does nothing.
ItemSelectElement::~ItemSelectElement() {
    if (newFolderDialog) {
        newFolderDialog->remove();
        newFolderDialog->drop();
    }
    delete editBoxCallback;
    delete ownedCallback;
}

std::wstring ItemSelectElement::phrase(const std::wstring& key) const {
    return phrases->getPhrase(key, &defaultPhrases);
}

// Runs once, from the constructor; changing directory leaves this list alone. Rows are added in
// the order of getPlaces(), and OnEvent() relies on that when it uses the selected row number as
// an index into the same vector.
void ItemSelectElement::buildPlaces(const core::rect<s32>& area, s32 margin, s32 rowHeight) {
    gui::IGUIFont* font = fontOf(Environment);
    const std::wstring title = phrase(L"ItemSelectElement::PLACES");
    const s32 th = textHeight(font, title);
    gui::IGUIStaticText* heading = Environment->addStaticText(
        title.c_str(),
        core::rect<s32>(area.UpperLeftCorner.X + static_cast<s32>(0.05 * area.getWidth()),
                        area.UpperLeftCorner.Y + margin, area.LowerRightCorner.X,
                        area.UpperLeftCorner.Y + th + 2 * margin),
        false, false, window, -1, false);
    heading->setTextAlignment(gui::EGUIA_UPPERLEFT, gui::EGUIA_CENTER);
    placesList = new AggregateGUIElement(
        Environment, 1.f, 1.f, 1.f, 1.f, false, false, true, {}, {}, false, containerId, nullptr, window,
        core::rect<s32>(area.UpperLeftCorner.X, area.UpperLeftCorner.Y + th + 3 * margin, area.LowerRightCorner.X,
                        area.LowerRightCorner.Y));
    // Row height as a fraction of the area: 1.5 lines of 71 pixels in an area 600 high give about
    // 0.18. The lower limit of 1 prevents a division by zero in a tiny window.
    const float space = 1.5f * static_cast<float>(rowHeight) / static_cast<float>(std::max(area.getHeight(), 1));
    for (const IItemOrganizer::Place& place : organizer->getPlaces()) {
        auto* row = new AggregateGUIElement(Environment, space, 1.f, space, 1.f, false, true, false,
                                            {spacer(Environment, 0.05f), label(Environment, place.label, 0.9f, false)},
                                            {}, true, rowId, nullptr, nullptr, none);
        placesList->addSubElement(row);
    }
}

// Makes one button for each part of the organizer's current directory, so the organizer must
// already be in the new directory when this runs. The caller has to queue the old bar for removal
// and empty pathButtons first.
void ItemSelectElement::buildNavigationBar(bool withMkdirButton) {
    core::rect<s32> bar = navRect;
    const s32 barHeight = navRect.getHeight();
    // The new-folder button is a square of side barHeight at the right end. Taking one and a half
    // times that off the bar leaves half a button as a gap: for a height of 89 the bar loses 133
    // pixels, 89 for the button and 44 for the gap.
    if (withMkdirButton) bar.LowerRightCorner.X -= (3 * barHeight) / 2;
    navigationBar = new AggregateGUIElement(Environment, 1.f, 1.f, 1.f, 1.f, false, true, true, {}, {}, false,
                                            containerId, nullptr, window, bar);
    if (withMkdirButton) {
        auto* icon = new BeautifulGUIImage(drawer, icons ? icons->getMkdirIcon() : nullptr, Environment, 1.f, true, -1,
                                           white, nullptr, nullptr, none);
        mkdirButton = new BeautifulGUIButton(Environment, 1.f, 1.f, false, true, false, {icon}, {}, -1, nullptr, window,
                                             core::rect<s32>(navRect.LowerRightCorner.X - barHeight,
                                                             navRect.UpperLeftCorner.Y, navRect.LowerRightCorner.X,
                                                             navRect.LowerRightCorner.Y));
    } else {
        // Null also records that this browser has no such button. cd() reads it back to decide
        // whether the rebuilt bar gets one.
        mkdirButton = nullptr;
    }

    std::vector<std::string> segments;
    parseSeparatedString(segments, organizer->pwd(), "/\\", false);
    // An empty last piece is dropped by the splitter; the first one marks an absolute path.
    std::vector<std::string> kept;
    // For "/home/me" the pieces are an empty one, "home" and "me", and what is kept is "/",
    // "home", "me". Empty pieces after the first are skipped, so a doubled separator makes no
    // blank button.
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i == 0 && segments[i].empty())
            kept.push_back("/");
        else if (!segments[i].empty())
            kept.push_back(segments[i]);
    }
    gui::IGUIFont* font = fontOf(Environment);
    const char delimiter = organizer->getPathDelimeter().empty() ? '/' : organizer->getPathDelimeter()[0];
    const float width = static_cast<float>(std::max(navRect.getWidth(), 1));
    std::string directory;
    for (size_t i = 0; i < kept.size(); ++i) {
        // The path grows with each button: pieces a, b and c with the delimiter '/' give a, a/b
        // and a/b/c, so a click leads to the directory that ends at that piece.
        directory = i == 0 ? kept[i] : directory + delimiter + kept[i];
        const std::wstring text = convertUtf8ToWString(kept[i]);
        // The text's share of the full bar width plus a tenth as padding. A text of 108 pixels in
        // a width of 1080 takes 0.2.
        const float space = static_cast<float>(itemTextWidth(font, text)) / width + 0.1f;
        auto* button = new BeautifulGUIButton(Environment, space, 1.f, false, true, false,
                                              {label(Environment, text, 1.f, true)}, {}, -1, nullptr, nullptr, none);
        navigationBar->addSubElement(button);
        // OnEvent() recognises a path button by finding its pointer in this map, and takes the
        // target directory from it.
        pathButtons[button] = directory;
    }
    navigationBar->updateAbsolutePosition();
    // A long path can need more than the bar's width, so the bar is scrolled towards its end,
    // where the current directory is.
    navigationBar->setScrollPosition(1.f);
}

// Fetches the directory anew and builds the header and the rows from it. It overwrites fileList
// without removing the old one, so callers queue that first. The widths are computed from the
// texts, which lets the columns change from one directory to the next.
void ItemSelectElement::buildFileList() {
    fileList = new AggregateGUIElement(Environment, 1.f, 1.f, 1.f, 1.f, false, false, false, {}, {}, false,
                                       containerId, nullptr, window, listRect);
    // These pointers lead into the organizer's store and are good just until it lists again.
    // rowItems is refilled further down to match, and a selectedItem from an earlier listing no
    // longer applies.
    listing = organizer->ls(sortField, sortAscending);
    const std::vector<std::wstring>& labels = organizer->getItemFieldLabels();
    const size_t n = labels.size();
    const float L = static_cast<float>(std::max(listRect.getWidth(), 1));
    const float H = static_cast<float>(std::max(listRect.getHeight(), 1));
    gui::IGUIFont* font = fontOf(Environment);

    const float iconShare = static_cast<float>(lineHeight) / L;
    // No column may start out with more than an equal part of the width left beside the icon. For
    // a list 1000 wide, an icon 71 wide and three columns this is 0.929 / 3, about 0.31. The floor
    // of 0.1 takes over when there are many columns.
    const float cap = n ? std::max((1.f - iconShare) / static_cast<float>(n), 0.1f) : 0.1f;
    std::vector<float> share(n, 0.f);
    float sum = 0.f;
    for (size_t c = 0; c < n; ++c) {
        s32 widest = itemTextWidth(font, labels[c]);
        // Measures the whole listing, including files that the filter keeps out of the rows below,
        // so a hidden file's long name can still widen a column. Items may have fewer fields than
        // there are labels, hence the check.
        for (const IItemOrganizer::Item* item : listing)
            if (c < item->fields.size()) widest = std::max(widest, itemTextWidth(font, item->fields[c]));
        share[c] = std::min(cap, static_cast<float>(widest) / L + 0.1f / static_cast<float>(n));
        sum += share[c];
    }
    // The first column takes the width that is left. With an icon share of 0.071 and shares of
    // 0.310, 0.153 and 0.133, it gains 1 - 0.071 - 0.596 - 0.05 = 0.283 and ends at about 0.593.
    // The 0.05 pays for the two spacers of 0.025 around the icon in each row.
    if (n) share[0] += (1.f - iconShare - sum) - 0.05f;

    const float headerSpace = 1.25f * static_cast<float>(lineHeight) / H;
    auto* header = new AggregateGUIElement(Environment, headerSpace, 1.f, headerSpace, 1.f, false, true, false, {}, {},
                                           false, barId, nullptr, nullptr, none);
    // A button's position in this vector is its column number, which OnEvent() takes as the new
    // sort field. Pointers to the previous header must not stay in it.
    headerButtons.clear();
    for (size_t c = 0; c < n; ++c) {
        // The header has no icon cell, so its first button also covers the icon and the two
        // spacers of the rows. That keeps the later column titles above their values.
        const float b = c == 0 ? iconShare + share[0] + 0.05f : share[c];
        BeautifulGUIButton* button;
        if (c == sortField) {
            video::ITexture* arrow =
                icons ? (sortAscending ? icons->getAscendingIcon() : icons->getDescendingIcon()) : nullptr;
            // Values divided by b are shares of the whole header turned into shares of this
            // button. For b = 0.25 the left spacer takes 0.1, the label 0.72, the arrow 0.13 and
            // the right spacer 0.05, which fills the button exactly.
            button = new BeautifulGUIButton(
                Environment, b, 1.f, false, true, false,
                {spacer(Environment, 0.025f / b), label(Environment, labels[c], 0.85f - 0.0325f / b, false),
                 new BeautifulGUIImage(drawer, arrow, Environment, 0.0325f / b, true, -1, white, nullptr, nullptr, none),
                 spacer(Environment, 0.05f)},
                {}, -1, nullptr, nullptr, none);
        } else {
            button = new BeautifulGUIButton(Environment, b, 1.f, false, true, false,
                                            {spacer(Environment, 0.025f / b), label(Environment, labels[c], 0.9f, false)},
                                            {}, -1, nullptr, nullptr, none);
        }
        header->addSubElement(button);
        headerButtons.push_back(button);
    }

    const float filesSpace = 1.f - headerSpace;
    filesAggregation = new AggregateGUIElement(Environment, filesSpace, 1.f, filesSpace, 1.f, false, false, true, {},
                                               {}, false, barId, nullptr, nullptr, none);
    // Maps a visible row to its index in listing, since filtered files get no row. If the listing
    // is a folder, a.png and b.txt and the filter accepts only .txt names, rowItems holds 0 and 2,
    // and a click on row 1 means listing[2].
    rowItems.clear();
    const float rowSpace = 1.25f * static_cast<float>(lineHeight) / std::max(H - static_cast<float>(lineHeight), 1.f);
    for (size_t i = 0; i < listing.size(); ++i) {
        IItemOrganizer::Item* item = listing[i];
        // Folders skip the filter, so the user can still walk through them. A file's whole name
        // has to match, not just a part of it: the pattern "txt" would not accept "b.txt".
        if (!item->isFolder && !std::regex_match(item->name, filter)) continue;
        video::ITexture* icon = icons ? (item->isFolder ? icons->getFolderIcon() : icons->getItemIcon(*item)) : nullptr;
        auto* row = new AggregateGUIElement(Environment, rowSpace, 1.f, rowSpace, 1.f, false, true, false, {}, {}, true,
                                            rowId, nullptr, nullptr, none);
        row->addSubElement(spacer(Environment, 0.025f));
        row->addSubElement(
            new BeautifulGUIImage(drawer, icon, Environment, iconShare, true, -1, white, nullptr, nullptr, none));
        row->addSubElement(spacer(Environment, 0.025f));
        for (size_t c = 0; c < n && c < item->fields.size(); ++c)
            row->addSubElement(label(Environment, item->fields[c], share[c], c != 0));
        filesAggregation->addSubElement(row);
        rowItems.push_back(static_cast<u32>(i));
    }
    fileList->addSubElement(header);
    fileList->addSubElement(filesAggregation);
    // The list replaced by this one may have held the focus and is about to be removed, so the
    // focus moves to the new rows.
    Environment->setFocus(filesAggregation);
}

// The shares add up to the full width: 0.05 + 0.6 + 0.05 + 0.13 + 0.04 + 0.13 = 1. The caller's
// extra elements share the block of 0.6; without any, a spacer of the same size keeps the buttons
// at the right end.
void ItemSelectElement::buildBottomRow(const core::rect<s32>& area,
                                       const std::vector<IAggregatableGUIElement*>& extra) {
    auto* bottom = new AggregateGUIElement(Environment, 1.f, 1.f, 1.f, 1.f, false, true, false, {}, {}, false, barId,
                                           nullptr, window, area);
    bottom->addSubElement(spacer(Environment, 0.05f));
    if (extra.empty()) {
        bottom->addSubElement(spacer(Environment, 0.6f));
    } else {
        auto* group = new AggregateGUIElement(Environment, 0.6f, 1.f, 0.6f, 1.f, false, true, false, {}, {}, false,
                                              rowId, nullptr, nullptr, none);
        for (IAggregatableGUIElement* element : extra) group->addSubElement(element);
        bottom->addSubElement(group);
    }
    bottom->addSubElement(spacer(Environment, 0.05f));
    cancelButton = new BeautifulGUIButton(Environment, 0.13f, 1.f, false, true, false,
                                          {label(Environment, phrase(L"ItemSelectElement::CANCEL"), 1.f, true)}, {},
                                          -1, nullptr, nullptr, none);
    bottom->addSubElement(cancelButton);
    bottom->addSubElement(spacer(Environment, 0.04f));
    okButton = new BeautifulGUIButton(
        Environment, 0.13f, 1.f, false, true, false,
        {label(Environment, phrase(saveMode ? L"ItemSelectElement::SAVE" : L"ItemSelectElement::OPEN"), 1.f, true)},
        {}, -1, nullptr, nullptr, none);
    bottom->addSubElement(okButton);
}

// Hides an element now and leaves its removal to the next OnPostRender(), because removing it here
// could destroy a widget whose event handler is still running. Null is ignored, and so is an
// element already queued, since a second remove() could reach a destroyed object. The queue holds
// no reference of its own, so nothing else may remove a queued element in between.
void ItemSelectElement::queueRemoval(gui::IGUIElement* element) {
    if (!element) return;
    element->setVisible(false);
    if (std::find(pendingRemovals.begin(), pendingRemovals.end(), element) == pendingRemovals.end())
        pendingRemovals.push_back(element);
}

void ItemSelectElement::OnPostRender(u32 timeMs) {
    std::vector<gui::IGUIElement*> removals;
    // The queue is emptied before the loop, so anything queued while elements are being removed
    // lands in a fresh list for the next pass instead of changing the one being walked.
    removals.swap(pendingRemovals);
    for (gui::IGUIElement* element : removals) element->remove();
    gui::IGUIElement::OnPostRender(timeMs);
}

void ItemSelectElement::report(IItemSelectCallback::Action action, IItemOrganizer::Item* item,
                               const std::string& path) {
    if (callback) callback->OnItemSelect(action, item, path, this, organizer);
}

// Common end of the dialog for cancel, open and save. The organizer is back in its start directory
// before the callback runs, so callers must have resolved the path beforehand. The browser may be
// destroyed by the time this returns, and callers must then return without touching its members.
void ItemSelectElement::finish(IItemSelectCallback::Action action, IItemOrganizer::Item* item,
                               const std::string& path) {
    // The item is handed over as a copy: going back to the start folder lists it anew, which
    // would leave a pointer into the store dangling.
    IItemOrganizer::Item copy;
    if (item) copy = *item;
    organizer->cd(startDirectory);
    // The callback receives the browser and might remove it. This extra reference keeps the object
    // alive until the drop() at the end.
    grab();
    // The original item is tested for null here but not read, as it may already be gone. A null
    // item stays null for the callback instead of becoming an empty copy.
    report(action, item ? &copy : nullptr, path);
    // Hidden first: the engine's modal screen inside keeps the focus while it is visible.
    setVisible(false);
    gui::IGUIElement* focus = Environment->getFocus();
    // Without this the environment could keep the focus on an element that is about to leave the
    // GUI.
    if (focus && (focus == this || isMyChild(focus))) Environment->setFocus(nullptr);
    remove();
    drop();
}

void ItemSelectElement::showMessage(const std::wstring& text) {
    new CMBox(device, text, 0.75f, 0.75f, L"OK", nullptr, -1, -1, true, gui::EGUIA_UPPERLEFT, gui::EGUIA_UPPERLEFT);
}

// Takes the highlight off the selected row, if there is one. A negative row number means that
// nothing is selected.
void ItemSelectElement::deactivateSelected(AggregateGUIElement* container) {
    if (!container) return;
    const s32 r = container->getSingleSelected();
    if (r >= 0) container->getSubElement(static_cast<u32>(r))->setActive(false, true);
}

// Resolves the typed name against the organizer's current directory. If nothing exists under that
// path the dialog finishes at once; otherwise it stays open behind a yes/no box, and the answer
// comes back later as an event in OnEvent().
void ItemSelectElement::save() {
    const std::string name = nameBox ? convertWStringToUtf8String(nameBox->getText()) : std::string();
    if (name.empty()) {
        showMessage(phrase(L"ItemSelectElement::EMPTY_FILENAME"));
        return;
    }
    const std::string path = organizer->getAbsolutePath(name);
    // The name asked about is the one that would be written.
    if (organizer->doesExist(path)) {
        overwriteBox = new CMBox(device, phrase(L"ItemSelectElement::ASK_OVERWRITE"), 0.75f, 0.75f,
                                 phrase(L"ItemSelectElement::YES").c_str(), phrase(L"ItemSelectElement::NO").c_str(), -1,
                                 -1, true, gui::EGUIA_UPPERLEFT, gui::EGUIA_UPPERLEFT);
        // As a child of the browser, the box passes its yes or no event up to OnEvent(), where it
        // is recognised by this pointer.
        addChild(overwriteBox);
        // Over the browser's buttons, clear of the row of the file asked about.
        core::rect<s32> row;
        // Row i of filesAggregation belongs to listing[rowItems[i]]. The rectangle stays empty if
        // no visible row is the file in question, for instance because the filter hides it.
        for (size_t i = 0; i < rowItems.size() && filesAggregation; ++i) {
            const IItemOrganizer::Item* item = listing[rowItems[i]];
            if (!item->isFolder && organizer->getAbsolutePath(item->name) == path && i < filesAggregation->getSubElementCount())
                row = filesAggregation->getSubElement(static_cast<u32>(i))->getAbsolutePosition();
        }
        overwriteBox->placeWindowIn(AbsoluteRect, row);
        return;
    }
    finish(IItemSelectCallback::SAVE, nullptr, path);
}

void ItemSelectElement::open() {
    // Covers both -1, for no selection, and an index beyond the end of the listing. Folders do not
    // stay selected, since clicking one goes through cd(), which resets the index.
    if (selectedItem < 0 || static_cast<size_t>(selectedItem) >= listing.size()) {
        showMessage(phrase(L"ItemSelectElement::NO_SELECTION"));
        return;
    }
    IItemOrganizer::Item* item = listing[static_cast<size_t>(selectedItem)];
    // The path is resolved while the arguments are evaluated, before finish() moves the organizer
    // back to its start directory.
    finish(IItemSelectCallback::OPEN, item, organizer->getAbsolutePath(item->name));
}

// Moves the organizer and rebuilds the path bar and the listing. On failure the old widgets and
// listing stay, and the user sees a message. Pass clearPlace as true when the move did not start
// in the places list, so that a place which no longer applies loses its highlight. The path must
// not refer to a string held in pathButtons or in the listing, as both are replaced here.
bool ItemSelectElement::cd(const std::string& path, bool clearPlace) {
    // The owner is told before the directory changes, while an item it received earlier with
    // SELECT still exists.
    report(IItemSelectCallback::DESELECT, nullptr, std::string());
    selectedItem = -1;
    if (!organizer->cd(path)) {
        deactivateSelected(filesAggregation);
        showMessage(phrase(L"ItemSelectElement::UNSUCCESSFUL_CD"));
        return false;
    }
    report(IItemSelectCallback::DESELECT, nullptr, std::string());
    selectedItem = -1;
    queueRemoval(fileList);
    // Has to be read before buildNavigationBar(), which overwrites the pointer. The button is
    // queued separately from the bar because its parent is the window.
    const bool withMkdirButton = mkdirButton != nullptr;
    queueRemoval(mkdirButton);
    queueRemoval(navigationBar);
    pathButtons.clear();
    buildNavigationBar(withMkdirButton);
    buildFileList();
    if (clearPlace) deactivateSelected(placesList);
    return true;
}

// DESELECT is reported whether or not a row was highlighted.
void ItemSelectElement::clearSelection() {
    if (filesAggregation && filesAggregation->getSingleSelected() >= 0) deactivateSelected(filesAggregation);
    report(IItemSelectCallback::DESELECT, nullptr, std::string());
}

// A cancelled dialog, a null text and an empty name all end here without effect. After a
// successful mkdir() the browser enters the new folder, which also refreshes the listing.
void ItemSelectElement::onNewFolderName(const wchar_t* text, bool accepted) {
    if (!accepted) return;
    const std::string name = convertWStringToUtf8String(text ? text : L"");
    if (name.empty()) return;
    if (organizer->mkdir(name))
        cd(name, true);
    else
        showMessage(phrase(L"ItemSelectElement::MKDIR_ERROR"));
}

// Handles the GUI events of the browser's own widgets by comparing the caller with stored
// pointers, and passes the rest to the base class. Some of those pointers can be null, such as
// mkdirButton when opening, so a null caller is ruled out before the comparisons. The branches
// that may call finish() return straight afterwards.
bool ItemSelectElement::OnEvent(const SEvent& event) {
    if (event.EventType != EET_GUI_EVENT) return gui::IGUIElement::OnEvent(event);
    gui::IGUIElement* caller = event.GUIEvent.Caller;
    switch (event.GUIEvent.EventType) {
        case gui::EGET_BUTTON_CLICKED: {
            auto segment = pathButtons.find(caller);
            if (segment != pathButtons.end()) {
                // Copied because cd() clears pathButtons, which would destroy the string while it
                // is still in use.
                const std::string directory = segment->second;
                cd(directory, true);
                return true;
            }
            if (caller && caller == mkdirButton) {
                if (newFolderDialog) {
                    newFolderDialog->remove();
                    newFolderDialog->drop();
                }
                newFolderDialog = new EditBoxDialog(editBoxCallback, device, phrase(L"ItemSelectElement::MKDIR_DESC").c_str(),
                                                    phrase(L"ItemSelectElement::OK").c_str(),
                                                    phrase(L"ItemSelectElement::CANCEL").c_str(), L"", true, false,
                                                    L'\u00b7', nullptr);
                // This reference keeps the pointer usable after the dialog has closed itself. It
                // is given back when the next dialog replaces this one, or in the destructor.
                newFolderDialog->grab();
                return true;
            }
            if (caller && caller == cancelButton) {
                finish(IItemSelectCallback::CANCEL, nullptr, std::string());
                return true;
            }
            if (caller && caller == okButton) {
                if (saveMode)
                    save();
                else
                    open();
                return true;
            }
            for (size_t c = 0; c < headerButtons.size(); ++c) {
                if (caller != headerButtons[c]) continue;
                // A click on the current sort column reverses the order, and one on another column
                // starts ascending. From column 0 ascending, clicking 0 gives descending, and then
                // clicking 2 gives column 2 ascending.
                if (c == sortField) {
                    sortAscending = !sortAscending;
                } else {
                    sortField = static_cast<u32>(c);
                    sortAscending = true;
                }
                // The new list starts without a selection, and the owner hears so: the old
                // selection's index would name another item in the new order.
                if (selectedItem >= 0) {
                    selectedItem = -1;
                    report(IItemSelectCallback::DESELECT, nullptr, std::string());
                }
                queueRemoval(fileList);
                buildFileList();
                return true;
            }
            break;
        }
        case gui::EGET_LISTBOX_CHANGED:
            if (caller && caller == filesAggregation) {
                const s32 r = filesAggregation->getSingleSelected();
                // Happens when the click has taken the selection away, leaving no row to look up
                // in rowItems.
                if (r < 0 || static_cast<size_t>(r) >= rowItems.size()) {
                    selectedItem = -1;
                    report(IItemSelectCallback::DESELECT, nullptr, std::string());
                    return true;
                }
                selectedItem = static_cast<s32>(rowItems[static_cast<size_t>(r)]);
                IItemOrganizer::Item* item = listing[static_cast<size_t>(selectedItem)];
                if (item->isFolder) {
                    // Copied because entering the folder lists anew, after which the item may no
                    // longer exist.
                    const std::string name = item->name;
                    cd(name, true);
                } else {
                    // Clicking an existing file while saving offers its name for reuse; save()
                    // will then ask before overwriting it.
                    if (saveMode && nameBox) nameBox->setText(convertUtf8ToWString(item->name).c_str());
                    report(IItemSelectCallback::SELECT, item, organizer->getAbsolutePath(item));
                }
                return true;
            }
            if (caller && caller == placesList) {
                const s32 r = placesList->getSingleSelected();
                if (r >= 0 && static_cast<size_t>(r) < organizer->getPlaces().size()) {
                    const std::string path = organizer->getPlaces()[static_cast<size_t>(r)].path;
                    // Passes false so that the place just clicked keeps its highlight.
                    cd(path, false);
                }
                return true;
            }
            break;
        case gui::EGET_EDITBOX_CHANGED:
            if (caller && caller == nameBox) {
                // Once the user edits the name, it need not be that of the highlighted file any
                // more, so the row is deactivated.
                deactivateSelected(filesAggregation);
                return true;
            }
            break;
        case gui::EGET_MESSAGEBOX_YES:
            if (caller && caller == overwriteBox) {
                // Reset before finish(), since the browser may no longer exist afterwards. The
                // path is worked out again from the name box, in the directory still shown.
                overwriteBox = nullptr;
                const std::string name = nameBox ? convertWStringToUtf8String(nameBox->getText()) : std::string();
                finish(IItemSelectCallback::SAVE, nullptr, organizer->getAbsolutePath(name));
                return true;
            }
            break;
        case gui::EGET_MESSAGEBOX_NO:
            if (caller && caller == overwriteBox) {
                // The browser stays open with the name unchanged, so the user can edit it and try
                // again.
                overwriteBox = nullptr;
                return true;
            }
            break;
        default:
            break;
    }
    return gui::IGUIElement::OnEvent(event);
}

// Creates the file system organizer itself and deletes it in the destructor, so the organizer
// lives exactly as long as this callback.
EasyWindowItemSelectCallback::EasyWindowItemSelectCallback(const ItemSelectResultFunction& function)
    : function(function), organizer(new FileSystemItemOrganizer()) {}

EasyWindowItemSelectCallback::~EasyWindowItemSelectCallback() {
    delete organizer;
}

void EasyWindowItemSelectCallback::OnItemSelect(Action action, IItemOrganizer::Item* item, const std::string& path,
                                                ItemSelectElement* element, IItemOrganizer* store) {
    // Calling an empty std::function would throw, so a missing result function simply means that
    // nobody is told.
    if (function) function(action, item, path, element, store);
}

// The callback comes first because it supplies the organizer that the browser's constructor
// already uses. After adoptCallback() the browser deletes the callback, and the organizer goes
// with it. The returned pointer carries no reference for the caller, as the constructor has
// dropped its own; code that needs the element after the dialog ends must grab() it.
ItemSelectElement* createItemSelectElement(IrrlichtDevice* device, Drawer2D* drawer, const std::string& startPath,
                                           s32 containerId, s32 rowId, s32 barId, s32 unusedId, bool saveMode,
                                           const ItemSelectResultFunction& resultFunction,
                                           IItemSelectIconSource* icons, float widthFraction, float heightFraction,
                                           const ILanguagePhrases* phrases, bool modal, const std::regex& filter) {
    auto* callback = new EasyWindowItemSelectCallback(resultFunction);
    auto* element = new ItemSelectElement(device, drawer, startPath, callback->getOrganizer(), callback, containerId,
                                          rowId, barId, unusedId, saveMode, icons, {}, widthFraction, heightFraction,
                                          phrases, modal, filter);
    element->adoptCallback(callback);
    return element;
}

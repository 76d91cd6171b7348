// The package catalogue against the installed packages: what is offered, in which order, under
// which headings, and which rows come ticked.
#include <algorithm>

#include "common/TextHelpers.h"
#include "common/utf8.h"
#include "online/PackageFiles.h"
#include "online/UpdateManager.h"

namespace {

// The index headingClass returns for a prefix also picks the label from packagePrefixLabels, so
// both arrays and the loop bound of 4 must change together.
const char* const packagePrefixes[] = {"Data", "OSM", "Terrain", "Image"};
const wchar_t* const packagePrefixLabels[] = {L"Aviation Vector Charts:", L"Ground (Taxiways/Water/Landmarks/..) Charts:",
                                              L" Terrain (Relief/Mountains/Oceans):", L"Raster Charts:"};

// The heading class of a name: the first prefix it begins with, -1 for none.
int headingClass(const std::string& name) {
    for (int i = 0; i < 4; ++i)
        if (name.compare(0, std::char_traits<char>::length(packagePrefixes[i]), packagePrefixes[i]) == 0) return i;
    return -1;
}

}  // namespace

std::wstring catalogueRowText(const SubscriptionDataElement& entry) {
    std::wstring size;
    // Sizes are decimal: 99999999 bytes is still given in MB, while 100000000 is divided by 1e9
    // and given as a tenth of a GB.
    if (entry.spaceReq > 99999999) {
        size = roundToString<wchar_t>(static_cast<double>(entry.spaceReq) / 1e9, 2) + L"GB";
    } else {
        size = roundToString<wchar_t>(static_cast<double>(entry.spaceReq) / 1e6, 2) + L"MB";
    }
    return convertUtf8ToWString(entry.name) + L" ~" + size;
}

CatalogueView buildCatalogue(const std::vector<SubscriptionDataElement>& catalogue,
                             const std::vector<SubscriptionDataElement>& installed) {
    CatalogueView view;
    auto installedOf = [&](const std::string& name) -> const SubscriptionDataElement* {
        for (const SubscriptionDataElement& e : installed)
            if (e.name == name) return &e;
        return nullptr;
    };
    for (const SubscriptionDataElement& entry : catalogue) {
        const SubscriptionDataElement* have = installedOf(entry.name);
        // An installed package of the same or a newer version hides the offer: installed 5 against
        // offered 5 gives no row, against offered 6 it counts as an update.
        if (have != nullptr && static_cast<uint32_t>(have->version) >= static_cast<uint32_t>(entry.version)) continue;
        view.available.push_back(entry);
        if (have != nullptr) ++view.updates;
    }
    // Sorting must come before the rows are built, because availableListRows is filled in step
    // with available and a heading is written only where the class changes.
    std::sort(view.available.begin(), view.available.end(), isSubscriptionDataElementLess);
    int previous = -1;
    for (const SubscriptionDataElement& entry : view.available) {
        const int cls = headingClass(entry.name);
        if (cls != previous) {
            view.rows.push_back({CatalogueRow::Heading, cls >= 0 ? packagePrefixLabels[cls] : L"Other packages:", false});
            view.rows.push_back({CatalogueRow::Underline, std::wstring(), false});
            previous = cls;
        }
        const SubscriptionDataElement* have = installedOf(entry.name);
        // Older installed versions are all that passed the filter above, so updates come ticked
        // and packages not yet installed do not.
        const bool preselect = have != nullptr && static_cast<uint32_t>(have->version) < static_cast<uint32_t>(entry.version);
        view.rows.push_back({CatalogueRow::Package, catalogueRowText(entry), preselect});
        // Element i is the row of available[i]. If the first package follows a heading and its
        // underline in rows 0 and 1, its element is 2.
        view.availableListRows.push_back(static_cast<int32_t>(view.rows.size() - 1));
    }
    return view;
}


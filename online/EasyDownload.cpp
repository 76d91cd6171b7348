/*
 * Turns a fixed table of regions into package names, matches them against the available packages,
 * and walks the user from a chosen region to a set of rows to tick. offeredRegions yields items
 * holding indexes into the list it was given, so that list must keep its order while an item or a
 * running flow is in use. The flow starts with chooseRegion, then takes one answer per question.
 * Each step returns what to ask and tick, and the step marked finished ends the sequence.
 */
#include "online/EasyDownload.h"

#include <algorithm>

namespace {

struct Region {
    const wchar_t* name;
    const char* token;
    const wchar_t* description;
};

// The name is what the user sees, while the token becomes part of the package names. These are
// later compared for exact equality, so changing a token changes which catalogue entries a region
// finds.
const Region regions[] = {
        {L"Europe", "Europe", L"Aland Island, Albania, Andorra, Armenia, Austria, Azerbaijan, Belarus, Belgium, Bosnia and Herzegovina, Bulgaria, Croatia, Cyprus, Czech Republic, Denmark, Estonia, Faroe Islands, Finland, France, Georgia, Germany, Gibraltar, Greece, Guernsey, Hungary, Iceland, Ireland, Isle of Man, Italy, Jersey, Latvia, Liechtenstein, Lithuania, Luxembourg, Malta, Monaco, Montenegro, Netherlands, North Macedonia, Norway, Poland, Portugal, Moldova, Romania, San Marino, Serbia, Slovakia, Slovenia, Spain, Svalbard, Sweden, Switzerland, Turkey, Ukraine, United Kingdom, Vatican City State"},
        {L"USA", "USA", L"USA, US Minor Islands, Bermuda"},
        {L"Canada", "Canada", L"Canada, Saint Pierre and Miquelon"},
        {L"New Zealand", "NewZealand", L"New Zealand"},
        {L"Australia", "Australia", L"Australia, American Samoa, Christmas Island, Cocos (Keeling) Islands, Cook Islands, Fiji, French Polynesia, Guam, Kiribati, Marshall Islands, Micronesia, Nauru, New Caledonia, Niue, Norfolk Island, Northern Mariana Islands, Palau, Papua New Guinea, Pitcairn Islands, Samoa, Solomon Islands, Tokelau, Tonga, Tuvalu, Vanuatu, Wallis and Futuna Islands"},
        {L"Carribean", "Carribean", L"Anguilla, Antigua and Barbuda, Aruba, Bahamas, Barbados, British Virgin Islands, Cayman Islands, Cuba, Dominica, Dominican Republic, Grenada, Guadeloupe, Haiti, Jamaica, Martinique, Montserrat, Netherlands Antilles, Puerto Rico, Saint Barthelemy, Saint Kitts and Nevis, Saint Lucia, Saint Martin, Saint Vincent and the Grenadines, Trinidad and Tobago, Turks and Caicos Islands, United States Virgin Islands"},
        {L"Central America", "Central-America", L"Belize, Costa Rica, El Salvador, Guatemala, Honduras, Mexico, Nicaragua, Panama"},
        {L"East Africa", "East-Africa", L"British Indian Ocean Territory, Burundi, Comoros. Djibouti, Eritrea, Ethiopia, French Southern and Antarctic Lands, Kenya, Madagascar, Mozambique, Mauritius, Malawi, Mayotte, Reunion, Rwanda, Sudan, South Sudan, Somalia, Seychelles, Tanzania, Uganda, Zambia, Zimbabwe"},
        {L"East Asia", "East-Asia", L"China, Hongkong, Japan, North Korea, South Korea, Macau, Mongolia, Taiwan"},
        {L"Central Africa", "Central-Africa", L"Angola, Cameroon, Central African Republic, Chad, Congo, Democratic Republic of the Congo, Equatorial Guinea, Gabon, S\u00e3o Tom\u00e9 and Pr\u00edncipe"},
        {L"South America (North)", "South-America-North", L"Bolivia, Brazil, Colombia, Ecuador, French Guiana, Guyana, Peru, Suriname, Venezuela"},
        {L"South America (South)", "South-America-South", L"Argentina, Chile, Falkland Islands (Malvinas), Paraguay, Uruguay"},
        {L"North Africa", "North-Africa", L"Algeria, Egypt, Libyan Arab Jamahiriya, Morocco, Tunisia, Western Sahara"},
        {L"Russia", "Russia", L"Russia"},
        {L"Central Asia", "Central-Asia", L"Kazakhstan, Kyrgyzstan, Tajikistan, Turkmenistan, Uzbekistan"},
        {L"Southeast Asia", "Southeast-Asia", L"Brunei Darussalam, Burma, Cambodia, Indonesia, Lao People's Democratic Republic, Malaysia, Philippines, Singapore, Thailand, Timor-Leste, Vietnam"},
        {L"South Africa", "South-Africa", L"Botswana, Lesotho, Namibia, South Africa, Swaziland"},
        {L"South Asia", "South-Asia", L"Afghanistan, Bangladesh, Bhutan, India, Maldives, Nepal, Pakistan, Sri Lanka"},
        {L"West Africa", "West-Africa", L"Benin, Burkina Faso, Cape Verde, Cote d'Ivoire, Gambia, Ghana, Guinea, Guinea-Bissau, Liberia, Mali, Mauritania, Niger, Nigeria, Saint Helena, Senegal, Sierra Leone, Togo"},
        {L"West Asia", "West-Asia", L"Bahrain, Iran, Iraq, Israel, Jordan, Kuwait, Lebanon, Oman, Palestine, Qatar, Saudi Arabia, Syrian Arab Republic, United Arab Emirates, Yemen"},
};

}  // namespace

// Built once on the first call and unchanged afterwards, so the reference stays valid and a
// definitionIndex keeps meaning the same region for the whole run.
const std::vector<EasyDefinition>& easyDefinitions() {
    static const std::vector<EasyDefinition> table = [] {
        std::vector<EasyDefinition> out;
        for (const Region& r : regions) {
            const std::string token = r.token;
            // The values follow the member order of EasyDefinition: tiles, terrain, then data.
            // Europe gets Tiles-Europe, Terrain-Europe and the data list POI-All, Data-Europe,
            // OSM-Europe, Data-Rest, OSM-Rest; the first and the last two are shared by all
            // regions.
            out.push_back({r.name,
                           {"Tiles-" + token},
                           {"Terrain-" + token},
                           {"POI-All", "Data-" + token, "OSM-" + token, "Data-Rest", "OSM-Rest"},
                           r.description});
        }
        return out;
    }();
    return table;
}

std::vector<EasyItem> offeredRegions(const std::vector<SubscriptionDataElement>& available) {
    auto find = [&](const std::string& name) {
        for (size_t i = 0; i < available.size(); ++i)
            if (available[i].name == name) return static_cast<int>(i);
        return -1;
    };
    // A negative spaceReq counts as 0; cast directly to unsigned it would become a huge size and
    // spoil the sums.
    auto bytes = [&](int index) { return static_cast<uint64_t>(std::max<int64_t>(0, available[static_cast<size_t>(index)].spaceReq)); };
    std::vector<EasyItem> out;
    const std::vector<EasyDefinition>& table = easyDefinitions();
    for (size_t d = 0; d < table.size(); ++d) {
        EasyItem item;
        item.definitionIndex = static_cast<int>(d);
        bool complete = true;
        // One missing data package rules the region out, and the partly filled item is dropped
        // with it.
        for (const std::string& name : table[d].dataPackages) {
            const int i = find(name);
            if (i < 0) {
                complete = false;
                break;
            }
            item.dataPackageIndexes.push_back(i);
            item.dataSize += bytes(i);
        }
        if (!complete) continue;
        // The total begins with the data size and grows with each optional package found: data
        // 300, terrain 200 and tiles 500 give 1000, which the button shows as the upper figure.
        item.totalSize = item.dataSize;
        for (const std::string& name : table[d].terrainPackages) {
            const int i = find(name);
            // A missing terrain or tile package doesn't drop the region; its index list stays
            // empty, and questionStep then leaves out that question.
            if (i < 0) continue;
            item.terrainPackageIndexes.push_back(i);
            item.terrainSize += bytes(i);
            item.totalSize += bytes(i);
        }
        for (const std::string& name : table[d].tilePackages) {
            const int i = find(name);
            if (i < 0) continue;
            item.tilePackageIndexes.push_back(i);
            item.tileSize += bytes(i);
            item.totalSize += bytes(i);
        }
        out.push_back(item);
    }
    return out;
}

std::wstring easyButtonLabel(const EasyItem& item) {
    return easyDefinitions()[static_cast<size_t>(item.definitionIndex)].name + L" (" +
           getHumanReadableSpace<wchar_t>(static_cast<double>(item.dataSize), 1000) + L" - " +
           getHumanReadableSpace<wchar_t>(static_cast<double>(item.totalSize), 1000) + L")";
}

EasyChooserFlow::Step EasyChooserFlow::chooseRegion(const EasyItem& item) {
    // The item is copied, so the flow doesn't depend on the caller's list of regions. State 4
    // makes questionStep open with the chart-data question, also when an earlier choice was left
    // halfway.
    region = item;
    state = 4;
    Step step = questionStep();
    step.uncheckAll = true;
    return step;
}

EasyChooserFlow::Step EasyChooserFlow::answer(bool yes) {
    Step step;
    // The state still names the question being answered here, so the ticks must be picked before
    // questionStep moves it on.
    if (yes && state == 1) step.checkIndexes = region.terrainPackageIndexes;
    if (yes && state == 2) step.checkIndexes = region.tilePackageIndexes;
    // Declining the chart data goes back to choosing a region: the returned step is empty, with
    // nothing to ask or tick and finished false.
    if (!yes && state == 0) {
        state = 4;
        return step;
    }
    Step next = questionStep();
    // The ticks earned by this answer go in front of those of the next step. If yes to the tiles
    // adds index 9 and the data packages are 1 to 5, the last step carries 9, 1, 2, 3, 4, 5.
    next.checkIndexes.insert(next.checkIndexes.begin(), step.checkIndexes.begin(), step.checkIndexes.end());
    return next;
}

// Moves to the next question that applies. The tests run in sequence without else, so a question
// with no packages behind it is passed over within the same call: from state 0 without terrain,
// the tile question opens at once and the state ends at 2.
EasyChooserFlow::Step EasyChooserFlow::questionStep() {
    Step step;
    if (state == 4) {
        step.question = L"Selected Area: " + easyDefinitions()[static_cast<size_t>(region.definitionIndex)].name +
                        L"\nDo you want to download chart data for the selected area now?";
        state = 0;
        return step;
    }
    if (state == 0) {
        if (!region.terrainPackageIndexes.empty()) {
            step.question = L"Do you want to download terrain data?\n(Required for Synthetic Vision and Moving Map.)\n"
                            L"Required storage: " +
                            getHumanReadableSpace<wchar_t>(static_cast<double>(region.terrainSize), 1000);
            state = 1;
            return step;
        }
        // Setting state 1 without asking lets the tile test below run in this same call.
        state = 1;
    }
    if (state == 1) {
        if (!region.tilePackageIndexes.empty()) {
            step.question = L"Do you want to download OpenStreetMap tiles?\n(Recommended, chart layer for landscape "
                            L"details.)\nRequired storage: " +
                            getHumanReadableSpace<wchar_t>(static_cast<double>(region.tileSize), 1000);
            state = 2;
            return step;
        }
    }
    // The data packages are ticked only at the end, so refusing the first question ticks nothing,
    // while refusing both terrain and tiles still downloads the chart data.
    step.checkIndexes = region.dataPackageIndexes;
    step.finished = true;
    state = 3;
    return step;
}

#include "chart/AirportElement.h"

#include <cstring>
#include <unordered_map>

#include "chart/ElementText.h"
#include "chart/RecordReader.h"
#include "chart/RemarkExtensions.h"
#include "common/IniFile.h"

void AirportElement::write(std::ofstream& /*out*/) {}

void AirportElement::readFromBuffer(char* /*buffer*/, unsigned int& /*offset*/) {}

bool AirportElement::readRecord(const char* /*buffer*/, unsigned int& /*offset*/, unsigned int /*size*/) {
    return false;
}

namespace {
const char* const flagKeys[6] = {"Clsd", "Heli", "Prv", "Gldr", "Towered", "Military"};
}

void AirportElement::setFromIni(IniFile* ini) {
    position.longitude = elementtext::parseDouble(ini->get("", "Long"));
    position.latitude = elementtext::parseDouble(ini->get("", "Lat"));
    identifier = ini->get("", "Ident");
    name = ini->get("", "Name");
    remarks = ini->get("", "Rem");
    elevation = elementtext::parseInt(ini->get("", "Ele"));
    uint8_t* flags[6] = {&isClosed, &isHeliport, &isPrivate, &hasGliderActivity, &isTowered, &isMilitary};
    for (int i = 0; i < 6; ++i) *flags[i] = elementtext::parseInt(ini->get("", flagKeys[i])) != 0 ? 1 : 0;
    insertionNamesDirty = true;
}

void AirportElement::writeToIni(IniFile* ini) {
    ini->set("", "Type", "AIRPORT");
    ini->set("", "Long", elementtext::numberText(position.longitude));
    ini->set("", "Lat", elementtext::numberText(position.latitude));
    ini->set("", "Ident", identifier);
    ini->set("", "Name", name);
    ini->set("", "Rem", remarks);
    ini->set("", "Ele", std::to_string(elevation));
    const uint8_t flags[6] = {isClosed, isHeliport, isPrivate, hasGliderActivity, isTowered, isMilitary};
    for (int i = 0; i < 6; ++i) ini->set("", flagKeys[i], std::to_string(flags[i] != 0 ? 1 : 0));
}

void AirportElement::setDefaults() {
    position = ChartPosition();
    remarks.clear();
    identifier = "0000";
    name = "unnamed";
    elevation = -6000;
    isClosed = isHeliport = isPrivate = hasGliderActivity = isTowered = isMilitary = 0;
    insertionNamesDirty = true;
}

std::string AirportElement::createDescriptionString() {
    IniFile ini;
    writeToIni(&ini);
    return elementtext::iniText(ini);
}

std::string AirportElement::getIndicatedLabel(bool detailed, units::UnitConverter* /*converter*/) {
    if (!detailed) return identifier.empty() ? name : identifier;
    const char* kind = isHeliport ? " - Heliport" : " - Airport";
    if (!identifier.empty() && !name.empty()) return identifier + " - " + name + (isHeliport ? " - Heliport" : "");
    if (!identifier.empty()) return identifier + kind;
    return name + kind;
}

void AirportElement::recalculateInsertionNames() {
    insertionNames.clear();
    if (!identifier.empty()) insertionNames.push_back(identifier);
    if (!name.empty()) insertionNames.push_back(name);
    static const char separators[] = "\t #&'()*+,-./:;<=>[\\]_{|}~";
    for (const std::string* text : {&identifier, &name}) {
        std::string word;
        bool sawSeparator = false;
        for (char c : *text) {
            if (std::strchr(separators, c) != nullptr && c != '\0') {
                if (word.size() >= 2) insertionNames.push_back(word);
                word.clear();
                sawSeparator = true;
            } else {
                word += c;
            }
        }
        if (sawSeparator && !word.empty()) insertionNames.push_back(word);
    }
    std::unordered_map<std::string, std::string> ext;
    parseRemarksExtension(remarks, nullptr, &ext);
    for (const char* key : {"i", "g"}) {
        auto it = ext.find(key);
        if (it != ext.end()) insertionNames.push_back(it->second);
    }
    insertionNamesDirty = false;
}

int AirportElement::getTrieInsertionNameCount() {
    if (insertionNamesDirty) recalculateInsertionNames();
    return static_cast<int>(insertionNames.size());
}

std::string AirportElement::getTrieInsertionName(int index) {
    if (insertionNamesDirty) recalculateInsertionNames();
    if (index < 0 || index >= static_cast<int>(insertionNames.size())) return std::string();
    return insertionNames[static_cast<size_t>(index)];
}

void AirportElement::writeStaticData(char* out) {
    out[0] = static_cast<char>(AIRPORT & 0x3F);
    out[1] = static_cast<char>((isClosed ? 1 : 0) | (isHeliport ? 2 : 0) | (isPrivate ? 4 : 0) |
                               (hasGliderActivity ? 8 : 0) | (isTowered ? 16 : 0) | (isMilitary ? 32 : 0) |
                               (hasNoRunways ? 64 : 0));
    out[2] = 0;
}

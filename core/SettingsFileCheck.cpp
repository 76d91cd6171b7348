#include "core/SettingsFileCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>

#include "common/FileReplace.h"
#include "common/IniFile.h"
#include "common/IniIterator.h"
#include "common/utf8.h"
#include "core/Logger.h"

namespace {

// The position of the first byte of bytes[begin, end) that no settings text holds (NUL and the
// other control bytes but tab, line feed and carriage return), or npos when there is none. Bytes
// from 0x80 up are text in any encoding.
size_t firstNonTextByte(const std::string& bytes, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return i;
    }
    return std::string::npos;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

enum class SettingsLine { Blank, Header, Entry, Damaged };

// What one line (without its line feed) is: blank, a section header, a setting or comment, or
// none of these.
SettingsLine classifySettingsLine(const std::string& bytes, size_t begin, size_t end) {
    while (begin < end && isBlank(bytes[begin])) ++begin;
    while (end > begin && (bytes[end - 1] == '\r' || isBlank(bytes[end - 1]))) --end;
    if (begin == end) return SettingsLine::Blank;
    const char first = bytes[begin];
    if (first == ';' || first == '#') return SettingsLine::Entry;
    const std::string line = bytes.substr(begin, end - begin);
    if (first == '[') return line.find(']') != std::string::npos ? SettingsLine::Header : SettingsLine::Damaged;
    return line.find('=') != std::string::npos ? SettingsLine::Entry : SettingsLine::Damaged;
}

// Whether a line's first byte other than blanks opens a section header: the reader takes it as
// one, sound or not.
bool opensSection(const std::string& bytes, size_t begin, size_t end) {
    while (begin < end && isBlank(bytes[begin])) ++begin;
    return begin < end && bytes[begin] == '[';
}

// One section of a damaged text while it is read: where its text lies and what was seen of it.
struct SalvageSection {
    size_t begin = 0;
    bool global = true;
    bool content = false;  // a line other than blanks
    bool sound = true;     // every line whole and a settings line
    bool endSeen = false;  // an empty line after its last setting, or the next header
    std::string globalLines;
};

}  // namespace

std::string settingsTextDamage(const std::string& bytes) {
    if (bytes.empty()) return "the file is empty";
    const size_t bad = firstNonTextByte(bytes, 0, bytes.size());
    if (bad != std::string::npos) return "it holds bytes that are not text (at byte " + std::to_string(bad) + ")";
    size_t line = 1;
    for (size_t begin = 0; begin < bytes.size(); ++line) {
        size_t end = bytes.find('\n', begin);
        if (end == std::string::npos) end = bytes.size();
        if (classifySettingsLine(bytes, begin, end) == SettingsLine::Damaged)
            return "line " + std::to_string(line) + " is neither a section, a setting nor a comment";
        begin = end + 1;
    }
    if (bytes.back() != '\n') return "its last line has no end (the file was cut short)";
    return "";
}

bool endsAsWritten(const std::string& bytes) {
    const size_t n = bytes.size();
    return n == 0 || (n >= 2 && bytes[n - 1] == '\n' &&
                      (bytes[n - 2] == '\n' || (n >= 3 && bytes[n - 2] == '\r' && bytes[n - 3] == '\n')));
}

SettingsSalvage salvageSettingsText(const std::string& bytes) {
    SettingsSalvage result;
    std::string whole;  // the text of what is taken, in the order of the file
    SalvageSection section;
    const auto close = [&](size_t end) {
        if (!section.content) return;
        ++result.sectionsSeen;
        if (section.global) {
            if (section.globalLines.empty()) return;
            whole += section.globalLines;
        } else {
            if (!section.sound || !section.endSeen) return;
            whole.append(bytes, section.begin, end - section.begin);
            // The taken text ends at a line end: the next one starts on a line of its own.
            if (whole.back() != '\n') whole += '\n';
        }
        ++result.sectionsTaken;
    };
    for (size_t begin = 0; begin < bytes.size();) {
        const size_t feed = bytes.find('\n', begin);
        const bool ended = feed != std::string::npos;
        const size_t end = ended ? feed : bytes.size();
        const size_t next = ended ? feed + 1 : bytes.size();
        SettingsLine kind = classifySettingsLine(bytes, begin, end);
        if (firstNonTextByte(bytes, begin, end) != std::string::npos) kind = SettingsLine::Damaged;
        if (opensSection(bytes, begin, end)) {
            // A whole header ends the section before it; a damaged one may be damage running on
            // from inside that section.
            const bool header = ended && kind == SettingsLine::Header;
            if (header) section.endSeen = true;
            close(begin);
            section = SalvageSection();
            section.begin = begin;
            section.global = false;
            section.content = true;
            section.sound = header;
        } else if (kind == SettingsLine::Blank) {
            if (ended) section.endSeen = true;
        } else if ((!ended || kind == SettingsLine::Damaged) && section.endSeen && !section.global) {
            // Damage after a section's end: the section is whole, the damage lies where the next
            // one's header was.
            close(begin);
            section = SalvageSection();
            section.begin = begin;
            section.global = false;
            section.sound = false;
        } else {
            section.content = true;
            section.endSeen = false;
            if (!ended || kind == SettingsLine::Damaged)
                section.sound = false;
            else if (section.global)
                section.globalLines.append(bytes, begin, next - begin);
        }
        begin = next;
    }
    close(bytes.size());
    result.settings.setFromString(whole.c_str());
    return result;
}

namespace {

// Reads the file at path into bytes and judges it; the settings of a sound file go to sound.
SettingsInspection judgeSettingsFile(const std::string& path, std::string& bytes, IniFile& sound,
                                     const std::function<std::string(const IniFile&)>& contentDamage,
                                     bool emptyIsSound) {
    SettingsInspection result;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return result;  // nothing there
    result.state = SettingsInspection::State::Damaged;
    if (!files::readWholeFile(path, bytes)) {
        bytes.clear();
        result.damage = "the file cannot be read";
        return result;
    }
    if (!(bytes.empty() && emptyIsSound)) result.damage = settingsTextDamage(bytes);
    if (!result.damage.empty()) return result;
    IniFile read;
    read.setFromString(bytes.c_str());
    if (contentDamage) result.damage = contentDamage(read);
    if (!result.damage.empty()) return result;
    result.state = SettingsInspection::State::Sound;
    sound = read;
    return result;
}

}  // namespace

SettingsInspection inspectSettingsFile(const std::string& path, IniFile& ini,
                                       const std::function<std::string(const IniFile&)>& contentDamage) {
    std::string bytes;
    return judgeSettingsFile(path, bytes, ini, contentDamage, false);
}

void SettingsMerge::take(const std::string& section, Source from) {
    const IniFile& source = from == Source::PreviousCopy ? previous : damaged;
    if (!source.isSectionAvailable(section)) {
        settings.removeSection(section);
        sources.erase(section);
        return;
    }
    settings.setSection(section, source.getSection(section));
    sources[section] = from;
}

void SettingsMerge::setDefault(const std::string& section, const IniSectionMap& content) {
    settings.setSection(section, content);
    sources[section] = Source::Defaults;
}

namespace {

std::vector<std::string> sectionNames(const IniFile& ini) {
    std::vector<std::string> names;
    std::unique_ptr<IniIterator> it(ini.createNewIterator());
    for (; it->isSectionAvail(); it->gotoNextSection()) names.push_back(it->getCurrentSection());
    return names;
}

// The sections the damaged file lacks (whole), and the general settings it lacks, from the
// previous copy.
void fillFromPreviousCopy(SettingsMerge& merge) {
    for (const std::string& name : sectionNames(merge.previous)) {
        if (!merge.settings.isSectionAvailable(name)) {
            merge.take(name, SettingsMerge::Source::PreviousCopy);
        } else if (name.empty()) {
            for (const auto& pair : merge.previous.getSection(""))
                if (!merge.settings.isAvailable("", pair.first)) {
                    merge.settings.set("", pair.first, pair.second);
                    ++merge.generalFromPrevious;
                }
        }
    }
}

// Makes the previous copy of a sound file hold its bytes, unless it does already. Written
// through the same atomic replace, so a copy is never left half written.
void refreshPreviousCopy(const std::string& path, const std::string& bytes) {
    const std::string previous = files::previousCopyPath(path);
    std::string held;
    if (files::readWholeFile(previous, held) && held == bytes) return;
    struct stat st;
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    if (!files::replaceFileAtomically(previous, bytes, mode))
        logLine("Could not keep a copy of " + path + " as " + previous + "\n");
}

}  // namespace

SettingsRecovery recoverSettingsFile(const std::string& path, IniFile& ini, const SettingsFileRules& rules,
                                     std::time_t now) {
    SettingsRecovery result;
    std::string bytes;
    const SettingsInspection seen = judgeSettingsFile(path, bytes, ini, rules.contentDamage, rules.emptyIsSound);
    result.state = seen.state;
    result.damage = seen.damage;
    if (seen.state == SettingsInspection::State::Sound && endsAsWritten(bytes)) {
        refreshPreviousCopy(path, bytes);
        files::noteWholeFile(path);
    }
    if (seen.state != SettingsInspection::State::Damaged) return result;
    // Kept before anything is written over it.
    result.keptAs = keepDamagedFileAside(path, now);
    SettingsMerge merge;
    SettingsSalvage salvage = salvageSettingsText(bytes);
    result.sectionsSeen = salvage.sectionsSeen;
    merge.damaged = salvage.settings;
    merge.settings = salvage.settings;
    for (const std::string& name : sectionNames(merge.settings))
        merge.sources[name] = SettingsMerge::Source::DamagedFile;
    std::string previousBytes;
    const std::string previousPath = files::previousCopyPath(path);
    // Only a sound copy is read into the merge; a damaged one lends nothing.
    judgeSettingsFile(previousPath, previousBytes, merge.previous, rules.contentDamage, rules.emptyIsSound);
    fillFromPreviousCopy(merge);
    if (rules.chooseWholeParts) rules.chooseWholeParts(merge);
    const int left = rules.repair && !merge.sources.empty() ? rules.repair(merge.settings) : 0;
    // What repair left out is no longer in use; what it added are defaults.
    for (auto it = merge.sources.begin(); it != merge.sources.end();)
        it = merge.settings.isSectionAvailable(it->first) ? std::next(it) : merge.sources.erase(it);
    for (const std::string& name : sectionNames(merge.settings))
        if (merge.sources.count(name) == 0) merge.sources[name] = SettingsMerge::Source::Defaults;
    if (left < 0) return result;
    for (const auto& entry : merge.sources) {
        switch (entry.second) {
            case SettingsMerge::Source::DamagedFile:
                result.fromDamaged.push_back(entry.first);
                break;
            case SettingsMerge::Source::PreviousCopy:
                result.fromPrevious.push_back(entry.first);
                break;
            case SettingsMerge::Source::Defaults:
                result.fromDefaults.push_back(entry.first);
                break;
        }
    }
    result.generalFromPrevious = merge.generalFromPrevious;
    if (!result.fromPrevious.empty() || result.generalFromPrevious > 0) result.previousCopy = previousPath;
    result.sectionsTaken = static_cast<int>(result.fromDamaged.size() + result.fromPrevious.size());
    if (result.sectionsTaken == 0) return result;
    ini = merge.settings;
    if (result.keptAs.empty()) return result;
    result.written = ini.save(path);
    if (result.written)
        files::noteWholeFile(path);
    else
        logLine("Could not write the settings taken over from the damaged file to " + path + "\n");
    return result;
}

long countedSectionNumber(const std::string& name, char prefix) {
    if (name.size() < 2 || name[0] != prefix || (name[1] == '0' && name.size() > 2)) return -1;
    long n = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || n > (LONG_MAX - 9) / 10) return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

std::string keepDamagedFileAside(const std::string& path, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".damaged-" + stamp;
    for (int n = 1; n < 100; ++n) {
        const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
        struct stat st;
        if (::lstat(aside.c_str(), &st) == 0) continue;  // taken: an earlier damage in the same second
        if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
        return "";
    }
    return "";
}

namespace {

// The number of a counted name, a prefix without digits followed by a number as the program
// writes it ("P12", "AnalogSensor3"), with its prefix; -1 for any other name.
long countedNumberOf(const std::string& name, std::string& prefix) {
    const size_t digits = name.find_first_of("0123456789");
    if (digits == std::string::npos || digits == 0) return -1;
    const long number = countedSectionNumber(name.substr(digits - 1), name[digits - 1]);
    if (number >= 0) prefix = name.substr(0, digits);
    return number;
}

}  // namespace

std::wstring describeSections(const std::vector<std::string>& names, size_t limit) {
    // Counted names (a prefix without digits and a number written as the program writes it)
    // by prefix, each with its numbers in runs; then the rest as they are, in their order.
    std::vector<std::wstring> items;
    std::vector<std::pair<std::string, std::vector<long>>> counted;
    bool general = false;
    for (const std::string& name : names) {
        if (name.empty()) {
            general = true;
            continue;
        }
        std::string prefix;
        const long number = countedNumberOf(name, prefix);
        if (number < 0) {
            items.push_back(convertUtf8ToWString(name));
            continue;
        }
        auto group = std::find_if(counted.begin(), counted.end(), [&](const auto& g) { return g.first == prefix; });
        if (group == counted.end()) group = counted.insert(counted.end(), {prefix, {}});
        group->second.push_back(number);
    }
    std::vector<std::wstring> runs;
    std::sort(counted.begin(), counted.end());
    for (auto& group : counted) {
        std::sort(group.second.begin(), group.second.end());
        const std::wstring prefix = convertUtf8ToWString(group.first);
        for (size_t i = 0; i < group.second.size();) {
            size_t j = i;
            while (j + 1 < group.second.size() && group.second[j + 1] == group.second[j] + 1) ++j;
            std::wstring run = prefix + std::to_wstring(group.second[i]);
            if (j > i) run += L"-" + prefix + std::to_wstring(group.second[j]);
            runs.push_back(run);
            i = j + 1;
        }
    }
    runs.insert(runs.end(), items.begin(), items.end());
    if (general) runs.insert(runs.begin(), L"the general settings");
    std::wstring text;
    for (size_t i = 0; i < runs.size() && i < limit; ++i) text += (i == 0 ? L"" : L", ") + runs[i];
    if (runs.size() > limit) text += L" and " + std::to_wstring(runs.size() - limit) + L" more";
    return text;
}

namespace {

std::wstring damageHead(const std::string& path, const std::string& damage, const std::string& keptAs) {
    std::wstring text =
        L"The settings in " + convertUtf8ToWString(path) + L" were damaged: " + convertUtf8ToWString(damage) + L".\n";
    if (keptAs.empty())
        text += L"The damaged file could not be moved aside and was left where it is.\n";
    else
        text += L"The damaged file was kept as " + convertUtf8ToWString(keptAs) + L".\n";
    return text;
}

}  // namespace

std::wstring damagedSettingsNotice(const std::string& path, const std::string& damage, const std::string& keptAs) {
    return damageHead(path, damage, keptAs) + L"The default settings are in use.";
}

std::wstring damagedSettingsNotice(const std::string& path, const SettingsRecovery& recovery) {
    if (recovery.sectionsTaken <= 0) return damagedSettingsNotice(path, recovery.damage, recovery.keptAs);
    std::wstring text = damageHead(path, recovery.damage, recovery.keptAs);
    if (!recovery.fromDamaged.empty()) text += L"Taken from it: " + describeSections(recovery.fromDamaged) + L".\n";
    const std::vector<std::string>& fromPrevious = recovery.fromPrevious;
    std::wstring general;
    if (recovery.generalFromPrevious > 0 &&
        std::find(fromPrevious.begin(), fromPrevious.end(), std::string()) == fromPrevious.end())
        general = std::to_wstring(recovery.generalFromPrevious) + L" general settings it lacked";
    if (!fromPrevious.empty() || !general.empty()) {
        std::wstring list = describeSections(fromPrevious);
        if (!general.empty()) list = list.empty() ? general : general + L", " + list;
        text +=
            L"Taken from its last whole copy " + convertUtf8ToWString(recovery.previousCopy) + L": " + list + L".\n";
    }
    if (!recovery.fromDefaults.empty())
        text += L"Set to their defaults: " + describeSections(recovery.fromDefaults) + L".\n";
    return text + L"Everything else has its default settings.";
}

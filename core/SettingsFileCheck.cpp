#include "core/SettingsFileCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "common/FileReplace.h"
#include "common/IniFile.h"
#include "common/utf8.h"
#include "core/Logger.h"

namespace {

// The length of the UTF-8 sequence starting at bytes[i], or 0 when it is broken.
size_t utf8SequenceLength(const std::string& bytes, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    if (lead < 0x80)
        return 1;
    else if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    else
        return 0;  // a continuation byte without a lead, an overlong lead or one past U+10FFFF
    if (i + length > bytes.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return length;
}

// The position of the first byte of bytes[begin, end) that is not text (a control byte other than
// tab, line feed and carriage return, or broken UTF-8), or npos when there is none.
size_t firstNonTextByte(const std::string& bytes, size_t begin, size_t end) {
    for (size_t i = begin; i < end;) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return i;
        const size_t length = utf8SequenceLength(bytes, i);
        if (length == 0 || i + length > end) return i;
        i += length;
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
    return "";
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

SettingsRecovery recoverSettingsFile(const std::string& path, IniFile& ini, const SettingsFileRules& rules,
                                     std::time_t now) {
    SettingsRecovery result;
    std::string bytes;
    const SettingsInspection seen = judgeSettingsFile(path, bytes, ini, rules.contentDamage, rules.emptyIsSound);
    result.state = seen.state;
    result.damage = seen.damage;
    if (seen.state != SettingsInspection::State::Damaged) return result;
    // Kept before anything is written over it.
    result.keptAs = keepDamagedFileAside(path, now);
    SettingsSalvage salvage = salvageSettingsText(bytes);
    result.sectionsSeen = salvage.sectionsSeen;
    int taken = salvage.sectionsTaken;
    if (taken > 0 && rules.repair) {
        const int left = rules.repair(salvage.settings);
        taken = left < 0 ? 0 : std::max(0, taken - left);
    }
    result.sectionsTaken = taken;
    if (taken == 0) return result;
    ini = salvage.settings;
    if (result.keptAs.empty()) return result;
    result.written = ini.save(path);
    if (!result.written) logLine("Could not write the settings taken over from the damaged file to " + path + "\n");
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

std::wstring damagedSettingsNotice(const std::string& path, const std::string& damage, const std::string& keptAs,
                                   int sectionsTaken, int sectionsSeen) {
    std::wstring text =
        L"The settings in " + convertUtf8ToWString(path) + L" were damaged: " + convertUtf8ToWString(damage) + L".\n";
    if (keptAs.empty())
        text += L"The damaged file could not be moved aside and was left where it is.\n";
    else
        text += L"The damaged file was kept as " + convertUtf8ToWString(keptAs) + L".\n";
    if (sectionsTaken <= 0) return text + L"The default settings are in use.";
    return text + L"What could be read whole of it was taken over (" + std::to_wstring(sectionsTaken) + L" of " +
           std::to_wstring(std::max(sectionsTaken, sectionsSeen)) +
           L" sections); everything else has its default settings.";
}

std::wstring damagedSettingsNotice(const std::string& path, const SettingsRecovery& recovery) {
    return damagedSettingsNotice(path, recovery.damage, recovery.keptAs, recovery.sectionsTaken,
                                 recovery.sectionsSeen);
}

#include "core/SettingsFileCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/FileReplace.h"
#include "common/IniFile.h"
#include "common/utf8.h"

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

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whether one line (without its line feed) is a section header, a setting, a comment or blank.
bool isSettingsLine(const std::string& bytes, size_t begin, size_t end) {
    while (begin < end && isBlank(bytes[begin])) ++begin;
    while (end > begin && (bytes[end - 1] == '\r' || isBlank(bytes[end - 1]))) --end;
    if (begin == end) return true;
    const char first = bytes[begin];
    if (first == ';' || first == '#') return true;
    const std::string line = bytes.substr(begin, end - begin);
    if (first == '[') return line.find(']') != std::string::npos;
    return line.find('=') != std::string::npos;
}

}  // namespace

std::string settingsTextDamage(const std::string& bytes) {
    if (bytes.empty()) return "the file is empty";
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
            return "it holds bytes that are not text (at byte " + std::to_string(i) + ")";
        const size_t length = utf8SequenceLength(bytes, i);
        if (length == 0) return "it holds bytes that are not text (at byte " + std::to_string(i) + ")";
        i += length;
    }
    size_t line = 1;
    for (size_t begin = 0; begin < bytes.size(); ++line) {
        size_t end = bytes.find('\n', begin);
        if (end == std::string::npos) end = bytes.size();
        if (!isSettingsLine(bytes, begin, end))
            return "line " + std::to_string(line) + " is neither a section, a setting nor a comment";
        begin = end + 1;
    }
    return "";
}

SettingsInspection inspectSettingsFile(const std::string& path, IniFile& ini,
                                       const std::function<std::string(const IniFile&)>& contentDamage) {
    SettingsInspection result;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return result;  // nothing there
    result.state = SettingsInspection::State::Damaged;
    std::string bytes;
    if (!files::readWholeFile(path, bytes)) {
        result.damage = "the file cannot be read";
        return result;
    }
    result.damage = settingsTextDamage(bytes);
    if (!result.damage.empty()) return result;
    IniFile read;
    read.setFromString(bytes.c_str());
    if (contentDamage) result.damage = contentDamage(read);
    if (!result.damage.empty()) return result;
    result.state = SettingsInspection::State::Sound;
    ini = read;
    return result;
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

std::wstring damagedSettingsNotice(const std::string& path, const std::string& damage, const std::string& keptAs) {
    std::wstring text =
        L"The settings in " + convertUtf8ToWString(path) + L" were damaged: " + convertUtf8ToWString(damage) + L".\n";
    if (keptAs.empty())
        text += L"The damaged file could not be moved aside and was left where it is.\n";
    else
        text += L"The damaged file was kept as " + convertUtf8ToWString(keptAs) + L".\n";
    return text + L"The default settings are in use.";
}

/*
 * Reads one folder at a time into a pair of parallel arrays, items and sizes, and hands out sorted
 * pointers to them. cd() turns a path into its canonical form and passes it to list(), which alone
 * refills both arrays and moves currentDirectory; ls() then sorts pointers without rereading the
 * disk. Pointers from ls() therefore last only until the next successful cd(). The visible texts
 * are made during the read, while labels come from setLanguage() and can change without a new
 * listing.
 */
#include "gui/FileSystemItemOrganizer.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "common/ConstantLanguagePhrases.h"
#include "common/utf8.h"

namespace {

const ConstantLanguagePhrases defaultPhrases({
    {L"File::NAME", L"Name"},
    {L"File::SIZE", L"Size"},
    {L"File::MODIFICATION", L"Modified"},
    {L"Place::HOME", L"Home"},
    {L"Place::ROOT", L"/"},
    {L"Place::DOCUMENTS", L"Documents"},
    {L"Place::DOWNLOADS", L"Downloads"},
});

const std::vector<char> delimeter = {'/'};

std::string workingDirectory() {
    std::vector<char> buffer(PATH_MAX);
    // getcwd() reports ERANGE when the path does not fit, so the buffer doubles until it does; on
    // other errors, such as a deleted working directory, the root stands in.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// HOME wins over the account entry, even when set to an empty text. The entry's strings lie inside
// buffer, so the path has to be copied into the returned string before buffer goes out of scope.
std::string homeDirectory() {
    if (const char* home = std::getenv("HOME")) return home;
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return std::string();
}

}  // namespace

// The limits are multiples of 1024 but the divisors are powers of 1000, so a unit changes at about
// 0.10 of the next one: 102399 bytes give 102.40KB, 102400 give 0.10MB. The classic locale keeps
// the decimal point a dot whatever the user's settings.
std::wstring itemSizeText(uint64_t bytes) {
    const double s = static_cast<double>(bytes);
    double value;
    const wchar_t* unit;
    if (bytes < 102400ull) {
        value = s / 1000.0;
        unit = L"KB";
    } else if (bytes < 104857600ull) {
        value = s / 1000000.0;
        unit = L"MB";
    } else {
        value = s / 1000000000.0;
        unit = L"GB";
    }
    std::wostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(2) << value << unit;
    return out.str();
}

// Year first and zero-padded, so that comparing the texts also orders the times, which ls() relies
// on: 2024-03-09 07:05 comes before 2024-11-01 00:00. A time that localtime_r() cannot convert
// gives an empty text.
std::wstring itemTimeText(int64_t secondsSinceEpoch) {
    const time_t t = static_cast<time_t>(secondsSinceEpoch);
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr) return std::wstring();
    char text[64];
    std::snprintf(text, sizeof(text), "%d-%02d-%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return convertUtf8ToWString(text);
}

FileSystemItemOrganizer::FileSystemItemOrganizer(const std::string& startDirectory)
    : fieldKeys{L"File::NAME", L"File::SIZE", L"File::MODIFICATION"},
      fieldLabels(3),
      placeKeys{L"Place::HOME", L"Place::ROOT"} {
    // places and placeKeys are matched by position in setLanguage(), so both must keep the same
    // order, and the places must exist before the labels are set.
    places.push_back({L"", homeDirectory()});
    places.push_back({L"", "/"});
    // The user's collation, else the usual English one, else plain code order.
    for (const char* name : {"", "en_US.UTF-8"}) {
        try {
            // The constructor of std::locale throws for a name the system does not know, which
            // moves the loop on to the next candidate.
            collation = std::locale(name);
            hasCollation = true;
            break;
        } catch (const std::exception&) {
        }
    }
    setLanguage(&defaultPhrases);
    // Must be set before cd(), which joins a relative startDirectory to it.
    currentDirectory = workingDirectory();
    if (startDirectory.empty() || !cd(startDirectory)) list(currentDirectory);
}

FileSystemItemOrganizer::~FileSystemItemOrganizer() = default;

const std::vector<char>& FileSystemItemOrganizer::getPathDelimeter() const {
    return delimeter;
}

std::string FileSystemItemOrganizer::resolve(const std::string& path) const {
    if (!path.empty() && path[0] == '/') return path;
    return currentDirectory + "/" + path;
}

std::string FileSystemItemOrganizer::getAbsolutePath(const std::string& name) const {
    return currentDirectory + "/" + name;
}

bool FileSystemItemOrganizer::doesExist(const std::string& path) const {
    if (path.empty()) return false;
    struct stat st;
    // A dangling link counts too: something of that name is there.
    return lstat(resolve(path).c_str(), &st) == 0;
}

// A null table selects the built-in English phrases. Only labels change here; items already listed
// keep their texts.
void FileSystemItemOrganizer::setLanguage(const ILanguagePhrases* phrases) {
    const ILanguagePhrases* table = phrases ? phrases : &defaultPhrases;
    for (size_t i = 0; i < fieldKeys.size(); ++i) fieldLabels[i] = table->getPhrase(fieldKeys[i], &defaultPhrases);
    for (size_t i = 0; i < places.size() && i < placeKeys.size(); ++i)
        places[i].label = table->getPhrase(placeKeys[i], &defaultPhrases);
}

bool FileSystemItemOrganizer::cd(const std::string& path) {
    if (path.empty()) return false;
    // realpath() follows links and removes dot segments, so currentDirectory stays canonical after
    // browsing up and down. It fails for a path that does not exist; for a plain file it succeeds,
    // and list() then refuses it. The result is allocated with malloc() and is ours to free.
    char* resolved = realpath(resolve(path).c_str(), nullptr);
    if (!resolved) return false;
    const std::string directory = resolved;
    std::free(resolved);
    return list(directory);
}

bool FileSystemItemOrganizer::mkdir(const std::string& path) {
    if (path.empty()) return false;
    // Creates the last path component only: a missing parent or an existing name gives false. The
    // process's umask may take further bits from 0770.
    return ::mkdir(resolve(path).c_str(), 0770) == 0;
}

bool FileSystemItemOrganizer::list(const std::string& directory) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) return false;
    // Nothing is touched until the folder is open, so a failed cd() keeps the old listing and path
    // together.
    currentDirectory = directory;
    items.clear();
    sizes.clear();
    const int fd = dirfd(dir);
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.empty()) continue;
        if (name[0] == '/') name.erase(0, 1);
        if (name.empty() || name == "." || name == "..") continue;
        struct stat st;
        uint64_t size = 0;
        int64_t modified = 0;
        // Only a fallback for entries whose stat fails; file systems may leave d_type unknown, so
        // the mode replaces it when available.
        bool isFolder = entry->d_type == DT_DIR;
        // Flag 0 follows links, so a link to a folder is listed as a folder. A dangling link fails
        // here but is still listed, with size 0 and the epoch as its time.
        if (fstatat(fd, name.c_str(), &st, 0) != 0) {
            // Saved first, since writing to the stream may change errno.
            const int error = errno;
            std::cerr << "stat64 error (" << error << "): " << std::strerror(error) << std::endl;
        } else {
            size = static_cast<uint64_t>(st.st_size);
            modified = static_cast<int64_t>(st.st_mtime);
            isFolder = S_ISDIR(st.st_mode);
        }
        Item item;
        item.isFolder = isFolder;
        item.name = name;
        item.fields = {convertUtf8ToWString(name), isFolder ? std::wstring() : itemSizeText(size),
                       itemTimeText(modified)};
        // The index ties the item to its entry in sizes, so the two push_back calls must stay
        // paired.
        item.index = static_cast<uint32_t>(items.size());
        items.push_back(std::move(item));
        sizes.push_back(size);
    }
    closedir(dir);
    return true;
}

bool FileSystemItemOrganizer::collateLess(const std::wstring& a, const std::wstring& b) const {
    if (!hasCollation) return a < b;
    const auto& facet = std::use_facet<std::collate<wchar_t>>(collation);
    return facet.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size()) < 0;
}

std::vector<IItemOrganizer::Item*> FileSystemItemOrganizer::ls(uint32_t field, bool ascending) {
    std::vector<Item*> out;
    out.reserve(items.size());
    for (Item& item : items) out.push_back(&item);
    // An unknown field number sorts by name.
    if (field >= fieldKeys.size()) field = NAME;
    if (field == SIZE) {
        std::sort(out.begin(), out.end(), [&](const Item* a, const Item* b) {
            // Folders come first in both directions; ascending applies only within each group.
            if (a->isFolder != b->isFolder) return a->isFolder;
            const uint64_t sa = sizes[a->index];
            const uint64_t sb = sizes[b->index];
            if (sa != sb) return ascending ? sa < sb : sb < sa;
            // Equal sizes fall back to the name, in ascending order even when sizes descend.
            return collateLess(a->fields[NAME], b->fields[NAME]);
        });
    } else {
        std::sort(out.begin(), out.end(), [&](const Item* a, const Item* b) {
            if (a->isFolder != b->isFolder) return a->isFolder;
            // Descending swaps the arguments instead of negating the result: equal texts must
            // compare as not less either way, or std::sort would get an invalid ordering.
            return ascending ? collateLess(a->fields[field], b->fields[field])
                             : collateLess(b->fields[field], a->fields[field]);
        });
    }
    return out;
}

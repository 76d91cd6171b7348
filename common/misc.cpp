#include "common/misc.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <ostream>

void runForAllFiles(const std::string& folder, const std::function<void(const std::string&)>& function,
                    bool recursive) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const std::string prefix = (!folder.empty() && folder.back() == '/') ? folder : folder + "/";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = prefix + name;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isFolder = ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder) {
            if (recursive) runForAllFiles(path, function, true);
        } else {
            function(path);
        }
    }
    ::closedir(dir);
}

std::ostream& hex_dump(std::ostream& stream, const void* data, std::size_t length, bool withText) {
    if (data == nullptr) return stream;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const char oldFill = stream.fill();
    const std::ios_base::fmtflags oldFlags = stream.flags();

    auto writeText = [&](std::size_t lineStart, std::size_t count) {
        stream << " | ";
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char c = bytes[lineStart + i];
            stream << (std::isprint(c) ? static_cast<char>(c) : '.');
        }
    };

    stream << std::hex;
    std::size_t i = 0;
    for (; i < length; ++i) {
        stream.width(2);
        stream.fill('0');
        stream << static_cast<unsigned>(bytes[i]) << ' ';
        if (i % 8 == 7) {
            if (withText) writeText(i - 7, 8);
            stream << '\n';
        }
    }
    const std::size_t rest = length % 8;
    if (rest != 0) {
        if (withText) {
            for (std::size_t k = rest; k < 8; ++k) stream << "   ";
            writeText(length - rest, rest);
        }
        stream << '\n';
    }

    stream.fill(oldFill);
    stream.flags(oldFlags);
    return stream;
}

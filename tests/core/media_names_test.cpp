// Every media file the program asks for is in media/: the names the code spells out ("media/..."
// literals, and the skin's icon names, which it looks up in media/ itself), the pictures the
// screen definitions (media/GUI/*.gui) name, and the pictures and pages the AML pages under
// media/ link to. A name asked for and missing makes the engine log an error at every start and
// leaves an empty spot where the picture belongs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = testpaths::sourceDir();

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool hasExtension(const std::string& name) {
    const std::string last = fs::path(name).filename().string();
    return last.find('.') != std::string::npos && last.back() != '.';
}

// A name that can only be a file: letters, digits and "_-./", ending in an extension. Texts with
// placeholders ("media/<name>" in a comment) or folders ("media/doc") are not file names.
bool isPlainFileName(const std::string& name) {
    static const std::regex plain("[A-Za-z0-9_./-]+");
    return std::regex_match(name, plain) && hasExtension(name);
}

// A name the program asks for, and where it was asked.
struct Asked {
    fs::path file;
    std::string askedIn;
};

// The program's sources: every folder of the tree but the tests, the generators (which write
// media) and build folders.
std::vector<fs::path> programSources() {
    std::vector<fs::path> sources;
    for (auto it = fs::recursive_directory_iterator(kRoot); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), kRoot);
        const std::string top = relative.begin()->string();
        if (it->is_directory() && (top == "tests" || top == "media" || top == "data" || top.rfind("build", 0) == 0 ||
                                   top[0] == '.' || relative == fs::path("tools/gen"))) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string extension = it->path().extension().string();
        if (it->is_regular_file() && (extension == ".cpp" || extension == ".h")) sources.push_back(it->path());
    }
    return sources;
}

std::vector<Asked> namesInCode() {
    std::vector<Asked> asked;
    static const std::regex mediaLiteral("\"(media/[^\"\\\\]*)\"");
    static const std::regex bareIcon("\"([A-Za-z0-9_]+\\.png)\"");
    for (const fs::path& source : programSources()) {
        const std::string text = readFile(source);
        const std::string where = fs::relative(source, kRoot).string();
        for (std::sregex_iterator m(text.begin(), text.end(), mediaLiteral), end; m != end; ++m)
            if (isPlainFileName((*m)[1])) asked.push_back({kRoot / (*m)[1].str(), where});
        // The skin names its icons without the folder and looks them up in media/.
        if (where == "gui/SkinStyles.cpp")
            for (std::sregex_iterator m(text.begin(), text.end(), bareIcon), end; m != end; ++m)
                asked.push_back({kRoot / "media" / (*m)[1].str(), where});
    }
    return asked;
}

// Values of the screen definitions that name a file: a picture or a page, taken from media/ unless
// they start with it.
std::vector<Asked> namesInScreenDefinitions() {
    std::vector<Asked> asked;
    static const std::regex fileValue("^[^=\\n]*=\\s*(\\S+\\.(png|jpg|jpeg|bmp|tga|gui|aml|hti))\\s*$",
                                      std::regex::icase | std::regex::multiline);
    for (const auto& entry : fs::directory_iterator(kRoot / "media/GUI")) {
        if (entry.path().extension() != ".gui") continue;
        const std::string text = readFile(entry.path());
        const std::string where = fs::relative(entry.path(), kRoot).string();
        for (std::sregex_iterator m(text.begin(), text.end(), fileValue), end; m != end; ++m) {
            const std::string name = (*m)[1];
            asked.push_back({name.rfind("media/", 0) == 0 ? kRoot / name : kRoot / "media" / name, where});
        }
    }
    return asked;
}

// Pictures (src) and linked pages (href) of the AML pages, relative to the page's folder; links
// to the web are not files of ours.
std::vector<Asked> namesInAmlPages() {
    std::vector<Asked> asked;
    static const std::regex fileAttribute("\\b(src|href)\\s*=\\s*\"([^\"]*)\"");
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / "media")) {
        if (entry.path().extension() != ".aml") continue;
        const std::string text = readFile(entry.path());
        const std::string where = fs::relative(entry.path(), kRoot).string();
        for (std::sregex_iterator m(text.begin(), text.end(), fileAttribute), end; m != end; ++m) {
            const std::string name = (*m)[2];
            if (name.empty() || name.find("://") != std::string::npos) continue;
            asked.push_back({name[0] == '/' ? fs::path(name) : entry.path().parent_path() / name, where});
        }
    }
    return asked;
}

TEST(MediaNames, EveryMediaFileTheProgramAsksForExists) {
    const std::vector<Asked> code = namesInCode();
    // The scan finds what it should: names the start-up asks for.
    std::set<std::string> found;
    for (const Asked& a : code) found.insert(fs::relative(a.file, kRoot).string());
    for (const char* known : {"media/warning.png", "media/loading2.png", "media/gear.png", "media/menu.png"})
        EXPECT_TRUE(found.count(known)) << known << " is not found in the sources";

    std::vector<Asked> all = code;
    for (const std::vector<Asked>& more : {namesInScreenDefinitions(), namesInAmlPages()})
        all.insert(all.end(), more.begin(), more.end());
    for (const Asked& a : all)
        EXPECT_TRUE(fs::is_regular_file(a.file)) << fs::relative(a.file, kRoot).string() << ", asked for in "
                                                 << a.askedIn;
}

}  // namespace

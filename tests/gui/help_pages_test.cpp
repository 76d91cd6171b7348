// The committed help pages: each parses to a page, its links and pictures resolve inside the help
// folder, every page can be reached from the contents, and every page the program asks for exists.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "EngineInput.h"
#include "HyperTextKit.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// The same folder serves the directory scan in committedPages() and every Document built below, so
// a page that is listed and a page that is opened come from one place.
std::string helpFolder() {
    return testpaths::sourceDir() + "/media/doc/";
}

// The scan does not descend, so the set holds bare file names. A link or a request must match one
// exactly: "sub/x.hti" would not be found. A missing folder makes the iterator throw, which fails
// the test.
std::set<std::string> committedPages() {
    std::set<std::string> pages;
    for (const auto& entry : fs::directory_iterator(helpFolder()))
        if (entry.path().extension() == ".hti") pages.insert(entry.path().filename().string());
    return pages;
}

TEST(HelpPages, EveryPageParsesAndItsLinksAndPicturesResolve) {
    NullDevice engine;
    const std::set<std::string> pages = committedPages();
    // Without this check an empty folder would skip the loop, and the walk below would start from
    // a page that does not exist.
    ASSERT_TRUE(pages.count("index.hti"));
    std::set<std::string> reached{"index.hti"};
    std::vector<std::string> toVisit{"index.hti"};
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        // A fresh Document for each page keeps its history and current file apart from the page
        // before. It must outlive the figure pointers collected below, which point into its tree.
        Document doc(engine.device, page, helpFolder().c_str());
        ASSERT_EQ(doc.getCurrentFile(), page);
        ASSERT_NE(doc.getRoot(), nullptr) << "the page does not parse";
        std::string text;
        htkit::texts(doc.getRoot(), text);
        EXPECT_GT(text.size(), 100u) << "hardly any text";
        std::vector<std::string> links;
        std::vector<const FigureElement*> figures;
        htkit::references(doc.getRoot(), links, figures);
        for (const std::string& link : links) EXPECT_TRUE(pages.count(link)) << "link to " << link;
        for (const FigureElement* figure : figures) EXPECT_NE(figure->getTexture(), nullptr) << figure->getFileName();
        if (page != "index.hti") {
            EXPECT_TRUE(std::count(links.begin(), links.end(), "index.hti")) << "no way back";
        }
    }
    // Every page can be reached from the contents.
    NullDevice walker;
    // Depth-first walk. insert().second is true only the first time a name is seen, so the links
    // back to the contents do not make it run forever.
    while (!toVisit.empty()) {
        Document doc(walker.device, toVisit.back(), helpFolder().c_str());
        toVisit.pop_back();
        std::vector<std::string> links;
        std::vector<const FigureElement*> figures;
        htkit::references(doc.getRoot(), links, figures);
        for (const std::string& link : links)
            if (reached.insert(link).second) toVisit.push_back(link);
    }
    // Equality works both ways: a page missing from the left side is linked from nowhere
    // reachable, an extra one is a link without a file.
    EXPECT_EQ(reached, pages);
}

TEST(HelpPages, EveryPageTheProgramOpensIsCommitted) {
    const std::set<std::string> pages = committedPages();
    std::set<std::string> asked;
    // An explicit iterator, because disable_recursion_pending() below has to be called on it.
    for (auto it = fs::recursive_directory_iterator(testpaths::sourceDir()); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::directory_entry& entry = *it;
        const fs::path& p = entry.path();
        const std::string relative = p.lexically_relative(testpaths::sourceDir()).string();
        // The first path component. For a file directly in the source folder find() gives npos,
        // and the whole name is taken.
        const std::string top = relative.substr(0, relative.find('/'));
        // Tests must stay out of the scan: their quoted page names, such as "missing.hti", would
        // count as pages the program opens. The "build" comparison is a prefix match, so
        // "build-debug" is skipped too.
        if (top == "tests" || top.rfind("build", 0) == 0 || top == "bench" || top == "fuzz" || top == "media" ||
            top.rfind(".", 0) == 0) {
            if (entry.is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (!entry.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
        std::ifstream in(p);
        std::stringstream content;
        content << in.rdbuf();
        const std::string source = content.str();
        // Quoted names ending in ".hti": "Forwarding.hti".
        for (std::size_t end = source.find(".hti\""); end != std::string::npos; end = source.find(".hti\"", end + 1)) {
            std::size_t begin = end;
            // Walks back over the characters of a file name. The cast is needed because isalnum is
            // undefined for negative char values.
            while (begin > 0 && (std::isalnum(static_cast<unsigned char>(source[begin - 1])) ||
                                 std::strchr("_./-", source[begin - 1]) != nullptr))
                --begin;
            // Drops a bare ".hti" literal, where begin equals end, and text such as "see
            // Forwarding.hti", where the walk stops at a space instead of the opening quote.
            if (begin == 0 || begin == end || source[begin - 1] != '"') continue;
            // The 4 adds ".hti" itself: for "Forwarding.hti" end is begin + 10, so 14 characters
            // are taken.
            const std::string page = source.substr(begin, end + 4 - begin);
            asked.insert(page);
            EXPECT_TRUE(pages.count(page)) << relative << " opens " << page << ", which is not in media/doc";
        }
    }
    // The screens with a Help button that exist today.
    for (const char* page : {"Forwarding.hti", "Calibration.hti", "CustomSensorSetup.hti", "PanelSetup.hti"})
        EXPECT_TRUE(asked.count(page)) << page;
}

}  // namespace

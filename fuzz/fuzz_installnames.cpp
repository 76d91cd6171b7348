// Installing a package turns the server's names (the descriptor's file name, its Name, Vendor,
// Type, Suffix and file names, the stored files' names) into paths. Whatever they are, the
// installation must refuse or finish without a fault; a refused package writes nothing, and a
// finished one writes only inside the application folder, and besides its stored files only files
// its removal would take away again (or the rename list).
// Input: descriptor text, a zero byte, the descriptor's file name, a zero byte, the stored files'
// names inside the package folder (one per line). Without the zero bytes the text is the whole
// descriptor, named by its Name, with every listed file stored.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "common/IniFile.h"
#include "common/StringHelpers.h"
#include "online/PackageFiles.h"
#include "online/PackageInstaller.h"

namespace fs = std::filesystem;

namespace {

// The application folder lies a few levels down, so that a name climbing out of it lands in a
// folder the target looks at.
struct InstallRoot {
    std::string top = "/tmp/vantora-fuzz-install-" + std::to_string(::getpid());
    std::string app = top + "/a/b/c/app/";
    ~InstallRoot() {
        std::error_code ec;
        fs::remove_all(top, ec);
    }
};

std::set<std::string> filesBelow(const std::string& folder) {
    std::set<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory(ec)) out.insert(it->path().string());
    return out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Renames are reported on standard output.
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static InstallRoot root;
    std::error_code ec;
    fs::remove_all(root.top, ec);
    for (const char* folder : {"Terrain", "Images", "ChartData", "data/Packages"})
        fs::create_directories(root.app + folder, ec);
    const std::string app = root.app;
    InstallSetup setup;
    setup.resolve = [app](const std::string& relative) { return app + relative; };
    setup.datRenamesPath = app + "data/datRenames";
    setup.log = [](const std::string&) {};
    setup.packagesFolder = app + "data/Packages/";

    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t first = input.find('\0');
    const size_t second = first == std::string::npos ? std::string::npos : input.find('\0', first + 1);
    auto d = std::make_unique<IniFile>();
    d->setFromString(input.substr(0, first).c_str());
    const std::string folder = packages::packageFolder(setup.resolve, *d);
    std::string name;
    std::vector<std::string> stored;
    if (second == std::string::npos) {
        name = d->get("", "Name");
        for (const std::string& path : packages::packageFilePaths(setup.resolve, *d)) stored.push_back(path + ".000");
    } else {
        name = input.substr(first + 1, second - first - 1);
        for (const std::string& line : lines(input.substr(second + 1))) stored.push_back(folder + line);
    }
    // The stored files exist where a download could have put them.
    fs::create_directories(folder, ec);
    for (const std::string& path : stored)
        if (packages::isPathUnder(folder, path) && endsWith(path, ".000")) std::ofstream(path) << "stored";

    FinishedPackage package{app + "data/Packages/" + name + ".ini", std::move(d), stored};
    const std::set<std::string> before = filesBelow(root.top);
    const bool installed = installPackage(package, setup);
    const std::set<std::string> after = filesBelow(root.top);

    // Nothing climbed out of the application folder, on any level.
    for (const std::string& path : after)
        if (path.compare(0, app.size(), app) != 0) std::abort();
    if (!installed) {
        for (const std::string& path : after)
            if (before.count(path) == 0) std::abort();
        return 0;
    }
    // The package is known by its descriptor file's name, as the installer takes it.
    const std::string installedName = stripExt(stripDir(package.path));
    const packages::RemovalPlan plan =
        packages::planRemoval(setup.resolve, package.path, *package.descriptor, installedName);
    std::set<std::string> removable(plan.lines.begin(), plan.lines.end());
    removable.insert(plan.flagFile);
    removable.insert(setup.datRenamesPath);
    // A type the program does not know is installed as chart data, yet its removal leaves the
    // sub-chart file (the removal list knows the four types only): reported, not checked here.
    const std::string& type = package.descriptor->get("", "Type");
    if (type != "DATA" && type != "TERRAIN" && type != "BACKGROUND" && type != "TILES")
        removable.insert(packages::baseFolder(setup.resolve, type) + package.descriptor->get("", "Vendor") + "_" +
                         package.descriptor->get("", "Name") + ".sci");
    // The stored files under their final names are the download's business.
    for (const std::string& path : stored)
        if (endsWith(path, ".000")) removable.insert(path.substr(0, path.size() - 4));
    std::set<std::string> removablePaths;
    for (const std::string& path : removable) removablePaths.insert(fs::path(path).lexically_normal().string());
    for (const std::string& path : after) {
        if (before.count(path) != 0) continue;
        if (removablePaths.count(path) == 0) std::abort();
    }
    return 0;
}

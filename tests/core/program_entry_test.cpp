// Start-up decisions of the program entry: application folder, command line, desktop settings
// and the window size derived from the desktop.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ProgramEntry.h"
#include "TempDir.h"

struct AppHomeCase {
    const char* cwd;
    const char* program;
    const char* expected;
};

class AppHome : public testing::TestWithParam<AppHomeCase> {};

TEST_P(AppHome, FolderOfTheProgram) {
    const AppHomeCase& c = GetParam();
    EXPECT_EQ(appHomePathFrom(c.cwd, c.program), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, AppHome,
                         testing::Values(AppHomeCase{"/home/u", "/opt/app/prog", "/opt/app/"},
                                         AppHomeCase{"/home/u", "bin/prog", "/home/u/bin/"},
                                         AppHomeCase{"/home/u", "./prog", "/home/u/"},
                                         AppHomeCase{"/home/u", "prog", "/home/u/"},
                                         AppHomeCase{"/home/u/", "./build/prog", "/home/u/build/"},
                                         AppHomeCase{"/home/u", ".\\win\\prog", "/home/u/win\\"},
                                         AppHomeCase{"/", "prog", "/"}, AppHomeCase{"/home/u", "", "/home/u/"}));

// A large block comes from the system and goes back to it when freed, however large the blocks
// freed before it were (the allocator's own limit would have grown past it).
// The program sets the limit at its start, on a heap that holds nothing yet. The allocator takes
// even a large block from the free end of its heap when that is big enough, so after other tests
// freed their memory a block could come from there: the check runs in a process of its own (the
// test program started again for this test alone), on a heap as fresh as the program's.
static int largeBlocksGoBackToTheSystem() {
    if (!keepLargeBlocksOutOfTheHeap()) return 2;
    // A render target's worth, freed: by default the limit would now stand at 16 MiB.
    // Written to through a volatile pointer, so that no compiler leaves the blocks out.
    char* volatile target = static_cast<char*>(std::malloc(16u << 20));
    if (target == nullptr) return 3;
    target[0] = 1;
    std::free(target);
    for (const std::size_t bytes : {std::size_t{kLargeBlockBytes}, std::size_t{4u << 20}}) {
        const std::size_t before = mallinfo2().hblkhd;
        char* volatile block = static_cast<char*>(std::malloc(bytes));
        if (block == nullptr) return 3;
        block[0] = 1;
        if (mallinfo2().hblkhd < before + bytes) {
            std::fprintf(stderr, "a block of %zu bytes was not taken from the system\n", bytes);
            return 4;
        }
        std::free(block);
        if (mallinfo2().hblkhd != before) {
            std::fprintf(stderr, "a block of %zu bytes was not handed back\n", bytes);
            return 5;
        }
    }
    return 0;
}

TEST(LargeBlocks, GoBackToTheSystemWhenFreed) {
    // The sanitizers' allocator stands in for the C library's; it keeps no such limit.
    if (dlsym(RTLD_DEFAULT, "__asan_init") != nullptr || dlsym(RTLD_DEFAULT, "__tsan_init") != nullptr)
        GTEST_SKIP() << "the C library's allocator is not the one in use";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(largeBlocksGoBackToTheSystem()), testing::ExitedWithCode(0), "");
}

TEST(AppHome, UsesTheWorkingDirectory) {
    const std::string home = getAppHomePathFromArgV0("cockpit");
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home.back(), '/');
    EXPECT_EQ(home.front(), '/');
}

struct CommandLineCase {
    std::vector<const char*> args;  // without the program name
    CommandLine::Form form;
    int width;
    int height;
    bool fullscreen;
};

class CommandLineForms : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineForms, Table) {
    const CommandLineCase& c = GetParam();
    std::vector<const char*> argv{"./cockpit"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const CommandLine result = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(result.form, c.form);
    if (c.form == CommandLine::Form::FromArguments) {
        EXPECT_EQ(result.width, c.width);
        EXPECT_EQ(result.height, c.height);
        EXPECT_EQ(result.fullscreen, c.fullscreen);
    }
    if (c.form == CommandLine::Form::Usage) {
        EXPECT_EQ(result.message, usageText("./cockpit"));
    }
    if (c.form == CommandLine::Form::BadSize) {
        EXPECT_NE(result.message.find(usageText("./cockpit")), std::string::npos) << result.message;
    }
}

using F = CommandLine::Form;
INSTANTIATE_TEST_SUITE_P(Table, CommandLineForms,
                         testing::Values(CommandLineCase{{}, F::FromConfig, 0, 0, false},
                                         CommandLineCase{{"1024", "600"}, F::FromArguments, 1024, 600, false},
                                         CommandLineCase{{"1024", "600", "1"}, F::FromArguments, 1024, 600, true},
                                         CommandLineCase{{"1024", "600", "0"}, F::FromArguments, 1024, 600, false},
                                         CommandLineCase{{"1024", "600", "7"}, F::FromArguments, 1024, 600, true},
                                         CommandLineCase{{"1024", "600", "yes"}, F::FromArguments, 1024, 600, false},
                                         CommandLineCase{{"800px", "480"}, F::FromArguments, 800, 480, false},
                                         CommandLineCase{{"1024"}, F::Usage, 0, 0, false},
                                         CommandLineCase{{"1024", "600", "1", "x"}, F::Usage, 0, 0, false},
                                         CommandLineCase{{"a", "b", "c", "d", "e"}, F::Usage, 0, 0, false},
                                         CommandLineCase{{"0", "600"}, F::BadSize, 0, 0, false},
                                         CommandLineCase{{"1024", "0"}, F::BadSize, 0, 0, false},
                                         CommandLineCase{{"wide", "600"}, F::BadSize, 0, 0, false},
                                         CommandLineCase{{"-1024", "600"}, F::BadSize, 0, 0, false},
                                         CommandLineCase{{"1024", "99999999999999999999"}, F::BadSize, 0, 0, false}));

TEST(CommandLineForms, UsageNamesTheProgramTwice) {
    EXPECT_EQ(usageText("/x/cockpit"),
              "Usage: /x/cockpit without parameters or /x/cockpit <resolution width> "
              "<resolution height> [<fullscreen 0|1 (optional)>]\n");
}

struct DesktopCase {
    unsigned w, h;
    bool fullscreen;
    unsigned expectedW, expectedH;
};

class WindowSize : public testing::TestWithParam<DesktopCase> {};

TEST_P(WindowSize, Largest16by9InsideNinetyPercent) {
    const DesktopCase& c = GetParam();
    const PixelSize size = windowSizeForDesktop(PixelSize{c.w, c.h}, c.fullscreen);
    EXPECT_EQ(size.width, c.expectedW);
    EXPECT_EQ(size.height, c.expectedH);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowSize,
    testing::Values(DesktopCase{1920, 1080, false, 1728, 972}, DesktopCase{1280, 1024, false, 1152, 648},
                    DesktopCase{1366, 768, false, 1228, 691}, DesktopCase{1280, 720, false, 1152, 648},
                    DesktopCase{1920, 1080, true, 1920, 1080}, DesktopCase{1280, 1024, true, 1280, 1024}));

struct ConfigCase {
    const char* text;  // nullptr: no file
    bool fullscreen, mipmaps, desktopOpenGL;
};

class DesktopConfigFile : public testing::TestWithParam<ConfigCase> {};

TEST_P(DesktopConfigFile, KeysAreExactAndCaseSensitive) {
    const ConfigCase& c = GetParam();
    TempDir dir;
    if (c.text) dir.write("desktopConfig.ini", c.text);
    const DesktopConfig config = readDesktopConfig(dir.path() + "/");
    EXPECT_EQ(config.fullscreen, c.fullscreen);
    EXPECT_EQ(config.mipmaps, c.mipmaps);
    EXPECT_EQ(config.desktopOpenGL, c.desktopOpenGL);
}

INSTANTIATE_TEST_SUITE_P(Table, DesktopConfigFile,
                         testing::Values(ConfigCase{nullptr, false, true, false},
                                         ConfigCase{"fullscreen=yes\ndriver=gl\n", true, true, true},
                                         ConfigCase{"fullscreen=Yes\nmipmaps=no\n", false, false, false},
                                         ConfigCase{"driver=GL\nmipmaps=No\n", false, true, false},
                                         ConfigCase{"[other]\nfullscreen=yes\n", false, true, false}));

TEST(Multisampling, OffOnlyWhereASoftwareRasteriserDraws) {
    struct Case {
        const char* renderer;
        bool software;
    };
    const Case cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                          {"softpipe", true},
                          {"Software Rasterizer", true},
                          {"Mesa DRI swrast", true},
                          {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                          {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
                          {"", false}};  // not known: as asked
    for (const Case& c : cases) {
        EXPECT_EQ(isSoftwareRasteriser(c.renderer), c.software) << c.renderer;
        irr::SIrrlichtCreationParameters params = cockpitDeviceParameters({1280, 720}, false);
        ASSERT_EQ(params.AntiAlias, 16);
        const std::string notice = fitMultisamplingToRenderer(params, c.renderer);
        EXPECT_EQ(params.AntiAlias, c.software ? 0 : 16) << c.renderer;
        EXPECT_EQ(notice.empty(), !c.software) << c.renderer;
        if (c.software) {
            EXPECT_NE(notice.find(c.renderer), std::string::npos) << notice;
            EXPECT_EQ(notice.find('\n'), notice.size() - 1) << "one line: " << notice;
        }
    }
}

namespace program_entry_test {
// Mesa's DRI driver keeps what it allocated in its own globals. Closing the connection unloads it,
// and the leak check at the program's end then finds those blocks referenced by nothing. Keeping
// the driver loaded for the rest of the test program leaves them reachable, as they are in a
// running cockpit.
int keepDriverLoaded(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
        dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
}  // namespace program_entry_test

TEST(Multisampling, TheRendererIsReadOnTheHeldConnection) {
    const DisplayConnection display;
    if (!display.isOpen()) {
        EXPECT_EQ(display.openGLRenderer(), "");
        return;
    }
    // The suite runs under Xvfb, whose OpenGL is Mesa's software rasteriser; asking twice
    // shows the throw-away context leaves the connection as it was.
    const std::string renderer = display.openGLRenderer();
    dl_iterate_phdr(program_entry_test::keepDriverLoaded, nullptr);
    EXPECT_FALSE(renderer.empty());
    EXPECT_EQ(display.openGLRenderer(), renderer);
    EXPECT_GT(display.screenSize().width, 0u);
}

TEST(DesktopSize, NeverZero) {
    // Virtual X servers report no video modes; the X screen size (the suite's 1280 x 720 Xvfb)
    // or, without any display, 1280 x 720 stands in.
    const DisplayConnection display;
    const PixelSize size = queryDesktopSize(display);
    EXPECT_GT(size.width, 0u);
    EXPECT_GT(size.height, 0u);
    if (!std::getenv("DISPLAY")) {
        EXPECT_EQ(size.width, 1280u);
        EXPECT_EQ(size.height, 720u);
    }
}

struct FitCase {
    PixelSize wanted, screen, opened;
    bool cut;
};

TEST(WindowFit, EachSideIsCutToTheScreen) {
    const FitCase cases[] = {{{99999, 99999}, {1280, 720}, {1280, 720}, true},
                             {{2000, 500}, {1280, 720}, {1280, 500}, true},
                             {{800, 900}, {1280, 720}, {800, 720}, true},
                             {{1280, 720}, {1280, 720}, {1280, 720}, false},
                             {{1024, 600}, {1280, 720}, {1024, 600}, false},
                             // An unknown screen cuts nothing.
                             {{99999, 99999}, {0, 0}, {99999, 99999}, false}};
    for (const FitCase& c : cases) {
        const FittedWindow fitted = fitWindowToScreen(c.wanted, c.screen);
        EXPECT_EQ(fitted.size.width, c.opened.width) << c.wanted.width << "x" << c.wanted.height;
        EXPECT_EQ(fitted.size.height, c.opened.height) << c.wanted.width << "x" << c.wanted.height;
        EXPECT_EQ(fitted.cut, c.cut) << c.wanted.width << "x" << c.wanted.height;
    }
    EXPECT_EQ(windowCutNotice({99999, 99999}, {1280, 720}, {1280, 720}),
              "The window size 99999x99999 is larger than the screen (1280x720); opening 1280x720 instead.\n");
}

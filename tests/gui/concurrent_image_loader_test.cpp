// The background image loader on the null device: images written by the test are decoded on the
// loader thread and handed over, in order, by update() on the test's thread.
#include <IImage.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/ConcurrentImageLoader.h"
#include "TempDir.h"
#include "common/timing.h"

namespace {

using irr::core::dimension2d;
using irr::video::IImage;
using irr::video::ITexture;

// Members are initialised in declaration order, so device must stay above driver, which is derived
// from it. A null device leaves driver null, and the fatal check in SetUp then keeps the test body
// from running.
struct LoaderFixture : testing::Test {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, dimension2d<irr::u32>(640, 480));
    irr::video::IVideoDriver* driver = device ? device->getVideoDriver() : nullptr;
    TempDir dir;

    void SetUp() override { ASSERT_NE(device, nullptr); }
    // Runs after the test body has returned, so the loaders, which are locals there, are gone
    // before the device is dropped. It also runs when SetUp failed, hence the null check.
    void TearDown() override {
        if (device) device->drop();
    }

    // Writes a width x height image of one colour and returns its full path.
    std::string writeImage(const std::string& name, irr::u32 width, irr::u32 height, irr::u32 colour = 0xFF336699) {
        // The image belongs to this function until the drop below. The engine picks the file
        // format from the extension of name, so "a.png" and "c.jpg" give different encodings.
        IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, dimension2d<irr::u32>(width, height));
        image->fill(irr::video::SColor(colour));
        const std::string path = dir / name;
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // returning a string cannot do, and it would skip the drop.
        EXPECT_TRUE(driver->writeImageToFile(image, path.c_str()));
        image->drop();
        return path;
    }

    // Calls update() until done() holds; polls because the loader thread has no signal of its own.
    static bool pump(ConcurrentImageLoader& loader, const std::function<bool()>& done) {
        // A loader that never delivers ends in a failed test after ten seconds instead of a hang.
        // The steady clock is used directly, so the wait also ends when a test has replaced the
        // program's clock.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            loader.update();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Callers wrap the result in ASSERT_TRUE, so a timeout stops the test before it reads
        // results that never came.
        return false;
    }
};

TEST_F(LoaderFixture, DeliversImagesInRequestOrderOnTheUpdatingThread) {
    // The widths 3, 5 and 7 identify the images; a failed load is recorded as 0, which matches
    // none of them.
    const std::string paths[] = {writeImage("a.png", 3, 1), writeImage("b.png", 5, 2), writeImage("c.jpg", 7, 4)};
    const irr::io::path workingDirectory = device->getFileSystem()->getWorkingDirectory();
    ConcurrentImageLoader loader(device);
    std::vector<irr::u32> widths;
    std::vector<std::thread::id> threads;
    for (const std::string& path : paths) {
        // The callback captures widths and threads by reference although both are destroyed before
        // loader. That holds because the loader's destructor calls no pending callback, which
        // DestructionWithWorkPendingCallsNothingAndReturns checks.
        loader.loadImage(path, [&](IImage* image) {
            threads.push_back(std::this_thread::get_id());
            widths.push_back(image ? image->getDimension().Width : 0);
            if (image) image->drop();
        });
    }
    EXPECT_TRUE(widths.empty());  // nothing before update()
    ASSERT_TRUE(pump(loader, [&] { return widths.size() == 3; }));
    EXPECT_EQ(widths, (std::vector<irr::u32>{3, 5, 7}));
    for (const std::thread::id& id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    // Each callback once: later updates call nothing.
    loader.update();
    EXPECT_EQ(widths.size(), 3u);
    EXPECT_EQ(device->getFileSystem()->getWorkingDirectory(), workingDirectory);
}

TEST_F(LoaderFixture, DecodesJpegFilesWhateverTheirName) {
    const std::string jpeg = writeImage("photo.jpg", 24, 10, 0xFF2040C0);
    // The same JPEG bytes under a PNG name: the decoder has to be chosen by content for this one
    // to load.
    const std::string renamed = dir.write("photo-named.png", TempDir::read(jpeg));
    ConcurrentImageLoader loader(device);
    // The callbacks keep the images instead of dropping them, so each reference is released at the
    // end of the checking loop.
    std::vector<IImage*> images;
    for (const std::string& path : {jpeg, renamed})
        loader.loadImage(path, [&](IImage* image) { images.push_back(image); });
    ASSERT_TRUE(pump(loader, [&] { return images.size() == 2; }));
    for (IImage* image : images) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getDimension(), (dimension2d<irr::u32>(24, 10)));
        // Lossy: close to the colour written.
        const irr::video::SColor c = image->getPixel(12, 5);
        EXPECT_NEAR(c.getRed(), 0x20, 8);
        EXPECT_NEAR(c.getGreen(), 0x40, 8);
        EXPECT_NEAR(c.getBlue(), 0xC0, 8);
        // JPEG stores no alpha, so the decoder must fill it in as fully opaque; unlike the colours
        // this is exact.
        EXPECT_EQ(c.getAlpha(), 255u);
        image->drop();
    }
}

TEST_F(LoaderFixture, LeavesTheProgramClockAlone) {
    // A manual clock moves when slept on; an idle loader thread must not move it.
    ManualClock clock(5000000);
    ScopedClock scoped(clock);
    const std::string path = writeImage("a.png", 2, 2);
    {
        // The inner block destroys the loader before the clock is read, so the thread's shutdown
        // is covered by the check as well as its idle and decoding time.
        ConcurrentImageLoader loader(device);
        bool done = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a few idle passes
        loader.loadImage(path, [&](IImage* image) {
            done = true;
            if (image) image->drop();
        });
        ASSERT_TRUE(pump(loader, [&] { return done; }));
    }
    EXPECT_EQ(getMicroSecs(), 5000000u);
}

TEST_F(LoaderFixture, ACallbackMayQueueTheNextRequest) {
    const std::string path = writeImage("a.png", 2, 2);
    ConcurrentImageLoader loader(device);
    int delivered = 0;
    // A named std::function, because a lambda cannot refer to itself. Deliveries 1 and 2 each
    // queue another request from inside update(), and delivery 3 stops the chain, so the loader
    // must accept new requests while it is handing results over.
    std::function<void(IImage*)> again = [&](IImage* image) {
        if (image) image->drop();
        if (++delivered < 3) loader.loadImage(path, again);
    };
    loader.loadImage(path, again);
    ASSERT_TRUE(pump(loader, [&] { return delivered == 3; }));
}

TEST_F(LoaderFixture, UnreadableFilesAndOtherFormatsGiveNull) {
    const std::string valid = TempDir::read(writeImage("valid.png", 16, 16));
    const std::string validJpeg = TempDir::read(writeImage("valid.jpg", 64, 64));
    std::string hugePng = valid;
    // The width follows the 8-byte signature, the 4-byte chunk length and the 4-byte chunk type,
    // so it starts at byte 16, high byte first: 0x000186A0 is 100000. The explicit length 4 is
    // needed because the literal begins with a zero byte.
    hugePng.replace(16, 4, std::string("\x00\x01\x86\xA0", 4));  // claims a width of 100000
    // In garbage.jpg the space after \xE0 ends the hex escape; without it the b of "broken" would
    // be read as another hex digit.
    const std::pair<const char*, std::string> files[] = {
        {"missing.png", ""},  // not written
        {"empty.png", ""},
        {"garbage.png", "this is not an image at all"},
        {"truncated.png", valid.substr(0, valid.size() / 2)},
        {"garbage.jpg", "\xFF\xD8\xFF\xE0 broken"},
        {"truncated.jpg", validJpeg.substr(0, validJpeg.size() / 2)},
        {"header-only.jpg", validJpeg.substr(0, 200)},
        {"one-byte.jpg", "x"},
        {"jpeg-inside.png", validJpeg.substr(0, validJpeg.size() - 300)},
        {"garbage.bmp", "BM broken header"},
        {"huge.png", hugePng},
        // Only the tile formats are read; the engine's readers of the others trust their headers.
        {"valid.bmp", TempDir::read(writeImage("valid.bmp", 4, 4))},
        {"garbage.tga", std::string(40, '\x7F')},
    };
    std::vector<std::string> paths;
    for (const auto& file : files) {
        // Missing and empty files have the same contents in the table; the name decides that the
        // first only gets a path.
        if (std::string(file.first) == "missing.png") {
            paths.push_back(dir / file.first);
        } else {
            paths.push_back(dir.write(file.first, file.second));
        }
    }
    const irr::u32 textures = driver->getTextureCount();
    ConcurrentImageLoader loader(device);
    std::vector<std::string> images, texturesMade;
    size_t imageCalls = 0, textureCalls = 0;
    for (const std::string& path : paths) {
        // path is copied into the callback, so each result is reported under its own file whenever
        // it arrives.
        loader.loadImage(path, [&, path](IImage* image) {
            ++imageCalls;
            if (image) {
                images.push_back(path);
                image->drop();
            }
        });
        loader.loadTexture(path, [&, path](ITexture* texture) {
            ++textureCalls;
            if (texture) texturesMade.push_back(path);
        });
    }
    EXPECT_EQ(textureCalls, 0u);  // a missing file is reported by update(), not at once
    // Every file is requested twice, as image and as texture, so the 13 files must produce 26
    // callbacks; a failure has to be reported, not swallowed.
    ASSERT_TRUE(pump(loader, [&] { return imageCalls == paths.size() && textureCalls == paths.size(); }));
    // The streamed front() is evaluated only when the expectation fails, that is when the vector
    // has an element.
    EXPECT_TRUE(images.empty()) << images.front();
    EXPECT_TRUE(texturesMade.empty()) << texturesMade.front();
    EXPECT_EQ(driver->getTextureCount(), textures);
}

TEST_F(LoaderFixture, ALoadedNameReusesItsTexture) {
    const std::string path = writeImage("tile.png", 8, 4);
    ConcurrentImageLoader loader(device);
    const irr::u32 before = driver->getTextureCount();

    // Two requests before either is decoded still end with one texture.
    std::vector<ITexture*> got;
    // Neither request can find a finished texture when it is made, so the second must pick up the
    // first one's texture at delivery.
    for (int i = 0; i < 2; ++i) loader.loadTexture(path, [&](ITexture* texture) { got.push_back(texture); });
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(pump(loader, [&] { return got.size() == 2; }));
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[1], got[0]);
    EXPECT_EQ(driver->getTextureCount(), before + 1);
    EXPECT_EQ(driver->findTexture(path.c_str()), got[0]);  // named by the absolute path

    // Gives the spelling "sub/../tile.png" a directory to step through.
    dir.write("sub/other.png", "");

    // Later requests, also spelled differently, get it before loadTexture returns.
    for (const std::string& spelling : {path, dir / "sub/../tile.png", dir / "./tile.png"}) {
        // Reset for each spelling and checked with no update() in between, so only a callback made
        // inside loadTexture can set it.
        ITexture* again = nullptr;
        loader.loadTexture(spelling, [&](ITexture* texture) { again = texture; });
        EXPECT_EQ(again, got[0]) << spelling;
    }
    EXPECT_EQ(driver->getTextureCount(), before + 1);
}

TEST_F(LoaderFixture, ATextureAlreadyCachedUnderTheGivenNameIsHandedOverAtOnce) {
    IImage* image = driver->createImage(irr::video::ECF_A8R8G8B8, dimension2d<irr::u32>(2, 2));
    // The name is no file path, so the lookup has to try it as given. The driver keeps the
    // texture; only the image reference is dropped here.
    ITexture* made = driver->addTexture("generated-in-memory", image);
    image->drop();
    ConcurrentImageLoader loader(device);
    ITexture* got = nullptr;
    loader.loadTexture("generated-in-memory", [&](ITexture* texture) { got = texture; });
    EXPECT_EQ(got, made);
}

TEST_F(LoaderFixture, DestructionWithWorkPendingCallsNothingAndReturns) {
    const std::string small = writeImage("small.png", 4, 4);
    const std::string large = writeImage("large.png", 512, 512);
    // Declared outside the block so that a callback made during the loader's destruction would
    // still count safely into it.
    int calls = 0;
    {
        ConcurrentImageLoader loader(device);
        // Make sure the thread runs, then leave decoded, decoding and queued requests behind.
        bool ready = false;
        loader.loadImage(small, [&](IImage* image) {
            ready = true;
            if (image) image->drop();
        });
        ASSERT_TRUE(pump(loader, [&] { return ready; }));
        // Queues 80 requests, large and small images in turn plus textures whose files do not
        // exist. No update() follows, so none may be delivered, not even the missing files.
        for (int i = 0; i < 40; ++i) {
            loader.loadImage(i % 2 ? small : large, [&](IImage* image) {
                ++calls;
                if (image) image->drop();
            });
            loader.loadTexture(dir / ("t" + std::to_string(i)), [&](ITexture*) { ++calls; });
        }
    }
    // Images decoded for discarded requests are released (the leak checker of sanitizer builds
    // sees the rest).
    EXPECT_EQ(calls, 0);
}

TEST_F(LoaderFixture, RequestsWithoutCallbackAreIgnored) {
    const std::string path = writeImage("a.png", 2, 2);
    ConcurrentImageLoader loader(device);
    loader.loadImage(path, nullptr);
    loader.loadTexture(path, nullptr);
    bool done = false;
    // Serves as an end marker: results come in request order, so once it is delivered the two
    // requests before it have had their turn.
    loader.loadImage(path, [&](IImage* image) {
        done = true;
        if (image) image->drop();
    });
    ASSERT_TRUE(pump(loader, [&] { return done; }));
    // A texture would be registered under this path, so null shows that the request without a
    // callback was not carried out.
    EXPECT_EQ(driver->findTexture(path.c_str()), nullptr);
}

}  // namespace

#include "gui/ConcurrentImageLoader.h"

#include <irrlicht.h>
#include <jpeglib.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csetjmp>
#include <limits>
#include <list>
#include <mutex>
#include <vector>

#include "common/ByteReader.h"
#include "common/Threading.h"

namespace {

// Image files come from outside (chart packages, tile servers), and the engine's readers trust
// them: its JPEG reader runs past its buffer on a truncated file, its BMP reader believes any
// header. So only the two tile formats are decoded: PNG by the engine after a check of the header
// (libpng itself stops cleanly at a short file), JPEG here with libjpeg's own memory source,
// which ends a short file cleanly. Anything else is a failure.

// Larger images would not make a texture anyway; refusing them avoids giant allocations.
constexpr unsigned kMaxImageSide = 16384;

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Warnings of a damaged file are reported by the null result, not by lines on stderr.
void jpegQuiet(j_common_ptr) {}

// Only plain data lives between setjmp and longjmp, so nothing is skipped that needs destroying.
irr::video::IImage* decodeJpeg(irr::video::IVideoDriver* driver, const unsigned char* data, unsigned long size) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.output_message = jpegQuiet;
    irr::video::IImage* volatile image = nullptr;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        if (image) image->drop();
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_width == 0 || info.output_height == 0 || info.output_width > kMaxImageSide ||
        info.output_height > kMaxImageSide || info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    image = driver->createImage(irr::video::ECF_R8G8B8,
                                irr::core::dimension2d<irr::u32>(info.output_width, info.output_height));
    if (!image) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    unsigned char* pixels = static_cast<unsigned char*>(image->lock());
    const irr::u32 pitch = image->getPitch();
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + static_cast<size_t>(info.output_scanline) * pitch;
        jpeg_read_scanlines(&info, &row, 1);
    }
    image->unlock();
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return image;
}

// A PNG signature followed by a header chunk whose size the engine's reader can hold: it would
// otherwise allocate whatever the header claims.
bool isPng(const std::vector<unsigned char>& bytes) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 24 || !std::equal(signature, signature + 8, bytes.begin())) return false;
    if (!std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) return false;
    ByteReader header(bytes.data(), bytes.size());
    const irr::u32 width = header.be<uint32_t>(16);
    const irr::u32 height = header.be<uint32_t>(20);
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide;
}

}  // namespace

struct ConcurrentImageLoaderPrivate {
    struct LoadInfo {
        std::string path;
        std::function<void(irr::video::IImage*)> callback;
        irr::video::IImage* image = nullptr;  // one reference, until the callback receives it
    };

    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    unsigned long thread = 0;
    bool threadStarted = false;
    std::mutex mutex;              // guards stop, requests and finished
    std::condition_variable wake;  // a request was queued or stop was set
    bool stop = false;
    std::list<LoadInfo> requests;
    std::list<LoadInfo> finished;

    static void* threadMainWrapper(void* self) {
        static_cast<ConcurrentImageLoaderPrivate*>(self)->threadMain();
        return nullptr;
    }

    void threadMain() {
        std::list<LoadInfo> working;  // the batch of this pass; the loader thread's alone
        for (;;) {
            bool stopping;
            {
                std::lock_guard<std::mutex> lock(mutex);
                stopping = stop;
                finished.splice(finished.end(), working);
                working.splice(working.end(), requests);
            }
            if (working.empty()) {
                // Waits on the real clock, not the program's time base: a test's manual clock
                // advances when slept on, and this thread must not move it. A request or the
                // stop wakes it early.
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop || !requests.empty(); });
            } else {
                for (LoadInfo& info : working) decode(info);
            }
            if (stopping) {
                discard(working);
                return;
            }
        }
    }

    void decode(LoadInfo& info) const {
        info.image = nullptr;
        if (!driver) return;
        std::vector<unsigned char> bytes;
        if (!readFile(info.path, bytes)) return;
        // Chosen by content, not by name: a name could send a file to a reader of another format.
        if (isPng(bytes)) {
            irr::io::IReadFile* file = device->getFileSystem()->createMemoryReadFile(
                bytes.data(), static_cast<irr::s32>(bytes.size()), "image.png");
            if (!file) return;
            info.image = driver->createImageFromFile(file);
            file->drop();
        } else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
            info.image = decodeJpeg(driver, bytes.data(), bytes.size());
        }
    }

    bool readFile(const std::string& path, std::vector<unsigned char>& bytes) const {
        irr::io::IReadFile* file = device->getFileSystem()->createAndOpenFile(path.c_str());
        if (!file) return false;
        const long size = file->getSize();
        // A folder opened as a file reports a giant size.
        bool ok = size > 0 && size <= std::numeric_limits<irr::s32>::max();
        if (ok) {
            bytes.resize(static_cast<size_t>(size));
            ok = file->read(bytes.data(), static_cast<irr::u32>(size)) == static_cast<irr::s32>(size);
        }
        file->drop();
        return ok;
    }

    static void discard(std::list<LoadInfo>& entries) {
        for (LoadInfo& info : entries) {
            if (info.image) info.image->drop();
        }
        entries.clear();
    }

    std::string absolutePath(const std::string& path) const {
        if (!device) return path;
        return device->getFileSystem()->getAbsolutePath(path.c_str()).c_str();
    }
};

ConcurrentImageLoader::ConcurrentImageLoader(irr::IrrlichtDevice* device) : d(new ConcurrentImageLoaderPrivate) {
    d->device = device;
    d->driver = device ? device->getVideoDriver() : nullptr;
    d->threadStarted = createThread(d->thread, &ConcurrentImageLoaderPrivate::threadMainWrapper, d, true, -1);
}

ConcurrentImageLoader::~ConcurrentImageLoader() {
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stop = true;
    }
    d->wake.notify_one();
    if (d->threadStarted) pthread_join(static_cast<pthread_t>(d->thread), nullptr);
    ConcurrentImageLoaderPrivate::discard(d->requests);
    ConcurrentImageLoaderPrivate::discard(d->finished);
    delete d;
}

void ConcurrentImageLoader::loadImage(const std::string& path,
                                      const std::function<void(irr::video::IImage*)>& callback) {
    if (!callback) return;
    ConcurrentImageLoaderPrivate::LoadInfo info;
    // Up to the first zero byte, as every engine path is.
    info.path = d->absolutePath(std::string(path.c_str()));
    info.callback = callback;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // Without a loader thread nothing would ever decode it: report the failure on update().
        (d->threadStarted ? d->requests : d->finished).push_back(std::move(info));
    }
    d->wake.notify_one();
}

void ConcurrentImageLoader::loadTexture(const std::string& path,
                                        const std::function<void(irr::video::ITexture*)>& callback) {
    if (!callback) return;
    irr::video::IVideoDriver* driver = d->driver;
    if (!driver) {
        loadImage(path, [callback](irr::video::IImage* image) {
            if (image) image->drop();
            callback(nullptr);
        });
        return;
    }
    const std::string given(path.c_str());
    const std::string absolute = d->absolutePath(given);
    irr::video::ITexture* cached = driver->findTexture(absolute.c_str());
    if (!cached) cached = driver->findTexture(given.c_str());
    if (cached) {
        callback(cached);
        return;
    }
    loadImage(absolute, [driver, absolute, callback](irr::video::IImage* image) {
        irr::video::ITexture* texture = nullptr;
        if (image) {
            // An earlier request for the same file may have made the texture meanwhile: reuse it
            // rather than put a second texture under the same name into the cache.
            texture = driver->findTexture(absolute.c_str());
            if (!texture) texture = driver->addTexture(absolute.c_str(), image);
            image->drop();
        }
        callback(texture);
    });
}

void ConcurrentImageLoader::update() {
    std::list<ConcurrentImageLoaderPrivate::LoadInfo> ready;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        ready.swap(d->finished);
    }
    for (ConcurrentImageLoaderPrivate::LoadInfo& info : ready) {
        irr::video::IImage* image = info.image;
        info.image = nullptr;  // the callback owns the reference now
        info.callback(image);
    }
}

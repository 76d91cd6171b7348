/*
 * Joins the reader on a helper thread, because join blocks, while the calling thread repeats the
 * cancel every millisecond; a non-joinable reader returns at once.
 */
#include "sensors/radio/ReaderThread.h"

#include <atomic>
#include <chrono>

void cancelAndJoinReader(ISoftwareDefinedRadio& radio, unsigned index, std::thread& reader) {
    if (!reader.joinable()) return;
    std::atomic<bool> done{false};
    std::thread joiner([&reader, &done] {
        reader.join();
        done = true;
    });
    while (!done) {
        radio.cancelReadBlocking(index);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    joiner.join();
}

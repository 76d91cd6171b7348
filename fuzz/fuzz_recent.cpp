// The destination search's recent-list file ("data/recent"): any bytes must read without a fault,
// and the list read must be what a save writes back, entry for entry, when read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "menu/RecentDestinations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RecentDestinations list;
    list.read(data, size);
    const auto bytes = list.bytes();
    RecentDestinations again;
    again.read(bytes.data(), bytes.size());
    for (int k = 0; k < RecentDestinations::capacity; ++k)
        if (again.at(k) != list.at(k)) std::abort();
    // Moving any read id to the front keeps 15 entries with that id first.
    list.moveToFront(list.at(size % RecentDestinations::capacity));
    if (list.at(0) != again.at(static_cast<int>(size % RecentDestinations::capacity))) std::abort();
    return 0;
}

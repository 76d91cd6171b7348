#include "menu/WipeInput.h"

#include <gtest/gtest.h>

TEST(WipeInput, ServesIntegerDecimalTextAndDestinationFields) {
    WipeInput input(nullptr, irr::video::SColor(0xFFFFFFFF), 10);
    // The edit-box kinds -1 to -7, then an ordinary id.
    const bool expected[] = {true, true, true, false, false, true, false};
    for (int id = -1; id >= -7; --id) EXPECT_EQ(input.isPreferredInput(id), expected[-id - 1]) << id;
    EXPECT_FALSE(input.isPreferredInput(0));
}

// Element ids: sub-chart index in bits 23-30, local index in bits 0-22.
#include <gtest/gtest.h>

#include "chart/CallbackForCustoms.h"
#include "chart/IIndexCorrectionCallback.h"

// The largest case, 255 and 8388607, gives exactly 2147483647, so an id never needs the sign bit.
TEST(ElementIds, ComposeAndDecompose) {
    struct Case {
        int subChart, local, id;
    } cases[] = {{0, 0, 0}, {3, 5, 3 * (1 << 23) + 5}, {255, 8388607, 2147483647}, {1, 0x800001, (1 << 23) + 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(composeElementId(c.subChart, c.local), c.id);
        // A local index of 0x800001 has bit 23 set; composing masks it to 1, so decomposing cannot
        // return the original and that case checks only the composed id.
        if (c.local <= 0x7FFFFF) {
            EXPECT_EQ(subChartOfId(c.id), c.subChart);
            EXPECT_EQ(localIndexOfId(c.id), c.local);
        }
    }
}

TEST(ElementIds, UserMadeCallbackPassesNumbersThrough) {
    CallbackForCustoms callback(nullptr);
    for (int v : {-4, -1, 0, 12345}) {
        int id = 99;
        callback.OnIndexCorrect(id, v);
        EXPECT_EQ(id, v);
    }
}

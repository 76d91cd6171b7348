// The on-screen keyboard layouts checked key by key against the published layout tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/InputSystem.h"
#include "gui/KeyboardLayouts.h"

namespace {

using irr::EKEY_CODE;
using namespace irr;

struct ExpectedKey {
    wchar_t character;
    wchar_t shifted;
    EKEY_CODE code;
    double width;
    const char* icon;
};

// Keys typing a character, their shifted character given separately.
std::vector<ExpectedKey> charRow(const wchar_t* chars, const wchar_t* shifted, std::vector<EKEY_CODE> codes) {
    std::vector<ExpectedKey> row;
    for (size_t i = 0; i < codes.size(); ++i) row.push_back({chars[i], shifted ? shifted[i] : 0, codes[i], 1.0, ""});
    return row;
}

void expectRows(const KeyboardDefinition& layout, const std::vector<std::vector<ExpectedKey>>& rows) {
    ASSERT_EQ(layout.rows.size(), rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(layout.rows[r].size(), rows[r].size()) << "row " << r + 1;
        double units = 0.0;
        for (size_t k = 0; k < rows[r].size(); ++k) {
            const KeyDefinition& key = layout.rows[r][k];
            const ExpectedKey& want = rows[r][k];
            SCOPED_TRACE("row " + std::to_string(r + 1) + " key " + std::to_string(k + 1));
            EXPECT_EQ(static_cast<int>(key.character), static_cast<int>(want.character));
            EXPECT_EQ(static_cast<int>(key.shiftedCharacter), static_cast<int>(want.shifted));
            EXPECT_EQ(key.keyCode, want.code);
            EXPECT_EQ(key.width, want.width);
            EXPECT_EQ(key.iconPath, want.icon);
            units += key.width;
        }
        EXPECT_EQ(units, layout.keyWidthsPerRow) << "row " << r + 1 << " must fill the row";
    }
}

TEST(KeyboardLayouts, FullKeyboardComesFirstAndMatchesItsTable) {
    ASSERT_EQ(keyBoardDefs.size(), 2u);
    const KeyboardDefinition& full = keyBoardDefs[0];
    EXPECT_EQ(full.keyWidthsPerRow, 10);
    EXPECT_EQ(full.sideMargin, 0.0);
    EXPECT_EQ(full.preferredEditBoxIds, (std::set<int>{-3, -5, -6}));

    std::vector<ExpectedKey> row4 =
        charRow(L"zxcvbnm", L"ZXCVBNM", {KEY_KEY_Z, KEY_KEY_X, KEY_KEY_C, KEY_KEY_V, KEY_KEY_B, KEY_KEY_N, KEY_KEY_M});
    row4.push_back({L',', L';', KEY_COMMA, 1.0, ""});
    row4.push_back({L'.', L':', KEY_PERIOD, 1.0, ""});
    row4.push_back({L'-', L'_', KEY_MINUS, 1.0, ""});
    std::vector<ExpectedKey> row3 =
        charRow(L"asdfghjkl", L"ASDFGHJKL",
                {KEY_KEY_A, KEY_KEY_S, KEY_KEY_D, KEY_KEY_F, KEY_KEY_G, KEY_KEY_H, KEY_KEY_J, KEY_KEY_K, KEY_KEY_L});
    row3.push_back({L'=', L'+', KEY_ADD, 1.0, ""});

    expectRows(full, {
                         // The shifted 5 is a slash, not a percent sign.
                         charRow(L"1234567890", L"!@#$/^&*()",
                                 {KEY_KEY_1, KEY_KEY_2, KEY_KEY_3, KEY_KEY_4, KEY_KEY_5, KEY_KEY_6, KEY_KEY_7,
                                  KEY_KEY_8, KEY_KEY_9, KEY_KEY_0}),
                         charRow(L"qwertyuiop", L"QWERTYUIOP",
                                 {KEY_KEY_Q, KEY_KEY_W, KEY_KEY_E, KEY_KEY_R, KEY_KEY_T, KEY_KEY_Y, KEY_KEY_U,
                                  KEY_KEY_I, KEY_KEY_O, KEY_KEY_P}),
                         row3,
                         row4,
                         {{0, 0, KEY_SHIFT, 1.0, "media/shift.png"},
                          {0, 0, KEY_LEFT, 1.0, "media/arrow_left.png"},
                          {0, 0, KEY_RIGHT, 1.0, "media/arrow_right.png"},
                          {L' ', L' ', KEY_SPACE, 4.0, "media/alpha_dot.png"},
                          {1, 1, KEY_RETURN, 2.0, "media/enter.png"},
                          {8, 8, KEY_BACK, 1.0, "media/backspace.png"}},
                     });
}

TEST(KeyboardLayouts, NumberKeypadMatchesItsTable) {
    ASSERT_EQ(keyBoardDefs.size(), 2u);
    const KeyboardDefinition& pad = keyBoardDefs[1];
    EXPECT_EQ(pad.keyWidthsPerRow, 4);
    EXPECT_EQ(pad.sideMargin, 2.0);
    EXPECT_EQ(pad.preferredEditBoxIds, (std::set<int>{INT_EDIT, DOUBLE_EDIT}));
    expectRows(pad, {
                        {{L'7', 0, KEY_KEY_7, 1.0, ""},
                         {L'8', 0, KEY_KEY_8, 1.0, ""},
                         {L'9', 0, KEY_KEY_9, 1.0, ""},
                         {8, 0, KEY_BACK, 1.0, "media/backspace.png"}},
                        {{L'4', 0, KEY_KEY_4, 1.0, ""},
                         {L'5', 0, KEY_KEY_5, 1.0, ""},
                         {L'6', 0, KEY_KEY_6, 1.0, ""},
                         {L'-', 0, KEY_MINUS, 1.0, ""}},
                        {{L'1', 0, KEY_KEY_1, 1.0, ""},
                         {L'2', 0, KEY_KEY_2, 1.0, ""},
                         {L'3', 0, KEY_KEY_3, 1.0, ""},
                         {1, 0, KEY_RETURN, 1.0, "media/enter.png"}},
                        {{L'.', 0, KEY_PERIOD, 1.0, ""},
                         {L'0', 0, KEY_KEY_0, 1.0, ""},
                         {0, 0, KEY_LEFT, 1.0, "media/arrow_left.png"},
                         {0, 0, KEY_RIGHT, 1.0, "media/arrow_right.png"}},
                    });
}

}  // namespace

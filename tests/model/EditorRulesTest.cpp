/*
 * Checks the rules behind the New Map and Properties dialogs, the cleaning of names, and the maps
 * built from the numbers. Each check returns an empty string when it accepts and otherwise the
 * message of the first rule broken, so cases with several faults pin down the order of the rules.
 * Field ranges come first, then villages against cities, then the room on the map. Room means the
 * cells inside the one-cell border, compared with what all cities and their villages need.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/EditorRules.h"
#include "model/GameMap.h"

namespace {

// The cases compare whole messages, so a change of wording in the rules has to be made here too.
const std::string kMismatch = "Number of cities * VillPerCity != number of villages";
const std::string kTooSmall = "Map is too small for given number of cities and villages";
const std::string kTooLarge = "Map can't have more than 4096 columns or rows";

// Both limits appear in the text, so each expected message also fixes the bounds of the field that
// was refused. Fields with equal bounds give the same message and cannot be told apart by it.
std::string Range(int low, int high) {
    return "Please enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + ".";
}

}  // namespace

TEST(EditorRules, NewMapChecksEachFieldInTheDialogsOrderThenTheShape) {
    struct Case {
        const char* what;
        NewMapNumbers numbers;
        std::string message;
    };
    // {cities, villages, villPerCity, columns, rows, areaPerCity, areaPerVill}
    const Case cases[] = {
        {"the dialog as it opens", {}, Range(1, 1000)},
        {"cities first", {0, 3001, 0, 0, 0, 21, 10}, Range(1, 1000)},
        {"villages before the size", {24, 3001, 3, 0, 0, 21, 10}, Range(1, 3000)},
        {"villages per city before the size", {24, 72, 11, 0, 0, 21, 10}, Range(1, 10)},
        {"rows after columns", {24, 72, 3, 60, 1001, 21, 10}, Range(1, 1000)},
        {"area per city", {24, 72, 3, 60, 40, 0, 10}, Range(1, 1000)},
        {"area per village", {24, 72, 3, 60, 40, 21, 1001}, Range(1, 1000)},
        {"a value beyond any int", {24, 72, 3, 60, 5000000000LL, 21, 10}, Range(1, 1000)},
        {"villages must match the cities", {24, 73, 3, 60, 40, 21, 10}, kMismatch},
        {"mismatch before room", {24, 73, 3, 3, 3, 21, 10}, kMismatch},
        // 25 cities need 25 * 51 = 1275 cells; 35 x 35 playable hold 1225.
        {"too small by a few cells", {25, 75, 3, 37, 37, 21, 10}, kTooSmall},
        {"just large enough", {25, 75, 3, 38, 38, 21, 10}, ""},
        {"a grid of border only", {1, 1, 1, 2, 1000, 1, 1}, kTooSmall},
        {"the largest the dialog takes", {1000, 3000, 3, 1000, 1000, 21, 10}, ""},
    };
    // With the usual areas a city needs 21 + 3 * 10 = 51 cells. The 38 x 38 case has 36 * 36 =
    // 1296 playable cells for the 1275 needed, while a map 2 columns wide has none, whatever its
    // rows.
    for (const Case& c : cases) EXPECT_EQ(CheckNewMap(c.numbers), c.message) << c.what;
    // The dialog's OK and the document check only the numbers against each other.
    EXPECT_EQ(CheckNewMapNumbers({24, 72, 3, 0, 0, 21, 10}), kTooSmall);
}

TEST(EditorRules, MapShapeRefusesWhatNoReaderTakes) {
    struct Case {
        long long columns, rows, cities, villages;
        std::string message;
    };
    // One city with three villages of one cell each needs only 4 cells. For the negative sides a
    // bare product would give (-5 - 2) * (-5 - 2) = 49 and pass, so the sign of the sides has to
    // be looked at before the product is trusted.
    const Case cases[] = {
        {4096, 12, 1, 3, ""},
        {4097, 12, 1, 3, kTooLarge},
        {12, 4097, 1, 3, kTooLarge},
        {4096, 4096, 1001, 3003, kTooLarge},  // tables beyond their limit
        {-5, -5, 1, 3, kTooSmall},            // two negative sides hold nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckMapShape(c.columns, c.rows, c.cities, c.villages, 3, 1, 1), c.message)
            << c.columns << " x " << c.rows;
}

TEST(EditorRules, PropertiesCheckTheFieldsThenTheNewShape) {
    const auto map = MakeStartupMap();  // 60 x 40, 24 cities, 3 villages each
    const PropertiesNumbers shown = PropertiesOf(*map);
    EXPECT_EQ(shown.cities, 24);
    EXPECT_EQ(shown.villages, 72);
    EXPECT_EQ(shown.oldColumns, 60);
    EXPECT_EQ(shown.oldRows, 40);
    EXPECT_EQ(CheckPropertiesFields(shown), "");
    // Numbers read straight from the map ask for no change, so they must not count as a resize.
    EXPECT_FALSE(PropertiesResizes(*map, shown));

    struct Case {
        const char* what;
        PropertiesNumbers numbers;  // {cities, villages, left, right, top, bottom, old columns, old rows}
        std::string fields, change;
        bool resizes;
    };
    // The three expectations are independent. Old sizes matter only to the field check, so 4097
    // old columns fail there while the change is still judged on the real 60 x 40 map. A changed
    // number of cities or villages counts as a resize even with all sides at 0, and so does adding
    // 20 on one side and taking 20 from the other, although the size stays the same.
    const Case cases[] = {
        {"villages before the sides", {24, 0, 0, 0, 0, 21, 60, 40}, Range(1, 3000), kMismatch, true},
        {"bottom before left", {24, 72, 25, 0, 0, -21, 60, 40}, Range(-20, 20), "", true},
        {"a side of twenty", {24, 72, 20, -20, 20, -20, 60, 40}, "", "", true},
        {"an opened map of the largest size", {24, 72, 0, 0, 0, 0, 4096, 40}, "", "", false},
        {"an old size no file holds", {24, 72, 0, 0, 0, 0, 4097, 40}, Range(1, 4096), "", false},
        {"more cities", {25, 75, 0, 0, 0, 0, 60, 40}, "", "", true},
        {"villages that do not match", {25, 72, 0, 0, 0, 0, 60, 40}, "", kMismatch, true},
        // 18 x 38 playable cells hold fewer than 24 * 51.
        {"too narrow", {24, 72, -20, -20, 0, 0, 60, 40}, "", kTooSmall, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckPropertiesFields(c.numbers), c.fields) << c.what;
        EXPECT_EQ(CheckPropertiesChange(*map, c.numbers), c.change) << c.what;
        EXPECT_EQ(PropertiesResizes(*map, c.numbers), c.resizes) << c.what;
    }

    // Growing a map near the limit is refused by the shape rule.
    CGameMap wide(4090, 12, -2045, -6, 1, 3, 3, 1, 1);
    // The limit applies to the resulting width: 4090 + 3 + 3 = 4096 is accepted, and one more
    // column on the right makes 4097.
    PropertiesNumbers grow = PropertiesOf(wide);
    grow.addLeft = 3;
    grow.addRight = 3;
    EXPECT_EQ(CheckPropertiesChange(wide, grow), "");
    grow.addRight = 4;
    EXPECT_EQ(CheckPropertiesChange(wide, grow), kTooLarge);
}

TEST(EditorRules, NamesAreCleanedAsTheFieldsTakeAndShowThem) {
    const std::string x30(30, 'x');
    struct Case {
        std::string in, typed, shown;
    };
    // Typed names lose the dollar sign and control characters, while shown names get a space for
    // each. Both end at 30 units. The second input gives its length of 7 because the zero
    // character inside it would otherwise end the string.
    const Case cases[] = {
        {"Nor$th", "North", "Nor th"},
        {std::string("a\rb\nc\0d", 7), "abcd", "a b c d"},
        {std::string(40, 'x'), x30, x30},
        // Typing drops first and cuts what is left; showing cuts first.
        {"$" + x30, x30, " " + x30.substr(1)},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypedName(c.in), c.typed) << c.in;
        EXPECT_EQ(ShownName(c.in), c.shown) << c.in;
        // The editor's fields count UTF-16 units; these texts are ASCII.
        const std::u16string in16(c.in.begin(), c.in.end());
        EXPECT_EQ(TypedName(in16), std::u16string(c.typed.begin(), c.typed.end())) << c.in;
        EXPECT_EQ(ShownName(in16), std::u16string(c.shown.begin(), c.shown.end())) << c.in;
    }
    // Each program counts its own units: bytes of UTF-8 for qvn2map, UTF-16
    // units for the editor's fields.
    std::string e20;
    for (int i = 0; i < 20; ++i) e20 += "\xC3\xA9";  // U+00E9, two bytes each
    // The 20 letters take 40 bytes, so the byte version keeps 30 bytes, which is 15 whole letters.
    // The UTF-16 version counts 20 units and cuts nothing.
    EXPECT_EQ(TypedName(e20), e20.substr(0, 30));
    EXPECT_EQ(TypedName(std::u16string(20, u'\u00E9')), std::u16string(20, u'\u00E9'));
    EXPECT_EQ(ShownName(std::u16string(40, u'\u00E9')), std::u16string(30, u'\u00E9'));
}

TEST(EditorRules, StartupAndNewMapsAreCentredWithTheGamesAreaSizes) {
    const auto startup = MakeStartupMap();
    EXPECT_EQ(startup->columns, 60);
    EXPECT_EQ(startup->rows, 40);
    EXPECT_EQ(startup->left, -30);
    EXPECT_EQ(startup->bottom, -20);
    EXPECT_EQ(startup->maxCities, 24);
    EXPECT_EQ(startup->maxVillages, 72);
    EXPECT_EQ(startup->villPerCity, 3);
    EXPECT_EQ(startup->areaPerCity, 21);
    EXPECT_EQ(startup->areaPerVill, 10);
    EXPECT_EQ(startup->name, "Untitled");
    EXPECT_TRUE(startup->hasName);

    // Odd sizes lean west and south; the area sizes are the game's whatever
    // the numbers say.
    const auto fresh = MakeNewMap({5, 20, 4, 37, 39, 99, 99}, "Isles");
    EXPECT_EQ(fresh->columns, 37);
    EXPECT_EQ(fresh->rows, 39);
    // The left edge is minus half the columns, rounded toward zero: 37 gives -18, and the right
    // edge follows as -18 + 37 - 1 = 18. Rows work the same way, from -19 to 19.
    EXPECT_EQ(fresh->left, -18);
    EXPECT_EQ(fresh->right, 18);
    EXPECT_EQ(fresh->bottom, -19);
    EXPECT_EQ(fresh->top, 19);
    EXPECT_EQ(fresh->maxCities, 5);
    EXPECT_EQ(fresh->maxVillages, 20);
    EXPECT_EQ(fresh->villPerCity, 4);
    // The numbers passed in asked for 99 in both area fields. The map must still carry 21 and 10,
    // while cities, villages and villages per city are taken as given.
    EXPECT_EQ(fresh->areaPerCity, 21);
    EXPECT_EQ(fresh->areaPerVill, 10);
    EXPECT_EQ(fresh->name, "Isles");
    EXPECT_TRUE(fresh->hasName);
}

/*
 * Tests for the FlexGrid control, driven through its VB-style accessors: row and column counts,
 * TextMatrix cells, AddItem and RemoveItem, cell formats tied to the current Row and Col, sizes in
 * twips, column alignment and mouse clicks. The fixture rebuilds a header-only grid of nine
 * columns before each case, so every appended line starts at row 1. Errors are checked by their
 * numbers through ErrorOf, and colours pass between VB's integer form and QColor.
 */
#include "platform/forms/FlexGrid.h"
#include "platform/forms/Colors.h"
#include "platform/forms/testing/Drive.h"
#include "platform/vb/Error.h"
#include "tests/platform/vb/ErrorOf.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace forms;
using namespace forms::testing;
using vb::testing::ErrorOf;

namespace {

// The allocation result grid: a header row and nine columns, lines appended as tab-separated
// texts.
class FlexGridTest : public WindowTest
{
protected:
    // SetRows(1) keeps only the header row, and SetFixedCols(0) turns column 0 into an ordinary
    // cell that lines can fill.
    void SetUp() override
    {
        grid.SetRows(1);
        grid.SetCols(9);
        grid.SetFixedCols(0);
        const char* headers[] = {"",       "",    "",     "Réf.",   "Désignation",
                                 "Taille", "Qté", "Site", "Service"};
        for (int c = 0; c < 9; ++c)
            grid.SetTextMatrix(0, c, headers[c]);
    }

    FlexGrid grid{"MSFlexGrid1"};
};

TEST(FlexGridDefaults, TwoRowsTwoColsFirstOfEachFixed)
{
    FlexGrid grid("MSFlexGrid1");
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.Cols(), 2);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);
    // Red takes the low byte: 243 + 199 * 256 + 133 * 65536 = 243 + 50944 + 8716288 = 8767475.
    EXPECT_EQ(Rgb(243, 199, 133), 8767475);
    // The VB integer is read low byte first as red, so 0x8DD1FE gives FE = 254 red, D1 = 209 green
    // and 8D = 141 blue.
    EXPECT_EQ(ColorFromVb(0x8DD1FE), QColor(254, 209, 141));
}

TEST_F(FlexGridTest, AddItemFillsCellsFromColumnZeroBelowTheHeader)
{
    // Tab-separated fields fill columns from 0, so the three leading tabs leave columns 0 to 2
    // empty and "1000" lands in column 3.
    grid.AddItem("\t\t\t1000\tGANTS\tM\t4\tSIEGE\tATELIER");
    grid.AddItem("\t\tTOTAL\t\t\t\t7\t\t");
    grid.AddItem("a\tb\tc\td\te\tf\tg\th\ti\tjamais"); // a tenth field is dropped
    ASSERT_EQ(grid.Rows(), 4);
    EXPECT_EQ(grid.TextMatrix(0, 4), "Désignation");
    EXPECT_EQ(grid.TextMatrix(1, 3), "1000");
    EXPECT_EQ(grid.TextMatrix(1, 8), "ATELIER");
    EXPECT_EQ(grid.TextMatrix(1, 0), "");
    EXPECT_EQ(grid.TextMatrix(2, 2), "TOTAL");
    EXPECT_EQ(grid.TextMatrix(3, 8), "i");
    // With an index, AddItem inserts at that row and pushes the former row 1 down to row 2.
    grid.AddItem("\t\t\t999", 1); // before row 1
    EXPECT_EQ(grid.TextMatrix(1, 3), "999");
    EXPECT_EQ(grid.TextMatrix(2, 3), "1000");
    EXPECT_EQ(grid.Rows() - 1, 4) << "lines below the header";
}

TEST_F(FlexGridTest, CellFormatsApplyToTheCurrentCellOnly)
{
    grid.AddItem("\t\t\t1000\tGANTS\tM\t4\tSIEGE\tATELIER");
    grid.AddItem("\t\tTOTAL\t\t\t\t4");
    const int total = grid.Rows() - 1;
    // A cell format reaches only the current cell, so the whole total row is formatted by moving
    // Col across all nine columns one at a time.
    for (int c = 0; c <= 8; ++c) {
        grid.SetRow(total);
        grid.SetCol(c);
        grid.SetCellFontBold(true);
        grid.SetCellBackColor(0x8DD1FE);
    }
    grid.SetRow(total);
    grid.SetCol(2);
    EXPECT_TRUE(grid.CellFontBold());
    EXPECT_EQ(grid.CellBackColor(), 0x8DD1FE);
    EXPECT_EQ(grid.item(total, 6)->background().color(), QColor(254, 209, 141));
    EXPECT_TRUE(grid.item(total, 6)->font().bold());
    // Dark text on the light fill, whatever colour the desktop's style gives texts; light text
    // on a dark fill.
    EXPECT_EQ(grid.item(total, 6)->foreground().color(), QColor(Qt::black));
    // Column 2 is still current from the SetCol above; 0x000080 reads as red 128, green 0, blue 0,
    // a dark fill.
    grid.SetCellBackColor(0x000080);
    EXPECT_EQ(grid.item(total, 2)->foreground().color(), QColor(Qt::white));
    grid.SetRow(1);
    EXPECT_FALSE(grid.CellFontBold());
    // Row 1 was never formatted, so it reports the palette's Base colour, turned back into a VB
    // integer.
    EXPECT_EQ(grid.CellBackColor(), VbFromColor(grid.palette().color(QPalette::Base)));
}

TEST_F(FlexGridTest, WidthsAndHeightsAreInTwips)
{
    // At 15 twips a pixel, 900 becomes 60 pixels; 2800 / 15 = 186.67 is kept as 186 pixels, which
    // reads back as 186 * 15 = 2790.
    const int widths[] = {900, 2800, 1300, 667, 667, 690};
    for (int c = 0; c < 6; ++c)
        grid.SetColWidth(c, widths[c]);
    EXPECT_EQ(grid.columnWidth(0), 60);
    EXPECT_EQ(grid.ColWidth(0), 900);
    EXPECT_EQ(grid.ColWidth(1), 2790) << "read back in whole pixels";
    // 540 twips / 15 = 36 pixels.
    grid.SetRowHeight(0, 540);
    EXPECT_EQ(grid.rowHeight(0), 36);
    EXPECT_EQ(grid.RowHeight(0), 540);
}

TEST_F(FlexGridTest, ColAlignmentAlignsTheCellsBelowTheHeader)
{
    grid.AddItem("\t\t\t1000\tGANTS");
    // flexAlignGeneral puts a numeric text on the right and any other text on the left, as the two
    // checks below show.
    EXPECT_EQ(grid.ColAlignment(3), flexAlignGeneral);
    EXPECT_EQ(grid.item(1, 3)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter))
        << "a number aligns right by default";
    EXPECT_EQ(grid.item(1, 4)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    grid.SetColAlignment(4, flexAlignCenterCenter);
    grid.SetColAlignment(3, flexAlignLeftCenter);
    EXPECT_EQ(grid.item(1, 4)->textAlignment(), int(Qt::AlignCenter));
    EXPECT_EQ(grid.item(1, 3)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(grid.item(0, 4)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter))
        << "the header keeps its own alignment";
}

TEST_F(FlexGridTest, RemoveItemClearAndIndexErrors)
{
    grid.AddItem("\t\t\t1000");
    grid.AddItem("\t\t\t1001");
    grid.RemoveItem(1);
    EXPECT_EQ(grid.TextMatrix(1, 3), "1001");
    // Error 30015 is raised because this is the only line left below the header.
    EXPECT_EQ(ErrorOf([&] { grid.RemoveItem(1); }), 30015) << "the last line below the header";

    struct Case
    {
        int row, col;
    } outside[] = {{-1, 0}, {2, 0}, {0, 9}, {0, -1}};
    for (const Case& c : outside)
        EXPECT_EQ(ErrorOf([&] { grid.TextMatrix(c.row, c.col); }), 381) << c.row << "," << c.col;

    grid.SetRow(1);
    grid.SetCol(3);
    grid.SetCellFontBold(true);
    // Clear empties every text, the header's included, and drops cell formats, but it leaves Rows
    // at 2 and Cols at 9.
    grid.Clear();
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.Cols(), 9);
    EXPECT_EQ(grid.TextMatrix(0, 4), "");
    EXPECT_EQ(grid.TextMatrix(1, 3), "");
    EXPECT_FALSE(grid.CellFontBold());

    grid.SetRows(1); // emptied down to the header row
    EXPECT_EQ(grid.Rows(), 1);
    // One row, the header alone, is allowed; zero rows raises 30009.
    EXPECT_EQ(ErrorOf([&] { grid.SetRows(0); }), 30009);
}

TEST_F(FlexGridTest, ClickMakesACellBelowTheHeaderCurrent)
{
    grid.AddItem("\t\t\t1000\tGANTS");
    grid.AddItem("\t\t\t1001\tCASQUE");
    // The grid is sized and shown so that visualItemRect gives a real point on screen for the
    // click.
    grid.resize(800, 200);
    grid.show();
    int clicks = 0;
    QObject::connect(&grid, &FlexGrid::Click, [&] { ++clicks; });
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualItemRect(grid.item(2, 4)).center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 4);
    EXPECT_EQ(grid.Text(), "CASQUE");
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                      grid.visualItemRect(grid.item(0, 4)).center());
    EXPECT_EQ(grid.Row(), 2) << "the header row never becomes current";
}

} // namespace

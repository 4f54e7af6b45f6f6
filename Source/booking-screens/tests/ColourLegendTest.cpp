/*
 * Checks the colour legend, which gives each named item a colour and keeps the colours in an ini
 * file, and the window that edits it. A legend gets its items first, then reads the file, and is
 * written back with SaveColours. The position of an item decides its default colour, so the order
 * of the item lists matters throughout. The colour window works directly on the legend it is
 * given, and a chooser function takes the place of the colour dialog.
 */
#include "Source/booking-screens/UfrmColour.h"
#include "Source/booking-screens/uColourLegend.h"
#include "ui/ControlColor.h"
#include "vcl/IniFiles.h"
#include "vcl/StringList.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The order is part of the test data: defaults go by position, and the tests use positions such as
// 0 for VOR, 2 for UnConfirmed and 3 for Booking.
const QStringList ChartItems = {"VOR",     "Unknown",     "UnConfirmed", "Booking",    "OverDue_PU",
                                "CheckingOut", "OnHire",  "PossibleExt", "Overdue_CI", "Returned",
                                "CheckedIn",   "Off_Fleet", "Locked",    "OutOfGroup"};

// The colours file goes to the user's own folder: each test gets a fresh one.
class ColourLegendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment belongs to the whole process, so the old value is kept for TearDown to
        // put back.
        m_previous = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_previous); }

    // Reads the file afresh on each call, so it sees what was written and not what a legend holds
    // in memory. A missing key gives -1, which none of the expected colours equals.
    static int FileValue(const QString& AKey)
    {
        TIniFile ini(TColourLegend::FileName());
        return ini.ReadInteger(QStringLiteral("VehAllocLegend"), AKey, -1);
    }

    QTemporaryDir m_home;
    QByteArray m_previous;
};

TEST_F(ColourLegendTest, TheTextStaysReadableOnEveryBackground)
{
    // The cases fit a rule on the green part alone: 0x80 still gets white text, 0x81 gets black,
    // and 0xFF7FFF gets white although its red and blue are full.
    const struct
    {
        TColor Background;
        TColor Text;
    } cases[] = {{0x00FF00, clBlack}, {0x008000, clWhite}, {0xFFFFFF, clBlack}, {0x008100, clBlack},
                 {0x000000, clWhite}, {0xFF7FFF, clWhite}, {0x0040C0, clWhite}};
    for (const auto& c : cases)
        EXPECT_EQ(TColourLegend::TextColourFor(c.Background), c.Text) << std::hex << c.Background;
}

TEST_F(ColourLegendTest, AFreshFileHoldsEveryItemWithItsPositionalDefault)
{
    TColourLegend legend(QStringLiteral("VehAllocLegend"));
    legend.SetItems(ChartItems);
    // Loading also writes the defaults of missing items to the file, so all 14 keys are there
    // without a call to SaveColours.
    legend.LoadColours();
    TIniFile ini(TColourLegend::FileName());
    TStringList keys;
    ini.ReadSection(QStringLiteral("VehAllocLegend"), keys);
    EXPECT_EQ(keys.Count(), 14);
    EXPECT_EQ(FileValue(QStringLiteral("VOR")), 16576);
    // One default for each position. Some repeat, such as 0x80C0FF at positions 4 and 5, so a
    // colour does not identify its item. The first, 0x0040C0, is the 16576 checked above.
    const int expected[] = {0x0040C0, 0x00C0C0, 0xC0C0FF, 0xFFFFFF, 0x80C0FF, 0x80C0FF, 0xFFFF80,
                            0x0080FF, 0x0000FF, 0xFF80FF, 0x808080, 0x000000, 0x0000FF, 0x2FFFAD};
    for (int i = 0; i < ChartItems.size(); ++i) {
        EXPECT_EQ(FileValue(ChartItems.at(i)), expected[i]) << ChartItems.at(i).toStdString();
        EXPECT_EQ(legend.ColourOf(ChartItems.at(i)), expected[i]) << ChartItems.at(i).toStdString();
    }
}

TEST_F(ColourLegendTest, NamesMatchExactlyInTheLegendButNotInTheFile)
{
    TColourLegend chart(QStringLiteral("VehAllocLegend"));
    chart.SetItems(ChartItems);
    chart.LoadColours();
    EXPECT_EQ(chart.ColourOf(QStringLiteral("VOR")), 16576);
    // An unknown name gives 0, which is also the colour black that Off_Fleet has by default, so 0
    // alone does not tell the two apart.
    EXPECT_EQ(chart.ColourOf(QStringLiteral("vor")), 0);
    EXPECT_EQ(chart.ColourOf(QStringLiteral("Nothing")), 0);

    // "Booking" of the chart and "BOOKING" of the booking window are one entry of the file.
    chart.SetColour(3, 0x123456);
    // Setting a colour changes only the legend in memory. It has to be saved before a second
    // legend can read it from the file.
    chart.SaveColours();
    TColourLegend booking(QStringLiteral("VehAllocLegend"));
    booking.SetItems({QStringLiteral("CENTRAL"), QStringLiteral("Unknown"), QStringLiteral("UNCONFIRMED"),
                      QStringLiteral("BOOKING")});
    booking.LoadColours();
    // The default of position 3 would be 0xFFFFFF, so this value can only have come from the entry
    // saved as "Booking".
    EXPECT_EQ(booking.ColourOf(QStringLiteral("BOOKING")), 0x123456);
    // A name the file does not hold yet takes the default of its own position.
    EXPECT_EQ(booking.ColourOf(QStringLiteral("CENTRAL")), 16576);
}

TEST_F(ColourLegendTest, AnEditTakesTheColourAndTheReadableText)
{
    TColourLegend legend(QStringLiteral("VehAllocLegend"));
    legend.SetItems({QStringLiteral("Dark"), QStringLiteral("Light")});
    // Colours can be set as soon as the items are there, with no file loaded.
    legend.SetColour(0, 0x008000);
    legend.SetColour(1, 0x00FF00);
    QLineEdit edit;
    legend.ApplyToEdit(&edit, QStringLiteral("Dark"));
    EXPECT_EQ(GetControlColor(&edit), 0x008000);
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::white));
    // The same edit is used again, so the second call has to replace both the background and the
    // text colour of the first.
    legend.ApplyToEdit(&edit, QStringLiteral("Light"));
    EXPECT_EQ(GetControlColor(&edit), 0x00FF00);
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::black));
}

TEST_F(ColourLegendTest, TheColourWindowShowsItemsFromPositionOneAndWritesOnlyOnOK)
{
    TColourLegend legend(QStringLiteral("VehAllocLegend"));
    legend.SetItems(ChartItems);
    legend.LoadColours();
    TfrmColour window;
    window.SetLegend(&legend);
    // Panel n shows the item at position n, so VOR at position 0 has no panel. The items from 1 to
    // 13 fill the first panels and those from 14 on are disabled.
    for (int n = 1; n <= TfrmColour::PanelCount; ++n) {
        QLabel* panel = window.Panel(n);
        ASSERT_NE(panel, nullptr) << n;
        EXPECT_EQ(panel->isEnabled(), n < 14) << n;
        if (n < 14) {
            EXPECT_EQ(panel->text(), ChartItems.at(n));
            EXPECT_EQ(GetControlColor(panel), legend.Colour(n));
        }
    }
    // The chooser puts the picked colour into its argument and returns true to accept it.
    window.SetColourChooser([](TColor& AColour) {
        AColour = 0x010203;
        return true;
    });
    window.PanelClick(window.Panel(2));
    EXPECT_EQ(legend.ColourOf(QStringLiteral("UnConfirmed")), 0x010203);
    EXPECT_EQ(GetControlColor(window.Panel(2)), 0x010203);
    // A disabled panel asks for nothing.
    window.SetColourChooser([](TColor&) -> bool { ADD_FAILURE() << "asked for a colour"; return false; });
    window.PanelClick(window.Panel(20));

    // Cancel leaves the file alone but does not take the colour back out of the legend, which
    // still has 0x010203.
    window.btnCancel->click();
    EXPECT_EQ(FileValue(QStringLiteral("UnConfirmed")), 0xC0C0FF);
    EXPECT_EQ(legend.ColourOf(QStringLiteral("UnConfirmed")), 0x010203);
    // OK on the same window then writes the colour the legend has kept.
    window.btnOK->click();
    EXPECT_EQ(window.ModalResult(), mrOk);
    EXPECT_EQ(FileValue(QStringLiteral("UnConfirmed")), 0x010203);
}

TEST_F(ColourLegendTest, ACancelledColourDialogChangesNothing)
{
    TColourLegend legend(QStringLiteral("VehAllocLegend"));
    // The file is not loaded here. The positional defaults are in place once the items are set, as
    // the check at the end relies on.
    legend.SetItems(ChartItems);
    TfrmColour window;
    window.SetLegend(&legend);
    // The colour is changed but false is returned, so the window has to go by the return value and
    // ignore what was put into the argument.
    window.SetColourChooser([](TColor& AColour) {
        AColour = 0x010203;
        return false;
    });
    window.PanelClick(window.Panel(1));
    EXPECT_EQ(legend.ColourOf(QStringLiteral("Unknown")), 0x00C0C0);
}

} // namespace

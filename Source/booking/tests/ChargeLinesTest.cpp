/*
 * Tests the charge lines of a booking module from Booking/CHRGLINE rows up to the invoices,
 * warnings and portal calls they lead to. Most tests write rows by SQL, load a fresh module with
 * Loaded(), act on its queries as the charges window would, then read the result back from the
 * module or the database. Recording doubles, found through the TUIManagerRegistry, take the place
 * of the window, the invoicing and the tag check. Rows written for one case stay for the next
 * within a test, so the loops reset what they depend on before loading.
 */
#include "BookingModuleFixture.h"
#include "BookingScreensStub.h"
#include "LocalHttpServer.h"
#include "ClientCommon/testsupport/LoggedOnTokenScope.h"

#include "ClientCommon/uOnlineServiceSettings.h"

#include "Common/uQVExceptions.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/billing/uInvoiceLine.h"
#include "Source/booking/IBookingInvoicing.h"
#include "Source/booking/uBookingInvoicing.h"
#include "Source/booking/uBookingQuoteServiceHelper.h"
#include "Source/booking/uBookingQuoteUIServiceHelper.h"
#include "Source/booking/IBookingClientTags.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Currency.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

#include <cstring>
#include <functional>

namespace {

// The charges window: runs Edit over the module while it is shown and answers Result.
class TChargesWindowDouble : public TBookingScreensStub
{
public:
    // Called by the module while its charges window would be open. The module's state is recorded
    // before Edit runs, so EditorOpen and CopiedLines show what the module had prepared, not what
    // the edit made of it.
    int ShowChargesWindow(TCSBOOKING* ABooking, TChargesWindowMode AMode) override
    {
        Modes << AMode;
        EditorOpen = ABooking->ChargeEditorOpen;
        // A copy that isn't open is recorded as -1, which keeps it apart from an open copy holding
        // no lines (0).
        CopiedLines = ABooking->qChrglineCopy()->Active() ? ABooking->qChrglineCopy()->RecordCount() : -1;
        if (Edit)
            Edit(*ABooking);
        return Result;
    }
    std::function<void(TCSBOOKING&)> Edit;
    // The default answer is OK, so a test that wants the window cancelled must set another value
    // first.
    int Result = ChargesWindowOk;
    QList<TChargesWindowMode> Modes;
    bool EditorOpen = false;
    int CopiedLines = -1;
};

class TInvoicingDouble : public IBookingInvoicing
{
public:
    // Records the request as one line of text and keeps the line's amounts apart in Lines. The
    // answer is the same "S1" for any request, and nothing is written to the database.
    QString CreateBookingInvoice(int AType, const QString& ABookingNo, const QString& AClientNo,
                                 const QString& AInvoiceSite, const QString& ANotes,
                                 const TInvoiceLineRequest& ALine) override
    {
        // The type fills %1 first; the six texts then go in with one arg call, so a percent sign
        // inside a text can't be taken for a further marker.
        Calls << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(AType)
                     .arg(ABookingNo, AClientNo, AInvoiceSite, ANotes, ALine.ItemRef, ALine.Description);
        Lines << ALine;
        return QStringLiteral("S1");
    }
    QStringList Calls;
    QList<TInvoiceLineRequest> Lines;
};

// Refuses the clients in Refused; records each client asked, with the name given.
class TClientTagsDouble : public IBookingClientTags
{
public:
    // The answer depends on the client number alone; the stage is only recorded. An empty name
    // leaves two colons together, as in "#C1::0".
    bool CheckClientTagsForStage(const QString& AClientNo, const QString& AClientName, int AStage) override
    {
        Asked << QStringLiteral("%1:%2:%3").arg(AClientNo, AClientName).arg(AStage);
        return !Refused.contains(AClientNo);
    }
    QStringList Refused, Asked;
};

// B1 on the STD tariff of group A (items RENT, ADDRV and CDW), three days, its lines last
// quoted: RENT at 40, CDW at 5.
class ChargeLinesTest : public BookingModuleTest
{
protected:
    TRegistrationList m_registrations;

    // Runs before each test: the base fixture first, since the updates need its B1, L1 and L2
    // rows, then the rates and the registrations. Only the Rate1, unit, item and percentage
    // columns of the lines are set here; the stored Net and VAT are left as the base fixture wrote
    // them.
    void SetUp() override
    {
        BookingModuleTest::SetUp();
        Exec(
            QStringLiteral("update \"Booking\" set \"Required Group\" = 'A', \"Required Rate\" = 'STD', \"Tariff No "
                           "Used\" = 'tf-std-a', "
                           "\"Required CI Date\" = 60003, \"Required CI Time\" = '09:00' where \"Booking No\" = 'B1'"));
        Exec(
            QStringLiteral("update CHRGLINE set Rate1 = '40', No_Units = 3, No_Items = 1, RateIsPercentOfRental = 0 "
                           "where Charge_Line_Rec_ID = 'L1'"));
        Exec(
            QStringLiteral("update CHRGLINE set Rate1 = '5', No_Units = 3, No_Items = 1, RateIsPercentOfRental = 0 "
                           "where Charge_Line_Rec_ID = 'L2'"));
        // The registry gets plain pointers to members of this fixture, so the doubles must live
        // for as long as the registrations do.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_screens; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingInvoicing>([this] { return &m_invoicing; }));
    }
    void TearDown() override
    {
        // m_registrations is declared before the doubles and would be destroyed after them.
        // Clearing it here keeps the registry from handing out pointers to members that are
        // already gone.
        m_registrations.Clear();
        // Both helpers are shared instances that outlive a module, so they are freed here and the
        // next test doesn't begin with what this one left in them.
        TBookingQuoteServiceHelper::FreeInstance();
        TBookingQuoteUIServiceHelper::FreeInstance();
        BookingModuleTest::TearDown();
    }

    static QString Line(TCSBOOKING& ADm, const QString& AItem, const char* AField)
    {
        TMWClientQuery* lines = ADm.qryCHRGLINE();
        if (!lines->Locate(QStringLiteral("Item_Ref"), AItem))
            return QStringLiteral("<none>");
        return lines->FieldByName(QLatin1String(AField))->AsString();
    }
    // A money field of a line, read as the program reads it.
    static Currency LineMoney(TCSBOOKING& ADm, const QString& AItem, const char* AField)
    {
        TMWClientQuery* lines = ADm.qryCHRGLINE();
        // A missing line gives -1, which can't equal the positive amounts the tests expect, so the
        // comparison fails instead of passing by chance.
        if (!lines->Locate(QStringLiteral("Item_Ref"), AItem))
            return Currency(-1);
        return lines->FieldByName(QLatin1String(AField))->AsCurrency();
    }
    // Edits a line as the charges window does.
    static void EditLine(TCSBOOKING& ADm, const QString& AItem, const char* AField, const QVariant& AValue)
    {
        TMWClientQuery* lines = ADm.qryCHRGLINE();
        // A failed ASSERT leaves only this helper, not the calling test. The test then goes on
        // with the line unedited and its own checks fail too.
        ASSERT_TRUE(lines->Locate(QStringLiteral("Item_Ref"), AItem)) << qPrintable(AItem);
        lines->Edit();
        lines->FieldByName(QLatin1String(AField))->SetValue(AValue);
        lines->Post();
    }
    // Changes the booking held by a loaded module, so Loaded() must come first. Exec, by contrast,
    // changes the table before a module reads it.
    static void SetBooking(TCSBOOKING& ADm, const char* AField, const QVariant& AValue)
    {
        TMWClientQuery* b = ADm.qryBooking();
        b->Edit();
        b->FieldByName(QLatin1String(AField))->SetValue(AValue);
        b->Post();
    }
    // Adds a client and links it to B1 as a driver; both numbers must be unused. The tests call it
    // before Loaded(), so that the module finds the driver when it reads the booking. Name2 is the
    // part shown first: 'Byron' with 'Ada' is later asked about as "Ada Byron".
    void AddDriver(const QString& ANo, const QString& AClient, const QString& AName, const QString& AName2)
    {
        Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Name2\", \"Client Type\") values "
                            "('%1', '%2', '%3', 'P')")
                 .arg(AClient, AName, AName2));
        Exec(QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values "
                            "('%1', 'B1', '%2')")
                 .arg(ANo, AClient));
    }
    // Sends the module's messages to m_shown and answers each with OK, so no dialog waits for a
    // user. The list keeps growing, so a test with several cases clears it before the step whose
    // messages it counts.
    void CaptureMessages()
    {
        m_presenter.OnMessage = [this](const TMessageRequest& r) {
            m_shown << r.Text;
            return mrOk;
        };
    }

    TChargesWindowDouble m_screens;
    TInvoicingDouble m_invoicing;
    QStringList m_shown;
};

// Each case types a rate into one line while the charges window counts as open, then checks the
// stored text, the percentage flag and the altered mark. Flags are stored as -1 for true and 0 for
// false.
TEST_F(ChargeLinesTest, RatesTypedInTheChargesWindowAreNormalisedAndMarked)
{
    struct TCase
    {
        const char* Name;
        int System;
        const char* Item;
        int Percent; // RateIsPercentOfRental before the edit
        const char* Typed;
        const char* Stored;
        int PercentAfter;
    };
    // The expected texts show the fifth decimal dropped: 50.12345 becomes 50.1234, where rounding
    // half up would give 50.1235. The percent sign and the flag go together: "10" on a percentage
    // line becomes "10%", "5%" sets the flag on a plain line, and "F10" clears it.
    const TCase cases[] = {
        {"four decimals at most", 0, "RENT", 0, "50.12345", "50.1234", 0},
        {"a lower-case fixed rate stays fixed", 0, "RENT", 0, "f30", "F30", 0},
        {"a lower-case gross rate stays gross", 0, "RENT", 0, "g45", "G45", 0},
        {"a fifth place keeps the percentage", 0, "CDW", -1, "10.12345%", "10.1234%", -1},
        {"letters only", 0, "RENT", 0, "abc", "", 0},
        {"a percentage line gets its sign", 0, "CDW", -1, "10", "10%", -1},
        {"a fixed rate is no percentage", 0, "CDW", -1, "F10", "F10", 0},
        {"a typed percentage marks the line", 0, "CDW", 0, "5%", "5%", -1},
        {"broker network amounts in upper case", 1, "RENT", 0, "f10", "F10", 0},
        {"broker network adjustment as a percentage", 1, "KTN_ADJ", 0, "7", "7%", -1},
    };
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set TARIFF_SYSTEM = %1 where \"Booking No\" = 'B1'").arg(c.System));
        // L1 is already the RENT line. For the RENT cases L2 therefore stays CDW, since a second
        // RENT line would leave it open which of the two Locate finds.
        Exec(QStringLiteral(
                 "update CHRGLINE set Item_Ref = '%1', RateIsPercentOfRental = %2 where Charge_Line_Rec_ID = 'L2'")
                 .arg(QLatin1String(std::strcmp(c.Item, "RENT") == 0 ? "CDW" : c.Item))
                 .arg(c.Percent));
        auto dm = Loaded();
        // This flag makes the module treat an edit as the user's. Without it the text is stored as
        // typed and nothing is marked, as the end of the next test shows.
        dm->ChargeEditorOpen = true;
        EditLine(*dm, QLatin1String(c.Item), "Rate1", QLatin1String(c.Typed));
        EXPECT_EQ(Line(*dm, QLatin1String(c.Item), "Rate1"), QLatin1String(c.Stored)) << c.Name;
        EXPECT_EQ(Line(*dm, QLatin1String(c.Item), "RateIsPercentOfRental").toInt(), c.PercentAfter) << c.Name;
        EXPECT_EQ(Line(*dm, QLatin1String(c.Item), "RateIsAltered"), QStringLiteral("-1")) << c.Name;
        // Line() has left the edited line current, so this reads the mark of that same line. The
        // stored -1 is displayed as an asterisk.
        EXPECT_EQ(dm->qryCHRGLINE()->FieldByName(QStringLiteral("RateIsAltered"))->DisplayText(), QStringLiteral("*"))
            << c.Name;
        // Checks that controls disabled during the edit are enabled again; otherwise the grid
        // would stop following the query.
        EXPECT_FALSE(dm->qryCHRGLINE()->ControlsDisabled()) << c.Name;
    }
}

// Edits one field of one line per case and checks two results: the mark belonging to that field,
// and whether the booking's fixed gross total survives. Changes to RENT drop it, while changes to
// RENTDISC or VOUCHER leave it in force.
TEST_F(ChargeLinesTest, AChangedLineDropsTheFixedGrossTotalButADiscountLineKeepsIt)
{
    struct TCase
    {
        const char* Name;
        const char* Item;
        const char* Field;
        QVariant Value;
        const char* Flag;
        bool FixedKept;
    };
    const TCase cases[] = {
        {"description of the rental", "RENT", "RATE_CALC_DESCRIPTION", QStringLiteral("3 days"),
         "RATE_CALC_DESCRIPTION_MODIFIED", false},
        {"units of the rental", "RENT", "No_Units", 4, "NO_UNITS_MODIFIED", false},
        {"description of a discount", "RENTDISC", "RATE_CALC_DESCRIPTION", QStringLiteral("Loyalty"),
         "RATE_CALC_DESCRIPTION_MODIFIED", true},
        {"rate of a voucher", "VOUCHER", "Rate1", QStringLiteral("F-5"), "RateIsAltered", true},
    };
    for (const TCase& c : cases) {
        // An earlier case may have dropped the fixed total, so it is switched on again before each
        // load. Otherwise a case expecting it kept would start without it.
        Exec(
            QStringLiteral("update \"Booking\" set FIXED_GROSS_TOTAL = -1, FIXED_GROSS_TOTAL_VALUE = 150 where "
                           "\"Booking No\" = 'B1'"));
        Exec(QStringLiteral("update CHRGLINE set Item_Ref = '%1' where Charge_Line_Rec_ID = 'L2'")
                 .arg(std::strcmp(c.Item, "RENT") == 0 ? QStringLiteral("CDW") : QLatin1String(c.Item)));
        auto dm = Loaded();
        dm->ChargeEditorOpen = true;
        EditLine(*dm, QLatin1String(c.Item), c.Field, c.Value);
        EXPECT_EQ(Line(*dm, QLatin1String(c.Item), c.Flag), QStringLiteral("-1")) << c.Name;
        EXPECT_EQ(dm->GetFixedGrossTotal(), c.FixedKept) << c.Name;
        // Both sides are truth values that must agree. For the units case the flag is
        // NO_UNITS_MODIFIED, so the right side is false and RateIsAltered must not be -1; for the
        // voucher case both are true.
        EXPECT_EQ(Line(*dm, QLatin1String(c.Item), "RateIsAltered") == QLatin1String("-1"),
                  std::strcmp(c.Flag, "RateIsAltered") == 0)
            << c.Name << ": only what changed is marked";
    }

    // The module's own edits outside the window mark nothing.
    auto dm = Loaded();
    EditLine(*dm, QStringLiteral("RENT"), "Rate1", QStringLiteral("abc"));
    // With the window closed "abc" stays as written. The same text typed with the window open is
    // emptied, as the "letters only" case above shows.
    EXPECT_EQ(Line(*dm, QStringLiteral("RENT"), "Rate1"), QStringLiteral("abc"));
    EXPECT_NE(Line(*dm, QStringLiteral("RENT"), "RateIsAltered"), QStringLiteral("-1"));
    EXPECT_EQ(dm->qryCHRGLINE()->FieldByName(QStringLiteral("RateIsAltered"))->DisplayText(), QString());
}

// While the grid has the focus, an Append at the end of the lines is refused with an exception.
// The refusal must come before a new row is begun, so the query is still browsing afterwards.
TEST_F(ChargeLinesTest, TheGridCannotAppendByScrollingPastItsEnd)
{
    auto dm = Loaded();
    TMWClientQuery* lines = dm->qryCHRGLINE();
    dm->ChargeGridFocused = true;
    // Last alone stays on the final line; the Next after it brings the query to Eof, the position
    // a grid reaches when the user scrolls on.
    lines->Last();
    lines->Next();
    ASSERT_TRUE(lines->Eof());
    // If Append returns, FAIL ends the test here, so the checks after the block run only when the
    // exception was thrown.
    try {
        lines->Append();
        FAIL() << "appended past the end";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Can't scroll past the end of the grid");
    }
    EXPECT_EQ(lines->State(), dsBrowse);
    // The position is the same as before and only the focus flag differs, so this Append shows
    // that the flag causes the refusal. Cancel then discards the new row.
    dm->ChargeGridFocused = false;
    lines->Append();
    lines->Cancel();
}

// Covers the Include switch of the template items in three parts: ticking adds a priced line,
// unticking removes the line and recalculates once, and unticking an item without a line does
// nothing.
TEST_F(ChargeLinesTest, TickingTemplateItemsAddsAndRemovesLines)
{
    struct TCase
    {
        const char* Name;
        const char* ClientType;
        int Drivers;
        int Items;
    };
    // The same two drivers give two charged items when the booking's client has type P but one
    // when it has type C. The client's type therefore has to be in the table before the module
    // loads.
    const TCase cases[] = {
        {"two drivers of a private client", "P", 2, 2},
        {"two drivers of a company", "C", 2, 1},
    };
    AddDriver(QStringLiteral("D1"), QStringLiteral("#C2"), QStringLiteral("Byron"), QStringLiteral("Ada"));
    AddDriver(QStringLiteral("D2"), QStringLiteral("#C3"), QStringLiteral("Lovelace"), QStringLiteral("Ann"));
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Client\" set \"Client Type\" = '%1' where \"Client No\" = '#C1'")
                 .arg(QLatin1String(c.ClientType)));
        auto dm = Loaded();
        // Sets each Include switch from the charge lines present. ADDRV has no line yet and must
        // start unticked, or ticking it would be no change.
        dm->RefreshTemplateItemIncludes();
        // Ticked in the open charges window.
        dm->ChargeEditorOpen = true;
        TMWClientQuery* items = dm->qryTMPLITEMS();
        ASSERT_TRUE(items->Locate(QStringLiteral("Item_Ref"), QStringLiteral("ADDRV")));
        EXPECT_FALSE(items->FieldByName(QStringLiteral("Include"))->AsBoolean()) << c.Name;
        items->Edit();
        items->FieldByName(QStringLiteral("Include"))->SetAsBoolean(true);
        items->Post();
        // The added line must carry the number of drivers charged: 2 for the private client and 1
        // for the company, which makes the net 8 * 3 * 2 = 48 and 8 * 3 * 1 = 24.
        EXPECT_EQ(Line(*dm, QStringLiteral("ADDRV"), "No_Items").toInt(), c.Items) << c.Name;
        // The tariff's 8 a day for the hire's three days, per driver charged.
        EXPECT_EQ(LineMoney(*dm, QStringLiteral("ADDRV"), "Net"), Currency(8 * 3 * c.Items)) << c.Name;
        // The units came from the program and not from the user, so they aren't marked as modified
        // even though the window counts as open.
        EXPECT_NE(Line(*dm, QStringLiteral("ADDRV"), "NO_UNITS_MODIFIED"), QStringLiteral("-1")) << c.Name;
        // The new line gets an id beginning with "#", unlike the fixture's L1 and L2.
        EXPECT_EQ(Line(*dm, QStringLiteral("ADDRV"), "Charge_Line_Rec_ID").left(1), QStringLiteral("#")) << c.Name;
    }

    auto dm = Loaded();
    int recalculations = 0;
    // The hook runs before each recalculation, so the counter shows how many of them one switch
    // sets off.
    dm->OnBeforeRecalcQuote = [&] { ++recalculations; };
    dm->RefreshTemplateItemIncludes();
    TMWClientQuery* items = dm->qryTMPLITEMS();
    ASSERT_TRUE(items->Locate(QStringLiteral("Item_Ref"), QStringLiteral("CDW")));
    EXPECT_TRUE(items->FieldByName(QStringLiteral("Include"))->AsBoolean());
    items->Edit();
    items->FieldByName(QStringLiteral("Include"))->SetAsBoolean(false);
    items->Post();
    EXPECT_EQ(Line(*dm, QStringLiteral("CDW"), "Item_Ref"), QStringLiteral("<none>"));
    EXPECT_EQ(recalculations, 1);
    // Moving to RENT checks that removing the CDW line left the other switches alone.
    ASSERT_TRUE(items->Locate(QStringLiteral("Item_Ref"), QStringLiteral("RENT")));
    EXPECT_TRUE(items->FieldByName(QStringLiteral("Include"))->AsBoolean());
    // Unticking an item whose line is gone changes nothing.
    auto bare = Loaded();
    // The counter is shared with the module above and still holds 1 from it, so it must start
    // again at 0.
    recalculations = 0;
    bare->OnBeforeRecalcQuote = [&] { ++recalculations; };
    bare->RefreshTemplateItemIncludes();
    ASSERT_TRUE(bare->qryCHRGLINE()->Locate(QStringLiteral("Item_Ref"), QStringLiteral("RENT")));
    // The line is deleted after the switches were set, so RENT is still ticked without a line.
    // Unticking it finds nothing to remove: no recalculation runs and the CDW line is the one
    // left.
    bare->qryCHRGLINE()->Delete();
    ASSERT_TRUE(bare->qryTMPLITEMS()->Locate(QStringLiteral("Item_Ref"), QStringLiteral("RENT")));
    bare->qryTMPLITEMS()->Edit();
    bare->qryTMPLITEMS()->FieldByName(QStringLiteral("Include"))->SetAsBoolean(false);
    bare->qryTMPLITEMS()->Post();
    EXPECT_EQ(recalculations, 0);
    EXPECT_EQ(bare->qryCHRGLINE()->RecordCount(), 1);
}

// A switch whose pricing fails puts back the line it added or removed and is itself set
// back before the message: the charge lines and the booking are as they were.
TEST_F(ChargeLinesTest, AFailedIncludeSwitchLeavesTheLinesAndTheSwitchAsTheyWere)
{
    CaptureMessages();
    // One case removes a line and the other adds one, so both directions of the undo are covered.
    const struct
    {
        const char* Item;
        bool Ticked; // before the switch
    } cases[] = {{"CDW", true}, {"ADDRV", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Item);
        m_shown.clear();
        auto dm = Loaded();
        dm->RefreshTemplateItemIncludes();
        dm->ChargeEditorOpen = true;
        TMWClientQuery* lines = dm->qryCHRGLINE();
        // Puts all that a failed switch could disturb into one text: each line's item and net, the
        // number of pending changes and the booking's subtotal. The change count also shows a line
        // that was removed and put back with equal values but still waits to be saved. Walking the
        // lines leaves the query at its end.
        const auto state = [&] {
            QStringList rows;
            for (lines->First(); !lines->Eof(); lines->Next())
                rows << lines->FieldByName(QStringLiteral("Item_Ref"))->AsString() + u' '
                            + lines->FieldByName(QStringLiteral("Net"))->AsString();
            return rows.join(u',') + QStringLiteral(" changes %1 total ").arg(lines->ChangeCount())
                   + dm->qryBooking()->FieldByName(QStringLiteral("Sub Total"))->AsString();
        };
        const QString before = state();
        // The hook runs before the pricing, so an exception thrown here makes the recalculation
        // fail at a point where the line has already been added or removed.
        dm->OnBeforeRecalcQuote = [] { throw EQVException(QStringLiteral("The pricing service is down")); };
        TMWClientQuery* items = dm->qryTMPLITEMS();
        ASSERT_TRUE(items->Locate(QStringLiteral("Item_Ref"), QLatin1String(c.Item)));
        // The switch must start as the table says; otherwise setting the opposite value would
        // change nothing and the test would prove nothing.
        ASSERT_EQ(items->FieldByName(QStringLiteral("Include"))->AsBoolean(), c.Ticked);
        items->Edit();
        items->FieldByName(QStringLiteral("Include"))->SetAsBoolean(!c.Ticked);
        // Post itself doesn't throw: the failure is caught on the way and arrives as the one
        // message in m_shown.
        items->Post();
        dm->OnBeforeRecalcQuote = nullptr;
        EXPECT_EQ(m_shown, QStringList{QStringLiteral("The pricing service is down")});
        EXPECT_EQ(items->FieldByName(QStringLiteral("Include"))->AsBoolean(), c.Ticked) << "the switch is set back";
        EXPECT_EQ(state(), before);
    }
}

// A new quote carries an additional-driver line only for the drivers the booking has, so a
// booking without drivers is not warned about a line the program made itself.
TEST_F(ChargeLinesTest, ANewQuoteCarriesTheDriverLineOnlyWithDrivers)
{
    // Messages are captured because the last step of each case counts the warnings shown.
    CaptureMessages();
    struct TCase
    {
        const char* Name;
        int Drivers;
        const char* Items; // of the ADDRV line, "<none>" without one
        int Warnings;
    };
    const TCase cases[] = {
        {"no drivers", 0, "<none>", 0},
        {"one driver", 1, "1", 0},
        {"two drivers", 2, "2", 0},
    };
    // Counts the drivers added so far over all cases. None is ever removed, so the cases must stay
    // in rising order of Drivers; the third adds only D2 with client #C3 to the D1 of the second.
    int added = 0;
    for (const TCase& c : cases) {
        for (; added < c.Drivers; ++added)
            AddDriver(QStringLiteral("D%1").arg(added + 1), QStringLiteral("#C%1").arg(added + 2),
                      QStringLiteral("Byron"), QStringLiteral("Ada"));
        auto dm = Loaded();
        dm->RecalcQuote(false, true, false, 0);
        EXPECT_EQ(Line(*dm, QStringLiteral("ADDRV"), "No_Items").section(u'.', 0, 0), QLatin1String(c.Items)) << c.Name;
        if (c.Drivers > 0)
            EXPECT_EQ(LineMoney(*dm, QStringLiteral("ADDRV"), "Net"), Currency(8 * 3 * c.Drivers))
                << c.Name << ": the tariff's 8 a day for three days, per driver";
        // Messages from loading or recalculating are dropped here, so the count below belongs to
        // the warning call alone.
        m_shown.clear();
        dm->WarnAdditionalDriverChargeWithoutDriver();
        EXPECT_EQ(m_shown.size(), c.Warnings) << c.Name << ": " << qPrintable(m_shown.join(u'|'));
    }
}

// SetChargeLineItemCount answers true only if the count was different and the line took it. On
// success and on refusal alike it must reset UpdatingChargeLines and leave no line in edit state.
TEST_F(ChargeLinesTest, TheItemCountIsSetOnlyWhenItChangesAndPosts)
{
    auto dm = Loaded();
    EXPECT_FALSE(dm->SetChargeLineItemCount(QStringLiteral("ADDRV"), 2)) << "no such line";
    EXPECT_FALSE(dm->SetChargeLineItemCount(QStringLiteral("CDW"), 1)) << "already so";
    EXPECT_TRUE(dm->SetChargeLineItemCount(QStringLiteral("CDW"), 2));
    EXPECT_EQ(Line(*dm, QStringLiteral("CDW"), "No_Items"), QStringLiteral("2"));
    EXPECT_FALSE(dm->UpdatingChargeLines);

    // A post the line refuses is no change.
    EditLine(*dm, QStringLiteral("RENT"), "Rate1", QStringLiteral("41"));
    // Set after the rate edit, which still has to post. With this tariff system and the window
    // open, the line refuses the next post.
    SetBooking(*dm, "TARIFF_SYSTEM", 5);
    dm->ChargeEditorOpen = true;
    EXPECT_FALSE(dm->SetChargeLineItemCount(QStringLiteral("RENT"), 3));
    // The refused edit has been cancelled: the query is browsing again and RENT keeps its count of
    // 1, so later edits don't meet a half-changed line.
    EXPECT_EQ(dm->qryCHRGLINE()->State(), dsBrowse);
    EXPECT_EQ(Line(*dm, QStringLiteral("RENT"), "No_Items"), QStringLiteral("1"));
    EXPECT_FALSE(dm->UpdatingChargeLines);
}

// Each case shapes the two lines by SQL, loads the booking and calls one warning. The outcomes
// turn on the marks: zero units or a fixed rate count differently when the user set them than when
// the quote did.
TEST_F(ChargeLinesTest, WarningsAboutLines)
{
    CaptureMessages();
    struct TCase
    {
        const char* Name;
        const char* Setup;
        std::function<void(TCSBOOKING&)> Warn;
        int Shown;
    };
    const auto zeroUnits = [](TCSBOOKING& dm) { dm.WarnZeroUnitChargeLines(); };
    const auto driver = [](TCSBOOKING& dm) { dm.WarnAdditionalDriverChargeWithoutDriver(); };
    const auto fixed = [](TCSBOOKING& dm) { dm.WarnFixedRentalCharge(); };
    // Two lines without units share one message. The 'addrv' case is written in lower case and
    // still warns, so the item is compared without regard to case.
    const TCase cases[] = {
        {"two lines without units warn once", "update CHRGLINE set No_Units = 0", zeroUnits, 1},
        {"a mileage line without units does not",
         "update CHRGLINE set No_Units = 0, Item_Ref = 'MLS' where Charge_Line_Rec_ID = 'L2'", zeroUnits, 0},
        {"units the user set to zero do not", "update CHRGLINE set No_Units = 0, NO_UNITS_MODIFIED = -1", zeroUnits, 0},
        {"a driver charge without a driver", "update CHRGLINE set Item_Ref = 'addrv' where Charge_Line_Rec_ID = 'L2'",
         driver, 1},
        {"no driver charge", "update CHRGLINE set Item_Ref = 'CDW' where Charge_Line_Rec_ID = 'L2'", driver, 0},
        {"a fixed rental the user set",
         "update CHRGLINE set Rate1 = 'F100', RateIsAltered = -1 where Charge_Line_Rec_ID = 'L1'", fixed, 1},
        {"a fixed rental of the quote",
         "update CHRGLINE set Rate1 = 'F100', RateIsAltered = 0 where Charge_Line_Rec_ID = 'L1'", fixed, 0},
    };
    for (const TCase& c : cases) {
        // Both lines are put back to plain values first, because each Setup stays in the table.
        // Setup must run after these updates, or they would undo it.
        Exec(
            QStringLiteral("update CHRGLINE set No_Units = 3, NO_UNITS_MODIFIED = 0, Rate1 = '40', RateIsAltered = 0 "
                           "where Charge_Line_Rec_ID = 'L1'"));
        Exec(
            QStringLiteral("update CHRGLINE set No_Units = 3, NO_UNITS_MODIFIED = 0, Item_Ref = 'CDW' where "
                           "Charge_Line_Rec_ID = 'L2'"));
        Exec(QLatin1String(c.Setup));
        auto dm = Loaded();
        // Starts from the last line, so that a warning which walks the lines and doesn't return to
        // the current one is noticed.
        dm->qryCHRGLINE()->Last();
        const QString current = dm->qryCHRGLINE()->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString();
        m_shown.clear();
        c.Warn(*dm);
        EXPECT_EQ(m_shown.size(), c.Shown) << c.Name << ": " << qPrintable(m_shown.join(u'|'));
        // Compares positions in the table: the first three cases are those about zero units, and
        // they alone are checked for the current line. A case inserted before them shifts this
        // limit.
        if (&c < &cases[3]) {
            EXPECT_EQ(dm->qryCHRGLINE()->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString(), current)
                << c.Name << ": the current line stays";
        }
    }
    // The driver is added only after the loop. He stays in the table, and during the loop he would
    // silence the case that expects a warning for a missing driver.
    AddDriver(QStringLiteral("D1"), QStringLiteral("#C2"), QStringLiteral("Byron"), QStringLiteral("Ada"));
    Exec(QStringLiteral("update CHRGLINE set Item_Ref = 'ADDRV' where Charge_Line_Rec_ID = 'L2'"));
    auto dm = Loaded();
    m_shown.clear();
    dm->WarnAdditionalDriverChargeWithoutDriver();
    EXPECT_TRUE(m_shown.isEmpty()) << "the driver is there";
}

// DisplayCharges runs the window double before it returns, so all checks after the call see the
// finished result. The first part ends with OK and must be saved; the second closes the window
// without OK and must keep the pending recalculation.
TEST_F(ChargeLinesTest, TheChargesWindowEditsACopyAndItsOkSavesTheBooking)
{
    // The two excess amounts differ, so the saved Insurance_XS shows which was taken: 900 once the
    // CDW line is gone, 250 if it still counted.
    Exec(
        QStringLiteral("update \"Booking\" set \"Excess Payment No CDW\" = 900, \"Excess Payment With CDW\" = 250, "
                       "\"Use_Client_INS\" = 0 where \"Booking No\" = 'B1'"));
    auto dm = Loaded();
    // Marks a recalculation as outstanding. The saved 0 further down shows that the OK path
    // carried it out.
    SetBooking(*dm, "PendingReCalc", -1);
    // The window unticks the CDW item, which removes its line and recalculates.
    m_screens.Edit = [](TCSBOOKING& ADm) {
        TMWClientQuery* items = ADm.qryTMPLITEMS();
        ASSERT_TRUE(items->Locate(QStringLiteral("Item_Ref"), QStringLiteral("CDW")));
        items->Edit();
        items->FieldByName(QStringLiteral("Include"))->SetAsBoolean(false);
        items->Post();
    };
    dm->DisplayCharges();
    ASSERT_EQ(m_screens.Modes.size(), 1);
    EXPECT_EQ(m_screens.Modes[0], IBookingScreens::TChargesWindowMode::Editable);
    EXPECT_TRUE(m_screens.EditorOpen);
    // The copy held both lines while the window was shown, before the edit removed CDW.
    EXPECT_EQ(m_screens.CopiedLines, 2);
    // The flag, the copy and the template items belong to the open window. If the flag stayed set,
    // later edits by the program would be marked as the user's.
    EXPECT_FALSE(dm->ChargeEditorOpen);
    EXPECT_FALSE(dm->qChrglineCopy()->Active());
    EXPECT_FALSE(dm->qryTMPLITEMS()->Active());
    // Value reads the database and not the module, so these checks show that the booking and its
    // lines were really saved.
    EXPECT_EQ(Value(QStringLiteral("select \"PendingReCalc\" from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("0"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from CHRGLINE where Booking_No = 'B1'")), QStringLiteral("1"));
    EXPECT_EQ(Value(QStringLiteral("select \"Insurance_XS\" from \"Booking\" where \"Booking No\" = 'B1'")),
              Value(QStringLiteral("select \"Excess Payment No CDW\" from \"Booking\" where \"Booking No\" = 'B1'")))
        << "the CDW line went";

    struct TCase
    {
        const char* Name;
        const char* Status;
        int FinalInvoiced;
        IBookingScreens::TChargesWindowMode Mode;
    };
    // Both bookings are checked in, so the final invoice alone takes away the editing that the
    // read-only window would otherwise offer.
    const TCase cases[] = {
        {"checked in", "CHECKED IN", 0, IBookingScreens::TChargesWindowMode::ReadOnlyWithEdit},
        {"final invoiced", "CHECKED IN", -1, IBookingScreens::TChargesWindowMode::ReadOnly},
    };
    m_screens.Edit = nullptr;
    // An answer other than OK: the window is cancelled.
    m_screens.Result = 2;
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1', FINALINVOICED = %2 where \"Booking No\" = 'B1'")
                 .arg(QLatin1String(c.Status))
                 .arg(c.FinalInvoiced));
        auto again = Loaded();
        SetBooking(*again, "PendingReCalc", -1);
        m_screens.Modes.clear();
        again->DisplayCharges();
        ASSERT_EQ(m_screens.Modes.size(), 1) << c.Name;
        EXPECT_EQ(m_screens.Modes[0], c.Mode) << c.Name;
        EXPECT_FALSE(again->ChargeEditorOpen) << c.Name;
        EXPECT_EQ(again->qryBooking()->FieldByName(QStringLiteral("PendingReCalc"))->AsInteger(), -1)
            << c.Name << ": a cancelled window changes nothing";
    }
}

// Checks the order of the questions and that the first refusal ends them. With #C2 refused, the
// client and the first driver are asked and #C3 is not.
TEST_F(ChargeLinesTest, TagsOfTheClientAndThenEachDriverMayStopTheStage)
{
    // Declared before its registration and so destroyed after it; the registry never points at a
    // dead object.
    TClientTagsDouble tags;
    const TRegistration bookingClientTagsRegistration =
        TUIManagerRegistry::Register<IBookingClientTags>([&] { return &tags; });
    AddDriver(QStringLiteral("D1"), QStringLiteral("#C2"), QStringLiteral("Byron"), QStringLiteral("Ada"));
    AddDriver(QStringLiteral("D2"), QStringLiteral("#C3"), QStringLiteral("Lovelace"), QStringLiteral("Ann"));
    struct TCase
    {
        const char* Name;
        QStringList Refused;
        int Stage;
        const char* Asked;
    };
    const TCase cases[] = {
        {"the client refused", {QStringLiteral("#C1")}, 0, "#C1::0"},
        {"the first driver refused", {QStringLiteral("#C2")}, 1, "#C1::1,#C2:Ada Byron:1"},
        {"all pass", {}, 0, "#C1::0,#C2:Ada Byron:0,#C3:Ann Lovelace:0"},
    };
    for (const TCase& c : cases) {
        tags.Refused = c.Refused;
        tags.Asked.clear();
        auto dm = Loaded();
        bool refused = false;
        try {
            dm->CheckClientAndDriverTags(QStringLiteral("Tags missing"), c.Stage);
        } catch (const EQVException& e) {
            refused = true;
            EXPECT_STREQ(e.what(), "Tags missing") << c.Name;
        }
        // An exception is expected exactly when the case names a refused client. The text asked
        // for by the caller must come back as the exception's message.
        EXPECT_EQ(refused, !c.Refused.isEmpty()) << c.Name;
        EXPECT_EQ(tags.Asked.join(u','), QLatin1String(c.Asked)) << c.Name;
    }
}

// Fix All sets the booking's gross to what was paid and invoices the gap to what was already
// invoiced. With 90 paid, nothing invoiced gives type 3 over 90, 120 invoiced gives type 11 over
// 120 - 90 = 30, and 90 invoiced gives no call.
TEST_F(ChargeLinesTest, FixAllMeetsThePaymentsAndInvoicesTheDifference)
{
    // A fixed rental, so that the quote keeps what Fix All asks for.
    Exec(QStringLiteral("delete from CHRGLINE where Charge_Line_Rec_ID = 'L2'"));
    Exec(QStringLiteral(
        "update CHRGLINE set VAT_Rating = 20, RateIsAltered = -1, Rate1 = 'F100' where Charge_Line_Rec_ID = 'L1'"));
    Exec(QStringLiteral("update \"Booking\" set VAT_PERIOD_ID = 'vp-2011' where \"Booking No\" = 'B1'"));
    struct TCase
    {
        const char* Name;
        double Paid;
        const char* Invoices; // gross totals of type 3 invoices, then one of type 13
        const char* Call;
        double Gross;
    };
    const TCase cases[] = {
        {"nothing invoiced", 90, "", "3 B1 #C1 HQ Created by Fix All RENT Rental - Fix All Used", 90},
        {"invoiced more than paid", 90, "120", "11 B1 #C1 HQ Created by Fix All RENT Rental - Fix All Used", 30},
        {"invoiced what was paid", 90, "90", "", 0},
    };
    for (const TCase& c : cases) {
        // Fix All leaves a fixed total behind and may leave a discount line. Those and the old
        // invoices are removed, so that each case starts from the same gross of 120.
        Exec(QStringLiteral("delete from \"Invoice Header\""));
        Exec(QStringLiteral("delete from CHRGLINE where Item_Ref = 'RENTDISC'"));
        Exec(QStringLiteral("update \"Booking\" set \"Total Payment\" = %1, FIXED_GROSS_TOTAL = 0, \"Gross Total\" = "
                            "120 where \"Booking No\" = 'B1'")
                 .arg(c.Paid));
        int n = 0;
        for (const QString& gross : QString::fromLatin1(c.Invoices).split(u',', Qt::SkipEmptyParts))
            Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"BookingNo\", \"Type\", \"GrossTotal\") "
                                "values ('I%1', 'B1', 3, %2)")
                     .arg(++n)
                     .arg(gross));
        // A component invoice is not the booking's own; an invoice of another type is not counted.
        Exec(
            QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"BookingNo\", \"Type\", \"GrossTotal\") "
                           "values ('IC', 'B1', 13, 500)"));
        Exec(
            QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"BookingNo\", \"Type\", \"GrossTotal\") "
                           "values ('IO', 'B1', 1, 400)"));
        m_invoicing.Calls.clear();
        m_invoicing.Lines.clear();
        auto dm = Loaded();
        dm->FixAll();
        EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(), Currency(c.Paid))
            << c.Name;
        EXPECT_EQ(Value(QStringLiteral("select FIXED_GROSS_TOTAL from \"Booking\" where \"Booking No\" = 'B1'")),
                  QStringLiteral("-1"))
            << c.Name << ": saved";
        EXPECT_EQ(m_invoicing.Calls.join(u'|'), QLatin1String(c.Call)) << c.Name;
        // The case without a difference makes no invoice, so there is no line to look at.
        if (m_invoicing.Lines.size() == 1) {
            const IBookingInvoicing::TInvoiceLineRequest& line = m_invoicing.Lines[0];
            EXPECT_EQ(line.Gross, Currency(c.Gross)) << c.Name;
            // Net and VAT must add up to the gross to the last digit, so rounding may not lose or
            // add a fraction.
            EXPECT_EQ(line.Net + line.Vat, line.Gross) << c.Name;
        }
    }
}

// The same Fix All, but with the real invoicing behind the interface, so the checks read the
// stored header and item instead of recorded calls.
TEST_F(ChargeLinesTest, FixAllStoresItsNumberedInvoiceThroughTheInvoiceManager)
{
    Exec(QStringLiteral("delete from CHRGLINE where Charge_Line_Rec_ID = 'L2'"));
    Exec(QStringLiteral(
        "update CHRGLINE set VAT_Rating = 20, RateIsAltered = -1, Rate1 = 'F100' where Charge_Line_Rec_ID = 'L1'"));
    Exec(QStringLiteral("update \"Booking\" set VAT_PERIOD_ID = 'vp-2011' where \"Booking No\" = 'B1'"));
    TBookingInvoicing invoicing;
    // Registered after the double from SetUp and used in its place. The object is declared first,
    // so it outlives this registration.
    const TRegistration bookingInvoicingRegistration =
        TUIManagerRegistry::Register<IBookingInvoicing>([&invoicing] { return &invoicing; });
    struct TCase
    {
        const char* Name;
        double Paid, Invoiced;
        int Type;
        double Gross;
        const char* NumberSource; // the Setup's SALES_INV_INV_TYPE
        bool Numbered;
    };
    const TCase cases[] = {
        {"paid more than invoiced", 90, 0, 3, 90, "S", true},
        {"invoiced more than paid, no number source", 90, 120, 11, 30, "SALES", false},
    };
    for (const TCase& c : cases) {
        Exec(QStringLiteral("delete from \"Invoice Item\""));
        Exec(QStringLiteral("delete from \"Invoice Header\""));
        Exec(QStringLiteral("delete from CHRGLINE where Item_Ref = 'RENTDISC'"));
        Exec(QStringLiteral("update \"Booking\" set \"Total Payment\" = %1, FIXED_GROSS_TOTAL = 0, \"Gross Total\" = "
                            "120 where \"Booking No\" = 'B1'")
                 .arg(c.Paid));
        // The earlier invoice is written without notes, which lets the queries below pick out the
        // new one by its "Created by Fix All".
        if (c.Invoiced != 0)
            Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"BookingNo\", \"Type\", \"GrossTotal\", "
                                "\"InvoiceNo\") "
                                "values ('I1', 'B1', 3, %1, 'OLD1')")
                     .arg(c.Invoiced));
        Exec(QStringLiteral("update Setup set SALES_INV_INV_TYPE = '%1'").arg(QLatin1String(c.NumberSource)));
        // The setup table was changed by SQL behind the configuration's back, so it must be read
        // again before Fix All asks for the number source.
        QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
        auto dm = Loaded();
        dm->FixAll();
        const QString where = QStringLiteral(" from \"Invoice Header\" where \"Notes\" = 'Created by Fix All'");
        EXPECT_EQ(Value(QStringLiteral("select count(*)") + where), QStringLiteral("1")) << c.Name;
        EXPECT_EQ(Value(QStringLiteral("select \"Type\"") + where).toInt(), c.Type) << c.Name;
        // The number may come back as blanks, so it is trimmed before it counts as missing.
        EXPECT_EQ(!Value(QStringLiteral("select \"InvoiceNo\"") + where).trimmed().isEmpty(), c.Numbered) << c.Name;
        EXPECT_EQ(Value(QStringLiteral("select \"ClientNo\"") + where), QStringLiteral("#C1")) << c.Name;
        EXPECT_EQ(Value(QStringLiteral("select \"Site_ID\"") + where), QStringLiteral("HQ")) << c.Name;
        const QString line = QStringLiteral(
            " from \"Invoice Item\" i join \"Invoice Header\" h on h.INVOICE_ID = i.\"InvoiceNo\" "
            "where h.\"Notes\" = 'Created by Fix All'");
        EXPECT_EQ(Value(QStringLiteral("select i.\"Item_Ref\" || ' ' || i.\"Description\"") + line),
                  QStringLiteral("RENT Rental - Fix All Used"))
            << c.Name;
        EXPECT_DOUBLE_EQ(Value(QStringLiteral("select i.\"GrossTotal\"") + line).toDouble(), c.Gross) << c.Name;
        EXPECT_DOUBLE_EQ(Value(QStringLiteral("select i.\"NetTotal\" + i.\"VatAmount\"") + line).toDouble(), c.Gross)
            << c.Name;
        // The reload shows the new invoice beside the old ones.
        EXPECT_EQ(dm->qInvoices()->RecordCount(), c.Invoiced != 0 ? 2 : 1) << c.Name;
    }
    const TRegistration bookingInvoicingRegistration2 =
        TUIManagerRegistry::Register<IBookingInvoicing>([this] { return &m_invoicing; });
}

// Credit notes are stored positive; a second run finds the booking invoiced to its gross.
TEST_F(ChargeLinesTest, FixAllRunTwiceChangesNothingTheSecondTimeAndUsesTheBookingsVatPeriod)
{
    Exec(QStringLiteral("delete from CHRGLINE where Charge_Line_Rec_ID = 'L2'"));
    Exec(QStringLiteral(
        "update CHRGLINE set VAT_Rating = 17.5, RateIsAltered = -1, Rate1 = 'F100' where Charge_Line_Rec_ID = 'L1'"));
    // The hire is held to the older period (17.5 %); today's has 20 %.
    Exec(
        QStringLiteral("update \"Booking\" set VAT_PERIOD_ID = 'vp-2010', FORCE_VAT_PERIOD_ID = 'vp-2010' where "
                       "\"Booking No\" = 'B1'"));
    TBookingInvoicing invoicing;
    // Takes the place of the recording double: the second run can find the first run's invoice
    // only if it was really stored.
    const TRegistration bookingInvoicingRegistration =
        TUIManagerRegistry::Register<IBookingInvoicing>([&invoicing] { return &invoicing; });
    struct TCase
    {
        const char* Name;
        const char* Invoices; // type:gross, ...
        int Type;             // of the one Fix All invoice
        const char* Gross;
        const char* Net;
        const char* Vat;
    };
    // Type 3 counts up and type 11 counts down, against 90 paid. 120 - 20 = 100 leaves a credit of
    // 10; 50 - 10 = 40 leaves 50 to invoice; a lone credit of 15 gives -15 and so 105. The net is
    // the gross divided by 1.175: 30 / 1.175 = 25.53, and the VAT is the remaining 4.47.
    const TCase cases[] = {
        {"invoiced more than paid", "3:120", 11, "30", "25.53", "4.47"},
        {"a credit note already given", "3:120,11:20", 11, "10", "8.51", "1.49"},
        {"credited below what was paid", "3:50,11:10", 3, "50", "42.55", "7.45"},
        {"only a credit note", "11:15", 3, "105", "89.36", "15.64"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(QStringLiteral("delete from \"Invoice Item\""));
        Exec(QStringLiteral("delete from \"Invoice Header\""));
        Exec(QStringLiteral("delete from CHRGLINE where Item_Ref = 'RENTDISC'"));
        Exec(
            QStringLiteral("update \"Booking\" set \"Total Payment\" = 90, FIXED_GROSS_TOTAL = 0, \"Gross Total\" = "
                           "120 where \"Booking No\" = 'B1'"));
        int n = 0;
        for (const QString& invoice : QString::fromLatin1(c.Invoices).split(u',', Qt::SkipEmptyParts)) {
            const QStringList parts = invoice.split(u':');
            // %1 appears twice and the first arg call fills both, giving 'I1' with 'OLD1'. The
            // next call then fills %2 and %3 with type and gross.
            Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"BookingNo\", \"Type\", \"GrossTotal\", "
                                "\"InvoiceNo\") "
                                "values ('I%1', 'B1', %2, %3, 'OLD%1')")
                     .arg(++n)
                     .arg(parts[0], parts[1]));
        }
        // Each run loads a new module, so the second sees only what the first has saved. The
        // single invoice counted below shows that it found nothing left to bill.
        for (int run = 1; run <= 2; ++run) {
            auto dm = Loaded();
            dm->FixAll();
        }
        const QString where = QStringLiteral(" from \"Invoice Header\" where \"Notes\" = 'Created by Fix All'");
        ASSERT_EQ(Value(QStringLiteral("select count(*)") + where), QStringLiteral("1"));
        EXPECT_EQ(Value(QStringLiteral("select \"Type\"") + where).toInt(), c.Type);
        EXPECT_EQ(Value(QStringLiteral("select VAT_PERIOD_ID") + where), QStringLiteral("vp-2010"));
        const QString line = QStringLiteral(
            " from \"Invoice Item\" i join \"Invoice Header\" h on h.INVOICE_ID = i.\"InvoiceNo\" "
            "where h.\"Notes\" = 'Created by Fix All'");
        // Reads an amount as Currency and turns it back into text, so the comparison doesn't
        // depend on how many decimals the database returns: 30.00 and 30 both give "30".
        const auto money = [&](const char* AColumn) {
            Currency value;
            EXPECT_TRUE(
                Currency::TryParse(Value(QStringLiteral("select i.\"%1\"").arg(QLatin1String(AColumn)) + line), value))
                << AColumn;
            return value.ToString();
        };
        EXPECT_EQ(money("GrossTotal"), QLatin1String(c.Gross));
        EXPECT_EQ(money("NetTotal"), QLatin1String(c.Net));
        EXPECT_EQ(money("VatAmount"), QLatin1String(c.Vat));
        // Reads the rate stored on the item itself, which must be the older period's 17.5 and not
        // today's 20.
        EXPECT_DOUBLE_EQ(Value(QStringLiteral("select i.\"VATRate\"") + line).toDouble(), 17.5);
    }
}

} // namespace

namespace {

// The bills' lines are summed per item and added to what the charge lines already hold. RENTCINS
// is added to RENT, so it must not leave a line of its own.
TEST_F(ChargeLinesTest, InterimBillLinesAddToTheChargeLinesOfTheirItems)
{
    // Two interim bills; a rental-with-insurance line goes to the rental line, an item without a line gets one.
    Exec(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"BookingNo\", \"Type\") values ('IB1', 'B1', 1)"));
    Exec(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"BookingNo\", \"Type\") values ('IB2', 'B1', 1)"));
    // The columns are the item's id, its invoice, the item and the net amount. The insert below
    // works out VAT as a fifth of the net and the gross as 1.2 times the net.
    const char* items[][4] = {{"i1", "IB1", "RENT", "50"},
                              {"i2", "IB2", "RENT", "25"},
                              {"i3", "IB2", "RENTCINS", "10"},
                              {"i4", "IB1", "XYZ", "5"}};
    for (const auto& i : items)
        Exec(QStringLiteral("insert into \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", \"NetTotal\", "
                            "\"VatAmount\", \"GrossTotal\") "
                            "values ('%1', '%2', '%3', %4, %4 / 5, %4 * 1.2)")
                 .arg(QLatin1String(i[0]), QLatin1String(i[1]), QLatin1String(i[2]), QLatin1String(i[3])));
    auto dm = Loaded();
    TInvoiceLine lines;
    lines.LoadGroupedSummedInvoiceLinesByBookingID(QStringLiteral("B1"));
    dm->AddInvoiceLinesToChargeLines(&lines);
    // RENT stood at 100 net and 20 VAT. The bills add 50 + 25 + 10 = 85 net and 10 + 5 + 2 = 17
    // VAT, which makes 185 and 37.
    EXPECT_EQ(Line(*dm, QStringLiteral("RENT"), "Net").toDouble(), 185);
    EXPECT_EQ(Line(*dm, QStringLiteral("RENT"), "VAT").toDouble(), 37);
    // CDW is on neither bill, so its amount stays.
    EXPECT_EQ(Line(*dm, QStringLiteral("CDW"), "Net").toDouble(), 10);
    // XYZ had no charge line. The new one starts from nothing, takes 5 net and 5 / 5 = 1 VAT, and
    // must carry the booking's number to belong to B1.
    EXPECT_EQ(Line(*dm, QStringLiteral("XYZ"), "Net").toDouble(), 5);
    EXPECT_EQ(Line(*dm, QStringLiteral("XYZ"), "VAT").toDouble(), 1);
    EXPECT_EQ(Line(*dm, QStringLiteral("XYZ"), "Booking_No"), QStringLiteral("B1"));
    EXPECT_EQ(dm->qryCHRGLINE()->RecordCount(), 3);
    EXPECT_FALSE(dm->UpdatingChargeLines);
}

} // namespace

namespace {

// The portal's quote summary comes from a local server.
class PortalDriverCountTest : public ChargeLinesTest
{
protected:
    // Points the portal settings at the local server. The settings are shared by the whole
    // program, so they are saved first and put back in TearDown; otherwise later tests would call
    // a server that no longer runs.
    void SetUp() override
    {
        ChargeLinesTest::SetUp();
        m_saved = OnlineServiceSettings();
        OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("comp-1"); };
        // The address is taken once and copied into the function, so the setting doesn't refer
        // back to the fixture.
        const QString url = m_server.Url(QStringLiteral("rest/"));
        OnlineServiceSettings().WEXRestServiceURL = [url] { return url; };
    }
    void TearDown() override
    {
        OnlineServiceSettings() = m_saved;
        ChargeLinesTest::TearDown();
    }
    QByteArray Reply;
    const TLoggedOnTokenScope m_logOn; // the portal calls act for a logged-on user
    // Reply is read when a request arrives, so a test can change the answer between cases without
    // starting the server again. It is declared before the server and so outlives it.
    TLocalHttpServer m_server{[this](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text(Reply); }};
    TOnlineServiceSettings m_saved;
};

// Compares the portal's operatorCount with the booking's drivers, counting the hirer. With one
// driver added, 2 agrees and 3 stops the check-out; an empty reply gives nothing to compare and
// lets it go on.
TEST_F(PortalDriverCountTest, CheckOutStopsWhenThePortalChargesAnotherDriverCount)
{
    // Tariff system 2 is the one priced by the portal; both portal tests set it before loading.
    Exec(QStringLiteral("update \"Booking\" set TARIFF_SYSTEM = 2 where \"Booking No\" = 'B1'"));
    AddDriver(QStringLiteral("D1"), QStringLiteral("#C2"), QStringLiteral("Byron"), QStringLiteral("Ada"));
    // The hirer drives too: two drivers.
    const struct
    {
        const char* Name;
        const char* Reply;
        bool Refused;
    } cases[] = {
        {"no summary", "", false},
        {"the same count", "{\"operatorCount\": 2}", false},
        {"another count", "{\"operatorCount\": 3}", true},
    };
    for (const auto& c : cases) {
        Reply = c.Reply;
        auto dm = Loaded();
        bool refused = false;
        try {
            dm->CheckPortalDriverCount();
        } catch (const EQVAddDriverNotAssignedException& e) {
            // Only this exception type counts as the refusal; one of another kind isn't caught
            // here and fails the test.
            refused = true;
            EXPECT_STREQ(
                e.what(),
                "You are charging for a different number of drivers than you have details for.  Aborting Checkout");
        }
        EXPECT_EQ(refused, c.Refused) << c.Name;
    }
    EXPECT_TRUE(m_server.Requests().last().Target.contains("booking/getQuoteSummary/"))
        << m_server.Requests().last().Target.constData();
}

} // namespace

namespace {

// Checks both directions of the call: what the recalculation sends to the portal, and which
// booking fields take over the reply.
TEST_F(PortalDriverCountTest, UnderThePortalsTariffsARecalculationTakesThePortalsTotals)
{
    Exec(QStringLiteral("update \"Booking\" set TARIFF_SYSTEM = 2 where \"Booking No\" = 'B1'"));
    AddDriver(QStringLiteral("D1"), QStringLiteral("#C2"), QStringLiteral("Byron"), QStringLiteral("Ada"));
    // The reply gives net and VAT apart, and the booking holds their sums: 90 + 18 = 108 for the
    // rental and 100 + 20 = 120 for the gross.
    Reply =
        "{\"bookingNo\": \"B1\", \"rentalNet\": 90, \"rentalVAT\": 18, \"netTotal\": 100, \"vatTotal\": 20, "
        "\"mileageAllowance\": 300}";
    auto dm = Loaded();
    dm->RecalcQuote(true, true, false, 0);
    // Stops the test if nothing was sent, since last() needs at least one request.
    ASSERT_FALSE(m_server.Requests().isEmpty());
    const TLocalHttpServer::Request& sent = m_server.Requests().last();
    EXPECT_TRUE(sent.Target.contains("booking/updateBookingQuote")) << sent.Target.constData();
    // A body that isn't valid JSON gives an empty object, so the checks below fail with plain
    // differences rather than a crash.
    const QJsonObject body = QJsonDocument::fromJson(sent.Body).object();
    EXPECT_EQ(body.value(QStringLiteral("bookingNo")).toString(), QStringLiteral("B1"));
    EXPECT_EQ(body.value(QStringLiteral("hireCompanyId")).toString(), QStringLiteral("comp-1"));
    EXPECT_EQ(body.value(QStringLiteral("group")).toString(), QStringLiteral("A"));
    EXPECT_EQ(body.value(QStringLiteral("driverCount")).toInt(), 2) << "the hirer and one driver";
    // The T separates date and time in ISO form, so the start is sent with its time and not as a
    // bare date.
    EXPECT_TRUE(body.value(QStringLiteral("startDateISO")).toString().contains(u'T'));
    auto money = [&](const char* AField) { return dm->qryBooking()->FieldByName(QLatin1String(AField))->AsCurrency(); };
    EXPECT_EQ(money("Rental Total"), Currency(108));
    EXPECT_EQ(money("Gross Total"), Currency(120));
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("MILEAGE_ALLOWANCE"))->AsInteger(), 300);
    // A completed recalculation also clears the pending mark, even though the totals came from the
    // portal.
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("PendingReCalc"))->AsInteger(), 0);
    EXPECT_EQ(Line(*dm, QStringLiteral("RENT"), "Rate1"), QStringLiteral("40")) << "the portal prices; the lines stay";
}

} // namespace

/*
 * Tests how a booking gets its rental number, when a credit limit question or refusal stops it,
 * and how printing its agreement marks it as printed. The fixture registers doubles for the limit
 * dialogs and the printer, so a test sets the answer beforehand, calls the booking module and then
 * reads what was shown or requested. Rows are prepared with Exec before Loaded builds a module on
 * them, and Value reads back what reached the database, as opposed to what the module holds in
 * memory. Table-driven tests run their cases against one database and one set of doubles, so they
 * reset the rows and recordings that would carry over from one case to the next.
 */
#include "BookingModuleFixture.h"
#include "LookupCache.h"

#include "AppServer/AppServer.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking/IAccountLimitDialogs.h"
#include "Source/booking/IdmReportRA.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"

#include <QScopeGuard>

#include <cmath>

namespace {

// Gives the same preset Answer to whichever of the three windows is opened. The prefix put before
// the text is what lets a test tell which window it was.
class TLimitDialogsDouble : public IAccountLimitDialogs
{
public:
    int Answer = mrYes;
    // Grows with each window shown and is not emptied by the double itself, so a test that loops
    // over cases must clear it before it counts entries.
    QStringList Shown;
    int ShowAccountLimitWarning(const QString& AText) override
    {
        return Record(QStringLiteral("Account Limit Warning: ") + AText);
    }
    int ShowConfirmBookingDialog(const QString& AText) override
    {
        return Record(QStringLiteral("Confirm Booking Dialog: ") + AText);
    }
    int ShowAssignRANumberDialog(const QString& AText) override
    {
        return Record(QStringLiteral("Assign RA Number Dialog: ") + AText);
    }

private:
    // The text is recorded before the answer goes back, so a window is still listed when its
    // answer makes the caller raise.
    int Record(const QString& AText)
    {
        Shown.append(AText);
        return Answer;
    }
};

// Keeps a copy of each print request and reports Printed as the outcome. It does not call the
// request's AgreementPrinted callback, so the return value is its one signal that something was
// printed.
class TPrinterDouble : public IdmReportRA
{
public:
    bool Printed = true;
    QList<TPrintRequest> Requests;
    bool PrintBookingDocuments(TCSBOOKING*, const TPrintRequest& ARequest) override
    {
        Requests.append(ARequest);
        return Printed;
    }
};

class BookingRentalNoTest : public BookingModuleTest
{
protected:
    // Holds the registrations for the length of one test. The registered lambdas capture this and
    // hand out the addresses of m_dialogs and m_printer, so they must not be used once the fixture
    // is gone.
    TRegistrationList m_registrations;

    void SetUp() override
    {
        BookingModuleTest::SetUp();
        m_registrations.Add(TUIManagerRegistry::Register<IAccountLimitDialogs>([this] { return &m_dialogs; }));
        m_registrations.Add(TUIManagerRegistry::Register<IdmReportRA>([this] { return &m_printer; }));
    }
    void TearDown() override
    {
        // Must happen here and not be left to the destructor: m_registrations is declared before
        // the doubles, so it would be destroyed after them and the lambdas would for a moment
        // point at dead objects. It also mirrors SetUp, undoing this class's part before the base
        // class's.
        m_registrations.Clear();
        BookingModuleTest::TearDown();
    }

    // Client #C1 on account A1 with the credit figures of the example, the booking worth 200.
    void AccountOverLimitExample(int AEnforce = -1)
    {
        // The account is tied to the client from both sides: the client row carries the account
        // number, and the account row below carries the client number.
        Exec(QStringLiteral("update \"Client\" set \"Account No\" = 'A1' where \"Client No\" = '#C1'"));
        // The figures are tuned to the edge. Without BOOKED_TOTAL they come to 400 + 300 + 100 +
        // 200 = 1000, exactly the limit; with its 150 they come to 1150. Changing one of them
        // upsets the expected results of the credit tests. AEnforce is -1 to switch the check on
        // and 0 to switch it off.
        Exec(QStringLiteral(
                 "insert into \"Account\" (\"Client No\", \"Account No\", ENFORCE_CREDIT_CHECK, \"Balance\", \"Credit "
                 "Limit\", "
                 "BOOKED_TOTAL, ON_HIRE_TOTAL, INVOICED_NOT_POSTED) values ('#C1', 'A1', %1, 400, 1000, 150, 300, 100)")
                 .arg(AEnforce));
        Exec(QStringLiteral("update \"Booking\" set \"Sub Total\" = 200 where \"Booking No\" = 'B1'"));
    }

    // Changes the field as a user's edit would, in the module's dataset. Post does not write to
    // the database; that takes SaveBooking or a call that saves, which is what lets a test look at
    // the state between the edit and the save.
    static void SetBookingField(TCSBOOKING& ADm, const QString& AField, const QVariant& AValue)
    {
        ADm.qryBooking()->Edit();
        ADm.qryBooking()->FieldByName(AField)->SetAsVariant(AValue);
        ADm.qryBooking()->Post();
    }

    TLimitDialogsDouble m_dialogs;
    TPrinterDouble m_printer;
};

// The callback returns the number with blanks around it, and the stored value must be the trimmed
// one. A second Loaded() reads ORIGINAL_CO_DATE back from the database, so the check covers what
// was saved and not just what the first module remembers.
TEST_F(BookingRentalNoTest, ANumberIsGivenOnceWithTheChargeToAndAmountsOfThatMoment)
{
    auto dm = Loaded();
    int fetches = 0;
    dm->FetchNextRANumber = [&](const QString& ASite) {
        ++fetches;
        EXPECT_EQ(ASite, QStringLiteral("HQ"));
        return QStringLiteral(" RA77 ");
    };
    dm->GenerateRentalNo(false, false);
    EXPECT_EQ(Value(QStringLiteral("select \"Rental No\" from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("RA77"));
    // The charge-to (day 60030 17:00), not the charge-from.
    EXPECT_NEAR(Loaded()->qryBooking()->FieldByName(QStringLiteral("ORIGINAL_CO_DATE"))->AsDateTime().Value(),
                60030 + 17.0 / 24, 1e-6);
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("ORIGINAL_NET"))->AsCurrency(), Currency(110));
    EXPECT_EQ(dm->PendingRANumber(), QString()) << "saved, the number is the booking's alone";

    // A booking with a number is left alone, whatever is asked.
    for (const bool ask : {false, true})
        for (const bool credit : {false, true}) {
            // Tries the four combinations of the two flags on a booking that already has RA77. The
            // checks after the loop show that the call ends early: the fetch count stays at 1 and
            // no question is put, even when asking is requested.
            dm->GenerateRentalNo(ask, credit);
            EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Rental No"))->AsString(), QStringLiteral("RA77"));
        }
    EXPECT_EQ(fetches, 1);
    EXPECT_TRUE(m_presenter.Messages.isEmpty());
}

// A typed Rental No that another booking of the same invoice site holds is refused before the
// save, with the holder named; the same number at another site and a free number are saved.
TEST_F(BookingRentalNoTest, ATypedRentalNoAnotherBookingOfTheSiteHoldsIsRefusedBeforeTheSave)
{
    // B7 shares the invoice site with the booking under test and B8 does not, so RA-77 collides
    // while RA-88 is free to be used again.
    Exec(QStringLiteral(
        "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Rental No\", \"InvoiceSite\") values "
        "('B7', 'BOOKING', '#C1', 'RA-77', 'HQ'), ('B8', 'BOOKING', '#C1', 'RA-88', 'NTH')"));
    // The second case types the number with blanks around it and expects the same refusal as the
    // first, so the comparison and the message must both work on the trimmed number.
    const struct
    {
        const char* Typed;
        const char* Refusal; // empty: saved
    } cases[] = {
        {"RA-77",
         "Rental No RA-77 is already used by booking B7 of this invoice site; enter another number or leave it empty."},
        {" RA-77 ",
         "Rental No RA-77 is already used by booking B7 of this invoice site; enter another number or leave it empty."},
        {"RA-88", ""},
        {"RA-99", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        // Undoes what the previous case may have saved, such as RA-88, so that a refused case can
        // be recognised by the column still being empty.
        Exec(QStringLiteral("update \"Booking\" set \"Rental No\" = '' where \"Booking No\" = 'B1'"));
        auto dm = Loaded();
        SetBookingField(*dm, QStringLiteral("Rental No"), QString::fromLatin1(c.Typed));
        // RefusalOf yields the message of the exception raised, or an empty string when the save
        // goes through, which is why an empty Refusal in the table means saved.
        const QString refusal = RefusalOf([&] { dm->SaveBooking(); });
        EXPECT_EQ(refusal, QString::fromLatin1(c.Refusal));
        EXPECT_EQ(Value(QStringLiteral("select \"Rental No\" from \"Booking\" where \"Booking No\" = 'B1'")).trimmed(),
                  refusal.isEmpty() ? QString::fromLatin1(c.Typed).trimmed() : QString());
    }
}

// The number fetched for a booking whose save was refused is held for that booking's next
// attempt, and for no other booking.
TEST_F(BookingRentalNoTest, AHeldNumberServesOnlyTheBookingItWasFetchedFor)
{
    // B2 is a complete second booking with its own vehicle and charge lines, because one of the
    // cases below has to save it and give it a number of its own.
    Exec(QStringLiteral(
        "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Contact Name\", \"Required CO Date\", "
        "\"Required CO Time\", \"Required CI Date\", \"Required CI Time\", TARIFF_SYSTEM, \"InvoiceSite\", "
        "TARIFF_PERIOD_ID, "
        "\"Sub Total\", \"Vat Amount\", \"Gross Total\", \"Net Total\") "
        "values ('B2', 'BOOKING', '#C1', 'Booker', 60000, '09:00', 60030, '17:00', 0, 'HQ', 'P1', 110, 22, 132, 110)"));
    Exec(QStringLiteral(
        "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", \"PUDate\", "
        "\"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"Lock Allocated Reg No\", VOR) "
        "values ('V2', 'B2', 1, 'BOOKING', 'DM24 ABC', 60000, '09:00', 60030, '17:00', 'HQ', 0, 0)"));
    Exec(
        QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) values "
                       "('L3', 'B2', 1, 'RENT', 100, 20)"));
    Exec(
        QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) values "
                       "('L4', 'B2', 2, 'CDW', 10, 2)"));
    TServiceRegistry& services = m_app->Server().Services();
    const TServiceRegistry::Entry* real = services.Find(QStringLiteral("KBMMW_QUERY"), QStringLiteral("RESOLVE"));
    ASSERT_NE(real, nullptr);
    // A copy is taken because Replace is about to change the entry that the pointer leads to. The
    // wrapper and the restore step both need the original handler, right and version.
    const TServiceRegistry::Entry saved = *real;
    bool refuseSaves = false;
    // Wraps the real save handler: it raises while refuseSaves is true and otherwise passes the
    // call on unchanged. The flag is switched per step, so a save can fail once and then succeed
    // without replacing the service again.
    services.Replace(
        QStringLiteral("KBMMW_QUERY"), QStringLiteral("RESOLVE"),
        [&](TServiceContext& ctx, const QVariantList& args) -> QVariant {
            if (refuseSaves)
                throw Exception(QStringLiteral("save refused"));
            return saved.Handler(ctx, args);
        },
        saved.Right, saved.Version);
    // Puts the real handler back however the test ends, including an early return or an exception.
    // It is declared after saved and refuseSaves, so it runs while both still exist, and the
    // wrapper that refers to them is gone before they are.
    const auto restore = qScopeGuard([&] {
        services.Replace(QStringLiteral("KBMMW_QUERY"), QStringLiteral("RESOLVE"), saved.Handler, saved.Right,
                         saved.Version);
    });

    struct TCase
    {
        const char* Name;
        const char* Then;   // the booking loaded after the refused save
        const char* Number; // the number it gets
        int Fetches;        // numbers fetched in all
    };
    // In both cases RA1 is fetched for B1 and the save fails. Trying B1 again must use RA1 without
    // a second fetch; moving on to B2 must fetch RA2 and not hand over RA1.
    const TCase cases[] = {
        {"the same booking again", "B1", "RA1", 1},
        {"another booking", "B2", "RA2", 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears the numbers of all bookings, since a booking that still had one from the previous
        // case would be left alone by GenerateRentalNo and nothing would be fetched.
        Exec(QStringLiteral("update \"Booking\" set \"Rental No\" = ''"));
        int fetches = 0;
        auto dm = Loaded(QStringLiteral("B1"));
        dm->FetchNextRANumber = [&](const QString&) { return QStringLiteral("RA%1").arg(++fetches); };
        refuseSaves = true;
        EXPECT_FALSE(RefusalOf([&] { dm->GenerateRentalNo(false, false); }).isEmpty());
        // The fetch worked and the save did not, so the number has to stay with the module. Losing
        // it here would use up a second number for the same booking.
        EXPECT_EQ(dm->PendingRANumber(), QStringLiteral("RA1"));
        refuseSaves = false;

        // Loads into the same module on purpose. The held number lives in dm, so a fresh Loaded()
        // could not show whether it is kept or dropped when the booking changes.
        dm->getBkRecs(QString::fromLatin1(c.Then));
        dm->GenerateRentalNo(false, false);
        EXPECT_EQ(Value(QStringLiteral("select \"Rental No\" from \"Booking\" where \"Booking No\" = '%1'")
                            .arg(QString::fromLatin1(c.Then))),
                  QString::fromLatin1(c.Number));
        EXPECT_EQ(fetches, c.Fetches);
        // Once a save succeeds nothing may stay pending, or the number could be given out a second
        // time.
        EXPECT_EQ(dm->PendingRANumber(), QString());
    }
}

// Leaves FetchNextRANumber as Loaded set it up, so the numbers come through the real path. The
// second request is made directly and must not repeat the number the booking has just been given.
TEST_F(BookingRentalNoTest, TheRealBookingServiceGivesEachBookingItsOwnNumber)
{
    auto dm = Loaded();
    dm->GenerateRentalNo(false, false);
    const QString first = dm->qryBooking()->FieldByName(QStringLiteral("Rental No"))->AsString();
    EXPECT_FALSE(first.trimmed().isEmpty());
    EXPECT_NE(dm->GetNextRANumber(QStringLiteral("HQ")), first);
}

TEST_F(BookingRentalNoTest, DecliningInAdvanceReturnsQuietlyUnlessTheSettingDemandsANumber)
{
    for (const bool demanded : {false, true}) {
        QuorvelConfigManager()->BookingConfigGroup()->SetBookingRANumberMustBeGeneratedBeforePrinting(demanded);
        auto dm = Loaded();
        // Fails the test if it is called: declining must end the matter before a number is drawn,
        // with or without the setting.
        dm->FetchNextRANumber = [](const QString&) -> QString {
            ADD_FAILURE() << "no number is fetched";
            return QString();
        };
        m_presenter.Answers = {mrNo};
        if (demanded)
            EXPECT_THROW(
                {
                    try {
                        dm->GenerateRentalNo(true, true);
                    } catch (const Exception& e) {
                        EXPECT_EQ(e.Message(),
                                  QStringLiteral("Security Settings do not allow the Rental Agreement to be printed "
                                                 "without a Rental Agreement Number!"));
                        // Thrown again so that EXPECT_THROW sees it. If the handler swallowed it
                        // after checking the message, the test would report that nothing was
                        // raised.
                        throw;
                    }
                },
                Exception);
        else
            dm->GenerateRentalNo(true, true);
        EXPECT_TRUE(dm->qryBooking()->FieldByName(QStringLiteral("Rental No"))->AsString().isEmpty());
        ASSERT_FALSE(m_presenter.Messages.isEmpty());
        // Messages are not cleared between the two passes, so the last one is the question of the
        // current pass.
        EXPECT_EQ(m_presenter.Messages.last().Text,
                  QStringLiteral("Do you wish to generate a Rental Agreement No in advance of Check Out ?"));
    }
}

// Tries come in rounds of five, and after a failed round the user is asked whether to start
// another. With No after the first round there are 5 fetches; with Yes the sixth call succeeds and
// gives RA9; with Yes and then No there are 10 fetches and the error is raised.
TEST_F(BookingRentalNoTest, FiveFailedTriesAreLoggedThenTheUserDecidesWhetherToTryAgain)
{
    struct TCase
    {
        QList<TModalResult> Answers;
        int SucceedsAt; // the call that answers; 0: none does
        int Fetches;
        const char* Result; // nullptr: raises
    };
    const TCase cases[] = {
        {{mrNo}, 6, 5, nullptr},
        {{mrYes}, 6, 6, "RA9"},
        {{mrYes, mrNo}, 0, 10, nullptr},
    };
    for (const TCase& c : cases) {
        auto dm = Loaded();
        int fetches = 0;
        // Failures alternate between a refused call and an empty reply.
        dm->FetchNextRANumber = [&](const QString&) -> QString {
            ++fetches;
            if (fetches == c.SucceedsAt)
                return QStringLiteral("RA9");
            // Calls 1, 3 and 5 raise while 2 and 4 return blanks, so a round is exhausted only if
            // a blank reply counts as a failed try just as an exception does.
            if (fetches % 2)
                throw Exception(QStringLiteral("server down"));
            return QStringLiteral("  ");
        };
        m_presenter.Messages.clear();
        m_presenter.Answers = c.Answers;
        if (c.Result) {
            EXPECT_EQ(dm->GetNextRANumber(QStringLiteral("HQ")), QString::fromLatin1(c.Result));
        } else {
            try {
                dm->GetNextRANumber(QStringLiteral("HQ"));
                ADD_FAILURE() << "expected a refusal";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(),
                          QStringLiteral(
                              "Error, cannot generate a Rental Agreement Number.  Please contact Quorvel Support"));
            }
        }
        EXPECT_EQ(fetches, c.Fetches);
        // There must be one question per prepared answer, which means one per failed round and
        // none after a success. It is an ASSERT because the next check reads the first message.
        ASSERT_EQ(m_presenter.Messages.size(), c.Answers.size());
        EXPECT_EQ(
            m_presenter.Messages[0].Text,
            QStringLiteral(
                "Quorvel has been unable to generate a valid Rental Agreement No.  Would you like to try again?"));
    }
}

TEST_F(BookingRentalNoTest, TheCreditLimitCountsBookedTotalsOnlyBeforeTheHire)
{
    AccountOverLimitExample();
    const TLookupCache cache(&m_app->Client(), QStringLiteral("NTH"));
    struct TCase
    {
        bool OnHire;
        const char* Status;
        int Answer;
        const char* Window;  // nullptr: nothing shown
        const char* Refusal; // nullptr: passes
    };
    // The first case sits exactly on the limit and must pass, so reaching the limit is not
    // exceeding it. The answer there is No, which would turn a window shown by mistake into a
    // refusal. Before the hire the status picks the window: an enquiry gets the confirm dialog, a
    // booking the RA number dialog. In the latter No is a refusal while Cancel lets the check
    // pass.
    const TCase cases[] = {
        // 1000 >= 400 + 300 + 100 + 200 at check-out.
        {true, "BOOKING", mrNo, nullptr, nullptr},
        // 1000 < 150 + 300 + 100 + 400 + 200 at confirmation.
        {false, "ENQUIRY", mrNo,
         "Confirm Booking Dialog: This booking will take the Account over its Credit Limit. Do you wish to proceed?",
         "Cancelled"},
        {false, "ENQUIRY", mrYes, "Confirm Booking Dialog", nullptr},
        {false, "BOOKING", mrNo,
         "Assign RA Number Dialog: Do you want to assign an RA number to this over credit limit booking?", "Cancelled"},
        {false, "BOOKING", mrCancel, "Assign RA Number Dialog", nullptr},
    };
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1'").arg(QString::fromLatin1(c.Status)));
        auto dm = Loaded();
        m_dialogs.Shown.clear();
        m_dialogs.Answer = c.Answer;
        QString refusal;
        try {
            dm->CheckCreditLimit(c.OnHire, false, TDateTime(0));
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        EXPECT_EQ(refusal, c.Refusal ? QString::fromLatin1(c.Refusal) : QString()) << c.Status << c.OnHire;
        if (c.Window) {
            ASSERT_EQ(m_dialogs.Shown.size(), 1);
            EXPECT_TRUE(m_dialogs.Shown[0].startsWith(QString::fromLatin1(c.Window)))
                << m_dialogs.Shown[0].toStdString();
        } else {
            EXPECT_TRUE(m_dialogs.Shown.isEmpty());
        }
    }

    // One more penny on hire goes over: only Yes goes on.
    Exec(QStringLiteral("update \"Booking\" set \"Sub Total\" = 200.01"));
    // The total is now 400 + 300 + 100 + 200.01 = 1000.01, just above the limit of 1000, so the
    // on-hire check that passed above has to ask this time.
    for (const int answer : {int(mrYes), int(mrNo)}) {
        auto dm = Loaded();
        m_dialogs.Shown.clear();
        m_dialogs.Answer = answer;
        if (answer == mrYes)
            dm->CheckCreditLimit(true, false, TDateTime(0));
        else
            EXPECT_THROW(dm->CheckCreditLimit(true, false, TDateTime(0)), Exception);
        ASSERT_EQ(m_dialogs.Shown.size(), 1);
        EXPECT_TRUE(m_dialogs.Shown[0].startsWith(
            QStringLiteral("Account Limit Warning: This booking will take the Account over its Credit "
                           "Limit. Do you wish to override?")));
    }
}

// The extension's what-if quote: the client's items as they stand, and a failed quote is no pass.
TEST_F(BookingRentalNoTest, TheExtensionCheckPricesTheClientsItemsAsTheyStandAndRefusesAFailedQuote)
{
    AccountOverLimitExample();
    // B1 priced on the STD tariff of group A, so that the what-if quote succeeds.
    Exec(QStringLiteral(
        "update \"Booking\" set \"Required Group\" = 'A', \"Required Rate\" = 'STD', \"Tariff No Used\" = 'tf-std-a' "
        "where \"Booking No\" = 'B1'"));
    const TServiceRegistry::Entry* real =
        m_app->Server().Services().Find(QStringLiteral("RecreateBookingQuoteService"), QString());
    ASSERT_NE(real, nullptr);
    // Handler and right are copied out before the first Replace, since the pointer leads to the
    // entry that is replaced. The last line of the test uses the copies to restore the service.
    const TServiceHandler pricing = real->Handler;
    const TServiceRight right = real->Right;
    struct TCase
    {
        const char* Name;
        bool Split;
        bool Fails;
        const char* Items;   // the items priced
        const char* Refusal; // nullptr: no refusal
    };
    // The split case leaves out CDW because that line is billed to the third party, so the
    // client's credit is measured on RENT alone. The failed quote still receives both items; it is
    // the reply that fails, not the request.
    const TCase cases[] = {
        {"a failed quote", false, true, "CDW,RENT",
         "The booking could not be priced for the period; the credit check cannot be made."},
        {"a whole bill", false, false, "CDW,RENT", nullptr},
        {"a split bill", true, false, "RENT", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(QStringLiteral("delete from split_billing_booking_configuration"));
        Exec(QStringLiteral("delete from split_billing_booking_charges_configuration"));
        // Resets the billing flags along with the two split tables, so that each case starts from
        // a bill paid wholly by the client.
        Exec(QStringLiteral("update CHRGLINE set BILL_CLIENT = true, BILL_THIRD_PARTY = false"));
        if (c.Split) {
            // The client pays the rental, the third party "#T1" the CDW.
            Exec(
                QStringLiteral("insert into split_billing_booking_configuration (BOOKING_ID, SPLIT_BILL_BOOKING, "
                               "THIRD_PARTY_ID) values ('B1', -1, '#T1')"));
            Exec(
                QStringLiteral("insert into split_billing_booking_charges_configuration (ID, BOOKING_ID, "
                               "CHARGE_LINE_ID, CLIENT_ID) values ('a1', 'B1', 'L1', '#C1')"));
            Exec(
                QStringLiteral("insert into split_billing_booking_charges_configuration (ID, BOOKING_ID, "
                               "CHARGE_LINE_ID, CLIENT_ID) values ('a2', 'B1', 'L2', '#T1')"));
            Exec(QStringLiteral(
                "update CHRGLINE set BILL_CLIENT = false, BILL_THIRD_PARTY = true where Item_Ref = 'CDW'"));
        }
        QStringList priced;
        QVariantList reRate;
        // Stands in front of the real pricing service to record what it is sent, then either
        // reports a failure or lets the real one price the items. It is replaced anew for each
        // case because it refers to the lists declared inside the loop.
        m_app->Server().Services().Replace(
            QStringLiteral("RecreateBookingQuoteService"), QString(),
            [&, fails = c.Fails](TServiceContext& ctx, const QVariantList& args) -> QVariant {
                TkbmMemTable items;
                items.LoadFromByteArray(args.value(0).toByteArray());
                for (items.First(); !items.Eof(); items.Next())
                    priced << items.FieldByName(QStringLiteral("item_ref"))->AsString();
                reRate << args.value(7);
                // The failure is reported as a false in the first place of the reply and not as an
                // exception, so the caller has to look at that value to notice it.
                if (fails)
                    return QVariantList{false, QVariant(), QVariant()};
                return pricing(ctx, args);
            },
            TServiceRight::AnyUser());
        auto dm = Loaded();
        m_dialogs.Shown.clear();
        // Yes is prepared so that an over-limit warning cannot turn into a refusal. What refusal
        // remains can then be put down to the pricing.
        m_dialogs.Answer = mrYes;
        QString refusal;
        try {
            // Extends the hire by two days, since a TDateTime value counts in days. The true
            // before it goes with the new end date; the other credit tests pass false and a zero
            // date there.
            dm->CheckCreditLimit(true, true, TDateTime(dm->GetChargeToDateTime().Value() + 2));
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        priced.sort();
        EXPECT_EQ(priced.join(u','), QLatin1String(c.Items));
        // Comparing the whole list also proves that the quote was requested exactly once.
        EXPECT_EQ(reRate, QVariantList{false}) << "not re-rated";
        EXPECT_EQ(refusal, c.Refusal ? QString::fromLatin1(c.Refusal) : QString());
        if (c.Fails)
            EXPECT_TRUE(m_dialogs.Shown.isEmpty()) << "nothing to ask about without an amount";
    }
    m_app->Server().Services().Replace(QStringLiteral("RecreateBookingQuoteService"), QString(), pricing, right);
}

// Both passes would exceed a limit if one applied: 99999 with no account, then the 1150 against
// 1000 of the example with enforcement off. The prepared No makes a window shown by mistake raise
// as well. The pass without an account has to come first, because the other one adds the account
// to the shared database.
TEST_F(BookingRentalNoTest, NoAccountOrNoEnforcementIsNeverChecked)
{
    for (const bool account : {false, true}) {
        if (account)
            AccountOverLimitExample(0);
        else
            Exec(QStringLiteral("update \"Booking\" set \"Sub Total\" = 99999"));
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ENQUIRY'"));
        auto dm = Loaded();
        m_dialogs.Answer = mrNo;
        dm->CheckCreditLimit(false, false, TDateTime(0));
        dm->CheckCreditLimit(true, false, TDateTime(0));
        EXPECT_TRUE(m_dialogs.Shown.isEmpty());
    }
}

TEST_F(BookingRentalNoTest, PrintingSavesHandsTheBookingToThePrinterAndMarksItPrintedOnce)
{
    auto dm = Loaded();
    // Edited but not saved, so finding the text in the database afterwards proves that printing
    // saves the booking first.
    SetBookingField(*dm, QStringLiteral("Comments"), QStringLiteral("print me"));
    dm->PrintRentalAgreement();
    EXPECT_EQ(Value(QStringLiteral("select \"Comments\" from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("print me"));
    ASSERT_EQ(m_printer.Requests.size(), 1);
    const IdmReportRA::TPrintRequest& r = m_printer.Requests[0];
    EXPECT_EQ(r.BookingNo, QStringLiteral("B1"));
    EXPECT_EQ(r.BKVeh, QStringLiteral("V1"));
    EXPECT_FALSE(r.IsQuote);
    EXPECT_TRUE(r.PrintCharges);
    EXPECT_EQ(r.Flag, 1);
    // The mark is checked twice, in the module and then in the database, because setting the field
    // in memory alone would be lost if the user closed the booking without saving.
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("RA_PRINTED"))->AsInteger(), -1);
    EXPECT_EQ(Value(QStringLiteral("select RA_PRINTED from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("-1"))
        << "stored with the print, no later save needed";

    // A later print that printed nothing leaves the mark.
    m_printer.Printed = false;
    dm->PrintRentalAgreement();
    // Asking outright for the mark to be removed has no effect either: once set, it stays.
    dm->SetRAPrinted(false);
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("RA_PRINTED"))->AsInteger(), -1);
}

TEST_F(BookingRentalNoTest, AnAccountsPrintChargesChoiceFollowsTheHireStage)
{
    Exec(QStringLiteral("update \"Client\" set \"Account No\" = 'A1' where \"Client No\" = '#C1'"));
    struct TCase
    {
        int Choice;
        const char* Status;
        bool Expected;
    };
    // Choices 2 and 3 mirror each other: 2 prints charges for a BOOKING and not once CHECKED IN, 3
    // the other way round. The 9 shows that a value outside 1 to 4 falls back to printing them.
    const TCase cases[] = {
        {1, "BOOKING", false},   {2, "BOOKING", true},  {2, "CHECKED IN", false}, {3, "BOOKING", false},
        {3, "CHECKED IN", true}, {4, "RETURNED", true}, {9, "BOOKING", true},
    };
    for (const TCase& c : cases) {
        // Removes the previous case's account row, so the choice is read from a single row.
        Exec(QStringLiteral("delete from \"Account\""));
        Exec(QStringLiteral(
                 "insert into \"Account\" (\"Client No\", \"Account No\", PRINT_CHARGES) values ('#C1', 'A1', %1)")
                 .arg(c.Choice));
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1'").arg(QString::fromLatin1(c.Status)));
        auto dm = Loaded();
        EXPECT_EQ(dm->GetPrintCharges(), c.Expected) << c.Choice << " " << c.Status;
    }
    // A client that is not an account client always prints its charges.
    Exec(QStringLiteral("update \"Client\" set \"Account No\" = null"));
    EXPECT_TRUE(Loaded()->GetPrintCharges());
}

} // namespace

namespace {

// Ties two results to the same status: what GetStatusIsUnconfirmed returns and whether the print
// request is marked as a quote. A status added to one without the other would print a quote as an
// agreement or the reverse.
TEST_F(BookingRentalNoTest, OnlyEnquiriesUnconfirmedAndCentralBookingsCountAsUnconfirmed)
{
    const std::pair<const char*, bool> cases[] = {{"ENQUIRY", true},    {"UNCONFIRMED", true}, {"CENTRAL", true},
                                                  {"BOOKING", false},   {"ON HIRE", false},    {"RETURNED", false},
                                                  {"CHECKED IN", false}};
    for (const auto& [status, unconfirmed] : cases) {
        SCOPED_TRACE(status);
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1' where \"Booking No\" = 'B1'")
                 .arg(QLatin1String(status)));
        auto dm = Loaded();
        EXPECT_EQ(dm->GetStatusIsUnconfirmed(), unconfirmed);
        m_printer.Requests.clear();
        dm->PrintRentalAgreement();
        ASSERT_EQ(m_printer.Requests.size(), 1);
        EXPECT_EQ(m_printer.Requests[0].IsQuote, unconfirmed);
    }
}

TEST_F(BookingRentalNoTest, AnAgreementPrintedBeforeALaterDocumentFailsIsStillMarkedPrinted)
{
    // Reports the agreement as printed and then raises, as when a later document of the same print
    // run fails. The exception skips whatever the caller does after PrintBookingDocuments returns,
    // so the mark has to be stored from within the callback.
    class TFailingAfterTheAgreement : public IdmReportRA
    {
    public:
        bool PrintBookingDocuments(TCSBOOKING*, const TPrintRequest& ARequest) override
        {
            ARequest.AgreementPrinted();
            throw EQVException(QStringLiteral("There is no Green Card for this booking."));
        }
    } printer;
    // Registered on top of the fixture's m_printer, so the test relies on the later registration
    // being the one used. It is declared after printer and is therefore destroyed before the
    // object it hands out.
    const TRegistration registration = TUIManagerRegistry::Register<IdmReportRA>([&printer] { return &printer; });
    auto dm = Loaded();
    // The failure must still reach the caller with its own text; storing the mark does not hide
    // it.
    EXPECT_EQ(RefusalOf([&] { dm->PrintRentalAgreement(); }),
              QStringLiteral("There is no Green Card for this booking."));
    EXPECT_EQ(Value(QStringLiteral("select RA_PRINTED from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("-1"));
}

} // namespace

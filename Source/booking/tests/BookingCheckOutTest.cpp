/*
 * Drives a booking's check-out against a test database, with test doubles for the windows,
 * printer, payments and client services that the module calls. The fixture registers the doubles;
 * a test then changes rows and settings, loads a module through Module() and runs it. Refusal()
 * turns the outcome into text, while counters and lists in the doubles show how far the check-out
 * got. Where a test loops over cases, they share one database, so rows written by one case remain
 * for the next unless they are reset.
 */
#include "BookingPaymentsStub.h"
#include "BookingModuleFixture.h"
#include "RiskCheckDouble.h"
#include "BookingScreensStub.h"

#include "LocalHttpServer.h"
#include "ClientCommon/testsupport/LoggedOnTokenScope.h"
#include "LookupCache.h"
#include "ClientCommon/uSystemStatus.h"
#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Source/booking/IBookingClientTags.h"
#include "Source/booking/IBookingClients.h"
#include "Source/booking/IBookingInsuranceQuestions.h"
#include "Source/booking/IBookingMobileJobs.h"
#include "Source/booking/IBookingPayments.h"
#include "Source/booking/IBookingValidationDialog.h"
#include "Source/booking/IdmReportRA.h"
#include "Source/booking/uBooking.h"
#include "ClientCommon/uPasswordInputQuery.h"
#include "Source/risk/uRiskCheck.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>
#include <QEventLoop>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Today = 60000; // the fixture's pick-up day
// 10:00 on that day, one hour after the 09:00 pick-up, so the hire is already due.
const TDateTime Now(Today + 10.0 / 24);

// Plays the check-out and validation windows: it counts how often each is opened and hands back a
// preset result. A check-out count of 0 shows that the booking was stopped before the window.
class TScreens : public TBookingScreensStub
{
public:
    // The module takes 0 as a cancel, so a test that leaves it alone gets the cancel message once
    // the checks have passed.
    int CheckOutResult = 0;
    bool AskPrint = false;
    int CheckOutShown = 0;
    // Runs while the window counts as open, so a test can change the booking before the module
    // sees the result.
    std::function<void(TCSBOOKING*)> BeforeCheckOutCloses;
    int ShowCheckOut(TCSBOOKING* ABooking, bool& APrintAgreement) override
    {
        ++CheckOutShown;
        APrintAgreement = AskPrint;
        if (BeforeCheckOutCloses)
            BeforeCheckOutCloses(ABooking);
        return CheckOutResult;
    }
    int ValidationResult = 0;
    int ValidationShown = 0;
    // The comma operator counts the call first and then returns the preset result, not the count.
    int ShowCheckOutValidation(TCSBOOKING*) override { return ++ValidationShown, ValidationResult; }
};

// Answers for the client service without opening a window. By default the drivers are valid and
// the hirer unchanged, so these answers do not stop a check-out by themselves. The source WEB is
// what the print test later finds saved on the booking.
class TClients : public IBookingClients
{
public:
    QString Source = QStringLiteral("WEB");
    bool DriversValid = true;
    QStringList HirerChecks;
    QString SelectClient(const QString&) override { return {}; }
    bool EditClient(const QString&, const QString&, int, bool) override { return false; }
    QString NewPersonalClient(bool) override { return {}; }
    QString NewCompanyClient(bool) override { return {}; }
    QVariant GetClientSourceID(const QString&) override { return Source; }
    QVariant GetClientReferrerID(const QString&) override { return {}; }
    void ValidateHirerForCheckOut(const QString&, const QString& AClientNo, bool& AChanged, bool, const QString&,
                                  int AInsuranceCode, int AMinimumAge, bool, bool) override
    {
        // AChanged is an output, so it is set here rather than left at whatever the caller passed
        // in; false reports that the check altered nothing about the hirer.
        AChanged = false;
        HirerChecks << QStringLiteral("%1 code %2 age %3").arg(AClientNo).arg(AInsuranceCode).arg(AMinimumAge);
    }
    bool ValidateAdditionalDriver(const QString&, const QString&, bool, int, bool, int) override
    {
        return DriversValid;
    }
    bool ShowAdditionalDriver(const QString&, const QString&, int) override { return false; }
    bool AssignAdditionalDrivers(const QString&, int, const QString&, bool) override { return false; }
    void RemoveAdditionalDriver(const QString&) override {}
};

class TTags : public IBookingClientTags
{
public:
    bool CheckClientTagsForStage(const QString&, const QString&, int) override { return true; }
};

class TQuestions : public IBookingInsuranceQuestions
{
public:
    bool AllQuestionsAnswered(TDataSet*, bool, const QString&, const QString&) override { return true; }
    bool ShowQuestions(TDataSet*, bool, const QString&, const QString&, const QString&) override { return true; }
};

class TValidation : public IBookingValidationDialog
{
public:
    bool ShowBookingValidation(bool, TDataSet*, TDataSet*, const QString&, const QString&, const QString&) override
    {
        return true;
    }
};

// Records each print with what the database held for the booking at that moment.
class TPrinter : public IdmReportRA
{
public:
    // Called inside the print call, so its text shows what was already saved at that point, not
    // what the module still held in memory.
    std::function<QString()> ReadState;
    QStringList Printed;
    QString Failure; // raised instead of printing when set
    bool PrintBookingDocuments(TCSBOOKING*, const TPrintRequest& ARequest) override
    {
        // Raised before the print is recorded, so a failed attempt leaves Printed unchanged.
        if (!Failure.isEmpty())
            throw Exception(Failure);
        Printed << ARequest.BookingNo + u' ' + (ReadState ? ReadState() : QString());
        return true;
    }
};

class TPayments : public TBookingPaymentsStub
{
public:
    int Shown = 0;
    std::function<void()> OnShow; // what the user does in the window
    TPaymentsResult ShowPayments(const TPaymentsRequest&) override
    {
        ++Shown;
        // Runs before the window returns, so a payment stored here is already in the database when
        // the module goes on.
        if (OnShow)
            OnShow();
        return {};
    }
};

// Gives a test a booking that can pass the checks, with the outside services replaced by its own
// members. Tests change rows and settings first, call Module() after that, and then read the
// doubles and the database.
class BookingCheckOutTest : public BookingModuleTest
{
protected:
    // Declared before the doubles and therefore destroyed after them, which is why TearDown clears
    // it explicitly while they still exist.
    TRegistrationList m_registrations;

    void SetUp() override
    {
        // The base set-up comes first because the statements below update rows that must already
        // be there.
        BookingModuleTest::SetUp();
        RegisterBookingManagerUnit(m_registrations);
        // The factories hand out pointers to fixture members, so the fixture keeps ownership and
        // the doubles must outlive these registrations.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_screens; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingClients>([this] { return &m_clients; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingClientTags>([this] { return &m_tags; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingInsuranceQuestions>([this] { return &m_questions; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingValidationDialog>([this] { return &m_validation; }));
        m_registrations.Add(TUIManagerRegistry::Register<IdmReportRA>([this] { return &m_printer; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingPayments>([this] { return &m_payments; }));
        // HQ is the default site of Module(), so the site checks pass unless a test moves the
        // booking elsewhere.
        Exec(QStringLiteral("update \"BookVehicle\" set \"ReturnSite\" = 'HQ', \"Current Site\" = 'HQ'"));
        Exec(
            QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'READY' where \"Registration No\" = 'DM24 ABC'"));
        // Every question a check-out asks is answered Yes unless a test says otherwise.
        m_presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            // Tested before Answers, so a test cannot override it there: the VAT question gets No
            // even when an entry would match.
            if (ARequest.Text.contains(QStringLiteral("The VAT rate has changed")))
                return mrNo;
            // The first entry whose key occurs in the question wins. QMap is walked in sorted key
            // order, so overlapping keys would be decided by their spelling and not by the order
            // of insertion.
            for (auto it = Answers.cbegin(); it != Answers.cend(); ++it)
                if (ARequest.Text.contains(it.key()))
                    return it.value();
            // A message without a Yes button is treated as a notice and closed with OK.
            return ARequest.Buttons.Contains(mbYes) ? mrYes : mrOk;
        };
    }
    void TearDown() override
    {
        // The cache was built on the client of m_app, so it is released before the base fixture is
        // torn down.
        m_cache.reset();
        m_registrations.Clear();
        BookingModuleTest::TearDown();
    }

    // Writes the setting to the database settings repository, where it stays for later cases of
    // the same test. A loop that varies a setting therefore has to write it on each pass.
    static void SetBool(const char* AKey, bool AValue)
    {
        QuorvelConfigManager()
            ->FindRepository(QuorvelDBSettings())
            ->WriteBool(QString::fromLatin1(AKey), nullptr, AValue);
    }
    static void SetInt(const char* AKey, int AValue)
    {
        QuorvelConfigManager()
            ->FindRepository(QuorvelDBSettings())
            ->WriteInteger(QString::fromLatin1(AKey), nullptr, AValue);
    }

    // Builds the module under test from what the database holds at this moment, so rows and
    // settings are changed before the call. The clock stands at 10:00 on day 60000 and the next
    // agreement number is RA-100, which makes due dates and numbers predictable.
    std::unique_ptr<TCSBOOKING> Module(const QString& ASite = QStringLiteral("HQ"))
    {
        // Without this line the assignment below would build the new cache while the old one still
        // exists.
        m_cache.reset();
        m_cache = std::make_unique<TLookupCache>(&m_app->Client(), ASite);
        auto dm = Loaded();
        dm->Clock = [] { return Now; };
        dm->FetchNextRANumber = [](const QString&) { return QStringLiteral("RA-100"); };
        return dm;
    }

    // The refusal's text, "" when the check-out ended without one.
    static QString Refusal(TCSBOOKING& ADm)
    {
        // A quiet end and a completed check-out both give an empty text, so tests that must tell
        // them apart also look at the window count or the stored status.
        try {
            ADm.CheckOutBooking();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }

    // Maps a piece of a question's text to its answer; a question without an entry gets the
    // default from SetUp. Assigning a new map drops the answers of the previous case.
    QMap<QString, TModalResult> Answers;
    TScreens m_screens;
    TClients m_clients;
    TTags m_tags;
    TQuestions m_questions;
    TValidation m_validation;
    TPrinter m_printer;
    TPayments m_payments;
    std::unique_ptr<TLookupCache> m_cache;
};

// Marks success in the tests of the checks: it is the message raised when the check-out window was
// reached and then closed without one of its known answers.
const QString Cancelled = QStringLiteral("Operator canceled out of Check Out");

// Each case puts the rows back to a booking that passes, changes them through Setup and expects
// one message. Since the checks run in sequence, a case must leave the earlier ones satisfied or
// it would get their text instead.
TEST_F(BookingCheckOutTest, EachCheckRefusesInItsTurnAndAPassingBookingReachesTheWindow)
{
    struct TCase
    {
        const char* Name;
        const char* Setup;   // statements separated by "; "
        const char* Refusal; // the window's cancel when every check passes
        // -1 switches the length limit off. The two cases that give 7 also shorten the hire,
        // because the 30 days of the reset booking would exceed it.
        int MaximumDays = -1;
        bool LicenceCheckEnforced = false;
    };
    // In the first case the vehicle's PUDate decides, not the booking's earlier date. Licence age
    // is taken at day 60000, 10:00, or 60000.417: checked at 59972.4 it is 28.017 days old and
    // refused, at 59973.4 it is 27.017 and passes. The company case with an old licence also sets
    // the zero-driver flag, because otherwise the driver test would refuse the booking before the
    // licence mattered.
    const TCase cases[] = {
        {"pick-up tomorrow although charged from today",
         "update \"BookVehicle\" set \"PUDate\" = 60001; update \"Booking\" set \"Required CO Date\" = 60000",
         "This booking cannot be Checked Out until : "},
        {"pending recalculation", "update \"Booking\" set PendingReCalc = -1",
         "The Quote must be recalculated before the Booking can be proceed"},
        {"no client", "update \"Booking\" set \"Client No\" = ' '",
         "This booking cannot proceed without valid client."},
        {"no vehicle", "update \"BookVehicle\" set \"RegistrationNo\" = ' '",
         "A vehicle must be allocated to this Booking before Checking Out"},
        {"archived pick-up site", "update \"BookVehicle\" set \"PUSite\" = 'OLD'",
         "The Pickup Site has been archived - cannot checkout the booking"},
        {"archived return site", "update \"BookVehicle\" set \"ReturnSite\" = 'OLD'",
         "The Return Site has been archived - cannot checkout the booking"},
        {"a registration that is no vehicle", "update \"BookVehicle\" set \"RegistrationNo\" = 'NO SUCH'",
         "Registration No is not a valid vehicle"},
        {"seven days and one minute over a maximum of seven",
         "update \"Booking\" set \"Required CO Date\" = 60000, \"Required CO Time\" = '09:00', \"Required CI Date\" = "
         "60007, "
         "\"Required CI Time\" = '09:01'",
         "This booking exceeds the maximum allowed length of 7 days. Reduce the length of this booking before "
         "continuing.",
         7},
        {"exactly seven days",
         "update \"Booking\" set \"Required CO Date\" = 60000, \"Required CO Time\" = '09:00', \"Required CI Date\" = "
         "60007, "
         "\"Required CI Time\" = '09:00'",
         "", 7},
        {"licence checked 28 days ago", "update \"Client\" set LICENCE_CHECKED_DT = 59972.4",
         "You must perfom a licence check on Ada Hirer", -1, true},
        {"licence checked 27 days ago", "update \"Client\" set LICENCE_CHECKED_DT = 59973.4", "", -1, true},
        {"a licence check that is not enforced", "update \"Client\" set LICENCE_CHECKED_DT = 50000", "", -1, false},
        {"a company's licence is never due",
         "update \"Client\" set LICENCE_CHECKED_DT = 50000, \"Client Type\" = 'C', \"Zero Authorised Drivers\" = -1",
         "", -1, true},
        {"a driver's licence checked long ago",
         "insert into \"Client\" (\"Client No\", \"Name\", \"Name2\", \"Client Type\", LICENCE_CHECKED_DT) values "
         "('#D1', 'Lovelace', 'Ada', 'P', 50000); "
         "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values ('D1', 'B1', '#D1')",
         "You must perfom a licence check on Ada Lovelace", -1, true},
        // The driver test of the save comes first.
        {"a company without an authorised driver", "update \"Client\" set \"Client Type\" = 'C'",
         "Error this booking must have a driver!"},
        {"the hirer does not drive and no driver is named", "update \"Booking\" set \"Client Not Driver\" = -1",
         "Error this booking must have a driver!"},
        {"a driver not yet assigned",
         "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values ('D1', 'B1', '')",
         "Please assign all Additional Drivers before continuing with Check Out"},
        {"a pick-up site that is not here",
         "update \"BookVehicle\" set \"PUSite\" = 'STH', \"ReturnSite\" = 'STH', \"Current Site\" = 'STH'",
         "This Booking is due Start at \"STH\", it cannot be checked out from here !"},
        {"an agreement number skips the site test",
         "update \"BookVehicle\" set \"PUSite\" = 'STH', \"ReturnSite\" = 'STH', \"Current Site\" = 'STH'; "
         "update \"Vehicle\" set \"Current Site\" = 'STH' where \"Registration No\" = 'DM24 ABC'; update \"Booking\" "
         "set \"Rental No\" = 'RA-7'",
         ""},
        {"the client's cover without its record", "update \"Booking\" set \"Use_Client_INS\" = -1",
         "No Booking Insurance Record. Please Recreate the Booking Insurance details now."},
    };
    for (const TCase& c : cases) {
        // Puts back the rows that a Setup may have touched. The additional drivers and client #D1
        // go first, so the cases that insert them again start without them. The licence date
        // becomes 59999, about one day old, which passes even when the licence check is enforced.
        for (const char* reset :
             {"delete from \"Additional Driver\"", "delete from \"Client\" where \"Client No\" = '#D1'",
              "update \"Booking\" set \"Status\" = 'BOOKING', PendingReCalc = 0, \"Client No\" = '#C1', \"Required CO "
              "Date\" = 60000, "
              "\"Required CO Time\" = '09:00', \"Required CI Date\" = 60030, \"Required CI Time\" = '17:00', \"Rental "
              "No\" = null, "
              "\"Client Not Driver\" = 0, \"Use_Client_INS\" = 0",
              "update \"BookVehicle\" set \"Status\" = 'BOOKING', \"PUDate\" = 60000, \"PUTime\" = '09:00', "
              "\"RegistrationNo\" = 'DM24 ABC', "
              "\"PUSite\" = 'HQ', \"ReturnSite\" = 'HQ', \"Current Site\" = 'HQ'",
              "update \"Vehicle\" set \"Current Site\" = 'HQ' where \"Registration No\" = 'DM24 ABC'",
              "update \"Client\" set \"Client Type\" = 'P', LICENCE_CHECKED_DT = 59999, \"Zero Authorised Drivers\" = "
              "0"})
            Exec(QString::fromLatin1(reset));
        // The statements run one by one; a semicolon and space inside a quoted value would cut a
        // statement in two.
        for (const QString& sql : QString::fromLatin1(c.Setup).split(QStringLiteral("; ")))
            Exec(sql);
        // Written on each pass and before Module(), so a limit or an enforced licence check from
        // one case does not reach the next.
        SetInt("BOOKING_MAX_LENGTH_IN_DAYS", c.MaximumDays);
        SetBool("CLIENT_DETAILS_LICENCE_CHECK_ENFORCE", c.LicenceCheckEnforced);
        auto dm = Module();
        m_screens.CheckOutShown = 0;
        const QString refusal = Refusal(*dm);
        const QString expected = *c.Refusal ? QString::fromLatin1(c.Refusal) : Cancelled;
        // Compared as a prefix, because a message may go on with details the table leaves out,
        // such as what follows "cannot be Checked Out until : ".
        EXPECT_TRUE(refusal.startsWith(expected)) << c.Name << ": " << refusal.toStdString();
        // A passing booking opens the window once and a refused one not at all, so a refusal
        // raised only after the window would fail here even with the right text.
        EXPECT_EQ(m_screens.CheckOutShown, *c.Refusal ? 0 : 1) << c.Name;
    }
}

// A minimum of 0 turns the test off, -1 demands cover to the end of the hire, and a positive
// number also accepts shorter cover with that many days left. Cover to day 60012 at 17:00 leaves
// 12.29 days from now, enough for 10, while 60009 leaves 9.29 and is refused.
TEST_F(BookingCheckOutTest, TheClientsCoverMustSpanTheHireUnlessEnoughOfItIsLeft)
{
    // Now is day 60000 10:00; the hire runs from 60000 09:00 to 60030 17:00, past every cover's end.
    struct TCase
    {
        int MinimumLength;
        // An empty number leaves the policy's dates in force; a filled one puts the cover note's
        // dates in their place. With CN1, a policy to 60040 and a note to 60009, the hire to 60030
        // is refused although the policy alone would span it.
        const char* CoverNoteNo;
        double PolicyEnd, NoteEnd;
        const char* Refusal;
    };
    const char* notCovered = "This hire is not covered by the Client's Insurance policy.";
    const TCase cases[] = {
        {0, "", 59995, 0, ""}, // no test at all, even with the cover expired
        {-1, "", 60012, 0, notCovered},
        {10, "", 60012, 0, ""},         // 12 whole days of cover left
        {10, "", 60009, 0, notCovered}, // 9 whole days left
        {10, "CN1", 60009, 60040, ""},  // the cover note's own end applies
        {-1, "CN1", 60040, 60009, notCovered},
        {-1, "", 59995, 0, "The Client's Insurance Policy has already expired"},
    };
    Exec(QStringLiteral("update \"Booking\" set \"Use_Client_INS\" = -1"));
    for (const TCase& c : cases) {
        // Leaves B1 with one insurance record per case, so the dates of the previous case cannot
        // be picked up.
        Exec(QStringLiteral("delete from \"Booking Insurance\""));
        // The policy's start time is no time: it starts at 08:00, before the hire.
        Exec(QStringLiteral("insert into \"Booking Insurance\" (\"Booking No\", \"CoverNoteNo\", \"Starting Date\", "
                            "\"Starting Time\", "
                            "\"Ending Date\", \"Ending Time\", \"CoverNoteStartingDate\", \"CoverNoteStartingTime\", "
                            "\"CoverNoteEndingDate\", "
                            "\"CoverNoteEndingTime\") values ('B1', '%1', 60000, 'xx:yy', %2, '17:00', 59990, '08:00', "
                            "%3, '17:00')")
                 .arg(QString::fromLatin1(c.CoverNoteNo))
                 .arg(c.PolicyEnd)
                 .arg(c.NoteEnd));
        auto dm = Module();
        QString refusal;
        try {
            // Called directly, so the other checks of a check-out play no part. The hire starts at
            // 60000.375, which is 09:00.
            dm->CheckClientInsuranceCover(c.MinimumLength, TDateTime(Today + 0.375), TDateTime(Today + 30 + 17.0 / 24));
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        EXPECT_EQ(refusal, QString::fromLatin1(c.Refusal))
            << c.MinimumLength << " " << c.CoverNoteNo << " " << c.PolicyEnd;
    }
}

// The second argument supplies only the day: its own time, 0.9 or 21:36, appears in no result.
// 17:30 gives day 60000 plus 17.5/24, while empty, out-of-range or worded text gives 60000 plus
// 8/24.
TEST_F(BookingCheckOutTest, AnUnreadableTimeCountsAsEightInTheMorning)
{
    struct TCase
    {
        const char* Text;
        double Expected;
    };
    const TCase cases[] = {{"17:30", 17.5 / 24}, {"", 8.0 / 24}, {"25:00", 8.0 / 24}, {"half past", 8.0 / 24}};
    // The tolerance of 1e-9 day is under a tenth of a millisecond: it absorbs floating-point
    // rounding but would not hide a wrong second.
    for (const TCase& c : cases)
        EXPECT_NEAR(TCSBOOKING::ParseTimeOrDefault(QString::fromLatin1(c.Text), TDateTime(Today + 0.9)).Value(),
                    Today + c.Expected, 1e-9)
            << c.Text;
}

TEST_F(BookingCheckOutTest, AManagedSiteIsCheckedOutHereOnlyAsTheSettingsAllow)
{
    // Signed in at HQ, which manages NTH (a plain site) and WEB (a virtual one); STH is nobody's.
    Exec(QStringLiteral("delete from SITE_MANAGE where MANAGED_SITE_ID = 'STH'"));
    Exec(QStringLiteral(
        "insert into SITE_MANAGE (SITE_MANAGE_ID, SITE_ID, MANAGED_SITE_ID) values ('M-WEB', 'HQ', 'WEB')"));
    struct TCase
    {
        const char* Site;
        bool Managed, Virtual; // the two settings
        bool Allowed;
    };
    // HQ passes with both settings off, being the signed-in site. Managed opens the plain site
    // NTH, but turning Virtual on as well closes it again, while WEB passes with Virtual on
    // whatever Managed says. STH stays refused because managing it is a condition that neither
    // setting replaces.
    const TCase cases[] = {
        {"HQ", false, false, true},   {"NTH", false, false, false}, {"NTH", true, false, true},
        {"NTH", true, true, false},   {"WEB", true, true, true},    {"WEB", false, true, true},
        {"WEB", false, false, false}, {"STH", true, false, false},  {"STH", true, true, false},
    };
    for (const TCase& c : cases) {
        // There is no where clause, so the pick-up site changes on each BookVehicle row. The next
        // case overwrites it, which is why the loop needs no reset.
        Exec(QStringLiteral("update \"BookVehicle\" set \"PUSite\" = '%1'").arg(QString::fromLatin1(c.Site)));
        SetBool("SITES_ALLOW_MANAGED_SITES_BOOKINGS_TO_BE_CHECKED_OUT", c.Managed);
        SetBool("SITES_ALLOW_VIRTUAL_MANAGED_SITES_BOOKINGS_TO_BE_CHECKED_OUT", c.Virtual);
        auto dm = Module();
        QString refusal;
        try {
            // Run alone rather than through CheckOutBooking, whose other checks could refuse the
            // moved booking for a different reason.
            dm->CheckPickupSiteIsHere();
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        // What counts is whether a text came back at all; the wording of the site refusal is
        // tested with the other checks above.
        EXPECT_EQ(refusal.isEmpty(), c.Allowed)
            << c.Site << " " << c.Managed << " " << c.Virtual << ": " << refusal.toStdString();
    }
}

// Two steps stand between an on-stop client and the window: the user's Yes, then the override
// right. Declining ends the check-out without a text, while a missing right is refused with a
// message.
TEST_F(BookingCheckOutTest, AnOnStopClientNeedsTheOverrideRightOrEndsTheCheckOutQuietly)
{
    Exec(QStringLiteral("update \"Client\" set \"ClientStatus\" = -1"));
    const QString noRight = QStringLiteral(
        "You have either entered an incorrect password or you do not have sufficient access to override ONSTOP!");
    struct TCase
    {
        const char* Name;
        TModalResult Answer;
        int Right; // 1 granted, 0 refused, -1 the check raises
        QString Refusal;
        int WindowShown;
    };
    const TCase cases[] = {
        {"declined", mrNo, 1, QString(), 0},
        {"no right", mrYes, 0, noRight, 0},
        {"the check fails", mrYes, -1, noRight, 0},
        {"granted", mrYes, 1, Cancelled, 1},
    };
    for (const TCase& c : cases) {
        Answers = {{QStringLiteral("On Stop"), c.Answer}};
        auto dm = Module();
        QStringList asked;
        // Replaces the rights lookup and notes which item it was asked for. An exception raised in
        // it has to count as a refusal, so the failing case expects the same text as the case
        // without the right.
        dm->CheckOnStopOverrideRight = [&](const QString& AItem) {
            asked << AItem;
            if (c.Right < 0)
                throw EQVException(QStringLiteral("rights not loaded"));
            return c.Right == 1;
        };
        m_screens.CheckOutShown = 0;
        EXPECT_EQ(Refusal(*dm), c.Refusal) << c.Name;
        EXPECT_EQ(m_screens.CheckOutShown, c.WindowShown) << c.Name;
        // The right is looked up only after a Yes; after a No the list must stay empty.
        EXPECT_EQ(asked, c.Answer == mrYes ? QStringList{QStringLiteral("frmClientPersonal.btnOnStop")} : QStringList())
            << c.Name;
    }
}

// With the setting on, an unpaid hire stops at the payment question. Cancel refuses the check-out,
// the portal route ends it without opening the payments window, and the payments window lets it go
// on once the payment is stored.
TEST_F(BookingCheckOutTest, ACashHireMustBePaidBeforeCheckOut)
{
    SetBool("PAYMENT_ENSURE_PAYMENT_IS_TAKEN_BEFORE_CHECKOUT", true);
    struct TCase
    {
        const char* Name;
        TModalResult Answer;
        bool PortalPayments;
        QString Refusal;
        int OurWindowShown, CheckOutShown;
    };
    // The case that pays stands last. Its rows stay in the database, so a case after it would find
    // the hire paid and would not be asked.
    const TCase cases[] = {
        {"cancelled", mrCancel, false, QStringLiteral("Cannot continue with Check Out until Payment is taken"), 0, 0},
        // The portal's payments page opened: the check-out ends quietly.
        {"paid through the portal", mrOk, true, QString(), 0, 0},
        // Paid in full in the payments window: asked once, then the check-out goes on.
        {"paid here", mrOk, false, Cancelled, 1, 1},
    };
    // The payment row names no booking, so a second row is needed: A1 ties the full 132 of receipt
    // R1 to B1.
    m_payments.OnShow = [this] {
        Exec(
            QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Method of Payment\", \"Payment\") "
                           "values ('R1', 'Payment', 'CASH', 132)"));
        Exec(
            QStringLiteral("insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking "
                           "No\", \"Payment\") "
                           "values ('A1', 'R1', 'B1', 132)"));
    };
    for (const TCase& c : cases) {
        SetBool("PAYMENT_USE_WEX_PAYMENTS", c.PortalPayments);
        Answers = {{QStringLiteral("You must take full payment"), c.Answer}};
        auto dm = Module();
        m_payments.Shown = 0;
        m_screens.CheckOutShown = 0;
        // Cleared after the module is loaded, so only messages from the check-out itself are
        // counted.
        m_presenter.Messages.clear();
        EXPECT_EQ(Refusal(*dm), c.Refusal) << c.Name;
        EXPECT_EQ(m_payments.Shown, c.OurWindowShown) << c.Name;
        EXPECT_EQ(m_screens.CheckOutShown, c.CheckOutShown) << c.Name;
        // Counted rather than merely found: in the paying case a second question would mean that
        // the stored payment had not been seen.
        const auto asked = std::count_if(
            m_presenter.Messages.cbegin(), m_presenter.Messages.cend(), [](const TMessageRequest& ARequest) {
                return ARequest.Text.startsWith(QStringLiteral("You must take full payment"));
            });
        EXPECT_EQ(asked, 1) << c.Name;
    }
}

// Compares the stored status and the prints for each answer of the window. A print made before the
// save would still show BOOKING in its text, so the table also fixes the order of saving and
// printing.
TEST_F(BookingCheckOutTest, TheCheckOutWindowsAnswerDecidesWhereTheBookingGoes)
{
    const auto read = [this](const char* ASql) { return Value(QString::fromLatin1(ASql)); };
    // The source is set to null before each case, so the WEB in a printed text was filled in and
    // saved during the check-out, before the print.
    m_printer.ReadState = [&] {
        return read("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'") + u'/'
               + read("select \"Source Abrev\" from \"Booking\" where \"Booking No\" = 'B1'");
    };
    struct TCase
    {
        const char* Name;
        int Result;
        bool AskPrint;
        QString Refusal;
        const char* Status;  // of the booking afterwards
        QStringList Printed; // status and source the database held at each print
    };
    // Delivery prints its agreement although AskPrint is false, while a mobile job prints only
    // when it is set. Both leave the booking CHECKING OUT; the print-and-on-hire answer alone puts
    // it ON HIRE. Result 2 cancels and leaves the booking as it was.
    const TCase cases[] = {
        {"print and on hire",
         IBookingScreens::CheckOutPrintAndOnHire,
         false,
         QString(),
         "ON HIRE",
         {QStringLiteral("B1 ON HIRE/WEB")}},
        {"mobile job, no agreement", IBookingScreens::CheckOutMobileJob, false, QString(), "CHECKING OUT", {}},
        {"mobile job with its agreement",
         IBookingScreens::CheckOutMobileJob,
         true,
         QString(),
         "CHECKING OUT",
         {QStringLiteral("B1 CHECKING OUT/WEB")}},
        {"deliver",
         IBookingScreens::CheckOutDeliver,
         false,
         QString(),
         "CHECKING OUT",
         {QStringLiteral("B1 CHECKING OUT/WEB")}},
        {"closed", 2, false, Cancelled, "BOOKING", {}},
    };
    SetBool("BOOKING_DO_PRE_RENTAL_VEHICLE_CHECK", false);
    for (const TCase& c : cases) {
        // An earlier case may leave a status, an agreement number and a source behind. They are
        // cleared before Module() loads the booking, so that it starts over as a plain one.
        Exec(QStringLiteral(
            "update \"Booking\" set \"Status\" = 'BOOKING', \"Rental No\" = null, \"Source Abrev\" = null, "
            "\"CResAssignStatus\" = null"));
        Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'BOOKING'"));
        Exec(
            QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'READY' where \"Registration No\" = 'DM24 ABC'"));
        auto dm = Module();
        m_printer.Printed.clear();
        m_screens.CheckOutResult = c.Result;
        m_screens.AskPrint = c.AskPrint;
        // The mark for a mobile job or a delivery is set while the window is open, so the module
        // handles the returned result on a booking that is already marked.
        m_screens.BeforeCheckOutCloses = [&c](TCSBOOKING* ABooking) {
            if (c.Result == IBookingScreens::CheckOutMobileJob)
                ABooking->SetCheckingOutForMobileJob(true);
            if (c.Result == IBookingScreens::CheckOutDeliver)
                ABooking->SetCheckingOutForDelivery();
        };
        EXPECT_EQ(Refusal(*dm), c.Refusal) << c.Name;
        EXPECT_EQ(read("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'"), QString::fromLatin1(c.Status))
            << c.Name;
        EXPECT_EQ(m_printer.Printed, c.Printed) << c.Name;
        // Going on hire reaches beyond the status: the booking takes the number RA-100 supplied by
        // Module(), and the vehicle's own record follows to ON HIRE.
        if (c.Result == IBookingScreens::CheckOutPrintAndOnHire) {
            EXPECT_EQ(read("select \"Rental No\" from \"Booking\" where \"Booking No\" = 'B1'"),
                      QStringLiteral("RA-100"));
            EXPECT_EQ(read("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'"),
                      QStringLiteral("ON HIRE"));
        }
        if (c.Result == IBookingScreens::CheckOutDeliver) {
            EXPECT_EQ(read("select \"CResAssignStatus\" from \"Booking\" where \"Booking No\" = 'B1'"),
                      QStringLiteral("H"));
        }
        if (c.Result == IBookingScreens::CheckOutMobileJob) {
            EXPECT_EQ(read("select ACRISS_CODE_REQUESTED from \"Booking\" where \"Booking No\" = 'B1'"),
                      QStringLiteral("MOBILE_RA"));
        }
    }
    // The callback refers to the case table, which is local to this test, while m_screens belongs
    // to the fixture.
    m_screens.BeforeCheckOutCloses = nullptr;

    // Back to a booking, only from on hire: the vehicle is free again.
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'CHECKING OUT'"));
    auto dm = Module();
    // From CHECKING OUT the call has to leave the stored status alone.
    dm->RevertOnHireToBooking();
    EXPECT_EQ(read("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'"), QStringLiteral("CHECKING OUT"));
    // A hire carries its status on the booking, its vehicle row and the vehicle's statistics, so
    // all three are set before the module is loaded.
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ON HIRE'"));
    Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'ON HIRE'"));
    Exec(QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'ON HIRE' where \"Registration No\" = 'DM24 ABC'"));
    // A new module is loaded because the one above was loaded while the booking was still CHECKING
    // OUT.
    dm = Module();
    dm->RevertOnHireToBooking();
    EXPECT_EQ(read("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'"), QStringLiteral("BOOKING"));
    // The vehicle comes back as AVAILABLE, not as the READY it had before its hire.
    EXPECT_EQ(read("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'"),
              QStringLiteral("AVAILABLE"));
}

// A print that fails after the booking went ON HIRE leaves it ON HIRE, with its vehicle, and
// says the agreement was not printed; the next print stores RA_PRINTED by itself.
TEST_F(BookingCheckOutTest, AFailedPrintAfterOnHireKeepsTheHireAndTheAgreementCanBePrintedAgain)
{
    const auto read = [this](const char* ASql) { return Value(QString::fromLatin1(ASql)); };
    SetBool("BOOKING_DO_PRE_RENTAL_VEHICLE_CHECK", false);
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'BOOKING', \"Rental No\" = null, RA_PRINTED = 0"));
    Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'BOOKING'"));
    Exec(QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'READY' where \"Registration No\" = 'DM24 ABC'"));
    auto dm = Module();
    m_screens.CheckOutResult = IBookingScreens::CheckOutPrintAndOnHire;
    // Makes the printer raise when the module reaches it, which on this path is after the hire was
    // saved.
    m_printer.Failure = QStringLiteral("printer offline");
    try {
        dm->CheckOutBooking();
        // Reached only when nothing was raised, so a swallowed print error cannot pass unnoticed.
        // An exception of another type is not caught here and fails the test as well.
        ADD_FAILURE() << "the failed print is reported";
    } catch (const EAgreementNotPrinted& e) {
        // The text has to tell the user two things: that the hire stands, and what kept the
        // agreement from printing.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ON HIRE"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("printer offline"))) << e.Message().toStdString();
    }
    EXPECT_EQ(read("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'"), QStringLiteral("ON HIRE"));
    EXPECT_EQ(read("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'"),
              QStringLiteral("ON HIRE"));
    // The flag is still 0, so the booking does not claim an agreement that never came out of the
    // printer.
    EXPECT_EQ(read("select RA_PRINTED from \"Booking\" where \"Booking No\" = 'B1'"), QStringLiteral("0"));

    m_printer.Failure.clear();
    // The same module is used without a reload: the agreement is printed for a booking that is
    // already ON HIRE, and the flag is stored without a separate save by the test.
    dm->PrintRentalAgreement();
    // One entry, since the failed attempt raised before it was recorded.
    EXPECT_EQ(m_printer.Printed.size(), 1);
    EXPECT_EQ(read("select RA_PRINTED from \"Booking\" where \"Booking No\" = 'B1'"), QStringLiteral("-1"))
        << "stored with the print";
    m_screens.CheckOutResult = 0;
}

// A CHECKING OUT booking meets the validation window before the check-out window. If that first
// window reports the matter as handled, the check-out stops there; with result 2 the normal path
// follows. A booking ON HIRE opens neither window, and a plain BOOKING skips the validation.
TEST_F(BookingCheckOutTest, ABookingAlreadyCheckingOutGoesThroughTheValidationWindowFirst)
{
    struct TCase
    {
        const char* Status;
        int ValidationResult;
        int ValidationShown, CheckOutShown;
    };
    const TCase cases[] = {
        {"ON HIRE", 0, 0, 0},
        {"CHECKING OUT", IBookingScreens::CheckOutValidationHandled, 1, 0},
        {"CHECKING OUT", 2, 1, 1}, // closed another way: the checks run
        {"BOOKING", 0, 0, 1},
    };
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1'").arg(QString::fromLatin1(c.Status)));
        auto dm = Module();
        m_screens.ValidationShown = m_screens.CheckOutShown = 0;
        m_screens.ValidationResult = c.ValidationResult;
        // The returned text is left unused, because the two counts alone show which path was
        // taken.
        Refusal(*dm);
        EXPECT_EQ(m_screens.ValidationShown, c.ValidationShown) << c.Status << " " << c.ValidationResult;
        EXPECT_EQ(m_screens.CheckOutShown, c.CheckOutShown) << c.Status << " " << c.ValidationResult;
    }
}

// Yes lets the caller go on with a result of false, while No aborts with a message. After either
// answer the second call must return false without a new attempt, so one outage does not bring up
// the question again and again.
TEST_F(BookingCheckOutTest, AnUnreachableRiskSystemIsAQuestionAndThenStaysSilent)
{
    struct TCase
    {
        TModalResult Answer;
        QString Refusal;
    };
    const TCase cases[] = {{mrYes, QString()}, {mrNo, QStringLiteral("Aborted after Risk Check")}};
    for (const TCase& c : cases) {
        auto dm = Module();
        int runs = 0;
        dm->MakeRiskCheck = [&runs](const QString&) {
            auto check = std::make_shared<TRiskCheckDouble>();
            // The return type is written out because the body only throws and would otherwise be
            // deduced as void.
            check->OnCheck = [&runs]() -> bool {
                ++runs;
                throw ERiskCheckFailed(QStringLiteral("Failed to query Risk System"));
            };
            return check;
        };
        // Raised here so that the first call does try the risk system; with the flag down it would
        // return false without running the double.
        dm->RiskSystemAvailable = true;
        Answers = {{QStringLiteral("Risk System is not available"), c.Answer}};
        QString refusal;
        try {
            // On the No path the call raises, so this expectation is never evaluated and the catch
            // below supplies the text to compare.
            EXPECT_FALSE(dm->DriverRiskCheck(true, 0));
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        EXPECT_EQ(refusal, c.Refusal);
        // The flag is down: the next check neither runs nor asks.
        m_presenter.Messages.clear();
        EXPECT_FALSE(dm->DriverRiskCheck(true, 0));
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(m_presenter.Messages.isEmpty());
    }
}

// Masking depends on the window as well as on the moment: while the query runs, frmOverride gets a
// hidden field and frmBooking stays plain. A window opened after the query is plain too.
TEST_F(BookingCheckOutTest, ThePasswordQueryMasksOnlyWhileItRuns)
{
    QStringList modes;
    // Shows a window under the given name and notes how its line edit displays text. Events are
    // processed before the mode is read, so that a change triggered by showing the window has
    // taken effect by then.
    const auto showAndRead = [&](const QString& AName) {
        QDialog window;
        window.setObjectName(AName);
        // Owned by the dialog, which deletes it when the helper returns.
        auto* edit = new QLineEdit(&window);
        window.show();
        QCoreApplication::processEvents();
        modes << AName + u'='
                     + (edit->echoMode() == QLineEdit::Password ? QStringLiteral("*") : QStringLiteral("plain"));
    };
    // Runs inside Execute in place of the input box, so windows shown here appear while the query
    // is active. Returning true accepts the input and passes "pw" back through AValue.
    m_presenter.OnInput = [&](const QString&, QString& AValue) {
        showAndRead(QStringLiteral("frmOverride"));
        showAndRead(QStringLiteral("frmBooking"));
        AValue = QStringLiteral("pw");
        return true;
    };
    QString value;
    EXPECT_TRUE(TPasswordInputQuery::Execute(QStringLiteral("ON STOP"), QStringLiteral("Password"), value));
    EXPECT_EQ(value, QStringLiteral("pw"));
    showAndRead(QStringLiteral("frmAfterwards"));
    EXPECT_EQ(modes, (QStringList{QStringLiteral("frmOverride=*"), QStringLiteral("frmBooking=plain"),
                                  QStringLiteral("frmAfterwards=plain")}));
}

// Supplies the two inputs of the status check that the test varies: the address to ask and whether
// the site is enabled for mobile jobs.
class TMobile : public IBookingMobileJobs
{
public:
    QString Url;
    bool SiteEnabled = true;
    bool IsSiteMobileEnabled(const QString&) override { return SiteEnabled; }
    QString GetStatusURL() override { return Url; }
    bool HasCurrentJobs(const QString&, const QString&, const QString&) override { return false; }
    bool DeletePendingJobs(const QString&, const QString&, QString&) override { return true; }
};

// The status is fetched over HTTP from a local server, so the answer arrives later and the test
// has to wait for it. Mobile counts as available only when the site is enabled and the server does
// not answer 503.
TEST_F(BookingCheckOutTest, TheMobileStatusAnswerReachesTheModuleOnItsOwnThread)
{
    TLocalHttpServer server([](const TLocalHttpServer::Request& ARequest) {
        return ARequest.Target.contains("down") ? TLocalHttpServer::Text("{}", 503) : TLocalHttpServer::Text("OK");
    });
    const TLoggedOnTokenScope logOn; // the status check acts for a logged-on user
    TMobile mobile;
    // Declared after mobile, so it is withdrawn before the object it hands out is destroyed.
    TRegistration bookingMobileJobsRegistration =
        TUIManagerRegistry::Register<IBookingMobileJobs>([&] { return &mobile; });
    // Runs on each way out of the test, including the early return of ASSERT_TRUE. Being declared
    // last, it acts before the registration, mobile and the server are gone.
    auto unregister = qScopeGuard([] { TSystemStatus::FreeInstance(); });
    struct TCase
    {
        const char* Path;
        bool SiteEnabled;
        bool Available;
    };
    const TCase cases[] = {{"up", true, true}, {"up", false, false}, {"down", true, false}};
    for (const TCase& c : cases) {
        mobile.Url = server.Url(QString::fromLatin1(c.Path));
        mobile.SiteEnabled = c.SiteEnabled;
        auto dm = Module();
        bool finished = false;
        QThread* answeredOn = nullptr;
        TCSBOOKING::TMobileStatusCallbacks callbacks;
        // Captures locals of this pass by reference, so the callback has to run before the pass
        // ends; the wait below is there for that.
        callbacks.OnFinish = [&] {
            finished = true;
            answeredOn = QThread::currentThread();
        };
        dm->StartMobileStatusCheck(callbacks);
        QElapsedTimer timer;
        timer.start();
        // Events are processed instead of sleeping, because a blocked thread could not receive an
        // answer posted to it. Rounds last up to 20 ms and the wait gives up after about 8
        // seconds.
        while (!finished && timer.elapsed() < 8000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // ASSERT rather than EXPECT: without an answer there is no thread or availability worth
        // comparing, so the test stops here.
        ASSERT_TRUE(finished) << c.Path;
        EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread()) << c.Path;
        EXPECT_EQ(dm->GetIsMobileAvailable(), c.Available) << c.Path << " " << c.SiteEnabled;
        if (!c.Available && c.SiteEnabled) {
            dm->ShowMobileUnavailable();
            EXPECT_EQ(m_presenter.Messages.last().Text,
                      QStringLiteral("Quorvel Mobile is NOT currently available. You must use a manual process"));
        }
    }
}

} // namespace

/*
 * Checks how the booking UI manager finds other bookings that clash on a vehicle, and how it runs
 * the rival insurance check from the questions to the logged outcome. The fixture registers two
 * doubles under the interfaces the manager asks for, so a test scripts the answers, calls the
 * manager, then reads what the doubles recorded. The insurance steps go into one list and the
 * history rows into another. Both live as long as the fixture, so a test that runs the check twice
 * clears the history before counting it again.
 */
#include "BookingModuleFixture.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking/IBookingInsurance.h"
#include "Source/booking/IBookingValidationDialog.h"
#include "Source/booking/uBookingUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "vcl/Exceptions.h"
#include "vcl/NumberFormat.h"

namespace {

// Walks the conflict data set during the call and keeps only the booking numbers, so nothing here
// refers to the data set afterwards.
class TValidationDialogDouble : public IBookingValidationDialog
{
public:
    bool ShowBookingValidation(bool AExtension, TDataSet* AConflictingBookings, TDataSet*, const QString&,
                               const QString&, const QString& ABookingNo) override
    {
        ++Shown;
        Extension = AExtension;
        Conflicts.clear();
        for (AConflictingBookings->First(); !AConflictingBookings->Eof(); AConflictingBookings->Next())
            Conflicts << AConflictingBookings->FieldByName(QStringLiteral("Booking No"))->AsString();
        BookingNo = ABookingNo;
        return Answer;
    }
    int Shown = 0;
    bool Extension = false;
    bool Answer = true;
    QStringList Conflicts;
    QString BookingNo;
};

// Plays the insurer and the user together. Each step of the check adds its name to Calls, which
// lets a test compare the order as well as the steps; history rows stay out of that list.
class TInsuranceDouble : public IBookingInsurance
{
public:
    bool ShowRivalInsuranceQuestions(TRivalAnswers& AAnswers) override
    {
        Calls << QStringLiteral("questions");
        // Filled in even when QuestionsOk is false, so an abort has to be recognised by the return
        // value.
        AAnswers = {false, false, true};
        return QuestionsOk;
    }
    TRivalValidation ValidateRivalInsurance(const QString&, const QString&, const QString&, bool,
                                            const TRivalAnswers&) override
    {
        Calls << QStringLiteral("validate");
        return Validation;
    }
    TRivalScoring ScoreBooking(const QString&, TkbmMemTable*) override
    {
        Calls << QStringLiteral("score");
        return Scoring;
    }
    bool ShowRivalExcesses(TkbmMemTable*, const QString& ABasis, bool ACannotCalculate, Currency ADamage,
                           Currency) override
    {
        Calls << QStringLiteral("excesses");
        // One comparison covers three arguments: basis Ann Lee, cannot calculate true and damage
        // 250 give "Ann Lee|Y|" and the formatted 250. The theft excess isn't kept here.
        ExcessesShown = ABasis + u'|' + (ACannotCalculate ? u'Y' : u'N') + u'|' + CurrToStr(ADamage);
        return ExcessesOk;
    }
    bool ShowRivalValidation(const QString&, bool ACodeRequired, bool ARefused, QString& AReference) override
    {
        Calls << QStringLiteral("validation dialog");
        CodeDemanded = ACodeRequired || ARefused;
        AReference = EnteredReference;
        return true;
    }
    void AddInsuranceHistory(const QString& ABookingNo, const QString& AAction, const QString& AComments,
                             TDateTime) override
    {
        History << ABookingNo + u'|' + AAction + u'|' + AComments;
    }
    bool QuestionsOk = true, ExcessesOk = true, CodeDemanded = false;
    // Only the first member is given; the others keep their defaults. With the scoring reply below
    // set up alike, an unscripted check is accepted.
    TRivalValidation Validation{true};
    TRivalScoring Scoring{true};
    QString ExcessesShown;
    QString EnteredReference;
    QStringList Calls, History;
};

class BookingUIManagerTest : public BookingModuleTest
{
protected:
    TRegistrationList m_registrations;

    void SetUp() override
    {
        BookingModuleTest::SetUp();
        // The callbacks hand out pointers to members of the fixture, so they must be gone before
        // those members are.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingValidationDialog>([this] { return &m_dialog; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingInsurance>([this] { return &m_insurance; }));
        // The vehicle itself gives no warning.
        Exec(
            QStringLiteral("update \"Vehicle\" set \"Exit Date\" = null, \"Exit Mileage\" = null where \"Registration "
                           "No\" = 'DM24 ABC'"));
        // Other bookings on the same vehicle, one not yet confirmed.
        Exec(QStringLiteral(
            "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\") values ('B2', 'BOOKING', '#C1')"));
        Exec(QStringLiteral(
            "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\") values ('B3', 'ENQUIRY', '#C1')"));
        // B2 from day 60040 09:00 to 60045 09:00; B3 overlaps everything.
        Exec(
            QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                           "\"RegistrationNo\", \"PUDate\", \"PUTime\", "
                           "\"ReturnDate\", \"ReturnTime\") values ('V2', 'B2', 1, 'BOOKING', 'DM24 ABC', 60040, "
                           "'09:00', 60045, '09:00')"));
        // The period from 59000 to 61000 covers each tested one, so B3 would turn up in the
        // conflict lists if enquiries counted.
        Exec(
            QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                           "\"RegistrationNo\", \"PUDate\", \"PUTime\", "
                           "\"ReturnDate\", \"ReturnTime\") values ('V3', 'B3', 1, 'ENQUIRY', 'DM24 ABC', 59000, "
                           "'09:00', 61000, '09:00')"));
    }
    void TearDown() override
    {
        // Cleared by hand because m_registrations is declared before the doubles and would be
        // destroyed after them.
        m_registrations.Clear();
        BookingModuleTest::TearDown();
    }

    TValidationDialogDouble m_dialog;
    TInsuranceDouble m_insurance;
};

// B2 runs from 60040.375 to 60045.375, and a hire that ends or starts exactly on one of these
// doesn't clash. The setting keeps the dialog closed only while there is no conflict: the second
// row stays quiet, the third is shown.
TEST_F(BookingUIManagerTest, OnlyOverlappingConfirmedBookingsConflictAndTheDialogFollowsTheSetting)
{
    struct TCase
    {
        double Pickup, Return;
        bool DontDisplayIfOk;
        bool Shown;
        const char* Conflicts;
    };
    // Dates count in days, so 09:00 is 9/24 = 0.375, the times B2 is stored with.
    const double nine = 9.0 / 24;
    const TCase cases[] = {
        {60030 + nine, 60040 + nine, false, true, ""}, // ends as B2 starts: touching only
        {60045 + nine, 60050 + nine, true, false, ""}, // starts as B2 ends, nothing to show
        {60039, 60041, true, true, "B2"},              // overlaps B2's start
        {60042, 60043, false, true, "B2"},             // inside B2
    };
    auto dm = Loaded();
    for (const TCase& c : cases) {
        QuorvelConfigManager()->BookingConfigGroup()->SetBookingDontDisplayMOTIfAllOK(c.DontDisplayIfOk);
        // Reset with the conflicts because a period that opens no dialog would otherwise show the
        // values of the one before.
        m_dialog.Shown = 0;
        m_dialog.Conflicts.clear();
        TBookingUIManager::GetInstance()->CheckConflictingBookings(QStringLiteral("B1"), QStringLiteral("DM24 ABC"),
                                                                   c.Pickup, c.Return, dm->Vehicle(), false);
        EXPECT_EQ(m_dialog.Shown == 1, c.Shown) << c.Pickup;
        EXPECT_EQ(m_dialog.Conflicts.join(u','), QLatin1String(c.Conflicts)) << c.Pickup;
    }
    // A refused dialog has to stop the caller by an exception. The true passed last must reach the
    // dialog as its extension flag.
    m_dialog.Answer = false;
    try {
        TBookingUIManager::GetInstance()->CheckConflictingBookings(QStringLiteral("B1"), QStringLiteral("DM24 ABC"),
                                                                   60042, 60043, dm->Vehicle(), true);
        FAIL();
    } catch (const EBookingUIManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cancelled by the user."));
    }
    EXPECT_TRUE(m_dialog.Extension);
    EXPECT_THROW(TBookingUIManager::CheckBookingModule(nullptr), EBookingUIManager);
}

// The fourth argument separates an enquiry (false) from a validation (true), as the logged actions
// in later tests show. An enquiry that already has a reference passes without a step or a history
// row.
TEST_F(BookingUIManagerTest, AnEnquiryWithAReferenceReturnsAtOnce)
{
    QString message, reference = QStringLiteral("R77");
    EXPECT_TRUE(TBookingUIManager::GetInstance()->ValidateRivalInsurance(
        QStringLiteral("B1"), QStringLiteral("DM24 ABC"), QStringLiteral("#C1"), false, false, message, reference));
    EXPECT_TRUE(m_insurance.Calls.isEmpty());
    EXPECT_TRUE(m_insurance.History.isEmpty());
    EXPECT_EQ(reference, QStringLiteral("R77"));
}

// A refusal ends the check before the scoring, but the validation dialog still opens to take a
// reference. That reference goes back to the caller and into the logged action, "Validate : REF1".
TEST_F(BookingUIManagerTest, RefusedCoverIsRecordedAndSkipsTheScoring)
{
    m_insurance.Validation.Refused = true;
    m_insurance.Validation.Message = QStringLiteral("Declined by insurer");
    m_insurance.EnteredReference = QStringLiteral("REF1");
    QString message, reference;
    EXPECT_FALSE(TBookingUIManager::GetInstance()->ValidateRivalInsurance(
        QStringLiteral("B1"), QStringLiteral("DM24 ABC"), QStringLiteral("#C1"), true, false, message, reference));
    EXPECT_EQ(message, QStringLiteral("Declined by insurer"));
    EXPECT_EQ(reference, QStringLiteral("REF1"));
    EXPECT_EQ(m_insurance.Calls, (QStringList{"questions", "validate", "validation dialog"}));
    EXPECT_EQ(m_insurance.History,
              (QStringList{QStringLiteral("B1|Validate : REF1|Cover is refused.\r\n Declined by insurer")}));
}

// With no validation message the dialog stays closed although CannotCalculate is true, so the
// check passes and the reference is generated, not typed. The log still notes that authorisation
// is required.
TEST_F(BookingUIManagerTest, AcceptedCoverRecordsTheExcessesEvenWhenTheCheckIsAborted)
{
    m_insurance.Scoring.DamageExcess = Currency(250);
    m_insurance.Scoring.TheftExcess = Currency(500);
    m_insurance.Scoring.BasisDriverName = QStringLiteral("Ann Lee");
    m_insurance.Scoring.CannotCalculate = true;
    QString message, reference;
    EXPECT_TRUE(TBookingUIManager::GetInstance()->ValidateRivalInsurance(
        QStringLiteral("B1"), QStringLiteral("DM24 ABC"), QStringLiteral("#C1"), true, false, message, reference));
    EXPECT_TRUE(reference.startsWith(QStringLiteral("R"))) << "the next R key without a message";
    EXPECT_EQ(m_insurance.Calls, (QStringList{"questions", "validate", "score", "excesses"}));
    EXPECT_EQ(m_insurance.ExcessesShown, QStringLiteral("Ann Lee|Y|") + CurrToStr(Currency(250)));
    ASSERT_EQ(m_insurance.History.size(), 1);
    EXPECT_TRUE(m_insurance.History[0].endsWith(QStringLiteral("Damage Excess : ") + CurrToStr(Currency(250))
                                                + QStringLiteral(", Theft Excess : ") + CurrToStr(Currency(500))))
        << m_insurance.History[0].toStdString();
    EXPECT_TRUE(m_insurance.History[0].startsWith(QStringLiteral("B1|Validate : ") + reference
                                                  + QStringLiteral("|Authorisation Required. \r\nDamage Excess : ")))
        << m_insurance.History[0].toStdString();

    m_insurance.QuestionsOk = false;
    m_insurance.History.clear();
    // An enquiry that still held the reference of the first run would return at once and ask no
    // questions.
    reference.clear();
    try {
        TBookingUIManager::GetInstance()->ValidateRivalInsurance(
            QStringLiteral("B1"), QStringLiteral("DM24 ABC"), QStringLiteral("#C1"), false, false, message, reference);
        FAIL();
    } catch (const EQVException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Aborting Rival Insurance Checks."));
    }
    ASSERT_EQ(m_insurance.History.size(), 1) << "the aborted check is recorded too";
    EXPECT_TRUE(m_insurance.History[0].startsWith(QStringLiteral("B1|Enquiry|Damage Excess : ")));
}

// CannotCalculate together with a message opens the validation dialog, which demands a code. The
// check returns false even though AUTH9 was entered.
TEST_F(BookingUIManagerTest, CannotCalculateDemandsACodeAndCancelInTheExcessesAbortsWithTheRowWritten)
{
    m_insurance.Validation.Message = QStringLiteral("A driver has one of the listed occupations");
    m_insurance.Scoring.CannotCalculate = true;
    m_insurance.EnteredReference = QStringLiteral("AUTH9");
    QString message, reference;
    EXPECT_FALSE(TBookingUIManager::GetInstance()->ValidateRivalInsurance(
        QStringLiteral("B1"), QStringLiteral("DM24 ABC"), QStringLiteral("#C1"), true, false, message, reference));
    EXPECT_TRUE(m_insurance.CodeDemanded);
    EXPECT_EQ(reference, QStringLiteral("AUTH9"));
    EXPECT_EQ(message, QStringLiteral("A driver has one of the listed occupations"));

    m_insurance.History.clear();
    m_insurance.ExcessesOk = false;
    reference.clear();
    try {
        TBookingUIManager::GetInstance()->ValidateRivalInsurance(
            QStringLiteral("B1"), QStringLiteral("DM24 ABC"), QStringLiteral("#C1"), true, false, message, reference);
        FAIL();
    } catch (const EQVException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Rival Insurance checks aborted!"));
    }
    ASSERT_EQ(m_insurance.History.size(), 1);
    // Cancel comes before the cannot-calculate flag is taken up.
    EXPECT_TRUE(m_insurance.History[0].startsWith(QStringLiteral("B1|Validate|Damage Excess : ")))
        << m_insurance.History[0].toStdString();
}

// A false reply throws and a refusal returns false; either way one history row is written.
TEST_F(BookingUIManagerTest, AFailedReplyOrARefusalWithoutMessageNeverPasses)
{
    struct TCase
    {
        const char* Name;
        bool ValidationOk, ScoringOk;
        const char* Reason;
        bool Throws;
        const char* Message;
        const char* Logged;
    };
    // The third row has two good replies and only a scoring Reason, so the returned message must
    // come from there.
    const TCase cases[] = {
        {"validation reply false", false, true, "", true, "The Rival Insurance validation could not be completed.",
         "B1|Validate|Damage Excess : "},
        {"scoring reply false", true, false, "", true, "The Rival Insurance scoring could not be completed.",
         "B1|Validate|Damage Excess : "},
        {"refused by scoring, no message", true, true, "Ann Lee is outside the ages the scheme covers.", false,
         "Ann Lee is outside the ages the scheme covers.",
         "|Cover is refused.\r\n Ann Lee is outside the ages the scheme covers."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Replaces the whole reply, so nothing of the previous row survives. Reason is set after
        // the scoring reply is replaced, which would otherwise erase it.
        m_insurance.Validation = {c.ValidationOk};
        m_insurance.Scoring = {c.ScoringOk};
        m_insurance.Scoring.Reason = QString::fromLatin1(c.Reason);
        m_insurance.History.clear();
        QString message, reference;
        // Keeps its true when the call throws, so the check below has to look at thrown as well.
        bool passed = true, thrown = false;
        try {
            passed = TBookingUIManager::GetInstance()->ValidateRivalInsurance(
                QStringLiteral("B1"), QStringLiteral("DM24 ABC"), QStringLiteral("#C1"), true, false, message,
                reference);
        } catch (const EQVException& e) {
            thrown = true;
            message = e.Message();
        }
        EXPECT_EQ(thrown, c.Throws);
        EXPECT_FALSE(passed && !thrown);
        EXPECT_EQ(message, QString::fromLatin1(c.Message));
        ASSERT_EQ(m_insurance.History.size(), 1) << "the row is written however the check ends";
        EXPECT_TRUE(m_insurance.History[0].contains(QString::fromLatin1(c.Logged)))
            << m_insurance.History[0].toStdString();
    }
}

} // namespace

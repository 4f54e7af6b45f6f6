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

namespace {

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

class TInsuranceDouble : public IBookingInsurance
{
public:
    bool ShowRivalInsuranceQuestions(TRivalAnswers& AAnswers) override
    {
        Calls << QStringLiteral("questions");
        AAnswers = {QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("Y")};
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
    bool ShowRivalExcesses(TkbmMemTable*, Currency, Currency) override
    {
        Calls << QStringLiteral("excesses");
        return true;
    }
    bool ShowRivalValidation(const QString&, bool, bool, QString& AReference) override
    {
        Calls << QStringLiteral("validation dialog");
        AReference = EnteredReference;
        return true;
    }
    void AddInsuranceHistory(const QString& ABookingNo, const QString& AAction, const QString& AComments,
                             TDateTime) override
    {
        History << ABookingNo + u'|' + AAction + u'|' + AComments;
    }
    bool QuestionsOk = true;
    TRivalValidation Validation;
    TRivalScoring Scoring;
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
        Exec(
            QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                           "\"RegistrationNo\", \"PUDate\", \"PUTime\", "
                           "\"ReturnDate\", \"ReturnTime\") values ('V3', 'B3', 1, 'ENQUIRY', 'DM24 ABC', 59000, "
                           "'09:00', 61000, '09:00')"));
    }
    void TearDown() override
    {
        m_registrations.Clear();
        BookingModuleTest::TearDown();
    }

    TValidationDialogDouble m_dialog;
    TInsuranceDouble m_insurance;
};

TEST_F(BookingUIManagerTest, OnlyOverlappingConfirmedBookingsConflictAndTheDialogFollowsTheSetting)
{
    struct TCase
    {
        double Pickup, Return;
        bool DontDisplayIfOk;
        bool Shown;
        const char* Conflicts;
    };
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
        m_dialog.Shown = 0;
        m_dialog.Conflicts.clear();
        TBookingUIManager::GetInstance()->CheckConflictingBookings(QStringLiteral("B1"), QStringLiteral("DM24 ABC"),
                                                                   c.Pickup, c.Return, dm->Vehicle(), false);
        EXPECT_EQ(m_dialog.Shown == 1, c.Shown) << c.Pickup;
        EXPECT_EQ(m_dialog.Conflicts.join(u','), QLatin1String(c.Conflicts)) << c.Pickup;
    }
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

TEST_F(BookingUIManagerTest, AnEnquiryWithAReferenceReturnsAtOnce)
{
    QString message, reference = QStringLiteral("R77");
    EXPECT_TRUE(TBookingUIManager::GetInstance()->ValidateRivalInsurance(
        QStringLiteral("B1"), QStringLiteral("DM24 ABC"), QStringLiteral("#C1"), false, false, message, reference));
    EXPECT_TRUE(m_insurance.Calls.isEmpty());
    EXPECT_TRUE(m_insurance.History.isEmpty());
    EXPECT_EQ(reference, QStringLiteral("R77"));
}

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

TEST_F(BookingUIManagerTest, AcceptedCoverRecordsTheExcessesEvenWhenTheCheckIsAborted)
{
    m_insurance.Validation.DamageExcess = Currency(250);
    m_insurance.Validation.TheftExcess = Currency(500);
    m_insurance.Scoring.AuthorisationRequired = true;
    QString message, reference;
    EXPECT_TRUE(TBookingUIManager::GetInstance()->ValidateRivalInsurance(
        QStringLiteral("B1"), QStringLiteral("DM24 ABC"), QStringLiteral("#C1"), true, false, message, reference));
    EXPECT_TRUE(reference.startsWith(QStringLiteral("R"))) << "the next R key without a message";
    EXPECT_EQ(m_insurance.Calls, (QStringList{"questions", "validate", "score", "excesses"}));
    ASSERT_EQ(m_insurance.History.size(), 1);
    EXPECT_TRUE(m_insurance.History[0].startsWith(QStringLiteral("B1|Validate : ") + reference
                                                  + QStringLiteral("|Authorisation Required. \r\nDamage Excess : ")))
        << m_insurance.History[0].toStdString();

    m_insurance.QuestionsOk = false;
    m_insurance.History.clear();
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

} // namespace

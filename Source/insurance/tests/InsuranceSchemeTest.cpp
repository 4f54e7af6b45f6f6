/*
 * Runs the scheme's end of cover and claim paths on SQLite and PostgreSQL. Tests write policy
 * history with AddHistory or a vehicle row with Sql, then call TVISRiskCheck or work the real
 * windows. Results are read from the stored rows through Policy, from the recorded Messages or
 * from a window's ModalResult. The termination window is opened by the code under test, so its
 * answers come from m_presenter.OnForm, which must be set beforehand; the claim window is built
 * and clicked directly.
 */
#include "ClientServerTest.h"
#include "RecordedDialogs.h"

#include "AppServer/ServerValues.h"

#include "Source/insurance/UfrmMakeVISClaim.h"
#include "Source/insurance/UfrmVISTerminateInsurance.h"
#include "memtable/kbmMemTable.h"
#include "Source/insurance/uVISRiskCheck.h"
#include "Source/insurance/uVISUIManager.h"
#include "Source/insurance/uVIS_ServiceHelper.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The insurance scheme's history of booking B1 as each test writes it; every message is
// answered OK.
class VISServerTest : public ClientServerTest, public TRecordedDialogs
{
protected:
    bool UsesSettingGroups() const override { return true; }
    void TearDown() override
    {
        // The singleton goes before the base class takes down what the test ran on, so the next
        // test starts with a new one.
        TVIS_ServiceHelper::FreeInstance();
        ClientServerTest::TearDown();
    }
    // Dates are day numbers: every row belongs to B1 with cover from 46000 to 46010, and only the
    // key, type, cost and quote day differ.
    void AddHistory(const char* AKey, int AType, double AQuoted, double AQuoteDay)
    {
        Sql(QStringLiteral("insert into BOOKING_VIS_HISTORY (BOOKING_VIS_HISTORY_PKEY, BOOKING_VIS_HISTORY_TYPE, "
                           "BOOKING_NO, QUOTE_DT, "
                           "FROM_DT, TO_DT, OUTCOME, INSURANCE_COST) values (?, ?, 'B1', ?, 46000, 46010, 1, ?)"),
            {QString::fromLatin1(AKey), AType, AQuoteDay, AQuoted});
    }
    // The message the operation raises; empty when it raises nothing.
    static QString RefusalOf(const std::function<void()>& AOperation)
    {
        // Only the VCL style Exception is caught, so anything else still fails the test. An
        // exception with an empty message would look like success.
        try {
            AOperation();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }
    QString Policy(const char* AKey)
    {
        const QList<QVariantList> rows = SelectRows(
            QStringLiteral("select BOOKING_VIS_HISTORY_TYPE, INSURANCE_COST, TO_DT from BOOKING_VIS_HISTORY where "
                           "BOOKING_VIS_HISTORY_PKEY = ?"),
            {QString::fromLatin1(AKey)});
        if (rows.isEmpty())
            return QStringLiteral("<none>");
        // A TDateTime counts days, so 0.01 allows about 14 minutes between the write and this
        // check. "kept" says only that the end is not near the present, not that it is unchanged.
        const bool endedToday = qAbs(rows[0].value(2).value<TDateTime>().Value() - Now().Value()) < 0.01;
        return QStringLiteral("%1|%2|%3")
            .arg(rows[0].value(0).toInt())
            .arg(MoneyOf(rows[0].value(1)).ToString())
            .arg(endedToday ? "now" : "kept");
    }
};

using VISTerminationTest = ClientServerBackendTest<VISServerTest>;

TEST_P(VISTerminationTest, TheCurrentPolicyEndsNowAtItsFinalCost)
{
    // The row with the latest quote day is the one of type 999, yet p-current must be ended: the
    // newest row is not taken regardless of its type, and of the other two the later quote counts.
    AddHistory("p-old", 1, 30, 46001);
    AddHistory("p-current", 2, 48.5, 46002);
    AddHistory("g-card", 999, 0, 46003);
    TVISRiskCheck check;
    EXPECT_EQ(check.TerminateInsurance(QStringLiteral("B1")), Currency(48.5));
    // Ending the policy turns its type from 2 to 4 and moves its end to the present, while the
    // cost stays at 48.5.
    EXPECT_EQ(Policy("p-current"), QStringLiteral("4|48.5|now"));
    EXPECT_EQ(Policy("p-old"), QStringLiteral("1|30|kept"));
    // Ending again (a return repeated after it stopped) answers the same end; the older quote stays as it was.
    Sql(QStringLiteral("update BOOKING_VIS_HISTORY set TO_DT = 46011 where BOOKING_VIS_HISTORY_PKEY = 'p-current'"));
    // The end was first moved to 46011, so a repeated call that wrote a new end would show here as
    // "now" and in the exact date read below.
    EXPECT_EQ(check.TerminateInsurance(QStringLiteral("B1")), Currency(48.5));
    EXPECT_EQ(Policy("p-current"), QStringLiteral("4|48.5|kept"));
    EXPECT_DOUBLE_EQ(
        SelectRows(QStringLiteral("select TO_DT from BOOKING_VIS_HISTORY where BOOKING_VIS_HISTORY_PKEY = 'p-current'"))
            .value(0)
            .value(0)
            .value<TDateTime>()
            .Value(),
        46011);
    EXPECT_EQ(Policy("p-old"), QStringLiteral("1|30|kept"));
}

TEST_P(VISTerminationTest, WithoutAPolicyTheSchemeDeclinesAndNothingIsWritten)
{
    // A row of type 999 does not count as a policy, so there is nothing to end.
    AddHistory("g-card", 999, 0, 46003);
    TVISRiskCheck check;
    EXPECT_EQ(RefusalOf([&] { check.TerminateInsurance(QStringLiteral("B1")); }),
              QStringLiteral("Cannot terminate the insurance."));
    EXPECT_EQ(Policy("g-card"), QStringLiteral("999|0|kept"));
}

TEST_P(VISTerminationTest, TheEndOfCoverWindowShowsTheCostOrStaysOpenOnAFailure)
{
    AddHistory("p-current", 1, 12.5, 46002);
    // Raised is the text of the exception that reaches the caller, empty when the cover ended;
    // Messages are the boxes shown to the user along the way.
    struct TCase
    {
        const char* Name;
        const char* Booking;
        bool Cancel;
        const char* Raised;
        QStringList Messages;
    };
    const TCase cases[] = {
        {"continued",
         "B1",
         false,
         "",
         {QStringLiteral("The insurance cover has now ended. \r\nThe final cost is  12.50")}},
        {"cancelled", "B1", true, "Insurance termination has been cancelled.  Check in has been cancelled.", {}},
        // The refusal is shown and the window stays open until the user cancels.
        {"refused, then cancelled",
         "B2",
         false,
         "Insurance termination has been cancelled.  Check in has been cancelled.",
         {QStringLiteral("Cannot terminate the insurance.")}},
    };
    // The cases share one database and their order matters: the first ends B1's policy, the second
    // only cancels, and the third uses B2, which has no history at all.
    for (const TCase& c : cases) {
        Messages.clear();
        m_presenter.OnForm = [&c](TForm& AForm) {
            auto& dialog = static_cast<TfrmVISTerminateInsurance&>(AForm);
            EXPECT_EQ(dialog.Caption(), QStringLiteral("Tarnway insurance termination"));
            if (!c.Cancel)
                dialog.btnContinue->click();
            // After a refusal Continue leaves the result at mrNone, which is how an open window
            // shows here. Cancel then closes it, as the user would have to.
            if (dialog.ModalResult() == mrNone)
                dialog.btnCancel->click();
            return dialog.ModalResult();
        };
        EXPECT_EQ(RefusalOf([&] { TVISUIManager::TerminateInsurance(QString::fromLatin1(c.Booking)); }),
                  QString::fromLatin1(c.Raised))
            << c.Name;
        EXPECT_EQ(Messages, c.Messages) << c.Name;
    }
}

namespace {

// Builds an open table whose fields are all strings, with each row's values in the order of
// AFields. Appending leaves the cursor on the last row, so First makes the first one current, the
// row a claim is read from.
std::unique_ptr<TkbmMemTable> Table(const QStringList& AFields, const QList<QVariantList>& ARows)
{
    auto table = std::make_unique<TkbmMemTable>();
    for (const QString& field : AFields)
        table->FieldDefs().Add(field, ftString, 100);
    table->Open();
    for (const QVariantList& row : ARows)
        table->AppendRecord(row);
    table->First();
    return table;
}

} // namespace

TEST_P(VISTerminationTest, AClaimIsSentForTheChosenVehicleRowAndAgreementOrTheWindowStaysOpen)
{
    // Only B1 gets a vehicle row V1, which is why the same claim for B9 cannot be recorded.
    Sql(
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\") values "
                       "('V1', 'B1', 1, 'AB12 CDE')"));
    const auto vehicles = Table({QStringLiteral("BKVeh"), QStringLiteral("RegistrationNo"), QStringLiteral("PUDate"),
                                 QStringLiteral("ReturnDate")},
                                {{QStringLiteral("V1"), QStringLiteral("AB12 CDE"), QStringLiteral("01/03/2026"),
                                  QStringLiteral("05/03/2026")}});
    const auto one =
        Table({QStringLiteral("RENTAL_AGREEMENT_DESCRIPTION"), QStringLiteral("RENTAL_AGREEMENT_FILENAME")},
              {{QStringLiteral("Standard agreement"), QStringLiteral("standard.rav")}});
    const auto two =
        Table({QStringLiteral("RENTAL_AGREEMENT_DESCRIPTION"), QStringLiteral("RENTAL_AGREEMENT_FILENAME")},
              {{QStringLiteral("Standard agreement"), QStringLiteral("standard.rav")},
               {QStringLiteral("Van agreement"), QStringLiteral("van.rav")}});
    const QString wait = QStringLiteral(
        "It will take a few seconds to send the claim information. \r\nClick Ok to continue and please wait.");
    struct TCase
    {
        const char* Name;
        const char* Booking;
        const char* Typed;
        // Not owned: the tables above must outlive the cases.
        TkbmMemTable* Agreements;
        // The choice of agreement appears only when there is one to make: hidden for a single row,
        // shown for two.
        bool AgreementsShown;
        QStringList Messages;
        bool Sent;
    };
    const TCase cases[] = {
        {"no reference", "B1", "", one.get(), false, {QStringLiteral("Please enter a claim reference no.")}, false},
        {"sent, one agreement",
         "B1",
         "CL-1",
         one.get(),
         false,
         {wait, QStringLiteral("The claim documents have been submitted.")},
         true},
        {"sent, two agreements",
         "B1",
         "CL-2",
         two.get(),
         true,
         {wait, QStringLiteral("The claim documents have been submitted.")},
         true},
        {"not recorded",
         "B9",
         "CL-3",
         one.get(),
         false,
         {wait,
          QStringLiteral("The claim has not been recorded - there was an error.\r\nBooking B9 has no vehicle row V1")},
         false},
    };
    for (const TCase& c : cases) {
        Messages.clear();
        TfrmMakeVISClaim dialog(QString::fromLatin1(c.Booking), QStringLiteral("RA9"), vehicles.get(), c.Agreements, 2);
        EXPECT_EQ(dialog.Caption(), QStringLiteral("Tarnway Claim"));
        // The window is never shown, so isVisible would be false for every child; isHidden tells
        // only whether the group itself was hidden.
        EXPECT_EQ(!dialog.grpRentalAgreements->isHidden(), c.AgreementsShown) << c.Name;
        dialog.edtClaimReference->setText(QString::fromLatin1(c.Typed));
        dialog.btnOK->click();
        EXPECT_EQ(Messages, c.Messages) << c.Name;
        // A claim that is refused or not recorded leaves the result at something other than mrOk,
        // so the user can correct it and try again.
        EXPECT_EQ(dialog.ModalResult() == mrOk, c.Sent) << c.Name;
    }
    // The data of a sent claim is that of the current rows; a long reference is cut to seven characters.
    two->Last();
    // The cursor now stands on the second agreement, so the claim must carry van.rav and not the
    // first row's file.
    TfrmMakeVISClaim dialog(QStringLiteral("B1"), QStringLiteral("RA9"), vehicles.get(), two.get(), 2);
    dialog.edtClaimReference->setFocus();
    QTest::keyClicks(dialog.edtClaimReference, QStringLiteral("ABCDEFGHIJ"));
    const TMakeClaimData data = dialog.ClaimData();
    EXPECT_EQ(QStringList({data.ClaimReferenceNo, data.RentalAgreementFileName, data.BKVeh, data.RegistrationNo}),
              QStringList({QStringLiteral("ABCDEFG"), QStringLiteral("van.rav"), QStringLiteral("V1"),
                           QStringLiteral("AB12 CDE")}));
}

// Runs every test of the suite once on each database.
INSTANTIATE_TEST_SUITE_P(Backends, VISTerminationTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace

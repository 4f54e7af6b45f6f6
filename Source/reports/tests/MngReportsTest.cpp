/*
 * Checks the rental agreement register from its SQL text up to the printed page. The first tests
 * call static functions of the data module and need no database. The fixture then runs the module
 * against a server on SQLite and on PostgreSQL, and replaces its Output with a function that
 * copies the file name, the parameters and the rows into members, where the tests read them.
 * Bookings have to be inserted before a run is started, either directly or through the buttons of
 * the window. The last test puts in another Output, which turns the same data into PDF with the
 * shipped layouts.
 */
#include "ReportsTestSupport.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uRaveSystem.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/organisation/UdmSite.h"
#include "Source/reports/UdmMngReports.h"
#include "Source/reports/UfrmMngReports.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "report/PreparedReport.h"
#include "report/ReportEngine.h"
#include "report/ReportInputs.h"
#include "report/ReportLayout.h"
#include "ui/StdCtrls.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {

using TSelection = TdmMngReports::TSelection;

// Hours and minutes become a fraction of a day: March(2, 6) is 2 March plus 360 / 1440, or 0.25.
// The divisor is a double on purpose, as whole-number division would drop the time.
TDateTime March(int ADay, int AHour = 0, int AMinute = 0)
{
    return TDateTime(EncodeDate(2031, 3, ADay) + (AHour * 60 + AMinute) / 1440.0);
}

// Sets the period only and leaves the other choices at their defaults. The cases below show what
// those are: enquiries are left out, and no other condition is added.
TSelection MarchSelection()
{
    TSelection s;
    s.From = March(1);
    s.To = March(31);
    return s;
}

const QString Base = QStringLiteral("SELECT * FROM \"Booking\"");
// The two conditions cross over: due in on or after the first day, and out on or before the last.
// This finds each hire that touches the period, so one from 20 February to 10 April is included.
// The dates are written with the month first.
const QString Period = Base + QStringLiteral("\nWHERE\n\"Booking\".\"Required CI Date\" >= '03/01/2031'\nAND\n"
                                             "\"Booking\".\"Required CO Date\" <= '03/31/2031'\n");
// The order closes the statement whatever was chosen, so each case only has to state what stands
// in between.
const QString Order = QStringLiteral("ORDER BY \"Booking\".\"InvoiceSite\", \"Booking\".\"Required CI Date\"");
const QString NoEnquiries = QStringLiteral("AND (\"Booking\".\"Status\" <> 'ENQUIRY')\n"
                                           "AND (\"Booking\".\"Status\" <> 'UNCONFIRMED')\n");

TEST(RegisterStatementTest, EachChoiceAddsItsConditionInOrderWithItsValuesQuoted)
{
    // Starts with a space and not a new line, because it continues the line of the date condition
    // for both open and closed agreements.
    const QString inAgreement = QStringLiteral(" AND \"Booking\".\"Status\" IN ('ON HIRE','OVERDUE_CI','RETURNED','CHECKED IN')");
    const struct
    {
        const char* What;
        // Changes a selection that already holds the March period, so a case names only what
        // differs from the defaults.
        std::function<void(TSelection&)> Choose;
        QString Conditions; // between the period and the order
    } cases[] = {
        {"everything", [](TSelection& s) { s.IncludeEnquiries = true; }, QString()},
        {"without enquiries", [](TSelection&) {}, NoEnquiries},
        {"a site with a quote",
         [](TSelection& s) {
             s.IncludeEnquiries = true;
             // The quote inside the value is doubled, which turns N'1 into 'N''1' in the
             // statement.
             s.Site = QStringLiteral("N'1");
         },
         QStringLiteral("AND\n\"Booking\".\"InvoiceSite\" = 'N''1'\n")},
        {"open agreements",
         [](TSelection& s) {
             s.IncludeEnquiries = true;
             // Open and closed are told apart by the due date against the last day of the period.
             // Later than 31 March is open, and 31 March itself already counts as closed. Both
             // also ask for a status of an agreement.
             s.AgreementStatus = QStringLiteral("Open");
         },
         QStringLiteral("AND\n\"Booking\".\"Required CI Date\" > '03/31/2031'") + inAgreement + u'\n'},
        {"closed agreements",
         [](TSelection& s) {
             s.IncludeEnquiries = true;
             s.AgreementStatus = QStringLiteral("Closed");
         },
         QStringLiteral("AND\n\"Booking\".\"Required CI Date\" <= '03/31/2031'") + inAgreement + u'\n'},
        {"the clients' insurance",
         [](TSelection& s) {
             s.IncludeEnquiries = true;
             // The flag is compared with zero and not with one, so that whatever value other than
             // zero is stored counts as set.
             s.InsuranceType = QStringLiteral("Clients");
         },
         QStringLiteral("AND\n\"Booking\".\"Use_Client_INS\" <> 0\n")},
        {"our insurance",
         [](TSelection& s) {
             s.IncludeEnquiries = true;
             s.InsuranceType = QStringLiteral("Ours");
         },
         QStringLiteral("AND\n\"Booking\".\"Use_Client_INS\" = 0\n")},
        {"cash clients",
         [](TSelection& s) {
             s.IncludeEnquiries = true;
             s.ClientType = QStringLiteral("Cash");
         },
         QStringLiteral("AND\n\"Booking\".\"Cust is an Account\" = 0\n")},
        {"account clients",
         [](TSelection& s) {
             s.IncludeEnquiries = true;
             s.ClientType = QStringLiteral("Account");
         },
         QStringLiteral("AND\n\"Booking\".\"Cust is an Account\" <> 0\n")},
        {"an account and a client that read like SQL",
         [](TSelection& s) {
             s.IncludeEnquiries = true;
             // With each quote doubled, the whole text stays a single value to compare with and
             // adds no condition of its own.
             s.AccountNumber = QStringLiteral("A' OR '1'='1");
             s.ClientID = QStringLiteral("#C1");
         },
         QStringLiteral("AND\n\"Client\".\"Account No\" = 'A'' OR ''1''=''1'\nAND\n\"Client\".\"Client No\" = '#C1'\n")},
        {"empty account and client edits are values, not All",
         [](TSelection& s) {
             s.IncludeEnquiries = true;
             // An empty text differs from the default, which adds no condition: here the statement
             // asks for rows whose number is empty.
             s.AccountNumber.clear();
             s.ClientID.clear();
         },
         QStringLiteral("AND\n\"Client\".\"Account No\" = ''\nAND\n\"Client\".\"Client No\" = ''\n")},
        {"two excluded accounts and one with a quote",
         [](TSelection& s) {
             s.IncludeEnquiries = true;
             // The list is split at the commas and the space after a comma is dropped, so " ACC2"
             // becomes 'ACC2'. Quotes are doubled in each entry separately.
             s.Exclude = QStringLiteral("ACC1, ACC2,O'NEIL");
         },
         QStringLiteral("AND\n\"Client\".\"Account No\" NOT IN ('ACC1','ACC2','O''NEIL')\n")},
        {"every choice, in the register's order",
         [](TSelection& s) {
             // IncludeEnquiries stays unset here, so the condition on enquiries is expected too
             // and comes before all the others.
             s.Site = QStringLiteral("NTH");
             s.AgreementStatus = QStringLiteral("Open");
             s.InsuranceType = QStringLiteral("Ours");
             s.ClientType = QStringLiteral("Cash");
             s.AccountNumber = QStringLiteral("A1");
             s.ClientID = QStringLiteral("C1");
             s.Exclude = QStringLiteral("X1");
         },
         NoEnquiries + QStringLiteral("AND\n\"Booking\".\"InvoiceSite\" = 'NTH'\nAND\n\"Booking\".\"Required CI Date\" > '03/31/2031'")
             + inAgreement
             + QStringLiteral("\nAND\n\"Booking\".\"Use_Client_INS\" = 0\nAND\n\"Booking\".\"Cust is an Account\" = 0\n"
                              "AND\n\"Client\".\"Account No\" = 'A1'\nAND\n\"Client\".\"Client No\" = 'C1'\n"
                              "AND\n\"Client\".\"Account No\" NOT IN ('X1')\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A fresh selection for each case, so that no choice carries over to the next one.
        TSelection s = MarchSelection();
        c.Choose(s);
        EXPECT_EQ(TdmMngReports::RegisterStatement(Base, s), Period + c.Conditions + Order);
    }
}

TEST(RegisterStatementTest, HireDurationIsInTenthsOfADayHalvesAwayFromZero)
{
    // From 25 March 10:00 to 5 April 10:00 is exactly 11 days.
    EXPECT_EQ(TdmMngReports::HireDuration(March(25, 10), TDateTime(EncodeDate(2031, 4, 5) + 10 / 24.0)), 11.0);
    // 6 days, 13 hours and 59 minutes are about 6.583 days, which rounds to 6.6.
    EXPECT_EQ(TdmMngReports::HireDuration(March(25, 10), March(31, 23, 59)), 6.6);
    // 1.25 days exactly: the half goes up.
    EXPECT_EQ(TdmMngReports::HireDuration(March(1, 0), March(2, 6)), 1.3);
}

// The register over the real server on both backends: bookings of March 2031 at the
// demonstration site.
class MngReportsTest : public ClientServerBackendTest<SiteReportsTest>
{
protected:
    void SetUp() override
    {
        SiteReportsTest::SetUp();
        // A skip in the base SetUp ends only that function, so it has to be asked for here before
        // the application is used.
        if (IsSkipped())
            return;
        m_dm = std::make_unique<TdmMngReports>(nullptr, &m_app->Client());
        // Stands in for the printing. The rows are copied during the call because the register run
        // closes its query before it returns.
        m_dm->Output = [this](const QString& AFile, const TReportInputs& AInputs) {
            m_files << AFile;
            m_parameters = AInputs.Parameters;
            TDataSet* rows = AInputs.DataSets.value(QStringLiteral("dscRA_Register"));
            // Rows and parameters are those of the latest run only, while m_files goes on
            // collecting names over all runs of a test.
            m_rows.clear();
            for (rows->First(); !rows->Eof(); rows->Next()) {
                QVariantMap row;
                for (const char* f : {"Booking No", "REQUIRED_DAYS", "RENTAL_DAYS", "ACCRUED_TOTAL", "ACCRUED_NET",
                                      "VEHICLE_REG", "PREVIOUS_REGS"})
                    row.insert(QLatin1String(f), rows->FieldByName(QLatin1String(f))->Value());
                // Rows are filed under their booking number, so a second row with the same number
                // would replace the first.
                m_rows.insert(rows->FieldByName(QStringLiteral("Booking No"))->AsString(), row);
            }
        };
        Sql(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\", \"Account No\") "
                           "values ('#MR1', 'REGISTER CLIENT', 'A', 'REG01')"));
    }
    void TearDown() override
    {
        // The data module holds a pointer to the application's client, so it goes before the base
        // class takes the application down.
        m_dm.reset();
        SiteReportsTest::TearDown();
    }

    // Adds a booking for the client made in SetUp, invoiced at site NTH. The dates are cut down to
    // midnight and the times go into text columns of their own, so an hour within AOut or AIn has
    // no effect.
    void Booking(const char* ANo, TDateTime AOut, const char* AOutTime, TDateTime AIn, const char* AInTime,
                 Currency AGross, Currency ASub, int AVOR = 0, const char* AStatus = "ON HIRE")
    {
        Sql(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Required Group\", "
                           "\"Required CO Date\", \"Required CO Time\", \"Required CI Date\", \"Required CI Time\", "
                           "\"InvoiceSite\", \"Gross Total\", \"Sub Total\", VOR) "
                           "values (:n, :st, '#MR1', 'A', :o, :ot, :i, :it, 'NTH', :g, :s, :v)"),
            {QLatin1String(ANo), QLatin1String(AStatus), QVariant::fromValue(TDateTime(std::floor(AOut.Value()))),
             QLatin1String(AOutTime), QVariant::fromValue(TDateTime(std::floor(AIn.Value()))), QLatin1String(AInTime),
             QVariant::fromValue(AGross), QVariant::fromValue(ASub), AVOR});
    }
    void Vehicle(const char* ANo, int ASeq, const char* AReg)
    {
        // The key joins booking and sequence, as in "#R1-2". All vehicles get the same dates, so
        // only the sequence number tells which one came later.
        Sql(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", "
                           "\"PUDate\", \"ReturnDate\") values (:k, :n, :q, :r, :o, :i)"),
            {QStringLiteral("%1-%2").arg(QLatin1String(ANo)).arg(ASeq), QLatin1String(ANo), ASeq, QLatin1String(AReg),
             QVariant::fromValue(March(20)), QVariant::fromValue(TDateTime(EncodeDate(2031, 4, 5)))});
    }
    // Reads one copied value of the latest run. A booking or field that is not there gives an
    // invalid QVariant, so tests that depend on a row being present or absent ask m_rows itself.
    QVariant Field(const char* ABooking, const char* AField) const
    {
        return m_rows.value(QLatin1String(ABooking)).toMap().value(QLatin1String(AField));
    }

    std::unique_ptr<TdmMngReports> m_dm;
    QStringList m_files;
    QVariantMap m_parameters, m_rows;
};

TEST_P(MngReportsTest, TheRegisterAccruesThePartOfEachHireInsideThePeriod)
{
    const TDateTime april5(EncodeDate(2031, 4, 5));
    // 11 days are booked, and 25 March 10:00 to 31 March 23:59 makes 6.6 of them. The total
    // accrues 132 / 11 * 6.6 = 79.20 and the net 110 / 11 * 6.6 = 66.
    Booking("#R1", March(25), "10:00", april5, "10:00", Currency(132), Currency(110));
    // From before the period and past it: T1 00:01 to T2 23:59, capped at its own length.
    Booking("#R2", TDateTime(EncodeDate(2031, 2, 20)), "10:00", TDateTime(EncodeDate(2031, 4, 10)), "10:00",
            Currency(490), Currency(490));
    // The same dates as #R1 but with the VOR flag set, which brings the accrued days to zero.
    Booking("#R3", March(25), "10:00", april5, "10:00", Currency(110), Currency(110), -1);
    // Due back on the last day of the period and not after it, so nothing accrues for this one
    // either.
    Booking("#R4", March(25), "10:00", March(31), "10:00", Currency(110), Currency(110));
    Booking("#R5", March(2), "09:00", March(3), "09:00", Currency(50), Currency(50), 0, "ENQUIRY");
    Vehicle("#R1", 1, "FIRST 1");
    Vehicle("#R1", 2, "SECOND 2");
    Vehicle("#R1", 3, "LATEST 3");
    m_dm->RunRARegisterReport(MarchSelection());
    ASSERT_EQ(m_files, QStringList{QStringLiteral("RA_register.rav")});
    EXPECT_FALSE(m_rows.contains(QStringLiteral("#R5"))) << "enquiries are left out";
    EXPECT_EQ(Field("#R1", "REQUIRED_DAYS").toDouble(), 11.0);
    EXPECT_EQ(Field("#R1", "RENTAL_DAYS").toDouble(), 6.6);
    EXPECT_EQ(Field("#R1", "ACCRUED_TOTAL").value<Currency>(), Currency(79.2));
    EXPECT_EQ(Field("#R1", "ACCRUED_NET").value<Currency>(), Currency(66));
    EXPECT_EQ(Field("#R1", "VEHICLE_REG").toString(), QStringLiteral("LATEST 3"));
    // The highest sequence number is the current vehicle; the earlier ones follow in one text,
    // newest first.
    EXPECT_EQ(Field("#R1", "PREVIOUS_REGS").toString(), QStringLiteral("SECOND 2, FIRST 1"));
    // 20 February to 10 April is 49 days. The part in the period is two minutes short of 31 days
    // and rounds to 31.0, so the total is 490 / 49 * 31 = 310.
    EXPECT_EQ(Field("#R2", "REQUIRED_DAYS").toDouble(), 49.0);
    EXPECT_EQ(Field("#R2", "RENTAL_DAYS").toDouble(), 31.0);
    EXPECT_EQ(Field("#R2", "ACCRUED_TOTAL").value<Currency>(), Currency(310));
    for (const char* ended : {"#R3", "#R4"}) {
        SCOPED_TRACE(ended);
        EXPECT_EQ(Field(ended, "RENTAL_DAYS").toDouble(), 0.0);
        EXPECT_EQ(Field(ended, "ACCRUED_TOTAL").value<Currency>(), Currency(0));
        EXPECT_EQ(Field(ended, "ACCRUED_NET").value<Currency>(), Currency(0));
    }
    EXPECT_EQ(m_parameters.value(QStringLiteral("pSiteID")).toString(), QStringLiteral("All"));
    EXPECT_EQ(m_parameters.value(QStringLiteral("pAgreementStatus")).toString(), QStringLiteral("All"));
    EXPECT_EQ(m_parameters.size(), 8);
    // The run closes both queries.
    EXPECT_FALSE(m_dm->qryRA_Register->Active());
    EXPECT_FALSE(m_dm->qryBookVehicles->Active());
}

TEST_P(MngReportsTest, TheSiteSummaryLeavesOutEnquiriesAndKeepsItsRowsOpen)
{
    // The default selection leaves out unconfirmed bookings as well as enquiries. Apart from the
    // status the two bookings are alike, so only that can separate them.
    Booking("#S1", March(2), "09:00", March(3), "09:00", Currency(50), Currency(50), 0, "UNCONFIRMED");
    Booking("#S2", March(2), "09:00", March(3), "09:00", Currency(50), Currency(50));
    m_dm->RunRARegisterSiteSummaryReport(MarchSelection());
    ASSERT_EQ(m_files, QStringList{QStringLiteral("RA_registerSiteSum.rav")});
    EXPECT_TRUE(m_rows.contains(QStringLiteral("#S2")));
    EXPECT_FALSE(m_rows.contains(QStringLiteral("#S1")));
    // Unlike the register run, which closes its queries, this one leaves the query open once the
    // output has been called.
    EXPECT_TRUE(m_dm->qryRA_Register->Active());
}

TEST_P(MngReportsTest, AnInvalidTimeStopsTheRunWithItsMessage)
{
    // An hour of 25 does not exist. The times are text in the table, so the value is stored and is
    // only refused when the run works out the durations.
    Booking("#T1", March(2), "25:00", March(3), "09:00", Currency(50), Currency(50));
    try {
        m_dm->RunRARegisterReport(MarchSelection());
        ADD_FAILURE() << "the run went on";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'25:00' is not a valid time"));
    }
    // The exception comes before the output is called, and the query is closed on this way out as
    // well.
    EXPECT_TRUE(m_files.isEmpty());
    EXPECT_FALSE(m_dm->qryRA_Register->Active());
}

TEST_P(MngReportsTest, TheWindowStartsOnThisMonthAndTheCurrentSiteAndPassesItsChoices)
{
    // The window works on the fixture's data module, so its buttons end in the Output set in
    // SetUp.
    TfrmMngReports form(m_dm.get());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Management Reports"));
    EXPECT_EQ(form.edSite->text(), GetSiteDisplayText(QStringLiteral("NTH")));
    EXPECT_EQ(form.rrAgreementStatus->currentText(), QStringLiteral("All"));
    EXPECT_EQ(form.rrAccountNumber->text(), QStringLiteral("All"));
    // In a Qt button text a doubled ampersand shows as one; a single one would mark a shortcut
    // key.
    EXPECT_EQ(form.dckIncludeEnquiries->text(), QStringLiteral("Include Enquiries && Unconfirmed"));
    QStringList notes;
    for (const QLabel* l : form.findChildren<QLabel*>())
        notes << l->text();
    EXPECT_TRUE(notes.contains(
        QStringLiteral("Please use the Outstanding balance report from the Main Screen, Management | Run Reports")));
    const QDate today = QDate::currentDate();
    EXPECT_EQ(TDateTime(form.rrFromDate->DateValue()).ToQDate(), QDate(today.year(), today.month(), 1));
    // The end is the last day of the current month and not today; in February 2031 that would be
    // the 28th.
    EXPECT_EQ(TDateTime(form.rrToDate->DateValue()).ToQDate(), QDate(today.year(), today.month(), today.daysInMonth()));
    form.rrClientType->setCurrentText(QStringLiteral("Cash"));
    form.btnViewRA_Register->click();
    EXPECT_EQ(m_files, QStringList{QStringLiteral("RA_register.rav")});
    // The edit shows the display text of the site, but the parameter carries the bare site ID.
    EXPECT_EQ(m_parameters.value(QStringLiteral("pSiteID")).toString(), QStringLiteral("NTH"));
    EXPECT_EQ(m_parameters.value(QStringLiteral("pClientType")).toString(), QStringLiteral("Cash"));
    form.rzbtnRARegSiteSum->click();
    EXPECT_EQ(m_files.last(), QStringLiteral("RA_registerSiteSum.rav"));
    // Pictures are saved only when this variable names a folder; if it is unset or empty the test
    // writes nothing.
    const QString dir = qEnvironmentVariable("QUORVEL_REPORT_PAGES");
    if (!dir.isEmpty())
        form.grab().save(QDir(dir).filePath(QStringLiteral("frmMngReports.png")));
}

TEST_P(MngReportsTest, TheShippedLayoutsPrintTheRegister)
{
    // The same dates and amounts as #R1 above, so the page has to show 79.20 as the accrued total.
    Booking("#L1", March(25), "10:00", TDateTime(EncodeDate(2031, 4, 5)), "10:00", Currency(132), Currency(110));
    QStringList printed;
    // Takes the place of the recording function, so m_files and m_rows stay empty in this test.
    // The pages are prepared inside the call, while the rows can still be read.
    m_dm->Output = [&](const QString& AFile, const TReportInputs& AInputs) {
        const TReportProject project = TRaveSystem::LoadProgramLayout(AFile);
        const QByteArray pdf = TReportEngine::Prepare(project.Report(QString()), AInputs).ToPdf();
        printed << PdfText(pdf, true);
        const QString dir = qEnvironmentVariable("QUORVEL_REPORT_PAGES");
        QFile file(QDir(dir).filePath(AFile + QStringLiteral(".pdf")));
        // The folder is tested first, so without the variable no file is opened.
        if (!dir.isEmpty() && file.open(QIODevice::WriteOnly))
            file.write(pdf);
    };
    m_dm->RunRARegisterReport(MarchSelection());
    m_dm->RunRARegisterSiteSummaryReport(MarchSelection());
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].contains(QLatin1String("Rental Agreement Register"))) << printed[0].toStdString();
    EXPECT_TRUE(printed[0].contains(QLatin1String("REGISTER CLIENT"))) << printed[0].toStdString();
    EXPECT_TRUE(printed[0].contains(QLatin1String("79.20"))) << printed[0].toStdString();
    EXPECT_TRUE(printed[1].contains(QLatin1String("Site Summary"))) << printed[1].toStdString();
}

// Gives each run a readable suffix. Googletest accepts only letters, digits and underscores in
// such names.
std::string BackendOf(const testing::TestParamInfo<TSqlBackend>& AInfo)
{
    return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite") : std::string("PostgreSQL");
}

// Each TEST_P above runs once for each of the two backends.
INSTANTIATE_TEST_SUITE_P(Backends, MngReportsTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendOf);

} // namespace

// Local layouts: project files the program reads by bare name from its own folder and prepares
// over datasets the client fills; here the layouts the program ships (App/layouts).
#include "ReportsTestSupport.h"

#include "ClientCommon/uRaveSystem.h"
#include "Source/reports/uReportPrinting.h"
#include "memtable/kbmMemTable.h"
#include "report/ReportLayout.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Puts the shipped layouts, a recording output and three small filled datasets in place before
// each test. Googletest builds a new fixture object for each test, so the datasets and the
// recorded previews start afresh.
class LocalReportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both setters are called without an object and hand back what was set before. The old
        // values are kept so that TearDown can put them back; otherwise later tests in the same
        // process would read from this folder and print into m_output after its end.
        m_previousFolder = TRaveSystem::SetLayoutFolder(QStringLiteral(QUORVEL_LAYOUTS));
        m_previousOutput = SetPreparedPagesOutput(&m_output);

        // The field definitions come before Open, and AppendRecord then takes its values in the
        // order in which the fields were added.
        m_client.FieldDefs().Add(QStringLiteral("Client No"), ftString, 20);
        m_client.FieldDefs().Add(QStringLiteral("Name"), ftString, 60);
        m_client.FieldDefs().Add(QStringLiteral("Account No"), ftString, 20);
        m_client.Open();
        m_client.AppendRecord({QStringLiteral("#C1001"), QStringLiteral("Ann Hirer"), QStringLiteral("ACC1")});

        m_booking.FieldDefs().Add(QStringLiteral("Booking No"), ftString, 20);
        m_booking.FieldDefs().Add(QStringLiteral("Rental No"), ftString, 20);
        m_booking.FieldDefs().Add(QStringLiteral("Required Deposit"), ftCurrency);
        m_booking.FieldDefs().Add(QStringLiteral("Gross Total"), ftCurrency);
        m_booking.Open();
        // Currency(250) counts whole units while FromRaw counts ten-thousandths, so 4125000 stands
        // for 412.50, the figure looked for on the receipt.
        m_booking.AppendRecord({QStringLiteral("B7001"), QStringLiteral("NTH/77"), QVariant::fromValue(Currency(250)),
                                QVariant::fromValue(Currency::FromRaw(4125000))});

        m_payments.FieldDefs().Add(QStringLiteral("Receipt No"), ftString, 20);
        m_payments.FieldDefs().Add(QStringLiteral("Type"), ftString, 20);
        m_payments.FieldDefs().Add(QStringLiteral("Method of Payment"), ftString, 30);
        m_payments.FieldDefs().Add(QStringLiteral("Paid On"), ftDateTime);
        m_payments.FieldDefs().Add(QStringLiteral("Payment"), ftCurrency);
        m_payments.Open();
        // A TDateTime holds the day in its whole part and the time as a fraction, so adding the
        // two encoded values gives 18 December 2026, 09:30 in one number.
        m_payments.AppendRecord({QStringLiteral("R-101"), QStringLiteral("Payment"), QStringLiteral("CASH"),
                                 QVariant::fromValue(TDateTime(double(EncodeDate(2026, 12, 18)) + double(EncodeTime(9, 30, 0, 0)))),
                                 QVariant::fromValue(Currency(125))});
    }
    void TearDown() override
    {
        SetPreparedPagesOutput(m_previousOutput);
        TRaveSystem::SetLayoutFolder(m_previousFolder);
    }

    TRecordedOutput m_output;
    IPreparedPagesOutput* m_previousOutput = nullptr;
    QString m_previousFolder;
    // The tests hand these over by address, so they have to stay open and alive until the preview
    // or run has returned.
    TkbmMemTable m_client, m_booking, m_payments;
    TReportPrinting m_printing;
};

TEST_F(LocalReportsTest, TheReceiptIsPreviewedFromTheShippedLayoutOverTheThreeDatasets)
{
    // The folder in this path is not where the layout lies. Only the bare name receipt.fr3 counts,
    // and it is looked up in the folder set by SetUp. The strings paired with the datasets are the
    // names under which the layout finds them.
    m_printing.PreviewReport(QStringLiteral("/opt/elsewhere/receipt.fr3"),
                             {{QStringLiteral("ClientDetails"), &m_client},
                              {QStringLiteral("BookingDetails"), &m_booking},
                              {QStringLiteral("ClientQuery1"), &m_payments}});
    // This has to be an ASSERT, because first() on an empty list is not allowed.
    ASSERT_EQ(m_output.Previewed.size(), 1);
    const QString text = PdfText(m_output.Previewed.first());
    // The amounts come from three different columns: 125.00 is the payment, 412.50 the booking's
    // gross total and 250.00 the required deposit.
    for (const char* expected : {"Payment Receipt", "Ann Hirer", "#C1001", "B7001", "NTH/77", "R-101", "CASH",
                                 "18/12/2026 09:30", "125.00", "412.50", "250.00"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << " in " << text.toStdString();
}

TEST_F(LocalReportsTest, ALayoutIsReadByItsBareNameAndAMissingOneIsNamed)
{
    // Folders in the name never lead out of the layouts' folder.
    const struct
    {
        const char* Name;
        // An empty text means that no exception is expected. The message repeats the name just as
        // it was passed, with its folder and backslashes, although only the bare name is used for
        // the search.
        const char* Raised;
    } cases[] = {
        {"..\\..\\receipt.fr3", ""},
        {"Booking\\NoSuch.fr3", "Unable to open report : Booking\\NoSuch.fr3"},
        {"", "Unable to open report : "},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message caught in one case cannot be taken for the
        // result of the next.
        QString raised;
        try {
            m_printing.PreviewReport(QString::fromUtf8(c.Name), {{QStringLiteral("ClientDetails"), &m_client},
                                                                 {QStringLiteral("BookingDetails"), &m_booking},
                                                                 {QStringLiteral("ClientQuery1"), &m_payments}});
        } catch (const std::exception& e) {
            raised = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(raised, QString::fromUtf8(c.Raised)) << c.Name;
    }
    // Of the three names only the first one is found, so the two failures must not have left a
    // preview behind.
    EXPECT_EQ(m_output.Previewed.size(), 1);
}

TEST_F(LocalReportsTest, EveryShippedLayoutIsAReadableProject)
{
    const QDir folder(QStringLiteral(QUORVEL_LAYOUTS));
    // entryList gives names without their folder, which is the form LoadProgramLayout works with.
    const QStringList names = folder.entryList(QDir::Files);
    // Without this check an empty or wrong folder would let the loop below pass without testing
    // anything.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names)
        EXPECT_NO_THROW((void)TRaveSystem::LoadProgramLayout(name).ReportNames()) << name.toStdString();
}

// The vehicle list as the vehicle list window hands it over, sorted by site and group.
void Vehicles(TkbmMemTable& ATable)
{
    for (const char* name : {"Vehicle Stock Code", "Current Site", "Status", "Registration No", "Group", "Make",
                             "Model", "Fuel Type", "Transmission", "CURRENT_REG_NO"})
        ATable.FieldDefs().Add(QString::fromLatin1(name), ftString, 20);
    ATable.Open();
    // The rows give the counts checked later: two in group A and one in LWB make 3 for HQ, and one
    // in group C makes 1 for NTH, 4 in all.
    ATable.AppendRecord({"S1", "HQ", "AVAILABLE", "AB12 CDE", "A", "Fiat", "Panda", "Petrol", "Manual", "AB12 CDE"});
    ATable.AppendRecord({"S2", "HQ", "ON HIRE", "AB13 FGH", "A", "Fiat", "500", "Petrol", "Manual", "AB13 FGH"});
    ATable.AppendRecord({"S3", "HQ", "AVAILABLE", "VN14 XYZ", "LWB", "Ford", "Transit", "Diesel", "Manual", "VN14 XYZ"});
    ATable.AppendRecord({"S4", "NTH", "VOR", "NT15 ABC", "C", "Kia", "Ceed", "Diesel", "Auto", "NT15 ABC"});
}

TEST_F(LocalReportsTest, TheVehicleListPrintsItsSummaryOrItsListFromTheShippedProject)
{
    TkbmMemTable vehicles;
    Vehicles(vehicles);
    QTemporaryDir dir;
    TRaveSystem rave;
    rave.AllowSetup = false;
    rave.DefaultDest = TRaveSystem::TDestination::File;
    // The printing object is given the address of rave, so rave is declared first and is destroyed
    // after it.
    TReportPrinting printing(&rave);
    // Runs one report of the project into its own PDF and returns the text. The file is named
    // after the report, so the second run does not overwrite the first. Inside it stands EXPECT
    // rather than ASSERT, because a googletest ASSERT can only be used in a function that returns
    // void.
    const auto run = [&](const QString& AReport) {
        rave.OutputFileName = dir.filePath(AReport + QStringLiteral(".pdf"));
        printing.RunVehicleListReport(QStringLiteral("/opt/quorvel/VehicleList.rav"), AReport, &vehicles);
        QFile file(rave.OutputFileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << AReport.toStdString();
        return PdfText(file.readAll(), true);
    };
    const QString summary = run(QStringLiteral("rptSummary"));
    for (const char* expected : {"Vehicle Summary", "HQ A 2", "HQ LWB 1", "Site HQ 3", "NTH C 1", "Site NTH 1",
                                 "All sites 4"})
        EXPECT_TRUE(summary.contains(QLatin1String(expected))) << expected << " in " << summary.toStdString();
    // The summary counts vehicles per site and group, so a single registration must not appear in
    // it.
    EXPECT_FALSE(summary.contains(QLatin1String("AB12 CDE")));

    const QString list = run(QStringLiteral("rptVehicleList"));
    for (const char* expected : {"Vehicle List", "Site HQ", "AB12 CDE", "Transit", "Vehicles at site HQ: 3",
                                 "Site NTH", "NT15 ABC", "Vehicles in all: 4"})
        EXPECT_TRUE(list.contains(QLatin1String(expected))) << expected << " in " << list.toStdString();
}

TEST_F(LocalReportsTest, AJobSheetPrintsTheJobAndTheLinesOfItsType)
{
    TkbmMemTable job, lines;
    // These six string fields come first in the record, so the time "09:15" is given before the
    // date, which is added after the loop.
    for (const char* name : {"Job No", "Registration No", "Job Type No", "Supplier No", "Notes", "Time"})
        job.FieldDefs().Add(QString::fromLatin1(name), ftString, 40);
    job.FieldDefs().Add(QStringLiteral("Date"), ftDateTime);
    job.FieldDefs().Add(QStringLiteral("Current Mileage"), ftInteger);
    job.FieldDefs().Add(QStringLiteral("Supplier Invoice No"), ftString, 25);
    job.FieldDefs().Add(QStringLiteral("assigned_to"), ftString, 40);
    job.FieldDefs().Add(QStringLiteral("work_hours"), ftFloat);
    job.FieldDefs().Add(QStringLiteral("Net Price"), ftCurrency);
    job.FieldDefs().Add(QStringLiteral("Gross Price"), ftCurrency);
    job.Open();
    job.AppendRecord({"#J7", "AB12 CDE", "#JT1", "#S1", "Knocking from the front", "09:15",
                      QVariant::fromValue(EncodeDate(2026, 12, 18)), 41250, "INV-9", "Pat", 1.5,
                      QVariant::fromValue(Currency(80)), QVariant::fromValue(Currency(96))});
    lines.FieldDefs().Add(QStringLiteral("Description"), ftString, 60);
    lines.Open();
    lines.AppendRecord({"Change the oil"});
    lines.AppendRecord({"Check the brakes"});

    QTemporaryDir dir;
    TRaveSystem rave;
    rave.AllowSetup = false;
    rave.DefaultDest = TRaveSystem::TDestination::File;
    rave.OutputFileName = dir.filePath(QStringLiteral("job.pdf"));
    TReportPrinting printing(&rave);
    // The job is a single row and the lines are a dataset of their own, so each goes in under a
    // separate name.
    printing.RunJobProject(QStringLiteral("/opt/quorvel/VehicleJob.rav"),
                           {{QStringLiteral("dscVehMain"), &job}, {QStringLiteral("dscMainDets"), &lines}});
    QFile pdf(rave.OutputFileName);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QString text = PdfText(pdf.readAll(), true);
    // The date is expected with the day first. The invoice number, the assigned person and the
    // hours are filled in above but not looked for here.
    for (const char* expected : {"Vehicle Job Sheet", "#J7", "AB12 CDE", "18/12/2026", "41250", "Knocking from the front",
                                 "Change the oil", "Check the brakes", "80.00", "96.00"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << " in " << text.toStdString();
}

} // namespace

/*
 * Runs the vehicle import module on small CSV files and checks its memo, its last message and the
 * rows left in the database. A test writes a file with Csv, loads it with LoadCSV, whose flag is
 * true for new vehicles and false for changes to existing ones, and then validates, updates or
 * imports. Other tests cover the files the module writes itself and the way from the vehicle list
 * to the import window. The module works through m_app's client, so it is made after the base
 * SetUp and released before the base TearDown.
 */
#include "ClientServerTest.h"
#include "RecordedDialogs.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "TestApplication.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicleops-screens/dVehicleImport.h"
#include "Source/vehicleops-screens/fImportVehicles.h"
#include "Source/vehicleops-screens/uVehicleImportNeighbour.h"
#include "Source/vehicles/UdmVehicle.h"
#include "Source/vehicles/UfrmVehicleList.h"
#include "Source/vehicles/uSearchVehicle.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Inline, as the same definition stands in other test sources and may be linked with them into one
// program.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// The import and update on the demonstration fleet, its vehicles looked up at the server's
// stand-in of the vehicle-data service (DM24 ABC and AB12CDE are known there, QV27 NEW1 not).
class VehicleImportTest : public ClientServerTest, public TRecordedDialogs
{
protected:
    bool UsesSettingGroups() const override { return true; }
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class({.KeyInfix = QString()});
    }
    void SetUp() override
    {
        ClientServerTest::SetUp();
        if (IsSkipped())
            return;
        // The settings object outlives the fixture, so TearDown clears this hook again; otherwise
        // it would stay set for the tests that follow.
        OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("c1"); };
        m_import = std::make_unique<TdmVehicleImport>(nullptr, &m_app->Client());
    }
    void TearDown() override
    {
        m_import.reset();
        OnlineServiceSettings().CompanyDetailsPkey = nullptr;
        ClientServerTest::TearDown();
    }

    // Writes the lines as UTF-8, each ended by CR LF, the last one too. The counter gives every
    // call its own file name. The QFile closes on return, which writes out the data before the
    // caller opens the path.
    QString Csv(const QStringList& ALines)
    {
        const QString path = m_dir.filePath(QStringLiteral("vehicles%1.csv").arg(++m_files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ALines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
        return path;
    }
    QString Row(const QString& ASql) { return m_app->Rows(ASql); }
    QString LastMessage() const { return m_presenter.Messages.isEmpty() ? QString() : m_presenter.Messages.last().Text; }

    QTemporaryDir m_dir;
    int m_files = 0;
    std::unique_ptr<TdmVehicleImport> m_import;
};

using VehicleImportTestOnBoth = ClientServerBackendTest<VehicleImportTest>;

TEST_P(VehicleImportTestOnBoth, AnUpdateWritesOnlyTheCellsThatHoldAValueByTheTargetType)
{
    // Sets values that an update could wrongly clear: DM24 XYZ has no value for these three
    // columns in the file and must keep -1, -1 and 3.
    m_app->Exec(QStringLiteral("update \"Vehicle\" set \"Air_Con\" = -1, \"Tow_Bar\" = -1, \"No_of_Doors\" = 3 where "
                               "\"Registration No\" = 'DM24 XYZ'"));
    // For DM24 ABC, "t" becomes -1, "f" becomes 0, and the colour is put in upper case. In the
    // second row Air_Con and No_of_Doors are empty and Tow_Bar holds one blank, which counts as no
    // value too.
    m_import->LoadCSV(Csv({QStringLiteral("\"Registration No\",\"Colour\",\"Air_Con\",\"Tow_Bar\",\"No_of_Doors\","),
                           QStringLiteral("\"DM24 ABC\",\"silver\",\"t\",\"f\",\"5\","),
                           QStringLiteral("\"DM24 XYZ\",\"Blue\",,\" \",,")}),
                      false);
    ASSERT_TRUE(m_import->ValidateRows()) << m_import->Memo().join(u'\n').toStdString();
    EXPECT_EQ(m_import->UpdateVehicles(), 2);
    EXPECT_EQ(LastMessage(), QStringLiteral("Successfully updated 2 vehicles"));
    EXPECT_EQ(Row(QStringLiteral("select \"Registration No\", \"Colour\", \"Air_Con\", \"Tow_Bar\", \"No_of_Doors\", "
                                 "\"Make\" from \"Vehicle\" where \"Registration No\" in ('DM24 ABC', 'DM24 XYZ') "
                                 "order by 1")),
              QStringLiteral("DM24 ABC|SILVER|-1|0|5|Corvan;DM24 XYZ|BLUE|-1|-1|3|Tallis"));
}

TEST_P(VehicleImportTestOnBoth, KilometresAreStoredAsMilesOnUpdateOnlyForAVehicleThatCountsThem)
{
    m_app->Exec(QStringLiteral("update \"Vehicle\" set DISTANCE_IN_KMS = -1 where \"Registration No\" = 'DM24 ABC'"));
    m_import->LoadCSV(Csv({QStringLiteral("\"Registration No\",\"Exit Mileage\",\"Next Service Miles\","),
                           QStringLiteral("\"DM24 ABC\",\"1000\",\"20000\","),
                           QStringLiteral("\"DM24 XYZ\",\"1000\",,")}),
                      false);
    m_import->UpdateVehicles();
    // 1000 km times 0.621371 is 621.37, stored as 621, and 20000 gives 12427.42, stored as 12427.
    // DM24 XYZ is not switched to kilometres above, so its 1000 goes in unchanged.
    EXPECT_EQ(Row(QStringLiteral("select \"Registration No\", \"Exit Mileage\", \"Next Service Miles\" from \"Vehicle\" "
                                 "where \"Registration No\" in ('DM24 ABC', 'DM24 XYZ') order by 1")),
              QStringLiteral("DM24 ABC|621|12427;DM24 XYZ|1000|") + Row(QStringLiteral(
                  "select \"Next Service Miles\" from \"Vehicle\" where \"Registration No\" = 'DM24 XYZ'")));
}

TEST_P(VehicleImportTestOnBoth, UpdateValidationNamesEachBadCellAndChangesNothing)
{
    // One row has four unreadable cells and a good colour, one an unknown vehicle with a valid
    // date and time, and one is fully valid. Dates are read in year-month-day form, with or
    // without a time, so 31/12/2025 is refused.
    m_import->LoadCSV(Csv({QStringLiteral("\"Registration No\",\"Air_Con\",\"Exit Mileage\",\"Purchase Price\",\"MOT Due\","
                                          "\"Colour\","),
                           QStringLiteral("\"DM24 ABC\",\"maybe\",\"12k\",\"lots\",\"31/12/2025\",\"RED\","),
                           QStringLiteral("\"NO SUCH\",,,,\"2025-12-31T10:00:00\",,"),
                           QStringLiteral("\"DM24 XYZ\",\"F\",\"15000\",\"12500.50\",\"2025-12-31\",,")}),
                      false);
    EXPECT_FALSE(m_import->ValidateRows());
    // The errors of one row share a line, parted by " / ", and here run against the column order:
    // MOT Due first, Air_Con last. The valid third row has no line.
    EXPECT_EQ(m_import->Memo(),
              (QStringList{QStringLiteral("Vehicle DM24 ABC Field MOT Due has an invalid datetime value : 31/12/2025 / "
                                          "Field Purchase Price has an invalid currency value : lots / Field Exit Mileage "
                                          "has an invalid integer value : 12k / Field Air_Con has an invalid boolean value "
                                          ": maybe"),
                           QStringLiteral("Vehicle NO SUCH Vehicle : NO SUCH does not exist")}));
    try {
        m_import->UpdateVehicles();
        ADD_FAILURE() << "no refusal";
    } catch (const EVehicleImport& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The selected file is invalid, please correct errors before import."));
    }
    // RED was a valid cell, but a bad row stops the whole file, so the colour is still null;
    // coalesce makes that visible as text.
    EXPECT_EQ(Row(QStringLiteral("select coalesce(\"Colour\", '<null>') from \"Vehicle\" where \"Registration No\" = "
                                 "'DM24 ABC'")),
              QStringLiteral("<null>"));
}

TEST_P(VehicleImportTestOnBoth, ImportValidationListsEachRowsErrorsAndAMalformedDateAsOne)
{
    const QString header = QStringLiteral(
        "Registration No,Current Site,Group,Entry Date,Exit Date,Exit Mileage,VS_Miles to Date,");
    // Row by row: an existing registration; an exit date and an exit mileage below their starting
    // values; an empty required cell with an unknown group, an unknown site and a date in the
    // wrong form; a valid row. The lower-case hq and a raise no error, so sites and groups match
    // regardless of case.
    m_import->LoadCSV(Csv({header, QStringLiteral("DM24 ABC,HQ,A,2025-01-01,2028-01-01,60000,10,"),
                           QStringLiteral("QV27 NEW1,hq,a,2025-06-01,2025-01-01,100,500,"),
                           QStringLiteral("QV27 NEW2,XX,ZZ,01/06/2025,2028-01-01,,0,"),
                           QStringLiteral("QV27 NEW3,STH,LWB,2025-01-01,2028-01-01T09:00:00,60000,0,")}),
                      true);
    EXPECT_FALSE(m_import->ValidateRows());
    // QV27 NEW3 gives no line, which shows that a time after the date is accepted. The 500
    // compared with the exit mileage comes from the column VS_Miles to Date, which the message
    // calls Current Mileage.
    EXPECT_EQ(m_import->Memo(),
              (QStringList{QStringLiteral("Vehicle DM24 ABC Vehicle : DM24 ABC already exists cannot import"),
                           QStringLiteral("Vehicle QV27 NEW1 Exit Date : 2025-01-01 is less than Entry Date : 2025-06-01 / "
                                          "Exit Mileage : 100 is less than Current Mileage : 500"),
                           QStringLiteral("Vehicle QV27 NEW2 Field Exit Mileage is a required field and is empty / Group ZZ "
                                          "does not exist. / Site XX does not exist. / Field Entry Date has an invalid "
                                          "datetime value : 01/06/2025")}));
}

TEST_P(VehicleImportTestOnBoth, AnImportLooksEachRowUpAloneAndSavesEveryRowInOneTransaction)
{
    const QString header = QStringLiteral(
        "Registration No,Current Site,Group,Entry Date,Exit Date,Exit Mileage,VS_Miles to Date,Colour,Tow_Bar,Air_Con,"
        "No_of_Doors,");
    // Three cases: a registration the lookup does not know, one it knows with an empty colour
    // cell, and one with a colour of its own. A failed lookup does not stop a row, so all three
    // are saved. The 10, 20 and 30 under VS_Miles to Date come back below as both Starting Miles
    // and Miles to Date.
    m_import->LoadCSV(Csv({header, QStringLiteral("QV27 NEW1,HQ,A,2025-01-01,2028-01-01,60000,10,,t,no,5,"),
                           QStringLiteral("AB12CDE,NTH,C,2025-01-01,2028-01-01,60000,20,,,,,"),
                           QStringLiteral("QV27 LWB,STH,LWB,2025-01-01,2028-01-01,1000,30,yellow,,,,")}),
                      true);
    EXPECT_EQ(m_import->ImportVehicles(), 3);
    EXPECT_EQ(LastMessage(), QStringLiteral("Successfully imported 3 vehicles"));
    EXPECT_EQ(m_import->Memo(),
              QStringList{QStringLiteral("Could not find Reg No QV27 NEW1 in DVLA data. it will be looked up again.")});
    // The failed lookup leaves an event of type 21000 for a later try. Its data is a flag, T here,
    // followed directly by the quoted registration.
    EXPECT_EQ(Row(QStringLiteral("select event_data from evt_event where event_type = 21000")),
              QStringLiteral("T'QV27 NEW1'"));
    EXPECT_EQ(Row(QStringLiteral("select \"Make\", \"Model\" from \"Make and Model\" where \"MakeModel No\" = 'UNKNOWN'")),
              QStringLiteral("UNKNOWN|UNKNOWN"));
    // The looked-up colour stays under an empty cell, a cell's wins; no kilometres on import.
    EXPECT_EQ(Row(QStringLiteral("select v.\"Registration No\", coalesce(v.\"Colour\", '<null>'), v.\"Group\", "
                                 "v.\"Current Site\", v.\"Exit Mileage\", v.\"Tow_Bar\", v.\"Air_Con\", v.\"No_of_Doors\", s.\"Status\", s.\"Starting Miles\", "
                                 "s.\"Miles to Date\" from \"Vehicle\" v join \"Vehicle Stats\" s on s.\"Registration No\" "
                                 "= v.\"Registration No\" where v.\"Registration No\" in ('QV27 NEW1', 'AB12CDE', "
                                 "'QV27 LWB') order by 1")),
              QStringLiteral("AB12CDE|RED|C|NTH|60000|0|0|0|AVAILABLE|20|20;QV27 LWB|YELLOW|LWB|STH|1000|0|0|0|AVAILABLE|30|30;"
                             "QV27 NEW1|<null>|A|HQ|60000|-1|0|5|AVAILABLE|10|10"));
}

TEST_P(VehicleImportTestOnBoth, ASecondLookupErrorDoesNotMakeTheUnknownMakeAndModelAgain)
{
    const QString header = QStringLiteral(
        "Registration No,Current Site,Group,Entry Date,Exit Date,Exit Mileage,VS_Miles to Date,");
    // Both registrations are unknown to the lookup. The first failure adds the UNKNOWN row and the
    // second has to make do with it, while each vehicle still gets its own memo line and its own
    // event.
    m_import->LoadCSV(Csv({header, QStringLiteral("QV27 NEW1,HQ,A,2025-01-01,2028-01-01,60000,10,"),
                           QStringLiteral("QV27 NEW2,HQ,A,2025-01-01,2028-01-01,60000,10,")}),
                      true);
    EXPECT_EQ(m_import->ImportVehicles(), 2);
    EXPECT_EQ(m_import->Memo().size(), 2);
    EXPECT_EQ(Row(QStringLiteral("select count(*) from \"Make and Model\" where \"MakeModel No\" = 'UNKNOWN'")),
              QStringLiteral("1"));
    EXPECT_EQ(Row(QStringLiteral("select count(*) from evt_event where event_type = 21000")), QStringLiteral("2"));
}

TEST_P(VehicleImportTestOnBoth, AValueHoldingTheEscapeAndAQuoteSurvivesTheRoundTrip)
{
    const QString colour = QStringLiteral("50% \"GREY\" %r");
    // Written by SQL straight to the table, so the values get there as they stand; an update
    // through the module would put the colour in upper case. The second value adds a line break
    // and a doubled percent sign, which a careless escape would change on the way out or back.
    m_app->Exec(QStringLiteral("update \"Vehicle\" set \"Colour\" = :c, \"DefField_Text_1\" = :d where "
                               "\"Registration No\" = 'DM24 ABC'"),
                {colour, QStringLiteral("line one\nline two %%")});
    // The filter is a full WHERE clause with the table name before the column. It limits the file
    // to one vehicle, hence the single record after loading.
    m_import->SetFilter(QStringLiteral("WHERE \"Vehicle\".\"Registration No\" = 'DM24 ABC'"));
    const QString path = m_dir.filePath(QStringLiteral("populated.csv"));
    m_import->CreatePopulatedCSV(path);
    m_import->LoadCSV(path, false);
    ASSERT_EQ(m_import->mtImport()->RecordCount(), 1);
    EXPECT_EQ(m_import->mtImport()->FieldByName(QStringLiteral("Colour"))->AsString(), colour);
    EXPECT_EQ(m_import->mtImport()->FieldByName(QStringLiteral("DefField_Text_1"))->AsString(),
              QStringLiteral("line one\nline two %%"));
    EXPECT_EQ(m_import->mtImport()->FieldByName(QStringLiteral("Registration No"))->AsString(), QStringLiteral("DM24 ABC"));
    // What the program wrote passes its own validation.
    EXPECT_TRUE(m_import->ValidateRows()) << m_import->Memo().join(u'\n').toStdString();
}

TEST_P(VehicleImportTestOnBoth, TheEmptyImportFileNamesTheRequiredColumnsInTableOrder)
{
    const QString path = m_dir.filePath(QStringLiteral("empty.csv"));
    m_import->CreateEmptyImportCSV(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The header stands alone, with a comma after the last name and one line end. The test files
    // above carry the same closing comma.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("Registration No,Current Site,Group,Entry Date,Exit Date,Exit Mileage,VS_Miles to Date,\r\n"));
    EXPECT_FALSE(m_import->ImportMode());
}

TEST_P(VehicleImportTestOnBoth, TheVehicleListsUpdateVehiclesOpensTheWindowOverTheListsCondition)
{
    // The registration hands out a pointer to this local object, so it is declared first and
    // outlives registered.
    TVehicleImportNeighbour neighbour;
    const TRegistration registered = TUIManagerRegistry::Register<IVehicleImport>([&] { return &neighbour; });
    TdmVehicle vehicles(nullptr, false, &m_app->Client());
    TSearchVehicle criteria;
    criteria.RegNo = QStringLiteral("DM24 XYZ");
    vehicles.RunVehicleSearch(criteria);
    TfrmVehicleList list(&vehicles);
    ASSERT_TRUE(list.acUpdateVehicles->isEnabled());
    const QString path = m_dir.filePath(QStringLiteral("list.csv"));
    QString caption;
    m_presenter.OnFile = [&](const TFileDialogRequest&) { return path; };
    // Runs while the import window is open in its modal call: it notes the title and starts the
    // export, as a user would before closing. Any other form is cancelled.
    m_presenter.OnForm = [&](TForm& AForm) {
        auto* window = dynamic_cast<TfrmImportVehicles*>(&AForm);
        if (!window)
            return mrCancel;
        caption = window->windowTitle();
        window->actCreatePopulatedUpdateCSV->trigger();
        return mrOk;
    };
    list.acUpdateVehicles->trigger();
    EXPECT_EQ(caption, QStringLiteral("Update and Import Vehicles"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the last line end, so 2 means the header and one
    // vehicle. The rest of the fleet is absent, which shows that the list's condition reached the
    // export.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << LastMessage().toStdString();
    EXPECT_TRUE(lines[1].contains(QLatin1String("\"DM24 XYZ\","))) << lines[1].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, VehicleImportTestOnBoth, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace


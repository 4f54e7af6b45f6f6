/*
 * Checks the vehicle lookup from its XML up to the stored vehicle. Two tests need no server: they
 * read a reply and build a request through the binding classes. The fixture adds three vehicles
 * and passes query rows to LookupVehicles, which asks the service through the in-process server.
 * Values found are posted into the passed dataset, a reply with an error code becomes an entry in
 * the error array, and an unanswered call or an unreadable number raises an exception. The last
 * test goes through the registered interface and lets the retry processor carry out a scheduled
 * lookup.
 */
#include "ClientServerTest.h"

#include "AppServer/ServerDatabase.h"
#include "AppServer/VehicleDataStandIn.h"
#include "AppServer/VehicleLookupRetryProcessor.h"
#include "ClientCommon/uOnlineServiceSettings.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicleops-screens/VehicleLookup.xml.vehicledetails.batch.request.h"
#include "Source/vehicleops-screens/VehicleLookup.xml.vehicledetails.h"
#include "Source/vehicleops-screens/vehiclelookup.core.h"
#include "Source/vehicleops-screens/vehiclelookup.neighbour.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/StrUtils.h"

#include <memory>

inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

TEST(VehicleLookupBindingTest, ChildrenAreMadeOnFirstReadAndNumbersOfEmptyElementsFail)
{
    // The reply has no Colour and no Height element and an empty Gears, so missing and empty can
    // be compared for texts and numbers.
    QDomDocument doc;
    doc.setContent(QStringLiteral("<xmlVehicles><xmlVehicle><Vehicle><RegNo>AB12CDE</RegNo><CO2>132</CO2>"
                                  "<Gears></Gears></Vehicle></xmlVehicle></xmlVehicles>"));
    std::unique_ptr<TVehicleDetailsDocument> reply = GetxmlVehicles(doc);
    ASSERT_EQ(reply->Root()->Count(), 1);
    TXMLVehicle* vehicle = reply->Root()->GetXmlVehicle(0)->GetVehicle();
    EXPECT_EQ(vehicle->GetColour(), QString());
    // Reading a missing child changes the document: GetColour returned an empty text and added the
    // element.
    EXPECT_FALSE(vehicle->DOMElement().firstChildElement(QStringLiteral("Colour")).isNull());
    EXPECT_EQ(vehicle->GetCO2(), 132);
    // An empty text is not read as 0. Gears is there but empty, Height is not there at all, and
    // both raise.
    EXPECT_THROW(vehicle->GetGears(), EConvertError);
    EXPECT_THROW(vehicle->GetHeight(), EConvertError);
    vehicle->SetColour(QStringLiteral("RED"));
    EXPECT_EQ(vehicle->GetColour(), QStringLiteral("RED"));
    QDomDocument other;
    // Well-formed XML with another root is refused at binding, not read as a reply without
    // vehicles.
    other.setContent(QStringLiteral("<VehicleLookupBatchRequest/>"));
    EXPECT_THROW(GetxmlVehicles(other), EXMLVehicleDetails);
}

TEST(VehicleLookupBindingTest, TheRequestIsTheRootElementAloneInTheOrderWritten)
{
    std::unique_ptr<TVehicleLookupBatchRequestDocument> request = NewVehicleLookupBatchRequest();
    TXMLVehicleLookupBatchRequest* root = request->Root();
    // The setters' order becomes the order of the elements, since each child is made on first use.
    // Swapping these calls would change the text compared below.
    root->SetSubscriberPkey(QStringLiteral("c1"));
    root->SetChargeable(true);
    for (const char* reg : {"A1", "B2", "C3"})
        root->GetVehiclesRequest()->Add()->SetRegNo(QString::fromLatin1(reg));
    EXPECT_EQ(root->GetVehiclesRequest()->Count(), 3);
    EXPECT_EQ(root->GetVehiclesRequest()->GetVehicleRequest(0)->GetRegNo(), QStringLiteral("A1"));
    EXPECT_EQ(root->XML(), QStringLiteral("<VehicleLookupBatchRequest><SubscriberPkey>c1</SubscriberPkey><Chargeable>"
                                          "true</Chargeable><VehiclesRequest><VehicleRequest><RegNo>A1</RegNo>"
                                          "</VehicleRequest><VehicleRequest><RegNo>B2</RegNo></VehicleRequest>"
                                          "<VehicleRequest><RegNo>C3</RegNo></VehicleRequest></VehiclesRequest>"
                                          "</VehicleLookupBatchRequest>"));
    root->SetChargeable(false);
    EXPECT_FALSE(root->GetChargeable());
    EXPECT_TRUE(root->XML().contains(QLatin1String("<Chargeable>false</Chargeable>")));
}

// The lookup against the in-process server and its vehicle-data stand-in.
class VehicleLookupTest : public ClientServerTest
{
protected:
    bool UsesSettingGroups() const override { return true; }
    void SetUp() override
    {
        ClientServerTest::SetUp();
        OnlineServiceSettings().CompanyDetailsPkey = [] { return QStringLiteral("c1"); };
        // GREEN, 0 and MY MODEL are there so that a test can tell columns that are kept from
        // columns that are filled. The other two vehicles get no details.
        m_app->Exec(QStringLiteral(
            "insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", CURRENT_REG_NO, \"Colour\", GVW, "
            "\"Model\") values ('T1', 'AB12CDE', 'AB12CDE', 'GREEN', 0, 'MY MODEL')"));
        m_app->Exec(QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", CURRENT_REG_NO) "
                                   "values ('T2', 'QV27 ERR', 'QV27 ERR')"));
        m_app->Exec(QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", CURRENT_REG_NO) "
                                   "values ('T3', 'QV27 NUM', 'QV27 NUM')"));
    }
    void TearDown() override
    {
        OnlineServiceSettings().CompanyDetailsPkey = nullptr;
        ClientServerTest::TearDown();
    }

    // Has to run before the lookup, which takes the service's address from the configuration
    // table. The directory macro must expand to a string literal, because it is joined to the file
    // name at compile time. A test that sets no address gets the demonstration answers.
    void UseTestAnswers()
    {
        const QString seed = QStringLiteral(VEHICLEOPS_SCREENS_TESTS_DIR "/LookupTestVehicles.xml");
        SetAddress(TVehicleDataStandIn::LoopbackAddress(seed));
    }
    void SetAddress(const QString& AAddress)
    {
        m_app->Exec(QStringLiteral("insert into configuration (configuration_name, configuration_value) values "
                                   "('VEHICLE_LOOKUP_BASE_ADDRESS', :a)"),
                    {AAddress});
    }
    // The condition goes into the SQL as it stands. The caller owns the returned dataset, which is
    // already open; select * puts every vehicle column within the lookup's reach, as it writes its
    // findings into this dataset.
    std::unique_ptr<TMWClientQuery> Vehicles(const QString& ACondition)
    {
        auto q = std::make_unique<TMWClientQuery>();
        q->SetClient(&m_app->Client());
        q->SetSQL(QStringLiteral("select * from \"Vehicle\" where ") + ACondition);
        q->Open();
        return q;
    }
    // Null shows as "<null>", which keeps it apart from an empty text or a 0.
    QString Field(TDataSet* AVehicles, const char* AName)
    {
        TField* f = AVehicles->FieldByName(QString::fromLatin1(AName));
        return f->IsNull() ? QStringLiteral("<null>") : f->AsString();
    }
};

TEST_F(VehicleLookupTest, AnEmptyDatasetMakesNoCallAndKeepsTheErrors)
{
    // A call would fail: nothing answers there.
    SetAddress(QStringLiteral("http://127.0.0.1:1/"));
    std::unique_ptr<TMWClientQuery> none = Vehicles(QStringLiteral("1 = 0"));
    // Put in beforehand to see that the lookup does not clear the caller's array.
    TVehicleErrorArray errors{{QStringLiteral("OLD"), 7, QStringLiteral("kept")}};
    EXPECT_NO_THROW(TVehicleLookupCore::LookupVehicles(none.get(), false, errors));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].RegNo, QStringLiteral("OLD"));
    // The same address with a row: the refusal is raised with the server's words.
    std::unique_ptr<TMWClientQuery> one = Vehicles(QStringLiteral("CURRENT_REG_NO = 'AB12CDE'"));
    try {
        TVehicleLookupCore::LookupVehicles(one.get(), false, errors);
        ADD_FAILURE() << "no refusal";
    } catch (const EVehicleLookup& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("did not answer"))) << e.Message().toStdString();
    }
    // The unanswered call raised and left the array alone; it is not turned into an entry for the
    // vehicle.
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(VehicleLookupTest, OnlyEmptyColumnsAreFilledAndTheCatalogueIsOverwritten)
{
    UseTestAnswers();
    std::unique_ptr<TMWClientQuery> vehicles = Vehicles(QStringLiteral("CURRENT_REG_NO in ('AB12CDE', 'QV27 ERR')"));
    TVehicleErrorArray errors;
    TVehicleLookupCore::LookupVehicles(vehicles.get(), true, errors);
    // The dataset's position after the lookup is not relied on, so each vehicle is located before
    // its fields are read.
    ASSERT_TRUE(vehicles->Locate(QStringLiteral("CURRENT_REG_NO"), QStringLiteral("AB12CDE")));
    const struct
    {
        const char* Column;
        const char* Expected;
    } cases[] = {
        {"Colour", "GREEN"},                 // filled before: kept
        {"GVW", "1870"},                     // 0 is empty
        {"Model", "MY MODEL"},               // kept
        {"MODEL_OFFICIAL_NAME", "COUPE 2.0"}, // from the reply's Model
        {"Registration Date", "<null>"},     // an empty date text is ignored
        {"FUEL_CONS_COMBINED_MPG", "41.5"},
        {"MAKE_MODEL_PKEY", "c47a0000-0000-4000-8000-000000000001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Field(vehicles.get(), c.Column), QString::fromLatin1(c.Expected)) << c.Column;
    // Compared to the minute, so that a lost time of day would show. In this format nn is the
    // minutes and mm the month.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"),
                             vehicles->FieldByName(QStringLiteral("DATE_OF_CHERISHED_DATE_TRANSFER"))->AsDateTime()),
              QStringLiteral("2019-05-20 10:30"));
    // Posted in the dataset only: the server row is as it was.
    EXPECT_EQ(m_app->Rows(QStringLiteral("select coalesce(MODEL_OFFICIAL_NAME, '<null>') from \"Vehicle\" where "
                                         "CURRENT_REG_NO = 'AB12CDE'")),
              QStringLiteral("<null>"));
    // Code 1000: one error, its row unchanged, its make and model still in the catalogue.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].RegNo, QStringLiteral("QV27 ERR"));
    EXPECT_EQ(errors[0].ErrorCode, 1000);
    EXPECT_EQ(errors[0].ErrorText, QStringLiteral("Vehicle details are not held for this registration"));
    ASSERT_TRUE(vehicles->Locate(QStringLiteral("CURRENT_REG_NO"), QStringLiteral("QV27 ERR")));
    EXPECT_EQ(Field(vehicles.get(), "Colour"), QStringLiteral("<null>"));
    // Unlike the vehicle's own row, the catalogue is changed on the server by the lookup. The
    // first key is the MAKE_MODEL_PKEY that AB12CDE was given above; the second belongs to the
    // reply with code 1000.
    EXPECT_EQ(m_app->Rows(QStringLiteral("select \"Make\", \"Model\", ENGINE_SIZE from \"Make and Model\" where "
                                         "\"MakeModel No\" in ('c47a0000-0000-4000-8000-000000000001', "
                                         "'c47a0000-0000-4000-8000-000000000011') order by \"MakeModel No\"")),
              QStringLiteral("Corvan Motors|Hatch 1.2|1199;Corvan|Roadster 1.8|0"));
}

TEST_F(VehicleLookupTest, AnEmptyNumberEndsTheCall)
{
    UseTestAnswers();
    std::unique_ptr<TMWClientQuery> vehicles = Vehicles(QStringLiteral("CURRENT_REG_NO = 'QV27 NUM'"));
    TVehicleErrorArray errors;
    // A number that cannot be converted is not collected in errors: the exception leaves
    // LookupVehicles and ends the call.
    EXPECT_THROW(TVehicleLookupCore::LookupVehicles(vehicles.get(), false, errors), EConvertError);
}

TEST_F(VehicleLookupTest, TheRetryPayloadIsTheFlagAndTheQuotedRegistration)
{
    // The flag becomes the leading T or F, followed directly by the registration in SQL quotes, so
    // the apostrophe in O'NEIL is doubled. The due dates lie a day apart to fix the order in which
    // the events are read back.
    TVehicleLookupCore::ScheduleLookupRetry(TVehicleLookupCore::QuotedRegistration(QStringLiteral("AB12CDE")), 1, true,
                                            EncodeDate(2030, 1, 2));
    TVehicleLookupCore::ScheduleLookupRetry(TVehicleLookupCore::QuotedRegistration(QStringLiteral("O'NEIL")), 1, false,
                                            EncodeDate(2030, 1, 3));
    EXPECT_EQ(m_app->Rows(QStringLiteral("select event_type, event_sub_type, event_data from evt_event order by "
                                         "event_due")),
              QStringLiteral("21000|1|T'AB12CDE';21000|1|F'O''NEIL'"));
}

// Through the registered interface, as the vehicle windows call it.
TEST_F(VehicleLookupTest, TheVehicleWindowsLookupFillsTheVehicleAndItsRetryIsCarriedOutByTheServer)
{
    TVehicleLookupNeighbour neighbour;
    const TRegistration registered = TUIManagerRegistry::Register<IVehicleLookupCore>([&] { return &neighbour; });
    // The demonstration answers: DM24 ABC is SILVER.
    TdmVehicle vehicle(nullptr, false, &m_app->Client());
    vehicle.GetVehicleRecs(QStringLiteral("DM24 ABC"));
    QString message;
    // Starts as true, so that the false expected below can only come from the lookup.
    bool retry = true;
    vehicle.LookupVehicleDetails(message, retry);
    EXPECT_EQ(message, QString());
    EXPECT_FALSE(retry);
    EXPECT_EQ(vehicle.qVehicleDets()->FieldByName(QStringLiteral("Colour"))->AsString(), QStringLiteral("SILVER"));

    // Here the due time comes before the flag, while TVehicleLookupCore::ScheduleLookupRetry takes
    // the flag first. TDateTime counts days, so adding 1 makes the retry due this time tomorrow.
    TUIManagerRegistry::Require<IVehicleLookupCore>()->ScheduleLookupRetry(
        QuotedStr(QStringLiteral("AB12CDE")), 1, TDateTime(Now().Value() + 1), true);
    TVehicleLookupRetryProcessor processor(m_app->Server());
    const QString name = QStringLiteral("lookup-retry-client-test");
    // The processor works on a connection passed in. The test opens one under its own name and
    // closes it by that name once the last call is done.
    QSqlDatabase db = m_app->Server().Database().Open(name);
    EXPECT_EQ(processor.ProcessDue(db, Now()), 0); // not due yet
    // The current time is an argument, so two days can pass without waiting, and the result counts
    // the retries carried out. The retry writes to the server's row, whereas the client's lookup
    // posts only into its dataset.
    EXPECT_EQ(processor.ProcessDue(db, TDateTime(Now().Value() + 2)), 1);
    TServerDatabase::Close(name);
    // Filled where empty: the demonstration answer's chassis number; the colour kept.
    EXPECT_EQ(m_app->Rows(QStringLiteral("select \"Colour\", \"Chassis No\", GVW from \"Vehicle\" where CURRENT_REG_NO "
                                         "= 'AB12CDE'")),
              QStringLiteral("GREEN|QVCORV20C12000003|1870"));
}

} // namespace

/*
 * Follows a personal injury claim from filling its row, through the checks and the XML message, to
 * the HTTP post and the resending of what stayed unsent. Claims are posted to servers on the local
 * machine; the Answer handler sets the reply, and StatusOf reads the stored row, where 1 means
 * unsent and 2 means sent. A claim object comes from the manager, is begun with NewClaim or
 * LoadSingle, and is then sent: Send stores the row as 1 first, and a good reply raises it to 2.
 * Rows left at 1 are taken up by the send-unsent object or the timed resender, while a lease row
 * keeps two clients from posting the same claim.
 */
#include "ClaimsFixture.h"
#include "LocalHttpServer.h"

#include "AppServer/PersonalInjuryClaimService.h"
#include "AppServer/ServerHttp.h"
#include "ClientCommon/uSecureHTTP.h"
#include "contracts/PersonalInjuryClaimContract.h"
#include "Source/claims/uPersonalInjuryClaim.h"
#include "Source/claims/uPersonalInjuryClaimResender.h"
#include "Source/claims/uPersonalInjuryClaimXML.h"
#include "Source/organisation/uAddress.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "vcl/CodePage1252.h"
#include "vcl/DateTime.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>

#include <thread>
#include <unistd.h>

namespace {

// The message has no XML declaration, so a parser given the raw bytes would take them for UTF-8
// and stumble over a single byte such as 0xE9. Decoding from code page 1252 first avoids that.
// EXPECT_TRUE records a failure but does not stop, so the caller still gets an element and goes on
// with its own checks.
QDomElement Parse(const QByteArray& AMessage)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(FromCodePage1252(AMessage))) << AMessage.toStdString();
    return document.documentElement();
}

// Walks a path such as "drivers/driver/email" one name at a time, taking the first child of each
// name. A null element yields another null element, so a gap anywhere in the path carries through
// to the end. The "<missing>" marker is needed because text() is empty both for an absent element
// and for an empty one.
QString ChildText(const QDomElement& AParent, const char* APath)
{
    QDomElement e = AParent;
    for (const QString& part : QString::fromLatin1(APath).split(u'/'))
        e = e.firstChildElement(part);
    return e.isNull() ? QStringLiteral("<missing>") : e.text();
}

} // namespace

// A claim started for a booking and filled as the report window fills it.
class PersonalInjuryClaimTest : public ClaimsTest
{
protected:
    // NewClaim has to run first, because it makes the key and the row that the later calls fill.
    // The values are chosen to pass Validate, so a test that wants a refusal changes one thing:
    // the accident date passed in here, or the sales person ID afterwards. The booking, client and
    // vehicle numbers must match rows in the test database.
    std::unique_ptr<TPersonalInjuryClaim> NewFilledClaim(TDateTime AAccident)
    {
        std::unique_ptr<TPersonalInjuryClaim> claim = PersonalInjuryClaimManager()->NewClaim();
        claim->NewClaim(QStringLiteral("B1001"));
        claim->PopulateFromClient(QStringLiteral("#C1001"));
        claim->PopulateFromVehicle(QStringLiteral("DM24 ABC"));
        claim->SetAccidentDate(AAccident);
        claim->SetAccidentLocation(QStringLiteral("Mill Lane roundabout"));
        claim->SetAccidentCircumstances(QStringLiteral("Hit from behind"));
        claim->SetVehicleDamageDetails(QStringLiteral("Rear bumper"));
        claim->SetReportingSite(QStringLiteral("Head Office"));
        claim->SetSalesPersonID(QStringLiteral("user-1"));
        return claim;
    }
};

TEST_F(PersonalInjuryClaimTest, ANewClaimHasItsKeyDateBookingAndTheRequiredFieldsMarked)
{
    std::unique_ptr<TPersonalInjuryClaim> claim = PersonalInjuryClaimManager()->NewClaim();
    // The clock is read before the claim starts, so the claim date can be checked against a window
    // of two seconds instead of an exact time.
    const TDateTime before = Now();
    claim->NewClaim(QStringLiteral("B1001"));
    const QString key = claim->GetPersonalInjuryClaimPkey();
    // A UUID in text form has 32 hex digits and 4 hyphens, which makes 36 characters; with braces
    // it would be 38.
    EXPECT_EQ(key.size(), 36);
    EXPECT_EQ(key, key.toLower());
    EXPECT_FALSE(key.contains(u'{'));
    EXPECT_EQ(claim->GetBookingNo(), QStringLiteral("B1001"));
    EXPECT_GE(SecondsBetween(claim->GetClaimDate(), before), 0);
    EXPECT_LE(SecondsBetween(claim->GetClaimDate(), before), 2);
    EXPECT_FALSE(claim->GetPassengersInVehicle());
    TDataSet* rows = claim->GetDataset();
    // The field name is streamed into the failure text, since the line number alone would not tell
    // which round of the loop failed.
    for (const char* field : {"ACCIDENT_DATE", "ACCIDENT_LOCATION", "DRIVER_DOB", "VEHICLE_DAMAGE_DETAILS",
                              "DRIVER_ADDRESS_POSTCODE", "DRIVER_TEL_NO"})
        EXPECT_TRUE(rows->FieldByName(QString::fromLatin1(field))->Required()) << field;
    // These fields may stay empty: not every address has a second line or a county, and one
    // telephone number is enough.
    for (const char* field : {"DRIVER_ADDRESS_LINE_2", "DRIVER_ADDRESS_COUNTY", "DRIVER_MOBILE_NO", "DRIVER_EMAIL",
                              "DRIVER_INJURIES"})
        EXPECT_FALSE(rows->FieldByName(QString::fromLatin1(field))->Required()) << field;
    // A second claim object makes another key.
    std::unique_ptr<TPersonalInjuryClaim> other = PersonalInjuryClaimManager()->NewClaim();
    other->NewClaim(QStringLiteral("B1001"));
    EXPECT_NE(other->GetPersonalInjuryClaimPkey(), key);
}

TEST_F(PersonalInjuryClaimTest, TheClientAndVehicleFillTheirFieldsAndEveryFieldIsWritten)
{
    std::unique_ptr<TPersonalInjuryClaim> claim = NewFilledClaim(Now());
    EXPECT_EQ(claim->GetDriverFirstName(), QStringLiteral("ANNA"));
    EXPECT_EQ(claim->GetDriverSurname(), QStringLiteral("PARKER"));
    EXPECT_EQ(claim->GetDriverAddressLine1(), QStringLiteral("12 Mill Lane"));
    EXPECT_EQ(claim->GetDriverAddressTown(), QStringLiteral("Northam"));
    EXPECT_EQ(claim->GetDriverAddressPostcode(), QStringLiteral("NM1 2AB"));
    EXPECT_EQ(claim->GetDriverTelNo(), QStringLiteral("01234 567890"));
    EXPECT_EQ(claim->GetDriverMobileNo(), QStringLiteral("07700 900123"));
    EXPECT_EQ(claim->GetDriverEmail(), QStringLiteral("anna.parker@example.org"));
    // A TDateTime counts days from 30 December 1899, so 31120 is 14 March 1985, the same birth
    // date the message test expects in its XML form.
    EXPECT_EQ(double(claim->GetDriverDOB()), 31120.0);
    EXPECT_EQ(claim->GetVehicleMake(), QStringLiteral("Corvan"));
    EXPECT_EQ(claim->GetVehicleModel(), QStringLiteral("Hatch 1.2"));
    EXPECT_EQ(claim->GetVehicleRegNo(), QStringLiteral("DM24 ABC"));
    // A client with empty contacts empties the fields another one filled.
    Sql(QStringLiteral("insert into \"Client\" (\"Client No\", \"Client Type\", \"Name\", \"Name2\") values "
                       "('#C9', 'P', 'BARE', 'BEN')"));
    // The same claim is filled a second time, now from a client with only a name. If empty values
    // were skipped instead of copied, Anna's address and e-mail would stay on Ben's claim. The
    // birth date is tested with IsNull because a zero would be a real date, 30 December 1899.
    claim->PopulateFromClient(QStringLiteral("#C9"));
    EXPECT_EQ(claim->GetDriverFirstName(), QStringLiteral("BEN"));
    EXPECT_EQ(claim->GetDriverAddressLine1(), QString());
    EXPECT_EQ(claim->GetDriverEmail(), QString());
    EXPECT_TRUE(claim->GetDataset()->FieldByName(QStringLiteral("DRIVER_DOB"))->IsNull());
}

TEST_F(PersonalInjuryClaimTest, TheChecksRefuseAFutureAccidentAndAClaimNobodySignedOff)
{
    // MinutesAhead is added to the current time to give the accident date, and an empty Message
    // means the claim must pass.
    struct Case
    {
        const char* Name;
        qint64 MinutesAhead;
        bool Signed;
        QString Message;
    };
    const QString future = QStringLiteral("The accident cannot have occured in the future, please fix the date.");
    const QString sign = QStringLiteral("A user must sign this off, the password must be valid.");
    // The "now" case passes because the clock can only have moved on by the time Validate
    // compares, so the accident is no longer ahead of it. The "both" case fixes that all faults
    // are reported together, the date first, joined by a carriage return and line feed.
    const Case cases[] = {
        {"a minute ahead", 1, true, future},
        {"now", 0, true, QString()},
        {"an hour ago", -60, true, QString()},
        {"not signed off", 0, false, sign},
        {"both", 1, false, future + QStringLiteral("\r\n") + sign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TPersonalInjuryClaim> claim = NewFilledClaim(IncMinute(Now(), c.MinutesAhead));
        // An empty sales person ID is what counts as not signed off.
        if (!c.Signed)
            claim->SetSalesPersonID(QString());
        TValidationResult result;
        claim->Validate(result);
        EXPECT_EQ(result.Message, c.Message);
        EXPECT_EQ(result.Ok, c.Message.isEmpty());
        // Validate posts the pending row even when it then refuses the claim, so the dataset has
        // left insert state in each of the cases.
        EXPECT_NE(claim->GetDataset()->State(), dsInsert) << "the row is posted first";
    }
}

TEST_F(PersonalInjuryClaimTest, TheMessageCarriesTheRowInItsOrderWithFreshDriverAndVehicleKeys)
{
    // Month, day, hour, minute and second are all single digits, so the expected "-03-05T09:07:03"
    // also proves the padding with zeros.
    std::unique_ptr<TPersonalInjuryClaim> claim = NewFilledClaim(EncodeDateTime(2026, 3, 5, 9, 7, 3, 0));
    claim->SetPassengersInVehicle(true);
    // Both special characters exist in code page 1252, as 0xE9 and 0x80, whereas UTF-8 would need
    // two and three bytes for them. The byte comparison below therefore tells the two encodings
    // apart.
    claim->SetDriverInjuries(QStringLiteral("Whiplash; caf\u00e9 owner \u20ac"));
    QByteArray first, second;
    // The same unchanged row is built twice so that the keys of the two messages can be compared
    // at the end.
    claim->BuildClaimXML(first);
    claim->BuildClaimXML(second);
    EXPECT_FALSE(first.startsWith("<?xml")) << "no declaration";
    // Single-byte text: the euro sign is one byte of code page 1252.
    EXPECT_TRUE(first.contains(QByteArray("caf\xe9 owner \x80")));
    const QDomElement root = Parse(first);
    EXPECT_EQ(root.tagName(), QStringLiteral("PersonalInjuryClaimXML"));
    // Comparing the whole list of tag names catches an extra or a lost element as well as a wrong
    // order.
    QStringList order;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    EXPECT_EQ(order, QStringList({"Pkey", "accident_location", "CompanyPkey", "claim_date", "accident_date",
                                  "accident_circumstances", "passengers_in_vehicle", "booking_no", "ReportingSite",
                                  "drivers", "Vehicles"}));
    QStringList driverOrder;
    for (QDomElement e = root.firstChildElement("drivers").firstChildElement("driver").firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        driverOrder << e.tagName();
    EXPECT_EQ(driverOrder, QStringList({"DriverPkey", "ExternalID", "FirstName", "Surname", "date_of_birth", "tel_no",
                                        "mobile_no", "email", "injuries", "Addresses"}));
    EXPECT_TRUE(ChildText(root, "accident_date").endsWith(QLatin1String("-03-05T09:07:03")))
        << ChildText(root, "accident_date").toStdString();
    EXPECT_EQ(ChildText(root, "passengers_in_vehicle"), QStringLiteral("true"));
    EXPECT_EQ(ChildText(root, "Pkey"), claim->GetPersonalInjuryClaimPkey());
    EXPECT_EQ(ChildText(root, "booking_no"), QStringLiteral("B1001"));
    // A birth date has no time part, so it is written as midnight.
    EXPECT_EQ(ChildText(root, "drivers/driver/date_of_birth"), QStringLiteral("1985-03-14T00:00:00"));
    // The element is there but empty; had it been left out, ChildText would return "<missing>" and
    // the check would fail.
    EXPECT_EQ(ChildText(root, "drivers/driver/ExternalID"), QString());
    // No county: an empty element, not a missing one.
    EXPECT_EQ(ChildText(root, "drivers/driver/Addresses/driver_address/county"), QString());
    EXPECT_EQ(ChildText(root, "drivers/driver/Addresses/driver_address/line3"), QString());
    EXPECT_EQ(ChildText(root, "drivers/driver/Addresses/driver_address/phone"), QStringLiteral("01234 567890"));
    const QString driverKey = ChildText(root, "drivers/driver/DriverPkey");
    const QString vehicleKey = ChildText(root, "Vehicles/vehicle/VehiclePkey");
    EXPECT_EQ(driverKey.size(), 36);
    EXPECT_EQ(driverKey, driverKey.toLower());
    // The address has no key of its own but repeats the driver's, so the two must come from one
    // generated value within a build. The vehicle gets a separate key.
    EXPECT_EQ(ChildText(root, "drivers/driver/Addresses/driver_address/address_pkey"), driverKey);
    EXPECT_NE(vehicleKey, driverKey);
    EXPECT_NE(vehicleKey, ChildText(root, "Pkey"));
    EXPECT_EQ(ChildText(root, "Vehicles/vehicle/vehicle_reg_no"), QStringLiteral("DM24 ABC"));
    // These two elements must be absent altogether, not merely empty.
    EXPECT_EQ(ChildText(root, "Vehicles/vehicle/Context"), QStringLiteral("<missing>"));
    EXPECT_EQ(ChildText(root, "SalesPersonName"), QStringLiteral("<missing>"));
    const QDomElement again = Parse(second);
    EXPECT_NE(ChildText(again, "drivers/driver/DriverPkey"), driverKey);
    EXPECT_NE(ChildText(again, "Vehicles/vehicle/VehiclePkey"), vehicleKey);
    // Without passengers the word is "false".
    claim->SetPassengersInVehicle(false);
    // The buffer still holds the earlier message, so the build must replace its content. Appended
    // text would give two root elements, and Parse would fail.
    claim->BuildClaimXML(first);
    EXPECT_EQ(ChildText(Parse(first), "passengers_in_vehicle"), QStringLiteral("false"));
}

TEST_F(PersonalInjuryClaimTest, OnlyTheWordSuccessItselfCountsAsSuccess)
{
    struct Case
    {
        const char* Reply;
        bool Success;
    };
    // The match ignores case but needs the whole word. A full stop may follow, as in "Success.",
    // but a letter on either side spoils it, so "unsuccessful" and "successful" do not count. A
    // plain substring search would mark refused claims as sent.
    const Case cases[] = {
        {"success", true},
        {"Claim 12 logged: SUCCESS", true},
        {"The claim was logged with Success.", true},
        {"unsuccessful", false},
        {"Claim refused: unsuccessful attempt", false},
        {"successful", false},
        {"", false},
        {"error", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPersonalInjuryClaim::IsSuccessReply(QString::fromLatin1(c.Reply)), c.Success) << c.Reply;
}

TEST_F(PersonalInjuryClaimTest, ASentClaimIsStoredThenMarkedSentWithTheCertificateOffered)
{
    std::unique_ptr<TPersonalInjuryClaim> claim = NewFilledClaim(Now());
    const QString key = claim->GetPersonalInjuryClaimPkey();
    // The handler looks at the database while Send is still waiting for its reply. If the row is
    // not at 1 by then, the reply lacks the word SUCCESS and the status check after Send fails.
    Answer = [this, key](const TLocalTlsServer::Request&) {
        // The row is stored as unsent before the message leaves.
        const int stored = StatusOf(key);
        return TLocalTlsServer::Reply{200, stored == 1 ? "Claim accepted: SUCCESS" : "not stored first"};
    };
    claim->Send();
    EXPECT_EQ(StatusOf(key), 2);
    // This is an ASSERT because the next line takes the first request, which must exist.
    ASSERT_EQ(PostsReceived(), 1);
    const TLocalTlsServer::Request posted = m_service->Requests()[0];
    EXPECT_EQ(posted.Method, QByteArray("POST"));
    EXPECT_EQ(posted.Target, QByteArray("/accident/claim/logclaim"));
    EXPECT_EQ(posted.ClientSubject, QStringLiteral("quorvel-workstation"));
    EXPECT_EQ(ChildText(Parse(posted.Body), "Pkey"), key);
    // The user who signed off is kept in the stored row, although the message carries no sales
    // person name.
    EXPECT_EQ(Value(QStringLiteral("select SALES_PERSON_ID from PERSONAL_INJURY_CLAIM where "
                                   "PERSONAL_INJURY_CLAIM_PKEY = ?"),
                    {key})
                  .toString(),
              QStringLiteral("user-1"));
}

TEST_F(PersonalInjuryClaimTest, AReplyWithoutTheWordOrAnErrorStatusLeavesTheClaimUnsentWithTheError)
{
    struct Case
    {
        const char* Name;
        int Status;
        QByteArray Body;
        QString Says;
    };
    // A 200 status alone is not enough. A refusal must reach the user in the service's own words,
    // an empty body gets a fixed text in its place, and an error status must show its number.
    const Case cases[] = {
        {"unsuccessful", 200, "Claim unsuccessful", QStringLiteral("Claim unsuccessful")},
        {"empty reply", 200, "", QStringLiteral("The claim service gave an empty reply.")},
        {"status 500", 500, "Internal error", QStringLiteral("500")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Answer = [&c](const TLocalTlsServer::Request&) { return TLocalTlsServer::Reply{c.Status, c.Body}; };
        std::unique_ptr<TPersonalInjuryClaim> claim = NewFilledClaim(Now());
        try {
            claim->Send();
            ADD_FAILURE() << "counted as sent";
        } catch (const EHTTP404Exception& e) {
            ADD_FAILURE() << "told to wait: " << e.Message().toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(c.Says)) << e.Message().toStdString();
        }
        // The failed claim stays at 1, which leaves it for a later resend round.
        EXPECT_EQ(StatusOf(claim->GetPersonalInjuryClaimPkey()), 1);
    }
}

TEST_F(PersonalInjuryClaimTest, AnUnreachableServiceSaysItWillRetryAndTheResenderSendsItLater)
{
    // A port nothing listens on: no HTTP reply at all.
    quint16 closed = 0;
    ::close(ListenOnLoopback(closed));
    SetClaimAddress(QStringLiteral("https://127.0.0.1:%1/accident/claim/logclaim").arg(closed));
    std::unique_ptr<TPersonalInjuryClaim> claim = NewFilledClaim(Now());
    const QString key = claim->GetPersonalInjuryClaimPkey();
    try {
        claim->Send();
        FAIL() << "counted as sent";
    } catch (const EHTTP404Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("It has not been possible to send the claim data at this time.  Quorvel "
                                              "will automatically try later.  You will receive an email when the "
                                              "claim has been successfully logged."));
    }
    EXPECT_EQ(StatusOf(key), 1);

    // The address now points to the running test server before the resender is made. The single
    // post counted below is the resender's, as the first attempt never reached that server.
    SetClaimAddress(m_service->Url(QStringLiteral("/accident/claim/logclaim")));
    std::unique_ptr<TPersonalInjuryClaimSendUnsent> resender = PersonalInjuryClaimManager()->NewSendUnsent();
    resender->SendAll();
    EXPECT_EQ(StatusOf(key), 2);
    EXPECT_EQ(PostsReceived(), 1);
}

TEST_F(PersonalInjuryClaimTest, TheResenderGoesOnPastAClaimThatFailsAndLeavesSentOnesAlone)
{
    // Oldest first: c-1, c-2, c-3.
    InsertClaim(QStringLiteral("c-3"), QStringLiteral("B3"), 1, 46003);
    InsertClaim(QStringLiteral("c-1"), QStringLiteral("B1"), 1, 46001);
    InsertClaim(QStringLiteral("c-2"), QStringLiteral("B2"), 1, 46002);
    InsertClaim(QStringLiteral("c-sent"), QStringLiteral("B4"), 2, 46000);
    InsertClaim(QStringLiteral("c-draft"), QStringLiteral("B5"), QVariant(), 46000);
    QStringList seen;
    Answer = [&seen](const TLocalTlsServer::Request& ARequest) {
        QDomDocument document;
        document.setContent(FromCodePage1252(ARequest.Body));
        const QString key = document.documentElement().firstChildElement(QStringLiteral("Pkey")).text();
        seen << key;
        // The failure is put on the middle claim: c-3 arriving afterwards shows that one error
        // does not end the round.
        return key == QLatin1String("c-2") ? TLocalTlsServer::Reply{500, "busy"}
                                           : TLocalTlsServer::Reply{200, "success"};
    };
    std::unique_ptr<TPersonalInjuryClaimSendUnsent> resender = PersonalInjuryClaimManager()->NewSendUnsent();
    resender->SendAll();
    EXPECT_EQ(seen, QStringList({"c-1", "c-2", "c-3"}));
    EXPECT_EQ(StatusOf(QStringLiteral("c-1")), 2);
    EXPECT_EQ(StatusOf(QStringLiteral("c-2")), 1);
    EXPECT_EQ(StatusOf(QStringLiteral("c-3")), 2);
    // The draft was stored with a null status, which StatusOf gives as 0, and the round leaves it
    // so.
    EXPECT_EQ(StatusOf(QStringLiteral("c-draft")), 0);
    EXPECT_TRUE(Messages.isEmpty()) << "the resender shows nothing";
}

TEST_F(PersonalInjuryClaimTest, AClaimQueryThatCannotOpenRaisesTheLoadError)
{
    // The server cannot run the query: its table is gone.
    Sql(QStringLiteral("drop table PERSONAL_INJURY_CLAIM"));
    std::unique_ptr<TPersonalInjuryClaim> claim = PersonalInjuryClaimManager()->NewClaim();
    try {
        claim->LoadSingle(QStringLiteral("c-1"));
        FAIL() << "loaded";
    } catch (const EAddressManager& e) {
        // Only the start of the text is compared, because what follows depends on the database's
        // own error.
        EXPECT_TRUE(e.Message().startsWith(QLatin1String("Unable to load PersonalInjuryClaim : "))) << e.Message().toStdString();
    }
}

TEST_F(PersonalInjuryClaimTest, TheAdditionalDriversOfTheBookingAreListedWithTheirNames)
{
    // Just AD1 fits. AD2 belongs to the booking but has no client number to find a name by, and
    // AD3 names a known client but belongs to another booking.
    Sql(QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values "
                       "('AD1', 'B1001', '#C1001'), ('AD2', 'B1001', ''), ('AD3', 'B2', '#C1001')"));
    std::unique_ptr<TPersonalInjuryClaim> claim = PersonalInjuryClaimManager()->NewClaim();
    claim->LoadAdditionalDrivers(QStringLiteral("B1001"));
    TDataSet* drivers = claim->GetAdditionalDrivers();
    // Both checks are ASSERTs, since the lines below use the dataset and read its first row.
    ASSERT_NE(drivers, nullptr);
    ASSERT_EQ(drivers->RecordCount(), 1);
    drivers->First();
    EXPECT_EQ(drivers->FieldByName(QStringLiteral("Client No"))->AsString(), QStringLiteral("#C1001"));
    EXPECT_EQ(drivers->FieldByName(QStringLiteral("Name2"))->AsString(), QStringLiteral("ANNA"));
    EXPECT_EQ(drivers->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("PARKER"));
}

// The message as the client builds it, taken by the server's stand-in of the claim service.
TEST_F(PersonalInjuryClaimTest, TheServersStandInTakesTheClientsMessage)
{
    TServerHttp http;
    RegisterPersonalInjuryClaimService(http);
    // Port 0 lets the system choose a free port, so serverPort can be read only after listen has
    // succeeded.
    ASSERT_TRUE(http.listen(QHostAddress::LocalHost, 0));
    SetClaimAddress(QStringLiteral("http://127.0.0.1:%1%2")
                        .arg(http.serverPort())
                        .arg(QLatin1String(PersonalInjuryClaimContract::LogClaimPath)));
    std::unique_ptr<TPersonalInjuryClaim> claim = NewFilledClaim(Now());
    // The accented letter and the pound sign are single bytes in code page 1252, and the claim
    // must still reach status 2 with them in its text.
    claim->SetAccidentCircumstances(QStringLiteral("Caf\u00e9 car park, \u00a3200 of damage"));
    claim->Send();
    EXPECT_EQ(StatusOf(claim->GetPersonalInjuryClaimPkey()), 2);
}

// The resender sends the unsent claims soon after it starts and again at each interval.
TEST_F(PersonalInjuryClaimTest, TheResenderSendsSoonAfterItStartsAndThenAtItsInterval)
{
    InsertClaim(QStringLiteral("c-1"), QStringLiteral("B1"), 1);
    TPersonalInjuryClaimResender resender(50);
    // Runs the event loop in slices of up to 20 ms until the condition holds, which lets timers
    // fire while the test waits. It gives up after 10 seconds, so a resender that never sends
    // fails the test instead of hanging it.
    const auto waitFor = [](const std::function<bool()>& AReady) {
        QElapsedTimer clock;
        clock.start();
        while (!AReady() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return AReady();
    };
    resender.Start();
    EXPECT_TRUE(waitFor([this] { return StatusOf(QStringLiteral("c-1")) == 2; }));
    // The second claim is stored only after the first has been sent, so a later round has to pick
    // it up; that is why at least two rounds are expected.
    InsertClaim(QStringLiteral("c-2"), QStringLiteral("B2"), 1);
    EXPECT_TRUE(waitFor([this] { return StatusOf(QStringLiteral("c-2")) == 2; }));
    EXPECT_GE(resender.Rounds(), 2);
    resender.Stop();
    // Two posts for two claims show that repeated rounds do not send an already sent claim again.
    EXPECT_EQ(PostsReceived(), 2);
}

// A workstation whose key others may read is told so; the claim is not sent and stays unsent.
TEST_F(PersonalInjuryClaimTest, AKeyFileOthersMayReadIsReportedInsteadOfTheRetryLaterText)
{
    // ReadOther is the permission that matters here; the owner's rights alone would be accepted.
    QFile::setPermissions(m_service->ClientKeyFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    std::unique_ptr<TPersonalInjuryClaim> claim = NewFilledClaim(Now());
    try {
        claim->Send();
        FAIL() << "sent";
    } catch (const EHTTPClientCertificateError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("may be read by others"))) << e.Message().toStdString();
    }
    EXPECT_EQ(StatusOf(claim->GetPersonalInjuryClaimPkey()), 1);
    EXPECT_EQ(PostsReceived(), 0);
    // No post and no failed handshake on the server means the client gave up before it began a TLS
    // handshake.
    EXPECT_EQ(m_service->FailedHandshakes(), 0);
}

// A resend round that comes while a report's own POST waits for its reply skips: the stored
// claim is not posted a second time.
TEST_F(PersonalInjuryClaimTest, AResendRoundDuringAPostSkipsInsteadOfPostingTheClaimAgain)
{
    TPersonalInjuryClaimResender resender(20);
    // While the reply is held back, the row is already stored as unsent, so a round that did not
    // skip would find it and post it again. The limit of 10 seconds lets the test fail at the
    // Skipped check if no round ever skips.
    Answer = [&resender](const TLocalTlsServer::Request&) {
        // The reply waits until a round has come and gone while the POST runs.
        QElapsedTimer clock;
        clock.start();
        while (resender.Skipped() == 0 && clock.elapsed() < 10000)
            std::this_thread::yield();
        return TLocalTlsServer::Reply{200, "success"};
    };
    std::unique_ptr<TPersonalInjuryClaim> claim = NewFilledClaim(Now());
    // The resender must be running before Send, because Send returns only after the reply, and the
    // reply waits for a skipped round.
    resender.Start();
    claim->Send();
    resender.Stop();
    EXPECT_GE(resender.Skipped(), 1);
    EXPECT_EQ(StatusOf(claim->GetPersonalInjuryClaimPkey()), 2);
    EXPECT_EQ(PostsReceived(), 1);
}

// A stored claim another client holds for sending is neither posted by the report window's
// send nor by this client's resender.
TEST_F(PersonalInjuryClaimTest, AClaimAnotherClientHoldsIsNotPostedHereUntilItsLeaseRunsOut)
{
    InsertClaim(QStringLiteral("c-1"), QStringLiteral("B1"), 1);
    // The lease names another client and runs for five more minutes, so the claim counts as held
    // although its status is still 1.
    Sql(QStringLiteral("insert into PERSONAL_INJURY_CLAIM_SENDING (PERSONAL_INJURY_CLAIM_PKEY, SENDING_BY, "
                       "SENDING_UNTIL) values ('c-1', 'other-client', ?)"),
        {IncMinute(Now(), 5).Value()});
    std::unique_ptr<TPersonalInjuryClaimSendUnsent> resender = PersonalInjuryClaimManager()->NewSendUnsent();
    // The resend round passes over a held claim without raising an error, while Send below raises
    // one so that the user learns why nothing was sent.
    resender->SendAll();
    EXPECT_EQ(PostsReceived(), 0);
    std::unique_ptr<TPersonalInjuryClaim> claim = PersonalInjuryClaimManager()->NewClaim();
    claim->LoadSingle(QStringLiteral("c-1"));
    try {
        claim->Send();
        FAIL() << "posted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QString::fromLatin1(PersonalInjuryClaimBeingSentText));
    }
    EXPECT_EQ(PostsReceived(), 0);
    // The refused send leaves the status at 1, so the claim can still be sent once the lease ends.
    EXPECT_EQ(StatusOf(QStringLiteral("c-1")), 1);
    // The other client's lease ran out: this one sends it.
    Sql(QStringLiteral("update PERSONAL_INJURY_CLAIM_SENDING set SENDING_UNTIL = ? where "
                       "PERSONAL_INJURY_CLAIM_PKEY = 'c-1'"),
        {IncMinute(Now(), -1).Value()});
    // The lease row still names the other client, but its end now lies a minute in the past.
    // Expiry alone frees the claim, so a client that stopped halfway cannot block it for good.
    resender->SendAll();
    EXPECT_EQ(PostsReceived(), 1);
    EXPECT_EQ(StatusOf(QStringLiteral("c-1")), 2);
}

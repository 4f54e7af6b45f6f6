/*
 * Exercises the services behind the rental agreement's printed documents against one seeded
 * booking. Requests go through a test client; replies are lists whose positions are named by the
 * contract enums, and datasets in them are streams that are loaded into a memory table to read one
 * column. The tests compare keys, row order and status for the agreement, green card, driver and
 * payment data, then check that a queued agreement and a check sheet really render.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "contracts/FastReportsContract.h"
#include "contracts/RentalAgreementContract.h"
#include "contracts/ReportContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

namespace {

namespace RA = RentalAgreementContract;

// Booking "RA1" of client "#R1" with two vehicle rows (SeqNo 1 "W1" at HQ, SeqNo 2 "W2" at NTH),
// charge lines RENT and CDW, two additional drivers, two payments and one stored card.
class RentalAgreementServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        m_client = NewClient();
        // The charge lines add up to the booking's totals: net 100 + 10 = 110 and VAT 20 + 2 = 22,
        // giving 132. Other rows are placed so that orderings can be told apart: driver AD1 is Zed
        // and AD2 is Amy, so key order and name order differ, and PA2 is inserted before PA1. One
        // conviction belongs to an additional driver and one to the hirer, which lets the tests
        // see whose are returned.
        for (const char* sql :
             {"insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#R1', 'Rhea Hirer', 'P')",
              "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#R3', 'Zed Driver', 'P')",
              "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#R2', 'Amy Driver', 'P')",
              "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Rental No\", \"Required CO "
              "Date\", "
              "\"Required CO Time\", \"Required CI Date\", \"Required CI Time\", TARIFF_SYSTEM, \"InvoiceSite\", "
              "\"Sub Total\", \"Vat Amount\", \"Gross Total\", \"Less Amount\") values ('RA1', 'ON HIRE', '#R1', "
              "'R-77', 60000, '09:00', 60010, '17:00', 0, 'HQ', 110, 22, 132, 12.5)",
              "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", "
              "\"PUSite\", \"Lock Allocated Reg No\", VOR, RIVAL_REF) values ('W1', 'RA1', 1, 'ON HIRE', 'DM24 ABC', "
              "'HQ', 0, 0, 'CONF-1')",
              "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", "
              "\"PUSite\", \"Lock Allocated Reg No\", VOR) values ('W2', 'RA1', 2, 'ON HIRE', 'DM24 ABC', 'NTH', 0, 0)",
              "insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT, No_Units) values "
              "('K1', 'RA1', 1, 'RENT', 100, 20, 10)",
              "insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) values "
              "('K2', 'RA1', 2, 'CDW', 10, 2)",
              "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\", \"PrimaryDriver\") "
              "values ('AD1', 'RA1', '#R3', -1)",
              "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\", \"PrimaryDriver\") "
              "values ('AD2', 'RA1', '#R2', 0)",
              "insert into \"Client Conviction Code\" (\"Conviction No\", \"Client No\", \"Code\") values "
              "('CV1', '#R2', 'SP30')",
              "insert into \"Client Conviction Code\" (\"Conviction No\", \"Client No\", \"Code\") values "
              "('CV2', '#R1', 'XX99')",
              "insert into \"Payment\" (\"Receipt No\", \"Type\", \"Payment\") values ('P1', 'PAYMENT', 50)",
              "insert into \"Payment\" (\"Receipt No\", \"Type\", \"Payment\") values ('P2', 'DEPOSIT', 70)",
              "insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking No\", "
              "\"Payment\") values ('PA2', 'P2', 'RA1', 70)",
              "insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking No\", "
              "\"Payment\") values ('PA1', 'P1', 'RA1', 50)",
              "insert into CREDIT_CARD (CREDIT_CARD_ID, BOOKING_NO, CARD_NUMBER, CARD_TYPE, CARD_ACTIVE) values "
              "('CC1', 'RA1', 'c2VhbGVkIG51bWJlcg==', 'VISA', -1)"})
            ExecOnServer(m_client->Client, QString::fromLatin1(sql));
    }

    // A reply that isn't a list becomes an empty list here, so a wrong shape shows up in the
    // tests' size checks.
    QVariantList Call(const TServiceFunction& AFunction, const QVariantList& AArgs)
    {
        return m_client->Client.Request(AFunction.Service(), AFunction.Version(), AFunction.Function(), AArgs).toList();
    }

    // The column of a dataset stream, one value per row.
    static QStringList Column(const QVariant& AStream, const char* AField)
    {
        // A missing field gives "<no field>" for each row, which keeps it distinct from an empty
        // value. A dataset without rows gives an empty list whether or not the field exists.
        TkbmMemTable t;
        t.LoadFromVariant(AStream);
        QStringList values;
        TField* f = t.FindField(QString::fromLatin1(AField));
        for (t.First(); !t.Eof(); t.Next())
            values << (f ? f->AsString() : QStringLiteral("<no field>"));
        return values;
    }

    // Stays null when the fixture is skipped, because SetUp returns before creating it.
    std::unique_ptr<TTestClient> m_client;
};

TEST_P(RentalAgreementServicesTest, TheAgreementsSixteenDatasetsComeInTheirOrderForTheChosenVehicle)
{
    using Reply = RA::GetRAData::Reply;
    struct TCase
    {
        int Sequence;
        const char *VehicleKey, *Site;
    };
    // 0 (a cancelled choice) prints the first row.
    const TCase cases[] = {{2, "W2", "NTH"}, {1, "W1", "HQ"}, {0, "W1", "HQ"}};
    // The sequence number must choose both the vehicle and its site: 2 gives W2 at NTH, 1 gives W1
    // at HQ. The two rows share a registration number, so only the row key tells them apart.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sequence);
        const QVariantList reply =
            Call(RA::GetRAData::Call, RA::GetRAData::Args(QStringLiteral("RA1"), true, c.Sequence));
        // An assertion rather than an expectation, because the lines below read the reply by
        // position.
        ASSERT_EQ(reply.size(), CountOf<Reply>());
        EXPECT_EQ(At(reply, Reply::Status).toString(), QStringLiteral("OK"));
        EXPECT_EQ(Column(At(reply, Reply::FirstBookVehicle), "BKVeh"), QStringList{QLatin1String(c.VehicleKey)});
        EXPECT_EQ(Column(At(reply, Reply::Site), "Site ID"), QStringList{QLatin1String(c.Site)});
    }
    // The other datasets are checked for one choice of vehicle only.
    const QVariantList reply = Call(RA::GetRAData::Call, RA::GetRAData::Args(QStringLiteral("RA1"), true, 1));
    EXPECT_EQ(Column(At(reply, Reply::Booking), "Rental No"), QStringList{QStringLiteral("R-77")});
    EXPECT_EQ(Column(At(reply, Reply::ChargeLine), "Item_Ref"),
              QStringList({QStringLiteral("RENT"), QStringLiteral("CDW")}));
    EXPECT_EQ(Column(At(reply, Reply::Client), "Name"), QStringList{QStringLiteral("Rhea Hirer")});
    // Zed comes before Amy, which follows the driver record keys AD1 and AD2 and not the names or
    // client numbers.
    EXPECT_EQ(Column(At(reply, Reply::AdditionalDriver), "Name"),
              QStringList({QStringLiteral("Zed Driver"), QStringLiteral("Amy Driver")}));
    // Client #R3 is on AD1, the row seeded with PrimaryDriver -1.
    EXPECT_EQ(Column(At(reply, Reply::FirstDriver), "Client No"), QStringList{QStringLiteral("#R3")});
    EXPECT_EQ(Column(At(reply, Reply::Payment), "Receipt No"),
              QStringList({QStringLiteral("P1"), QStringLiteral("P2")}));
    // Both vehicle rows are here even though row 1 was chosen; the choice narrows
    // FirstBookVehicle, not this dataset.
    EXPECT_EQ(Column(At(reply, Reply::BookVehicle), "BKVeh"),
              QStringList({QStringLiteral("W1"), QStringLiteral("W2")}));
    // XX99 is the hirer's own conviction. The drivers' SP30 must not appear here; the additional
    // driver service returns the reverse.
    EXPECT_EQ(Column(At(reply, Reply::Conviction), "Code"), QStringList{QStringLiteral("XX99")});
    // SetUp inserts nothing for these two datasets, so only their single row is checked and not
    // its contents.
    EXPECT_EQ(Column(At(reply, Reply::HODetails), "Telephone No").size(), 1);
    EXPECT_EQ(Column(At(reply, Reply::Setup), "Physical Mental Text").size(), 1);
    // The card number leaves as it is stored.
    EXPECT_EQ(Column(At(reply, Reply::FirstCreditCard), "CARD_NUMBER"),
              QStringList{QStringLiteral("c2VhbGVkIG51bWJlcg==")});
    EXPECT_EQ(Column(At(reply, Reply::Tariff), "Booking No"), QStringList{QStringLiteral("RA1")});

    // An unknown booking number must be reported through the status; the wording is left open.
    const QVariantList none = Call(RA::GetRAData::Call, RA::GetRAData::Args(QStringLiteral("NOPE"), true, 1));
    EXPECT_NE(At(none, Reply::Status).toString(), QStringLiteral("OK"));
}

TEST_P(RentalAgreementServicesTest, TheFurtherDocumentsDataAndTheGreenCardOnlyWithItsChargeLine)
{
    using Card = RA::GetGreenCardData::Reply;
    // At this point the booking has only RENT and CDW lines, so no green card is due. The reply
    // still has its full number of entries, with an empty dataset and a status other than OK.
    QVariantList card = Call(RA::GetGreenCardData::Call, RA::GetGreenCardData::Args(QStringLiteral("W1")));
    ASSERT_EQ(card.size(), CountOf<Card>());
    EXPECT_NE(At(card, Card::Status).toString(), QStringLiteral("OK"));
    EXPECT_TRUE(Column(At(card, Card::GreenCard), "ConfirmNo").isEmpty());
    for (const char* item : {"GC", "GCARD", "FT"}) {
        SCOPED_TRACE(item);
        // Removes the line of the previous pass, so that K3 can be inserted again and just one of
        // the three codes is present at a time. On the first pass it deletes nothing.
        ExecOnServer(m_client->Client, QStringLiteral("delete from CHRGLINE where Charge_Line_Rec_ID = 'K3'"));
        ExecOnServer(
            m_client->Client,
            QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) "
                           "values ('K3', 'RA1', 3, '%1', 5, 1)")
                .arg(QLatin1String(item)));
        card = Call(RA::GetGreenCardData::Call, RA::GetGreenCardData::Args(QStringLiteral("W1")));
        EXPECT_EQ(At(card, Card::Status).toString(), QStringLiteral("OK"));
        // ConfirmNo is the RIVAL_REF of vehicle row W1, and CCID is the booking's rental number.
        EXPECT_EQ(Column(At(card, Card::GreenCard), "ConfirmNo"), QStringList{QStringLiteral("CONF-1")});
        EXPECT_EQ(Column(At(card, Card::GreenCard), "CCID"), QStringList{QStringLiteral("R-77")});
    }

    using Drivers = RA::AddDriverData::Reply;
    const QVariantList drivers = Call(RA::AddDriverData::Call, RA::AddDriverData::Args(QStringLiteral("RA1")));
    ASSERT_EQ(drivers.size(), CountOf<Drivers>());
    // Here #R2 comes before #R3, the opposite of the order in the agreement data, so the two
    // services can't share one expected list.
    EXPECT_EQ(Column(At(drivers, Drivers::Drivers), "Client No"),
              QStringList({QStringLiteral("#R2"), QStringLiteral("#R3")}));
    // The booking's rental number is repeated on each driver row.
    EXPECT_EQ(Column(At(drivers, Drivers::Drivers), "Rental No"),
              QStringList({QStringLiteral("R-77"), QStringLiteral("R-77")}));
    // Only the drivers' convictions, not the hirer's.
    EXPECT_EQ(Column(At(drivers, Drivers::Convictions), "Code"), QStringList{QStringLiteral("SP30")});

    using Payments = RA::BookingPayment::Reply;
    const QVariantList payments = Call(RA::BookingPayment::Call, RA::BookingPayment::Args(QStringLiteral("RA1")));
    ASSERT_EQ(payments.size(), CountOf<Payments>());
    EXPECT_EQ(Column(At(payments, Payments::Booking), "Booking No"), QStringList{QStringLiteral("RA1")});
    // Column returns text, so the amounts are compared as "50" and "70". P1 comes first although
    // its assignment was inserted last.
    EXPECT_EQ(Column(At(payments, Payments::Payments), "Payment"),
              QStringList({QStringLiteral("50"), QStringLiteral("70")}));
}

TEST_P(RentalAgreementServicesTest, TheServersAgreementLayoutRendersAQueuedVehicleKey)
{
    // The batch is a table that travels as one variant: the rows go out with an empty blob, and
    // the same rows are expected back with the blob filled in.
    TkbmMemTable batch;
    batch.FieldDefs().Add(QStringLiteral("RELATED_ITEM_ID"), ftString, 255);
    batch.FieldDefs().Add(QStringLiteral("REPORT_TYPE"), ftString, 255);
    batch.FieldDefs().Add(QStringLiteral("ARCHIVED_REPORT_BLOB"), ftBlob);
    batch.FieldDefs().Add(QStringLiteral("PRINTED"), ftInteger);
    batch.FieldDefs().Add(QStringLiteral("STORE_IN_REPOSITORY"), ftBoolean);
    // The field definitions have to be complete before the table is opened, and AppendRecord below
    // supplies its values in that same order.
    batch.Open();
    // Each item is a vehicle key, a bar and a TRUE or FALSE flag. The last one has no key before
    // the bar, and it too must come back with a document.
    for (const char* item : {"W1|TRUE", "W2|FALSE", "|TRUE"})
        batch.AppendRecord({QLatin1String(item), QStringLiteral("Agreement"), QVariant(), 0, false});
    const TServiceFunction& f = ReportContract::RetrieveReports::Call;
    TkbmMemTable back;
    back.LoadFromVariant(m_client->Client.Request(f.Service(), f.Version(), f.Function(),
                                                  ReportContract::RetrieveReports::Args(batch.SaveToVariant())));
    // Without this count an empty answer would pass, as the loop below would check nothing.
    ASSERT_EQ(back.RecordCount(), 3);
    for (back.First(); !back.Eof(); back.Next())
        EXPECT_TRUE(back.FieldByName(QStringLiteral("ARCHIVED_REPORT_BLOB"))->AsBytes().startsWith("%PDF"))
            << back.FieldByName(QStringLiteral("RELATED_ITEM_ID"))->AsString().toStdString();
}

TEST_P(RentalAgreementServicesTest, TheCheckSheetRunsOnTheReportServerForTheChosenVehicleRow)
{
    namespace F = FastReportsContract;
    using Arg = F::RunReport::Arg;
    // Variables takes two parallel lists, so RELATED_ITEM_ID is "DM24 ABC" and BOOK_VEHICLE_ID is
    // "W2". Both vehicle rows carry that registration, so the second variable is what singles out
    // a row.
    const QVariantList reply =
        Call(F::RunReport::Call,
             Packed<Arg>(
                 {{Arg::ReportName, QStringLiteral("booking\\checksheet.fr3")},
                  {Arg::Variables, F::Variables({QStringLiteral("RELATED_ITEM_ID"), QStringLiteral("BOOK_VEHICLE_ID")},
                                                {QStringLiteral("DM24 ABC"), QStringLiteral("W2")})}}));
    // The reply must have all its entries before any is read by position. If the run isn't
    // Prepared, the Second entry is printed with the failure.
    ASSERT_TRUE(Complete<F::RunReport::Reply>(reply)) << reply.size();
    EXPECT_EQ(At(reply, F::RunReport::Reply::Status).toInt(), F::RunReport::Prepared)
        << At(reply, F::RunReport::Reply::Second).toString().toStdString();
    EXPECT_FALSE(At(reply, F::RunReport::Reply::ResponseStream).toByteArray().isEmpty());
}

// Each test above runs once per backend, and SetUp seeds the booking again for each run.
INSTANTIATE_TEST_SUITE_P(Backends, RentalAgreementServicesTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace

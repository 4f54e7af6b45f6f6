/*
 * Checks booking data by the routes a client uses: datasets edited locally and sent by a
 * transaction resolver, calls to named services, and queries whose SQL text is itself stored on
 * the server. SetUp writes one client, one booking and one vehicle row, and the tests add what
 * else they need before they read results back as text through Value or Catalogued. For updates
 * the order is open, edit, resolve, then read back. The suite runs once on SQLite and once on
 * PostgreSQL, so an expected text, row order included, has to hold on both.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"

namespace {

// Shared starting point: client #C1, booking B1 and its vehicle row V1 for DM24 ABC. Several tests
// read "Booking" or "BookVehicle" without a where clause and rely on B1 and V1 being the sole rows
// there, so another row added in SetUp would change what they read.
class BookingServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first, because NewClient needs what it prepares. A skip in the
        // base only leaves the base's own SetUp, so IsSkipped must be asked here before a client
        // is made.
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        m_client = NewClient();
        Exec(QStringLiteral(
            "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\", \"Licence No\", \"Contact Name\") "
            "values ('#C1', 'Ada Hirer', 'P', 'LIC1', 'Ada')"));
        // The row version is not given here. It starts at 0, which the stale row test later sees
        // in the key text B1;0;0.
        Exec(
            QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Order Ref\") "
                           "values ('B1', 'BOOKING', '#C1', 'PO-1')"));
        // No pick-up or return date is set, so the tests about periods and future rows write their
        // own dates first.
        Exec(QStringLiteral(
            "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\") "
            "values ('V1', 'B1', 1, 'BOOKING', 'DM24 ABC')"));
    }

    void Exec(const QString& sql, const QVariantList& values = {}) { ExecOnServer(m_client->Client, sql, values); }

    QString Value(const QString& sql) { return ValueOnServer(m_client->Client, sql); }

    // Gives the query back still closed, so a caller can replace its SQL or hook its events before
    // Open. It is handed the address of c.Client, so the client must outlive the query.
    std::unique_ptr<TMWClientQuery> BookingQuery(TTestClient& c)
    {
        auto q = std::make_unique<TMWClientQuery>();
        q->SetClient(&c.Client);
        q->SetSQL(QStringLiteral("select * from \"Booking\" where \"Booking No\" = 'B1'"));
        q->SetTableName(QStringLiteral("Booking"));
        // Both version columns belong to the key. A row is thus looked up with the versions it was
        // read with, and an update from an outdated copy finds no row to change.
        q->SetKeyFields(QStringLiteral("Booking No;rec_versionno;KTN_VERSION_NO"));
        return q;
    }

    // The rows of a catalogue query opened with its named parameters: the fields of each row
    // joined by ":", the rows by ",".
    QString Catalogued(const QString& name, const QList<std::pair<QString, QVariant>>& params,
                       const QStringList& fields)
    {
        // The result is compact but loses a little: a null field shows as nothing between the
        // colons, and no rows at all give the same empty text as one row with a single empty
        // field.
        TMWClientQuery q;
        q.SetClient(&m_client->Client);
        // The SQL comes from the queries table by name, so the statement under test is the stored
        // one and not a copy kept here. The name is pasted between quotes and must hold no quote
        // itself.
        q.SetSQL(Value(QStringLiteral("select query_str from queries where query_name = '%1'").arg(name)));
        // Parameters are found by name in the SQL set above and must have their values before Open
        // sends the query.
        for (const auto& [param, value] : params)
            q.ParamByName(param).Value = value;
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList row;
            for (const QString& f : fields)
                row.append(q.FieldByName(f)->AsString());
            rows.append(row.join(u':'));
        }
        return rows.join(u',');
    }

    // A reply that cannot be read as a list becomes an empty list instead of an error. Callers
    // therefore assert the size before they index into it.
    QVariantList Call(const QString& service, const QString& function, const QVariantList& args)
    {
        return m_client->Client.Request(service, QString(), function, args).toList();
    }

    std::unique_ptr<TTestClient> m_client;
};

// Changes one field of the current row in the dataset and posts it there. The server sees nothing
// of it until the dataset is given to a resolver. The dataset must be open and standing on the row
// meant.
void SetText(TDataSet& q, const QString& field, const QString& value)
{
    q.Edit();
    q.FieldByName(field)->SetAsString(value);
    q.Post();
}

// The query joins two tables, but its table name is Booking. A changed field is written if its
// origin names that table, under the column the origin gives: ref goes to "Order Ref", while the
// joined Status is not written anywhere.
TEST_P(BookingServicesTest, AJoinedFieldWritesOnlyTheColumnItsOriginNames)
{
    TMWClientQuery q;
    q.SetClient(&m_client->Client);
    q.SetSQL(QStringLiteral(
        "select b.\"Booking No\", b.rec_versionno, b.KTN_VERSION_NO, b.\"Order Ref\" as ref, bv.\"Status\" "
        "from \"Booking\" b join \"BookVehicle\" bv on bv.\"BookingNo\" = b.\"Booking No\""));
    q.SetTableName(QStringLiteral("Booking"));
    q.SetKeyFields(QStringLiteral("Booking No;rec_versionno;KTN_VERSION_NO"));
    q.Open();
    // The key fields get the quoted form of an origin, such as "Booking"."Booking No", and the two
    // edited fields below get the plain form, such as Booking.Order Ref. Both spellings have to be
    // understood for the update to find its row and its column.
    for (const char* field : {"Booking No", "rec_versionno", "KTN_VERSION_NO"})
        q.FieldByName(QString::fromLatin1(field))
            ->SetOrigin(QStringLiteral("\"Booking\".\"%1\"").arg(QLatin1String(field)));
    q.FieldByName(QStringLiteral("ref"))->SetOrigin(QStringLiteral("Booking.Order Ref"));
    q.FieldByName(QStringLiteral("Status"))->SetOrigin(QStringLiteral("BookVehicle.Status"));
    q.Edit();
    q.FieldByName(QStringLiteral("ref"))->SetAsString(QStringLiteral("PO-2"));
    // Booking has a column of the same name. If the resolver went by the field name and not the
    // origin, this edit would put the booking itself ON HIRE.
    q.FieldByName(QStringLiteral("Status"))->SetAsString(QStringLiteral("ON HIRE"));
    q.Post();
    ASSERT_TRUE(TMWClientTransactionResolver(&m_client->Client).Resolve({&q}));
    EXPECT_EQ(Value(QStringLiteral("select \"Order Ref\" from \"Booking\"")), QStringLiteral("PO-2"));
    // The vehicle row's status is another table's: the booking's own stays.
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QStringLiteral("BOOKING"));
    // The vehicle row keeps its value too: a field of another table is left out, not sent on to
    // that table.
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\"")), QStringLiteral("BOOKING"));
}

// One dataset sends an update of B1 and an insert of B2 in the same resolve. Status has its
// provider flags emptied, so it drops out of the update but still goes into the insert.
TEST_P(BookingServicesTest, AFieldLeftOutOfUpdatesIsWrittenByAnInsertOnly)
{
    auto q = BookingQuery(*m_client);
    // B2 does not exist yet, so the set opens with B1 as its one row, and the two SetText calls
    // below act on it.
    q->SetSQL(QStringLiteral("select * from \"Booking\" where \"Booking No\" in ('B1', 'B2')"));
    q->Open();
    TField* status = q->FieldByName(QStringLiteral("Status"));
    // The flags belong to the field object, which is fetched from the open set, so this comes
    // after Open and before the changes are resolved.
    status->SetProviderFlags({});
    SetText(*q, QStringLiteral("Status"), QStringLiteral("CANCELLED"));
    SetText(*q, QStringLiteral("Order Ref"), QStringLiteral("PO-3"));
    q->Append();
    q->FieldByName(QStringLiteral("Booking No"))->SetAsString(QStringLiteral("B2"));
    q->FieldByName(QStringLiteral("Status"))->SetAsString(QStringLiteral("ENQUIRY"));
    // As the booking module's new row: its numbers are 0, not null.
    for (int i = 0; i < q->Fields().Count(); ++i)
        if (TField* f = q->Fields()[i]; f->IsNull() && (f->DataType() == ftSmallint || f->DataType() == ftInteger))
            f->SetAsInteger(0);
    q->Post();
    ASSERT_TRUE(TMWClientTransactionResolver(&m_client->Client).Resolve({q.get()}));
    // One text proves both halves: Status is still BOOKING although the dataset says CANCELLED,
    // and Order Ref did change to PO-3.
    EXPECT_EQ(
        Value(QStringLiteral("select \"Status\" || '/' || \"Order Ref\" from \"Booking\" where \"Booking No\" = 'B1'")),
        QStringLiteral("BOOKING/PO-3"));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'B2'")),
              QStringLiteral("ENQUIRY"));
}

// Two clients read B1 at version 0. The first update makes it version 1, so the second client's
// key no longer matches a row and its whole change is refused.
TEST_P(BookingServicesTest, EachUpdateRaisesTheRowVersionByOneAndAStaleRowIsRefusedByName)
{
    // Both sets must be open before either one is resolved. If theirs were opened after the first
    // update it would read version 1 and would not be stale.
    auto mine = BookingQuery(*m_client);
    mine->Open();
    auto other = NewClient();
    auto theirs = BookingQuery(*other);
    theirs->Open();

    SetText(*mine, QStringLiteral("Order Ref"), QStringLiteral("PO-MINE"));
    ASSERT_TRUE(TMWClientTransactionResolver(&m_client->Client).Resolve({mine.get()}));
    EXPECT_EQ(Value(QStringLiteral("select rec_versionno from \"Booking\"")), QStringLiteral("1"));
    // An update that changes nothing writes nothing and raises nothing.
    mine->CheckPoint();
    SetText(*mine, QStringLiteral("Order Ref"), QStringLiteral("PO-MINE"));
    // The answer of Resolve is not asserted here. What matters is that the version read next is
    // still 1 and not 2.
    TMWClientTransactionResolver(&m_client->Client).Resolve({mine.get()});
    EXPECT_EQ(Value(QStringLiteral("select rec_versionno from \"Booking\"")), QStringLiteral("1"));

    QString refusedKey;
    TMWClientQuery* refusedSet = nullptr;
    // The handler runs inside Resolve and writes to locals of this test by reference, so those
    // have to live as long as theirs can still be resolved.
    theirs->OnResolveError = [&](TMWClientQuery* ADataSet, const QString& AKey, const QString&) {
        refusedSet = ADataSet;
        refusedKey = AKey;
    };
    // Comments is a column the first client did not touch. The refusal thus depends on the version
    // of the row, not on two clients changing the same field.
    SetText(*theirs, QStringLiteral("Comments"), QStringLiteral("theirs"));
    // The caller learns of the refusal twice: by the handler, which names the dataset and the row,
    // and by the exception, which ends the resolve.
    EXPECT_THROW(TMWClientTransactionResolver(&other->Client).Resolve({theirs.get()}), EMWServerError);
    EXPECT_EQ(refusedSet, theirs.get());
    // The key is the values of the key fields in their order, joined by semicolons: Booking No B1,
    // rec_versionno 0, KTN_VERSION_NO 0. These are the values theirs was opened with, not the
    // version 1 now stored.
    EXPECT_EQ(refusedKey, QStringLiteral("B1;0;0"));
    EXPECT_EQ(Value(QStringLiteral("select \"Order Ref\" from \"Booking\"")), QStringLiteral("PO-MINE"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Booking\" where \"Comments\" is not null")),
              QStringLiteral("0"));
}

// The version is kept per booking and not per table. Changes to the booking row and to its vehicle
// row raise the same entity, B1.
TEST_P(BookingServicesTest, EveryResolvedChangeOfABookingRaisesItsEntityVersion)
{
    // The plain inserts of SetUp leave no version behind; the first one appears with the first
    // resolved change.
    EXPECT_EQ(Value(QStringLiteral("select version_number from entity_version where entity_id = 'B1'")),
              QStringLiteral("<none>"));
    auto booking = BookingQuery(*m_client);
    booking->Open();
    TMWClientQuery vehicles;
    vehicles.SetClient(&m_client->Client);
    vehicles.SetSQL(QStringLiteral("select * from \"BookVehicle\" where \"BookingNo\" = 'B1'"));
    vehicles.SetTableName(QStringLiteral("BookVehicle"));
    // BookVehicle is keyed without rec_versionno, unlike Booking; its own key and KTN_VERSION_NO
    // identify the row.
    vehicles.SetKeyFields(QStringLiteral("BKVeh;KTN_VERSION_NO"));
    vehicles.Open();
    SetText(*booking, QStringLiteral("Order Ref"), QStringLiteral("PO-4"));
    SetText(vehicles, QStringLiteral("PUTime"), QStringLiteral("10:00"));
    // Two tables of one booking in one transaction count as one change.
    ASSERT_TRUE(TMWClientTransactionResolver(&m_client->Client).Resolve({booking.get(), &vehicles}));
    EXPECT_EQ(Value(QStringLiteral("select version_number from entity_version where entity_id = 'B1'")),
              QStringLiteral("1"));
    vehicles.CheckPoint();
    SetText(vehicles, QStringLiteral("PUTime"), QStringLiteral("11:00"));
    // Only the vehicle set is sent this time, yet the version of B1 goes from 1 to 2. A change of
    // a vehicle row alone counts as a change of its booking.
    ASSERT_TRUE(TMWClientTransactionResolver(&m_client->Client).Resolve({&vehicles}));
    EXPECT_EQ(Value(QStringLiteral("select version_number from entity_version where entity_id = 'B1'")),
              QStringLiteral("2"));
}

// The first element is a status text and the other six are tables, each loaded and checked for
// exactly one row. The second half then calls LOADBKCLIENT with different accounts to see where
// print_charges comes from.
TEST_P(BookingServicesTest, LoadBookingAnswersSevenElementsAndPrintChargesFollowsTheAccount)
{
    Exec(
        QStringLiteral("insert into \"Booking Insurance\" (\"Booking No\", \"Insurance Company\", \"Policy No\") "
                       "values ('B1', 'Ins Co', 'P-9')"));
    Exec(
        QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Payment\") values ('R1', 'Payment', 50)"));
    Exec(QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Payment\") values ('R2', 'Payment', 7)"));
    Exec(QStringLiteral(
        "insert into \"Invoice Header\" (INVOICE_ID, \"Type\", \"BookingNo\") values ('I10', 10, 'B1')"));
    // R1 is assigned to the booking without an invoice. R2, below, is assigned to I10, an invoice
    // of type 10, and must not appear, which is why the payment table is expected to hold one row.
    Exec(QStringLiteral(
        "insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking No\", \"Payment\") "
        "values ('PA1', 'R1', 'B1', 50)"));
    Exec(
        QStringLiteral("insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking No\", "
                       "\"Payment\", invoice_id) "
                       "values ('PA2', 'R2', 'B1', 7, 'I10')"));
    // Deleted first so that exactly one row for the setting remains, whatever the test data
    // brought along. The value 3 differs from the account values tried below, so the source of an
    // answer can be told.
    Exec(QStringLiteral(
        "delete from configuration where configuration_name = 'RENTAL_AGREEMENT_PRINT_CHARGES_ON_ACCOUNT'"));
    Exec(
        QStringLiteral("insert into configuration (configuration_name, configuration_value) "
                       "values ('RENTAL_AGREEMENT_PRINT_CHARGES_ON_ACCOUNT', '3')"));

    const QVariantList reply =
        Call(QStringLiteral("BOOKINGSERVICE"), QStringLiteral("LOADBOOKING"), {QStringLiteral("B1")});
    ASSERT_EQ(reply.size(), 7);
    EXPECT_EQ(reply[0].toString(), QStringLiteral("OK"));
    // Entry i describes reply[i + 1], as reply[0] is the status. Entry 3, for example, expects
    // Policy No P-9 in reply[4]. Keep the entries in the order of the reply.
    const QList<std::pair<const char*, QString>> firsts{
        {"Booking No", QStringLiteral("B1")},  {"BKVeh", QStringLiteral("V1")},
        {"Name", QStringLiteral("Ada Hirer")}, {"Policy No", QStringLiteral("P-9")},
        {"Receipt No", QStringLiteral("R1")},  {"Name", QStringLiteral("Ada Hirer")}};
    for (int i = 0; i < firsts.size(); ++i) {
        TkbmMemTable t;
        t.LoadFromVariant(reply[i + 1]);
        ASSERT_EQ(t.RecordCount(), 1) << i + 1;
        EXPECT_EQ(t.FieldByName(QString::fromLatin1(firsts[i].first))->AsString(), firsts[i].second) << i + 1;
        // Only the booking's own table is asked for this extra field. Its presence is checked, not
        // its value.
        if (i == 0)
            EXPECT_TRUE(t.FindField(QStringLiteral("TARIFF_RATE_NAME")));
    }

    // print_charges: the account's value, or the setting without one or for 0, 5 or null.
    const QList<std::pair<QString, int>> cases{{QString(), 3},
                                               {QStringLiteral("0"), 3},
                                               {QStringLiteral("5"), 3},
                                               {QStringLiteral("null"), 3},
                                               {QStringLiteral("2"), 2}};
    for (const auto& [account, expected] : cases) {
        // The client has at most one account in each round. Without this the insert of the former
        // round would still be there and decide the answer.
        Exec(QStringLiteral("delete from \"Account\" where \"Client No\" = '#C1'"));
        if (!account.isEmpty())
            Exec(QStringLiteral(
                     "insert into \"Account\" (\"Client No\", \"Account No\", PRINT_CHARGES) values ('#C1', 'A1', %1)")
                     .arg(account));
        // The value was pasted into the insert as SQL, so the text null became a real null.
        // Tracing two cases: account value 5 falls back to the setting and gives 3, while 2 is
        // used as it is.
        const QVariantList client =
            Call(QStringLiteral("BOOKINGSERVICE"), QStringLiteral("LOADBKCLIENT"), {QStringLiteral("#C1")});
        ASSERT_EQ(client.size(), 3);
        EXPECT_EQ(client[0].toString(), QStringLiteral("OK"));
        TkbmMemTable t;
        t.LoadFromVariant(client[1]);
        ASSERT_EQ(t.RecordCount(), 1);
        EXPECT_EQ(t.FieldByName(QStringLiteral("print_charges"))->AsInteger(), expected) << account.toStdString();
        // This field carries the client number when an account row was found and nothing
        // otherwise, so it tells a missing account from one whose value merely falls back.
        EXPECT_EQ(t.FieldByName(QStringLiteral("account_exists"))->AsString(),
                  account.isEmpty() ? QString() : QStringLiteral("#C1"));
    }

    // An unknown booking keeps the shape of the reply: still seven elements, with a first one that
    // is not OK. A client may therefore index the reply before it looks at the status.
    const QVariantList missing =
        Call(QStringLiteral("BOOKINGSERVICE"), QStringLiteral("LOADBOOKING"), {QStringLiteral("NOPE")});
    ASSERT_EQ(missing.size(), 7);
    EXPECT_NE(missing[0].toString(), QStringLiteral("OK"));
}

TEST_P(BookingServicesTest, UpdateVehicleTimeTouchesTheVehicleAndThePhotoComesWithTheClient)
{
    // The stamp is set far into the past first, so that an earlier one cannot pass the check. The
    // vehicle itself comes from the server's test data, as nothing here inserts it.
    Exec(QStringLiteral("update \"Vehicle\" set UPDATEDAT = 1 where \"Registration No\" = 'DM24 ABC'"));
    Call(QStringLiteral("BOOKINGSERVICE"), QStringLiteral("UPDATEVEHDT"), {QStringLiteral("DM24 ABC")});
    // Stamps are day numbers with the time as a fraction. Requiring more than 40000, a day in
    // 2009, proves that both columns hold a recent kind of stamp without depending on the clock.
    EXPECT_EQ(Value(QStringLiteral(
                  "select count(*) from \"Vehicle\" where \"Registration No\" = 'DM24 ABC' and UPDATEDAT > 40000 "
                  "and ALLOC_CHART_UPDATEDAT > 40000")),
              QStringLiteral("1"));

    // The photo table must have a row and the Mug Shot field even though #C1 was inserted without
    // a picture.
    const QVariantList photo =
        Call(QStringLiteral("srvClient"), QStringLiteral("GETCLIENTPHOTO"), {QStringLiteral("#C1")});
    ASSERT_EQ(photo.size(), 2);
    EXPECT_EQ(photo[0].toString(), QStringLiteral("OK"));
    TkbmMemTable t;
    t.LoadFromVariant(photo[1]);
    ASSERT_EQ(t.RecordCount(), 1);
    EXPECT_TRUE(t.FindField(QStringLiteral("Mug Shot")));
}

// Dates are day numbers and times are text, so the query has to join them into moments. B1 has the
// vehicle from 46000.375 to 46002.375, as 09:00 is 9/24 = 0.375 of a day.
TEST_P(BookingServicesTest, ConflictingBookingsCompareTheMomentsOfDateAndTimeText)
{
    Exec(
        QStringLiteral("update \"BookVehicle\" set \"PUDate\" = 46000, \"PUTime\" = '09:00', \"ReturnDate\" = 46002, "
                       "\"ReturnTime\" = '09:00'"));
    // The columns are booking, status, pick-up date, pick-up time and return time; the return date
    // is 46003 for both. B2 thus runs from about 46002.417 to 46003.375. B3 overlaps the first
    // four cases but is an enquiry, so it is expected in none of them.
    const char* const rows[][5] = {{"B2", "BOOKING", "46002", "10:00", "xx:yy"},
                                   {"B3", "ENQUIRY", "46000", "09:00", "09:00"}};
    for (const auto& r : rows) {
        // The values are listed in the order in which the named parameters appear in the
        // statement.
        Exec(QStringLiteral(
                 "insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\") values (:no, :status, '#C1')"),
             {QString::fromLatin1(r[0]), QString::fromLatin1(r[1])});
        Exec(QStringLiteral(
                 "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", \"PUDate\", "
                 "\"PUTime\", "
                 "\"ReturnDate\", \"ReturnTime\") values (:key, :no, 1, 'DM24 ABC', :pu, :put, 46003, :rett)"),
             {QStringLiteral("V") + QString::fromLatin1(r[0]), QString::fromLatin1(r[0]),
              QString::fromLatin1(r[2]).toDouble(), QString::fromLatin1(r[3]), QString::fromLatin1(r[4])});
    }
    // One question to the query: a period, the booking that asks and a vehicle. Own is left out of
    // the answer, so a booking does not conflict with itself; BX matches no booking here and
    // leaves nobody out.
    struct TCase
    {
        double From, To;
        const char* Own;
        const char* Reg;
        const char* Expected;
    };
    // In the second case the period starts at 46002.375, exactly when B1 ends, and stops at
    // 46002.41, just before B2 starts at 46002.417. In the fourth, 46003.3 lies before the end of
    // B2 only because its unreadable return time counts as 09:00; as midnight it would have ended
    // at 46003.
    const TCase cases[] = {
        {46001.5, 46002.5, "BX", "DM24 ABC", "B1:Ada Hirer,B2:Ada Hirer"},
        {46002.375, 46002.41, "BX", "DM24 ABC", ""}, // touching ends do not conflict
        {46001.5, 46002.5, "B1", "DM24 ABC", "B2:Ada Hirer"},
        {46003.3, 46003.5, "BX", "DM24 ABC", "B2:Ada Hirer"}, // a time that is no time counts as 09:00
        {46001.5, 46002.5, "BX", "DM24 XYZ", ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Catalogued(QStringLiteral("TCSBOOKING.qConflictingBookings"),
                             {{QStringLiteral("ipickup_dt"), c.From},
                              {QStringLiteral("ireturn_dt"), c.To},
                              {QStringLiteral("i_booking_no"), QString::fromLatin1(c.Own)},
                              {QStringLiteral("i_reg_no"), QString::fromLatin1(c.Reg)}},
                             {QStringLiteral("Booking No"), QStringLiteral("Name")}),
                  QString::fromLatin1(c.Expected))
            << c.From << " " << c.Own << " " << c.Reg;
}

TEST_P(BookingServicesTest, FutureVehicleRowsAndTheBookingsInvoicesAndBills)
{
    // Day 90000 falls in the year 2146, so V1 stays in the future for as long as this test is run.
    // V2 has a past date and V3 is an enquiry, which leaves V1 as the one future booking.
    Exec(QStringLiteral("update \"BookVehicle\" set \"PUDate\" = 90000"));
    Exec(QStringLiteral(
        "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", \"PUDate\") "
        "values ('V2', 'B1', 2, 'BOOKING', 'DM24 ABC', 40000)"));
    Exec(QStringLiteral(
        "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", \"PUDate\") "
        "values ('V3', 'B1', 3, 'ENQUIRY', 'DM24 ABC', 90000)"));
    EXPECT_EQ(Catalogued(QStringLiteral("TCSBOOKING.qryFutureBookings"),
                         {{QStringLiteral("iRegNo"), QStringLiteral("DM24 ABC")}}, {QStringLiteral("BKVeh")}),
              QStringLiteral("V1"));

    // Id, type, number, interim, consolidated, date, posted, net.
    const char* const invoices[][8] = {
        {"I1", "1", "", "-1", "0", "40000", "0", "10"},   {"I2", "1", "", "-1", "0", "90000", "0", "10"},
        {"I3", "2", "", "-1", "0", "45000", "-1", "100"}, {"I4", "2", "INV4", "-1", "0", "45001", "-1", "50"},
        {"I5", "13", "", "0", "0", "45002", "-1", "30"},  {"I6", "10", "", "-1", "-1", "45003", "-1", "999"}};
    // Flags are stored as -1 for set and 0 for not set. The amounts are all different where they
    // are summed, so a wrong total shows which invoice was taken in or left out.
    for (const auto& i : invoices)
        Exec(
            QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"Type\", \"InvoiceNo\", interim_billed, "
                           "consolidate_invoice, "
                           "\"InvoiceDate\", \"Invs Posted\", \"NetTotal\", \"BookingNo\") values (:id, :type, :no, "
                           ":interim, :cons, :dt, "
                           ":posted, :net, 'B1')"),
            {QString::fromLatin1(i[0]), QString::fromLatin1(i[1]).toInt(), QString::fromLatin1(i[2]),
             QString::fromLatin1(i[3]).toInt(), QString::fromLatin1(i[4]).toInt(), QString::fromLatin1(i[5]).toDouble(),
             QString::fromLatin1(i[6]).toInt(), QString::fromLatin1(i[7]).toDouble()});
    // The 25 is assigned to I3, so GetInvoices must show it as paid there and show 0, not an empty
    // value, for the invoices without a payment.
    Exec(QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Payment\") values ('R1', 25)"));
    Exec(QStringLiteral(
        "insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking No\", \"Payment\", "
        "invoice_id) values ('PA1', 'R1', 'B1', 25, 'I3')"));

    // The newest date comes first. I1 and I2 are not posted: the date of I1 has passed, so it is
    // Due, while that of I2 lies ahead, so it is Scheduled. I3 is posted and shows as Invoiced.
    // I4, which has a number, and I5, which is not interim, are not listed.
    EXPECT_EQ(
        Catalogued(QStringLiteral("TCSBOOKING.qInterimBills"), {{QStringLiteral("pBookingNo"), QStringLiteral("B1")}},
                   {QStringLiteral("INVOICE_ID"), QStringLiteral("accepted")}),
        QStringLiteral("I2:Scheduled,I3:Invoiced,I1:Due"));
    // The sum is 100 + 50 + 30 from I3, I4 and I5. I1 and I2 are not posted, and the consolidated
    // I6 with its 999 is left out.
    EXPECT_EQ(Catalogued(QStringLiteral("TCSBOOKING.qBookingPreviouslyBilledAmount"),
                         {{QStringLiteral("iBookingNo"), QStringLiteral("B1")}},
                         {QStringLiteral("PREVIOUSLY_BILLED_AMOUNT")}),
              QStringLiteral("180"));
    EXPECT_EQ(Catalogued(QStringLiteral("TCSBOOKING.qBookingPreviouslyBilledAmount"),
                         {{QStringLiteral("iBookingNo"), QStringLiteral("NONE")}},
                         {QStringLiteral("PREVIOUSLY_BILLED_AMOUNT")}),
              QString());
    // Component invoices (type 13) are not the booking's own.
    EXPECT_EQ(Catalogued(QStringLiteral("TCSBOOKING.GetInvoices"),
                         {{QStringLiteral("pBookingNo"), QStringLiteral("B1")},
                          {QStringLiteral("pComponentType"), QStringLiteral("13")}},
                         {QStringLiteral("INVOICE_ID"), QStringLiteral("PAID_AMOUNT")}),
              QStringLiteral("I1:0,I3:25,I4:0,I6:0,I2:0"));
}

// Three tariffs share template T1. TA and TB belong to group QQ and differ in rate and validity,
// while TC is in group QR and must not show up when the rates of TA's group are asked for.
TEST_P(BookingServicesTest, TemplateItemsGroupRatesAndTheVehiclesMakeAndModel)
{
    Exec(QStringLiteral("insert into TMPLHDR (TARIFF_TEMPLATE_PKEY, Description) values ('T1', 'Daily')"));
    Exec(QStringLiteral("insert into TMPLITEM (Item_Row_Ref, Tmpl_Ref, Item_Ref) values ('R1', 'T1', 'RENT')"));
    Exec(
        QStringLiteral("insert into TARIFF (Tariff_No, Tmpl_Ref, \"Group\", \"Rate\", Valid_From, Valid_Until) values "
                       "('TA', 'T1', 'QQ', 'STD', 45000, 47000)"));
    Exec(
        QStringLiteral("insert into TARIFF (Tariff_No, Tmpl_Ref, \"Group\", \"Rate\", Valid_From, Valid_Until) values "
                       "('TB', 'T1', 'QQ', 'WEB', 46500, 47000)"));
    Exec(QStringLiteral(
        "insert into TARIFF (Tariff_No, Tmpl_Ref, \"Group\", \"Rate\") values ('TC', 'T1', 'QR', 'STD')"));
    // This moment lies within 45000 to 47000 of TA but before the start of TB at 46500, so for
    // booking B1 only TA is a valid rate.
    Exec(QStringLiteral("update \"Booking\" set \"Required CO Date\" = 46000.5"));
    // The tariff leads to its template, and the template to its items: TA to T1 to RENT. Include
    // is expected to be 0.
    EXPECT_EQ(Catalogued(QStringLiteral("TCSBOOKING.OpenTariffTemplateItems"),
                         {{QStringLiteral("TARNO"), QStringLiteral("TA")}},
                         {QStringLiteral("Item_Ref"), QStringLiteral("Include")}),
              QStringLiteral("RENT:0"));
    // The group's rates valid at the booking's charge-from date.
    EXPECT_EQ(
        Catalogued(QStringLiteral("TCSBOOKING.qryGroupRates"),
                   {{QStringLiteral("PTARID"), QStringLiteral("TA")}, {QStringLiteral("PBKNO"), QStringLiteral("B1")}},
                   {QStringLiteral("Tariff_No"), QStringLiteral("TEMPLATE_DESCRIPTION")}),
        QStringLiteral("TA:Daily"));
    // The rate's display name, else its code, for the rate picker.
    Exec(
        QStringLiteral("update TARIFF set TARIFF_DISPLAY_NAME = 'Standard daily', TARIFF_ACTIVE = -1, COMBO_TARIFF = 0 "
                       "where Tariff_No = 'TA'"));
    // Without a booking there is no date to check, so TB is listed as well. TA shows its display
    // name, while TB has none and shows its rate code WEB; its two unset flags stay empty.
    EXPECT_EQ(Catalogued(QStringLiteral("TCSBOOKING.qryGroupRates"),
                         {{QStringLiteral("PTARID"), QStringLiteral("TA")}, {QStringLiteral("PBKNO"), QString()}},
                         {QStringLiteral("RATE_NAME"), QStringLiteral("Description"), QStringLiteral("Tmpl_Ref"),
                          QStringLiteral("tariff_active"), QStringLiteral("COMBO_TARIFF")}),
              QStringLiteral("Standard daily:Daily:T1:-1:0,WEB:Daily:T1::"));
    EXPECT_EQ(Catalogued(QStringLiteral("TCSBOOKING.qryGroupRates"),
                         {{QStringLiteral("PTARID"), QStringLiteral("TA")}, {QStringLiteral("PBKNO"), QString()}},
                         {QStringLiteral("Tariff_No")}),
              QStringLiteral("TA,TB"));
    // A null model must neither make the whole text null nor leave a blank behind: the expected
    // text is just Ford.
    Exec(QStringLiteral(
        "update \"Vehicle\" set \"Make\" = 'Ford', \"Model\" = null where \"Registration No\" = 'DM24 ABC'"));
    EXPECT_EQ(Catalogued(QStringLiteral("TCSBOOKING.qVehicleMakeModel"),
                         {{QStringLiteral("reg_no"), QStringLiteral("DM24 ABC")}},
                         {QStringLiteral("reg_no"), QStringLiteral("make_model")}),
              QStringLiteral("DM24 ABC:Ford"));
}

// Lists the payments of B1 from two pairs of tables, the normal and the deferred ones, and then
// reads the credit figures of an account.
TEST_P(BookingServicesTest, TheBookingsPaymentsAndItsAccountsCreditFigures)
{
    Exec(
        QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Status\", \"Method of Payment\", "
                       "\"Payment\", \"Paid On\") "
                       "values ('R1', 'Payment', null, 'CASH', 50, 45000)"));
    Exec(
        QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Status\", \"Method of Payment\", "
                       "\"Payment\", \"Paid On\") "
                       "values ('R2', 'Deposit', 'RETURNED', 'CARD', 20, 45001)"));
    Exec(QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Payment\") values ('R3', 'Payment', 9)"));
    Exec(QStringLiteral(
        "insert into \"Invoice Header\" (INVOICE_ID, \"Type\", \"BookingNo\") values ('I10', 10, 'B1')"));
    // PA1 and PA2 count for B1. PA3 is tied to I10, of type 10, and PA4 belongs to booking B2, so
    // receipt R3 must not appear at all although it is assigned twice.
    for (const char* row : {"('PA1', 'R1', 'B1', 50, null)", "('PA2', 'R2', 'B1', 20, '')",
                            "('PA3', 'R3', 'B1', 9, 'I10')", "('PA4', 'R3', 'B2', 9, null)"})
        Exec(QStringLiteral("insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", \"Booking "
                            "No\", \"Payment\", "
                            "invoice_id) values %1")
                 .arg(QString::fromLatin1(row)));
    Exec(
        QStringLiteral("insert into \"DeferredPayment\" (\"Receipt No\", \"Type\", \"Payment\", \"Paid On\") values "
                       "('D1', 'Payment', 40, 45002)"));
    Exec(
        QStringLiteral("insert into \"DeferredPayment Assignment\" (\"Payment Assignment No\", \"Receipt No\", "
                       "\"Booking No\", \"Payment\") "
                       "values ('DA1', 'D1', 'B1', 40)"));
    // Payments assigned to an invoice of type 10 or 12 are not the booking's own; deferred ones
    // come after them, marked.
    EXPECT_EQ(Catalogued(QStringLiteral("TCSBOOKING.qryBKPayments"), {{QStringLiteral("PBKNO"), QStringLiteral("B1")}},
                         {QStringLiteral("Receipt No"), QStringLiteral("Type"), QStringLiteral("Status"),
                          QStringLiteral("Payment"), QStringLiteral("deferred")}),
              QStringLiteral("R1:Payment::50:,R2:Deposit:RETURNED:20:,D1:Payment::40:*"));

    Exec(QStringLiteral(
        "insert into \"Account\" (\"Client No\", \"Account No\", ENFORCE_CREDIT_CHECK, \"Balance\", \"Credit Limit\", "
        "BOOKED_TOTAL, ON_HIRE_TOTAL, INVOICED_NOT_POSTED) values ('#C1', 'A1', -1, 400.5, 1000, 150, 300, 100)"));
    EXPECT_EQ(
        Catalogued(
            QStringLiteral("TCSBOOKING.qryAccountInfo"), {{QStringLiteral("pAccountNo"), QStringLiteral("A1")}},
            {QStringLiteral("ENFORCE_CREDIT_CHECK"), QStringLiteral("Balance"), QStringLiteral("Credit Limit"),
             QStringLiteral("BOOKED_TOTAL"), QStringLiteral("ON_HIRE_TOTAL"), QStringLiteral("INVOICED_NOT_POSTED")}),
        QStringLiteral("-1:400.5:1000:150:300:100"));
    // An account number that does not exist gives an empty result and no error.
    EXPECT_EQ(Catalogued(QStringLiteral("TCSBOOKING.qryAccountInfo"),
                         {{QStringLiteral("pAccountNo"), QStringLiteral("A2")}}, {QStringLiteral("Balance")}),
              QString());
    // The demonstration company prints charges by its own setting, neither 0 nor 5.
    const int printCharges =
        Value(QStringLiteral("select configuration_value from configuration where configuration_name = "
                             "'RENTAL_AGREEMENT_PRINT_CHARGES_ON_ACCOUNT'"))
            .toInt();
    // 0 and 5 are the account values for which LOADBKCLIENT falls back to this setting, so the
    // setting itself must be neither. This test does not change it and therefore sees the value of
    // the test data.
    EXPECT_NE(printCharges, 0);
    EXPECT_NE(printCharges, 5);
}

// The history rows are inserted in the order h2, h1, and must come back with the earlier quote
// first. The trailing blanks of the status are part of the expected text, so they must not be
// trimmed on either backend.
TEST_P(BookingServicesTest, TheProductsHistoryAndTheMobileSitesAreReadByTheirCatalogueQueries)
{
    Exec(
        QStringLiteral("insert into BOOKING_VIS_HISTORY (BOOKING_VIS_HISTORY_PKEY, BOOKING_VIS_HISTORY_TYPE, "
                       "BOOKING_NO, QUOTE_DT, STATUS, "
                       "POLICY_NO) values ('h2', 999, 'B1', 61001.4, NULL, NULL)"));
    Exec(
        QStringLiteral("insert into BOOKING_VIS_HISTORY (BOOKING_VIS_HISTORY_PKEY, BOOKING_VIS_HISTORY_TYPE, "
                       "BOOKING_NO, QUOTE_DT, STATUS, "
                       "POLICY_NO) values ('h1', 1, 'B1', 61000.4, 'Active    ', 'POL-1')"));
    Exec(QStringLiteral(
        "insert into BOOKING_VIS_HISTORY (BOOKING_VIS_HISTORY_PKEY, BOOKING_VIS_HISTORY_TYPE, BOOKING_NO, QUOTE_DT) "
        "values ('h3', 1, 'B2', 61000.3)"));
    EXPECT_EQ(
        Catalogued(QStringLiteral("TCSBooking.LoadVISHistory"), {{QStringLiteral("BOOKING_NO"), QStringLiteral("B1")}},
                   {QStringLiteral("BOOKING_VIS_HISTORY_PKEY"), QStringLiteral("BOOKING_VIS_HISTORY_TYPE"),
                    QStringLiteral("STATUS"), QStringLiteral("POLICY_NO")}),
        QStringLiteral("h1:1:Active    :POL-1,h2:999::"));

    // Switches off the sites of the test data, so that the answer depends on the two sites
    // inserted next. MOB1 has -1 and is listed; MOB0 has 1 and is not, so the query does not
    // accept just any value other than 0.
    Exec(QStringLiteral("update \"Site Details\" set MOBILE_ENABLED = 0"));
    Exec(QStringLiteral(
        "insert into \"Site Details\" (\"Site ID\", \"Site Name\", MOBILE_ENABLED) values ('MOB1', 'Mobile', -1)"));
    Exec(QStringLiteral(
        "insert into \"Site Details\" (\"Site ID\", \"Site Name\", MOBILE_ENABLED) values ('MOB0', 'Desk', 1)"));
    EXPECT_EQ(Catalogued(QStringLiteral("TWEXMobile.MobileSites"), {}, {QStringLiteral("Site ID")}),
              QStringLiteral("MOB1"));
}

// Nothing is inserted here, so the three types come from the server's test data. They are ordered
// by their text and not by key: bnt-2, bnt-3, bnt-1.
TEST_P(BookingServicesTest, TheBookingNoteTypesAreListedByTheirCatalogueQuery)
{
    EXPECT_EQ(Catalogued(QStringLiteral("TdmSetup.qBookingNotesType"), {},
                         {QStringLiteral("PKEY"), QStringLiteral("NOTESTYPE")}),
              QStringLiteral("bnt-2:Customer request,bnt-3:Damage reported,bnt-1:Delivery instructions"));
}

// Runs each test above once per backend, with BackendName supplying the readable part of the test
// name.
INSTANTIATE_TEST_SUITE_P(Backends, BookingServicesTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace

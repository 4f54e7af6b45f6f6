/*
 * Tests how the booking module chooses and opens clients, adds and removes additional drivers, and
 * has drivers checked while a vehicle is on hire. The client module is replaced by a double that
 * logs its calls and writes driver rows to the test's own database, where the booking module then
 * finds them. A test puts its rows in place, calls Loaded() for a booking module, runs one
 * operation and compares the logged calls, the messages shown or the stored values. The doubles
 * reach the booking module through registrations, which have to be in place before it asks for
 * them.
 */
#include "BookingPaymentsStub.h"
#include "BookingModuleFixture.h"

#include "LookupCache.h"
#include "RiskCheckDouble.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include "Source/booking/IBookingAlertNotes.h"
#include "Source/booking/IBookingClients.h"
#include "Source/booking/IBookingPayments.h"
#include "Source/booking/IBookingVIS.h"
#include "Source/booking/uBooking.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

namespace {

// The client module as a user drives it: the driver window adds the drivers it is told to.
class TClientModule : public IBookingClients
{
public:
    // Set by the fixture's SetUp. The methods that add or remove drivers call it, and an empty
    // std::function would throw there.
    std::function<void(const QString&)> Exec;
    // The answer of the select window and of both new-client windows. Left empty, it plays a user
    // who closes the window without a choice.
    QString Chosen;
    // Keys of the rows that AssignAdditionalDrivers inserts. The list is not emptied by that call,
    // so a second call would insert the same keys again.
    QStringList DriversToAdd;
    // One text per logged call, in call order. Tests clear it just before the step they check, so
    // that earlier calls don't count.
    QStringList Calls;
    bool EditChanges = false;

    QString SelectClient(const QString& ASearchText) override
    {
        // The comma operator logs the call first and then yields Chosen as the return value.
        return Calls << QStringLiteral("select ") + ASearchText, Chosen;
    }
    bool EditClient(const QString& AClientNo, const QString& AType, int AMode, bool) override
    {
        Calls << QStringLiteral("edit %1 %2 mode %3").arg(AClientNo, AType).arg(AMode);
        return EditChanges;
    }
    QString NewPersonalClient(bool) override { return Calls << QStringLiteral("new personal"), Chosen; }
    QString NewCompanyClient(bool) override { return Calls << QStringLiteral("new company"), Chosen; }
    QVariant GetClientSourceID(const QString& AClientNo) override
    {
        // One client has a source and the others give a null variant, so a test can tell a value
        // fetched for #C2 from one left over.
        return AClientNo == QLatin1String("#C2") ? QVariant(QStringLiteral("PREV")) : QVariant();
    }
    QVariant GetClientReferrerID(const QString& AClientNo) override
    {
        return AClientNo == QLatin1String("#C2") ? QVariant(QStringLiteral("REF-9")) : QVariant();
    }
    void ValidateHirerForCheckOut(const QString&, const QString&, bool& AChanged, bool, const QString&, int, int, bool,
                                  bool) override
    {
        AChanged = false;
    }
    bool DriversValid = true;
    bool ValidateAdditionalDriver(const QString&, const QString& AAddDrvNo, bool, int AMinimumAge, bool,
                                  int AInsuranceCode) override
    {
        // The age and the code are logged because the booking module works them out; the tests
        // compare them through this text.
        Calls << QStringLiteral("validate %1 age %2 code %3").arg(AAddDrvNo).arg(AMinimumAge).arg(AInsuranceCode);
        return DriversValid;
    }
    bool ShowAdditionalDriver(const QString&, const QString& AAddDrvNo, int AMode) override
    {
        Calls << QStringLiteral("details %1 mode %2").arg(AAddDrvNo).arg(AMode);
        return true;
    }
    bool AssignAdditionalDrivers(const QString& ABookingNo, int AMode, const QString& AClientNo,
                                 bool AFirstDriver) override
    {
        // The bool is printed as a number, so a first driver reads "first 1" and a later one
        // "first 0".
        Calls << QStringLiteral("assign mode %1 hirer '%2' first %3").arg(AMode).arg(AClientNo).arg(AFirstDriver);
        // Each added driver is a person of his own: a driver is on a booking once.
        for (const QString& driver : DriversToAdd)
            Exec(QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") "
                                "values ('%1', '%2', '#%1')")
                     .arg(driver, ABookingNo));
        return true;
    }
    void ShowSpecialNotes(const QString& ANote13, const QString& ANote14, const QString& ANote15) override
    {
        // An empty note keeps its place between the bars: with just the second filled in, the text
        // is "notes |Needs a child seat|".
        Calls << QStringLiteral("notes %1|%2|%3").arg(ANote13, ANote14, ANote15);
    }
    void OpenClient(const QString& AClientNo) override { Calls << QStringLiteral("open ") + AClientNo; }
    void AddStandingDriver(const QString& ABookingNo, const QString& ADriverClientNo, bool APrimary) override
    {
        // Whether the driver is primary goes into the log alone; the row inserted below doesn't
        // hold it.
        Calls << QStringLiteral("standing %1 primary %2").arg(ADriverClientNo).arg(APrimary);
        // The key is built from the driver's client number, '#C7' giving 'S-#C7'. Adding the same
        // client twice would therefore repeat a key.
        Exec(QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values "
                            "('S-%1', '%2', '%1')")
                 .arg(ADriverClientNo, ABookingNo));
    }
    void RemoveAdditionalDriver(const QString& AAddDrvNo) override
    {
        Calls << QStringLiteral("remove ") + AAddDrvNo;
        // The row is really deleted, so tests can count the rows left as well as look at the log.
        Exec(QStringLiteral("delete from \"Additional Driver\" where \"AddDrv No\" = '%1'").arg(AAddDrvNo));
    }
};

// The alert notes popped up on entering a booking.
class TAlertNotesDouble : public IBookingAlertNotes
{
public:
    QStringList Shown;
    void ShowBookingAlertNotes(const QString& ABookingNo, const QString& AClientNo,
                               const QString& ARegistrationNo) override
    {
        // One entry per popup, such as "B1|#C2|DM24 ABC", so the number of entries also tells how
        // often the notes were shown.
        Shown << QStringList{ABookingNo, AClientNo, ARegistrationNo}.join(u'|');
    }
};

// Fixture that registers the client and payments doubles over the booking test database. The
// registrations hand out plain pointers to its members, so TearDown gives them up while those
// members still exist.
class BookingDriverAssignmentTest : public BookingModuleTest
{
protected:
    // Declared before the doubles, so on destruction it would outlive them; TearDown empties it
    // earlier for that reason.
    TRegistrationList m_registrations;

    void SetUp() override
    {
        // The base set-up comes first because the statements further down run through the base
        // fixture's Exec.
        BookingModuleTest::SetUp();
        RegisterBookingManagerUnit(m_registrations);
        // The double writes through the fixture's own Exec, so its driver rows land in the
        // database the booking module reads.
        m_clients.Exec = [this](const QString& ASql) { Exec(ASql); };
        m_registrations.Add(TUIManagerRegistry::Register<IBookingClients>([this] { return &m_clients; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingPayments>([this] { return &m_payments; }));
        // A person who is not the hirer; the tests below use #C9 as the client behind a driver
        // row.
        Exec(
            QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Name2\", \"Client Type\") values "
                           "('#C9', 'Driver', 'Dee', 'P')"));
        // A priced booking: every driver change recalculates it.
        Exec(
            QStringLiteral("update \"Booking\" set \"Required Group\" = 'A', \"Required Rate\" = 'STD', \"Tariff No "
                           "Used\" = 'tf-std-a', "
                           "\"Required CI Date\" = 60003, \"Required CI Time\" = '09:00'"));
    }
    void TearDown() override
    {
        // Registrations go before the base fixture is torn down, so nothing can be looked up
        // through them while the rest is being taken apart.
        m_registrations.Clear();
        BookingModuleTest::TearDown();
    }
    // Sets booking and vehicle rows alike, with no condition, so the two statuses agree. Call it
    // before Loaded(), so the module reads the new status.
    void SetStatus(const char* AStatus)
    {
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1'").arg(QString::fromLatin1(AStatus)));
        Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = '%1'").arg(QString::fromLatin1(AStatus)));
    }
    // Runs the operation and returns the text of the Exception it throws, or an empty string when
    // it goes through. Exceptions of other types are not caught here and fail the test.
    static QString Refusal(const std::function<void()>& AOperation)
    {
        try {
            AOperation();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }

    TClientModule m_clients;
    TBookingPaymentsStub m_payments;
};

TEST_F(BookingDriverAssignmentTest, DriversChangeOnlyUntilTheVehicleIsBack)
{
    // The driver has a client on purpose: a row without one would make AssignDriver open that
    // driver's details instead.
    Exec(QStringLiteral(
        "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values ('D1', 'B1', '#C9')"));
    // ON HIRE has to stay last. It is the one status where unassigning goes through and removes
    // D1, which the refused passes before it need to find in place.
    for (const char* status : {"RETURNED", "CHECKED IN", "TRANSFER", "FINALISED", "ON HIRE"}) {
        SetStatus(status);
        auto dm = Loaded();
        dm->OpenAdditionalDriverList(true);
        // Wrapping the text in a QByteArray compares the characters; comparing the two char
        // pointers would compare addresses.
        const bool after = QByteArray(status) != "ON HIRE";
        EXPECT_EQ(
            Refusal([&] { dm->AssignDriver(); }),
            after ? QStringLiteral("Cannot assign a driver to a booking that is Returned or Checked In!") : QString())
            << status;
        EXPECT_EQ(Refusal([&] { dm->UnassignDriver(); }),
                  after ? QStringLiteral("Cannot unassign a driver from a booking that is Returned or Checked In!")
                        : QString())
            << status;
    }
    // DriversToAdd is empty here, so the permitted AssignDriver adds no row, and the permitted
    // UnassignDriver leaves the table empty.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Additional Driver\"")), QStringLiteral("0"));
}

TEST_F(BookingDriverAssignmentTest, TheAssignmentWindowIsOpenedForTheHireAndItsNewDriversAwaitTheSchemeCheck)
{
    struct TCase
    {
        const char* Name;
        const char* Status;
        int Kind; // RIVAL_INSURANCE
        bool HirerHasDrivers, HasDriverAlready;
        const char* Call;
    };
    // The mode depends on status and cover: 1 before hire, 2 during hire, 3 during hire with
    // RIVAL_INSURANCE at 1. The hirer's number is passed when he has drivers of his own on file,
    // and "first" is 1 while the booking has no driver.
    const TCase cases[] = {
        {"first driver before hire", "BOOKING", 0, false, false, "assign mode 1 hirer '' first 1"},
        {"the hirer's own drivers offered", "BOOKING", 0, true, true, "assign mode 1 hirer '#C1' first 0"},
        {"during hire", "ON HIRE", 2, false, true, "assign mode 2 hirer '' first 0"},
        {"during hire with Rival cover", "ON HIRE", 1, false, false, "assign mode 3 hirer '' first 1"},
    };
    for (const TCase& c : cases) {
        // Every case adds D7 and D8 again, so the rows of the case before must go first.
        Exec(QStringLiteral("delete from \"Additional Driver\""));
        Exec(QStringLiteral("delete from CLIENT_ADDITIONAL_DRIVERS"));
        if (c.HirerHasDrivers)
            Exec(QStringLiteral(
                "insert into CLIENT_ADDITIONAL_DRIVERS (CLIENT_ADDITIONAL_DRIVERS_ID, CLIENT_ID, ADD_DRIVER_CLIENT_ID, "
                "DEFAULT_DRIVER, PRIMARY_DRIVER) values ('CAD1', '#C1', '#C9', 0, 0)"));
        if (c.HasDriverAlready)
            Exec(
                QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") "
                               "values ('D0', 'B1', '#C9')"));
        SetStatus(c.Status);
        Exec(QStringLiteral("update \"Booking\" set RIVAL_INSURANCE = %1").arg(c.Kind));
        auto dm = Loaded();
        m_clients.Calls.clear();
        m_clients.DriversToAdd = {QStringLiteral("D7"), QStringLiteral("D8")};
        dm->AssignDriver();
        EXPECT_EQ(m_clients.Calls, QStringList{QString::fromLatin1(c.Call)}) << c.Name;
        // Just the rows that appeared during the call are pending. Where D0 was on the booking
        // already, it is not in this list.
        EXPECT_EQ(dm->GetPendingAdditionalDrivers(), (QStringList{QStringLiteral("D7"), QStringLiteral("D8")}))
            << c.Name;
        // The count is one more than the driver rows present before the call: 1 with none, 2 with
        // D0. The new D7 and D8 are not in it.
        EXPECT_EQ(dm->DriverCountBeforeChange(), c.HasDriverAlready ? 2 : 1) << c.Name;
    }
}

TEST_F(BookingDriverAssignmentTest, TheHirersDefaultDriversJoinAndThePrimaryIsTheHirersOrTheFirst)
{
    struct TCase
    {
        const char* Name;
        const char* Drivers; // driver client:default:primary, comma separated
        bool BookingHasDriver;
        QStringList Calls;
    };
    // In the first case #C6 is marked primary but not default, so it is not added, and #C8 becomes
    // the primary. With no primary named, the first driver added takes the role, unless the
    // booking already has a driver, as D0 shows in the third case.
    const TCase cases[] = {
        {"the hirer names a primary",
         "#C7:-1:0,#C8:-1:-1,#C6:0:-1",
         false,
         {QStringLiteral("standing #C7 primary 0"), QStringLiteral("standing #C8 primary 1")}},
        {"none named, empty booking: the first",
         "#C7:-1:0,#C8:-1:0",
         false,
         {QStringLiteral("standing #C7 primary 1"), QStringLiteral("standing #C8 primary 0")}},
        {"none named, a driver already on", "#C7:-1:0", true, {QStringLiteral("standing #C7 primary 0")}},
        {"no default drivers", "#C7:0:0", false, {}},
    };
    // Each driver needs a client row behind it. The number also serves as the name, since both
    // places in the statement are %1.
    for (const char* driver : {"#C6", "#C7", "#C8"})
        Exec(
            QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('%1', '%1', 'P')")
                .arg(QLatin1String(driver)));
    for (const TCase& c : cases) {
        Exec(QStringLiteral("delete from \"Additional Driver\""));
        Exec(QStringLiteral("delete from CLIENT_ADDITIONAL_DRIVERS"));
        int n = 0;
        for (const QString& entry : QString::fromLatin1(c.Drivers).split(u',')) {
            // "#C7:-1:0" splits into client #C7, default -1 and primary 0.
            const QStringList part = entry.split(u':');
            // The first arg call fills %1 with the running number, and the second fills the three
            // places left. The first entry of a case thus gets the key CAD1.
            Exec(QStringLiteral("insert into CLIENT_ADDITIONAL_DRIVERS (CLIENT_ADDITIONAL_DRIVERS_ID, CLIENT_ID, "
                                "ADD_DRIVER_CLIENT_ID, "
                                "DEFAULT_DRIVER, PRIMARY_DRIVER) values ('CAD%1', '#C1', '%2', %3, %4)")
                     .arg(++n)
                     .arg(part[0], part[1], part[2]));
        }
        if (c.BookingHasDriver)
            Exec(
                QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") "
                               "values ('D0', 'B1', '#C9')"));
        auto dm = Loaded();
        dm->OpenAdditionalDriverList(true);
        m_clients.Calls.clear();
        dm->AddClientDefaultDrivers();
        EXPECT_EQ(m_clients.Calls, c.Calls) << c.Name;
        // Each expected call adds one row, and D0 counts on top. The first case gives 2 + 0 and
        // the third 1 + 1, so both expect 2.
        EXPECT_EQ(dm->GetAdditionalDriverCount(), int(c.Calls.size()) + (c.BookingHasDriver ? 1 : 0))
            << c.Name << ": the list is read again";
    }
}

TEST_F(BookingDriverAssignmentTest, ADriverWithoutAClientIsCompletedBeforeAnotherIsAdded)
{
    Exec(QStringLiteral(
        "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values ('D1', 'B1', '#C9')"));
    // D2 is the incomplete one and comes second, so the test shows that the module looks for the
    // missing client and doesn't just take the first row.
    Exec(QStringLiteral(
        "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values ('D2', 'B1', '')"));
    auto dm = Loaded();
    dm->AssignDriver();
    // The details of D2 are the one call logged: the assignment window is not opened in the same
    // step, so no driver is pending afterwards.
    EXPECT_EQ(m_clients.Calls, QStringList{QStringLiteral("details D2 mode 1")});
    EXPECT_TRUE(dm->GetPendingAdditionalDrivers().isEmpty());
}

TEST_F(BookingDriverAssignmentTest, TheChosenClientBringsItsSourceReferrerAndAccount)
{
    // The account number and the retail mark are on the client row, while source and referrer come
    // from the client module. The expected text below covers both origins.
    Exec(QStringLiteral(
        "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\", \"Account No\", RETAIL_CLIENT) "
        "values ('#C2', 'Bo Renter', 'P', 'ACC2', -1)"));
    TAlertNotesDouble alerts;
    // Declared after the double it points to, so it is destroyed before it. The object must be
    // kept in a variable, because the registration is tied to it.
    const TRegistration bookingAlertNotesRegistration =
        TUIManagerRegistry::Register<IBookingAlertNotes>([&alerts] { return &alerts; });
    struct TCase
    {
        const char* Chosen;
        const char* Stored; // client, source, referrer, retail, account
        QStringList Alerts; // booking|client|registration
    };
    // An empty choice leaves hirer #C1 and the other values as they were, and shows no alert
    // notes. Choosing #C2 stores PREV and REF-9, sets both flags to -1 and shows the notes once.
    const TCase cases[] = {{"", "#C1|||0|0", {}}, {"#C2", "#C2|PREV|REF-9|-1|-1", {QStringLiteral("B1|#C2|DM24 ABC")}}};
    for (const TCase& c : cases) {
        alerts.Shown.clear();
        // The case before may have saved another hirer, so the fields compared below are put back
        // first.
        Exec(
            QStringLiteral("update \"Booking\" set \"Client No\" = '#C1', \"Source Abrev\" = null, REFERRER_ID = null, "
                           "\"RetailClient\" = 0, "
                           "\"Cust is an Account\" = 0"));
        auto dm = Loaded();
        m_clients.Chosen = QString::fromLatin1(c.Chosen);
        dm->SelectClient(QStringLiteral("Ren"));
        dm->SaveBooking();
        EXPECT_EQ(
            Value(QStringLiteral(
                "select \"Client No\" || '|' || coalesce(\"Source Abrev\", '') || '|' || coalesce(REFERRER_ID, '') || "
                "'|' "
                "|| \"RetailClient\" || '|' || \"Cust is an Account\" from \"Booking\" where \"Booking No\" = 'B1'")),
            QString::fromLatin1(c.Stored))
            << c.Chosen;
        EXPECT_EQ(alerts.Shown, c.Alerts) << c.Chosen;
    }
}

TEST_F(BookingDriverAssignmentTest, TheHirersStandingDriversAreKeptUntilTheHirerChanges)
{
    Exec(QStringLiteral(
        "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#C2', 'Bo Renter', 'P')"));
    // Adds #C9 as a standing driver of the given client. Both marks are 0, so the row is neither
    // default nor primary.
    const auto standing = [this](const char* AKey, const char* AClient) {
        Exec(
            QStringLiteral(
                "insert into CLIENT_ADDITIONAL_DRIVERS (CLIENT_ADDITIONAL_DRIVERS_ID, CLIENT_ID, ADD_DRIVER_CLIENT_ID, "
                "DEFAULT_DRIVER, PRIMARY_DRIVER) values ('%1', '%2', '#C9', 0, 0)")
                .arg(QLatin1String(AKey), QLatin1String(AClient)));
    };
    standing("CAD1", "#C1");
    standing("CAD2", "#C2");
    standing("CAD3", "#C2");
    auto dm = Loaded();
    TMWClientQuery* drivers = dm->GetClientAdditionalDrivers();
    EXPECT_EQ(drivers->RecordCount(), 1);
    // This row is added behind the module's back. A fresh read would now find 2 rows for #C1, so a
    // count of 1 shows that the first result was kept.
    standing("CAD4", "#C1");
    EXPECT_EQ(dm->GetClientAdditionalDrivers(), drivers);
    EXPECT_EQ(dm->GetClientAdditionalDrivers()->RecordCount(), 1) << "kept, not read again";
    // Changing the hirer makes the kept rows stale. #C2 has CAD2 and CAD3, hence the 2 expected
    // next.
    dm->AssignClient(QStringLiteral("#C2"));
    EXPECT_EQ(dm->GetClientAdditionalDrivers()->RecordCount(), 2) << "read for the new hirer";
    EXPECT_EQ(dm->GetClientAdditionalDrivers()->FieldByName(QStringLiteral("CLIENT_ID"))->AsString(),
              QStringLiteral("#C2"));
}

TEST_F(BookingDriverAssignmentTest, AChosenClientsSpecialNotesAreShownWhenAnyIsFilledIn)
{
    // A null Shown means that no notes window may open. #C4 has nothing but blanks in its notes,
    // and that counts as not filled in.
    const struct
    {
        const char* Client;
        const char *Notes13, *Notes14, *Notes15;
        const char* Shown;
    } cases[] = {
        {"#C3", "", "Needs a child seat", "", "notes |Needs a child seat|"},
        {"#C4", "  ", " ", "", nullptr},
        {"#C5", "Pays by card", "", "Calls ahead", "notes Pays by card||Calls ahead"},
    };
    // The client rows stay in the table from one pass to the next, so each case needs a client
    // number of its own.
    for (const auto& c : cases) {
        Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\", \"DefField_Text_13\", "
                            "\"DefField_Text_14\", "
                            "\"DefField_Text_15\") values ('%1', 'Noted', 'P', '%2', '%3', '%4')")
                 .arg(QLatin1String(c.Client), QLatin1String(c.Notes13), QLatin1String(c.Notes14),
                      QLatin1String(c.Notes15)));
        // The booking goes back to #C1, so that each pass really changes the client.
        Exec(QStringLiteral("update \"Booking\" set \"Client No\" = '#C1'"));
        auto dm = Loaded();
        m_clients.Chosen = QLatin1String(c.Client);
        m_clients.Calls.clear();
        dm->SelectClient(QString());
        // Selecting a client also logs a "select" call; the filter leaves just the notes.
        const QStringList shown = m_clients.Calls.filter(QRegularExpression(QStringLiteral("^notes ")));
        EXPECT_EQ(shown, c.Shown ? QStringList{QLatin1String(c.Shown)} : QStringList()) << c.Client;
    }
}

TEST_F(BookingDriverAssignmentTest, TheClientWindowOpensInTheModeOfTheHire)
{
    struct TCase
    {
        const char* Status;
        const char* Client;
        QStringList Calls;
        int Messages;
    };
    // A client number of one blank counts as no client: the user gets a message and no window
    // opens. With a client, the window opens in mode 1 before hire and mode 2 during it.
    const TCase cases[] = {
        {"BOOKING", " ", {}, 1},
        {"BOOKING", "#C1", {QStringLiteral("edit #C1 P mode 1")}, 0},
        {"ON HIRE", "#C1", {QStringLiteral("edit #C1 P mode 2")}, 0},
    };
    for (const TCase& c : cases) {
        SetStatus(c.Status);
        Exec(QStringLiteral("update \"Booking\" set \"Client No\" = '%1'").arg(QString::fromLatin1(c.Client)));
        auto dm = Loaded();
        m_clients.Calls.clear();
        m_presenter.Messages.clear();
        dm->EditClient();
        EXPECT_EQ(m_clients.Calls, c.Calls) << c.Status << " " << c.Client;
        EXPECT_EQ(m_presenter.Messages.size(), c.Messages) << c.Status << " " << c.Client;
        if (c.Messages) {
            EXPECT_EQ(m_presenter.Messages[0].Text, QStringLiteral("Please select a client first"));
        }
    }
}

// The booking's client goes to a client module only while the booking holds its client row;
// the answer is always false.
TEST_F(BookingDriverAssignmentTest, TheClientDetailsAreLoadedIntoAClientModuleWhenTheClientIsOpen)
{
    Exec(QStringLiteral("update \"Booking\" set \"Client No\" = '#C1'"));
    auto dm = Loaded();
    // The second half closes this query to take the client away, which would show nothing if it
    // had not been open to begin with.
    ASSERT_TRUE(dm->qryBKClient()->Active());
    m_clients.Calls.clear();
    EXPECT_FALSE(dm->OpenClientDetails());
    EXPECT_EQ(m_clients.Calls, QStringList{QStringLiteral("open #C1")});
    // The booking still names #C1, but without the open client row the client module is not
    // called.
    dm->qryBKClient()->Close();
    m_clients.Calls.clear();
    EXPECT_FALSE(dm->OpenClientDetails());
    EXPECT_EQ(m_clients.Calls, QStringList());
}

TEST_F(BookingDriverAssignmentTest, DuringHireEveryDriverMustBeAssignedAndValidForTheVehicle)
{
    // The age limit comes from the vehicle's group, and shows up as "age 25" in the logged
    // validation.
    Exec(QStringLiteral("update \"Group\" set \"Minimum Age\" = 25 where \"Group\" = 'A'"));
    TLookupCache cache(&m_app->Client(), QStringLiteral("HQ"));
    struct TCase
    {
        const char* Name;
        const char* Status;
        const char* DriverClient; // of the one driver row
        bool Valid;
        QString Refusal;
        QStringList Calls;
    };
    // Before hire even a driver without a client passes. During hire a missing client stops the
    // check before the client module is asked, so that case expects no call, while a refused
    // driver is logged and then reported.
    const TCase cases[] = {
        {"before hire nothing is checked", "BOOKING", "", true, QString(), {}},
        {"an unassigned driver",
         "ON HIRE",
         "",
         true,
         QStringLiteral("Please assign all Additional Drivers before continuing with Check Out"),
         {}},
        {"a valid driver", "ON HIRE", "#C9", true, QString(), {QStringLiteral("validate D1 age 25 code 2")}},
        {"a driver the client module refuses",
         "ON HIRE",
         "#C9",
         false,
         QStringLiteral("Failed to validate additional driver"),
         {QStringLiteral("validate D1 age 25 code 2")}},
    };
    for (const TCase& c : cases) {
        SetStatus(c.Status);
        Exec(QStringLiteral("delete from \"Additional Driver\""));
        Exec(QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values "
                            "('D1', 'B1', '%1')")
                 .arg(QString::fromLatin1(c.DriverClient)));
        auto dm = Loaded();
        m_clients.Calls.clear();
        m_clients.DriversValid = c.Valid;
        EXPECT_EQ(Refusal([&] { dm->CheckDriversInsurance(); }), c.Refusal) << c.Name;
        EXPECT_EQ(m_clients.Calls, c.Calls) << c.Name;
    }
}

// The insurance product's extension check answering as told; it records the period asked about.
class TSchemeDouble : public IBookingVIS
{
public:
    // The enum has no name, so the test further down names its type through decltype to convert a
    // case's number back.
    enum { Accept, Refuse, Unavailable } Answer = Accept;
    QStringList Asked;
    void CheckBookingInsurance(TCSBOOKING*, TDateTime, TDateTime, const QString&) override {}
    void CheckCheckOutInsurance(TCSBOOKING*, TDateTime, TDateTime, const QString&) override {}
    void CheckExtensionInsurance(TCSBOOKING*, TDateTime AFrom, TDateTime ATo, const QString& ARegistrationNo) override
    {
        // Logged before the answer is given, so a refused or failed question is recorded too. The
        // text reads like "60000.5-60030.5 DM24 ABC".
        Asked << QStringLiteral("%1-%2 %3").arg(AFrom.Value()).arg(ATo.Value()).arg(ARegistrationNo);
        if (Answer == Refuse)
            throw Exception(QStringLiteral("Cannot continue  - insurance cannot be completed."));
        // Hands over to the interface's own implementation, so the test sees the error a product
        // without this check would give, not one made up here.
        if (Answer == Unavailable)
            IBookingVIS::CheckExtensionInsurance(nullptr, AFrom, ATo, ARegistrationNo);
    }
};

TEST_F(BookingDriverAssignmentTest, TheSchemesOpenPolicyMustAcceptDriversAddedDuringHire)
{
    TLookupCache cache(&m_app->Client(), QStringLiteral("HQ"));
    TSchemeDouble scheme;
    // Declared after the double, so the registration ends before the object it points to.
    const TRegistration bookingVISRegistration = TUIManagerRegistry::Register<IBookingVIS>([&] { return &scheme; });
    struct TCase
    {
        const char* Name;
        const char* Status; // of the history row; nullptr: none
        int Answer;
        QString Refusal;
        bool Asked, DriverKept, StillPending, Told;
    };
    // Accepting or refusing settles the new drivers: they stay or are removed, and are no longer
    // pending. An error from the check, or no open policy to ask about, leaves them on the booking
    // and still pending. The trailing blanks in "Active    " must not stop it from counting as
    // open.
    const TCase cases[] = {
        {"accepted", "Active    ", TSchemeDouble::Accept, QString(), true, true, false, false},
        {"refused: the new drivers go", "Active    ", TSchemeDouble::Refuse, QString(), true, false, false, true},
        {"the product cannot tell", "Active    ", TSchemeDouble::Unavailable,
         QStringLiteral("The insurance scheme's extension check is not available yet"), true, true, true, false},
        {"no open policy", "Ended", TSchemeDouble::Accept, QString(), false, true, true, false},
        {"no history", nullptr, TSchemeDouble::Accept, QString(), false, true, true, false},
    };
    for (const TCase& c : cases) {
        SetStatus("ON HIRE");
        Exec(QStringLiteral("update \"Booking\" set RIVAL_INSURANCE = 2"));
        Exec(QStringLiteral("delete from \"Additional Driver\""));
        Exec(QStringLiteral("delete from BOOKING_VIS_HISTORY"));
        // With no status given the history table stays empty, which is a different case from a row
        // whose policy has ended. The dates of the row are the ones the scheme must later be asked
        // about.
        if (c.Status)
            Exec(QStringLiteral("insert into BOOKING_VIS_HISTORY (BOOKING_VIS_HISTORY_PKEY, BOOKING_VIS_HISTORY_TYPE, "
                                "BOOKING_NO, FROM_DT, TO_DT, STATUS) "
                                "values ('h1', 1, 'B1', 60000.5, 60030.5, '%1')")
                     .arg(QLatin1String(c.Status)));
        auto dm = Loaded();
        m_clients.DriversToAdd = {QStringLiteral("D7")};
        dm->AssignDriver();
        // The scheme is asked on account of pending drivers, so the rest of the case means nothing
        // unless D7 is pending first.
        ASSERT_EQ(dm->GetPendingAdditionalDrivers(), QStringList{QStringLiteral("D7")}) << c.Name;
        scheme.Answer = decltype(scheme.Answer)(c.Answer);
        scheme.Asked.clear();
        m_presenter.Messages.clear();
        // A refusal by the scheme is expected to give an empty text here: the module deals with it
        // by a message and by removing the drivers. The unavailable check does reach the caller as
        // an exception.
        EXPECT_EQ(Refusal([&] { dm->CheckDriversInsurance(); }), c.Refusal) << c.Name;
        EXPECT_EQ(scheme.Asked, c.Asked ? QStringList{QStringLiteral("60000.5-60030.5 DM24 ABC")} : QStringList())
            << c.Name;
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Additional Driver\" where \"AddDrv No\" = 'D7'")),
                  QLatin1String(c.DriverKept ? "1" : "0"))
            << c.Name;
        EXPECT_EQ(dm->GetPendingAdditionalDrivers().isEmpty(), !c.StillPending) << c.Name;
        // An assertion, since the message is read by index just below and has to exist.
        ASSERT_EQ(m_presenter.Messages.size(), c.Told ? 1 : 0) << c.Name;
        if (c.Told) {
            EXPECT_EQ(
                m_presenter.Messages[0].Text,
                QStringLiteral("The additional drivers cannot be added to this booking for insurance reasons.  \r\n"
                               "They will now be removed from the booking."));
        }
    }
}

TEST_F(BookingDriverAssignmentTest, TheProductsHistoryTellsAGreenCardAndIsQuotedOnlyBeforeHire)
{
    // h1 and h2 belong to this booking and h3 to another with the same type 999. The count of 2
    // further down shows that h3 is left out.
    Exec(QStringLiteral(
        "insert into BOOKING_VIS_HISTORY (BOOKING_VIS_HISTORY_PKEY, BOOKING_VIS_HISTORY_TYPE, BOOKING_NO, QUOTE_DT) "
        "values ('h1', 1, 'B1', 60000), ('h2', 999, 'B1', 60001), ('h3', 999, 'B9', 60001)"));
    auto dm = Loaded();
    int changed = 0;
    // Counts how often the module reports a new history. The two questions that follow share one
    // read, so the count stands at 1 after both.
    dm->OnVISHistoryChanged = [&] { ++changed; };
    EXPECT_TRUE(dm->GetHasVISHistoryType999());
    EXPECT_EQ(dm->GetVISHistoryDataset()->RecordCount(), 2) << "the booking's own rows";
    EXPECT_EQ(changed, 1);
    // Deleting the row doesn't touch what the module has read; LoadVISHistory has to run before
    // the answer changes, and it reports the change a second time.
    Exec(QStringLiteral("delete from BOOKING_VIS_HISTORY where BOOKING_VIS_HISTORY_PKEY = 'h2'"));
    dm->LoadVISHistory();
    EXPECT_FALSE(dm->GetHasVISHistoryType999());
    EXPECT_EQ(changed, 2);

    // The status is set before a second module is loaded, as the first one was loaded under the
    // earlier status.
    SetStatus("ON HIRE");
    auto onHire = Loaded();
    EXPECT_EQ(Refusal([&] { onHire->QuoteVISNow(); }),
              QStringLiteral("Can only quote VIS before the booking is on hire."));
}

TEST_F(BookingDriverAssignmentTest, TheInvoiceClientTheRivalReferenceAndTheRiskReportOfTheWindows)
{
    // The account number belongs to hirer #C1, whose row both passes load, so the difference
    // between them comes from KTN_BOOKING.
    Exec(QStringLiteral("update \"Client\" set \"Account No\" = 'A1' where \"Client No\" = '#C1'"));
    // A null Call means that no window opens and a message is expected in its place. The second
    // pair of values, Ktn and KtnAccount, is a separate check that shares the loop: -1 gives true
    // and 0 gives false.
    const struct
    {
        const char* InvoiceClient;
        int Ktn;
        const char* Call;
        bool KtnAccount;
    } cases[] = {{"", -1, nullptr, true}, {"#C9", 0, "edit #C9 P mode 1", false}};
    for (const auto& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set invoice_client_pkey = '%1', KTN_BOOKING = %2")
                 .arg(QLatin1String(c.InvoiceClient))
                 .arg(c.Ktn));
        auto dm = Loaded();
        dm->LoadBookingClient(QStringLiteral("#C1"));
        m_clients.Calls.clear();
        m_presenter.Messages.clear();
        dm->EditInvoiceClient();
        EXPECT_EQ(m_clients.Calls, c.Call ? QStringList{QLatin1String(c.Call)} : QStringList()) << c.InvoiceClient;
        // Exactly one of the two must happen, a window or a message. The assertion guards the read
        // by index below.
        ASSERT_EQ(m_presenter.Messages.size(), c.Call ? 0 : 1) << c.InvoiceClient;
        if (!c.Call) {
            EXPECT_EQ(m_presenter.Messages[0].Text, QStringLiteral("Please select an Invoice Client first"));
        }
        EXPECT_EQ(dm->GetIsKtnAccountBooking(), c.KtnAccount) << c.InvoiceClient;
    }

    Exec(QStringLiteral("update \"BookVehicle\" set rival_ref = 'RV-1'"));
    // Loaded again after the update, so the module holds RV-1 and has something to clear.
    auto dm = Loaded();
    dm->ClearRivalRef();
    EXPECT_TRUE(dm->qryBookVehicle()->FieldByName(QStringLiteral("rival_ref"))->AsString().isEmpty());
    // Browse state shows that the edit was completed and the row isn't left open for editing.
    EXPECT_EQ(dm->qryBookVehicle()->State(), dsBrowse);

    QStringList reports;
    int made = 0;
    // Stands in for the making of the risk check. The comma in the return counts the call and then
    // hands back the new double, whose reports are collected as booking number and stage, such as
    // "B1/CHECKIN".
    dm->MakeRiskCheck = [&](const QString&) {
        auto check = std::make_shared<TRiskCheckDouble>();
        check->OnReport = [&](const QString& AFirst, const QString& ASecond) { reports << AFirst + u'/' + ASecond; };
        return ++made, check;
    };
    dm->RunRiskCheck(QStringLiteral("CHECKIN"));
    dm->RunRiskCheck(QStringLiteral("BOOKING"));
    EXPECT_EQ(reports, (QStringList{QStringLiteral("B1/CHECKIN"), QStringLiteral("B1/BOOKING")}));
    // Two runs gave two reports but one object, so the check made for the first run is kept for
    // the second.
    EXPECT_EQ(made, 1) << "one risk check per booking module";
}

} // namespace

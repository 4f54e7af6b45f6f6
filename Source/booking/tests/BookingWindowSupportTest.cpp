/*
 * Drives what the booking module does around its windows: the summary row, delivery and insurance
 * details, default cover, tariff changes, postcode lookup, vehicle warnings and audit history.
 * Registered doubles type into the module's own data sets or note how they were opened, then
 * return a scripted result. A test usually writes rows with SQL, loads a fresh module, calls a
 * method and reads the data sets or the double's list; the SQL comes first because the module
 * works on what it loaded. Database rows outlast a single case, so tables of cases put back the
 * columns they depend on.
 */
#include "BookingModuleFixture.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uRivalConfigGroup.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "Source/booking/IBookingAuditHistory.h"
#include "Source/booking/IBookingDetailWindows.h"
#include "Source/vehicles/IVehicleWindowFactory.h"
#include "Source/vehicles/UdmVehicle.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "ui/Forms.h"
#include "BookingScreensStub.h"
#include "Source/organisation/UdmPostcodes.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"

namespace {

// Plays the user in two windows that end differently. The delivery window posts its row even when
// it returns cancel, so the module has to undo a finished edit; the insurance window leaves the
// row open, so the module has to post or drop it.
class TDetailWindowsDouble : public IBookingDetailWindows
{
public:
    int Result = mrOk;
    QString TypedDeliveryComment;
    int ShowDeliveryCollectionDetails(TCSBOOKING* ABooking) override
    {
        TDataSet* row = ABooking->qryBookVehicle();
        row->Edit();
        row->FieldByName(QStringLiteral("Delivery Comments"))->SetAsString(TypedDeliveryComment);
        row->Post();
        return Result;
    }
    int InsuranceResult = mrOk;
    QString TypedPolicyNo;
    // A list, so one comparison checks the flag and that the window opened exactly once.
    QList<bool> CoverNoteRequired;
    int ShowBookingInsurance(TCSBOOKING* ABooking, bool ACoverNoteRequired) override
    {
        CoverNoteRequired << ACoverNoteRequired;
        TDataSet* row = ABooking->qryBKInsurance();
        // For a new policy the row arrives already inserted; a stored one must be put into edit
        // before a field can be set.
        if (row->State() != dsInsert)
            row->Edit();
        row->FieldByName(QStringLiteral("Policy No"))->SetAsString(TypedPolicyNo);
        return InsuranceResult;
    }
};

class BookingWindowSupportTest : public BookingModuleTest
{
protected:
    TRegistrationList m_registrations;

    void SetUp() override
    {
        BookingModuleTest::SetUp();
        m_registrations.Add(TUIManagerRegistry::Register<IBookingDetailWindows>([this] { return &m_windows; }));
    }
    void TearDown() override
    {
        // The callback returns a pointer to m_windows, which is destroyed before m_registrations,
        // so the list is emptied by hand.
        m_registrations.Clear();
        BookingModuleTest::TearDown();
    }

    // Rebuilds the summary and returns one field as text. The row stays in mtSummaryDetails, so
    // tests call this first and then read further fields directly.
    QString Summary(TCSBOOKING& ADm, const char* AField)
    {
        ADm.BuildSummaryDataSet();
        return ADm.mtSummaryDetails()->FieldByName(QString::fromLatin1(AField))->AsString();
    }

    TDetailWindowsDouble m_windows;
};

// The flags are stored as -1 for yes and 0 for no. An empty registration becomes a prompt to
// select a vehicle, and the delivery text names whichever side is wanted or stays empty.
TEST_F(BookingWindowSupportTest, TheSummaryNamesWhatTheBookingStillNeeds)
{
    struct TCase
    {
        const char* Reg;
        int Delivery, Collection;
        const char* RegNo;
        const char* DelCol;
    };
    const TCase cases[] = {
        {"", 0, 0, "Select Vehicle", ""},
        {"DM24 ABC", -1, -1, "DM24 ABC", "Delivery and Collection Required"},
        {"DM24 ABC", 0, -1, "DM24 ABC", "Collection Required"},
        {"DM24 ABC", -1, 0, "DM24 ABC", "Delivery Required"},
    };
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"BookVehicle\" set \"RegistrationNo\" = '%1', CURRENT_REG_NO = '%1', \"Delivery\" "
                            "= %2, \"Collection\" = %3")
                 .arg(QString::fromLatin1(c.Reg))
                 .arg(c.Delivery)
                 .arg(c.Collection));
        auto dm = Loaded();
        EXPECT_EQ(Summary(*dm, "RegNo"), QString::fromLatin1(c.RegNo));
        EXPECT_EQ(dm->mtSummaryDetails()->FieldByName(QStringLiteral("DelColRequired"))->AsString(),
                  QString::fromLatin1(c.DelCol));
        EXPECT_EQ(dm->mtSummaryDetails()->RecordCount(), 1);
        EXPECT_EQ(dm->mtSummaryDetails()->FieldByName(QStringLiteral("InsuranceType"))->AsString(),
                  QStringLiteral("Hire Company's Own Insurance"));
    }
}

// VISQuoted needs both parts: a history row isn't enough with RIVAL_INSURANCE 0, and 2 isn't
// enough without a history row.
TEST_F(BookingWindowSupportTest, TheSummaryNamesTheCoverAndWhetherTheProductQuotedIt)
{
    struct TCase
    {
        int Kind; // RIVAL_INSURANCE, hire company's cover
        bool History;
        const char* Type;
        bool Quoted;
    };
    const TCase cases[] = {
        {0, true, "Hire Company's Own Insurance", false},
        {1, false, "Rival Insurance", false},
        {2, false, "Tarnway Insurance", false},
        {2, true, "Tarnway Insurance", true},
    };
    for (const TCase& c : cases) {
        // Removes the row of the case before, which also frees the fixed key h1 for the insert.
        Exec(QStringLiteral("delete from BOOKING_VIS_HISTORY"));
        if (c.History)
            Exec(QStringLiteral(
                "insert into BOOKING_VIS_HISTORY (BOOKING_VIS_HISTORY_PKEY, BOOKING_NO) values ('h1', 'B1')"));
        Exec(QStringLiteral("update \"Booking\" set RIVAL_INSURANCE = %1, \"Use_Client_INS\" = 0").arg(c.Kind));
        auto dm = Loaded();
        EXPECT_EQ(Summary(*dm, "InsuranceType"), QLatin1String(c.Type)) << c.Kind << c.History;
        EXPECT_EQ(dm->mtSummaryDetails()->FieldByName(QStringLiteral("VISQuoted"))->AsBoolean(), c.Quoted)
            << c.Kind << c.History;
    }
}

// The distance so far is the tracker reading less the check-out mileage, 6000 - 5000 = 1000,
// scaled from the time passed to the whole hire. After 2 of 8 days that is 1000 * 8 / 2 = 4000;
// after 3 hours, 0.125 of a day, 1000 * 8 / 0.125 = 64000. After 10 days the scaling would give
// 800, so the 1000 already driven stands.
TEST_F(BookingWindowSupportTest, TheTrackerEstimatesTheWholeHireFromTheDistanceSoFar)
{
    // An 8-day hire from day 60000 09:00, checked out at 5,000 miles.
    Exec(QStringLiteral(
        "update \"Booking\" set \"Status\" = 'ON HIRE', \"Required CI Date\" = 60008, \"Required CI Time\" = '09:00'"));
    Exec(QStringLiteral(
        "update \"BookVehicle\" set \"Status\" = 'ON HIRE', \"PR Current Mileage\" = 5000, \"ReturnDate\" = 60008, "
        "\"ReturnTime\" = '09:00'"));
    Exec(QStringLiteral("delete from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'"));
    Exec(QStringLiteral(
        "insert into \"Vehicle Stats\" (\"Registration No\", ESTIMATED_TRACKER_ODOMETER) values ('DM24 ABC', 6000)"));
    struct TCase
    {
        const char* Name;
        int TrackerFitted;
        double Now;
        int Distance, Estimate;
    };
    const TCase cases[] = {
        {"after 2 of 8 days", -1, 60002.375, 1000, 4000},
        {"after 3 hours", -1, 60000.5, 1000, 64000},
        // Past the charge-to: never less than what was driven.
        {"after 10 days", -1, 60010.375, 1000, 1000},
        // No time since pick-up: the distance so far, no division by nothing.
        {"at pick-up", -1, 60000.375, 1000, 1000},
        {"before pick-up", -1, 60000.2, 1000, 1000},
    };
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Vehicle\" set TRACKER_FITTED = %1 where \"Registration No\" = 'DM24 ABC'")
                 .arg(c.TrackerFitted));
        auto dm = Loaded();
        // Set before the summary is built, so the time passed is exact: 60002.375 is two days
        // after the pick-up at 60000.375.
        dm->Clock = [&c] { return TDateTime(c.Now); };
        dm->BuildSummaryDataSet();
        TkbmMemTable* s = dm->mtSummaryDetails();
        EXPECT_TRUE(s->FieldByName(QStringLiteral("TRACKER_FITTED"))->AsBoolean()) << c.Name;
        EXPECT_EQ(s->FieldByName(QStringLiteral("TRACKER_ODOMETER_READING"))->AsInteger(), 6000) << c.Name;
        EXPECT_EQ(s->FieldByName(QStringLiteral("DISTANCE_TO_DATE"))->AsInteger(), c.Distance) << c.Name;
        EXPECT_EQ(s->FieldByName(QStringLiteral("ESTIMATED_TOTAL_DISTANCE"))->AsInteger(), c.Estimate) << c.Name;
    }

    // A stored 0 is no tracker: nothing is estimated.
    Exec(QStringLiteral("update \"Vehicle\" set TRACKER_FITTED = 0 where \"Registration No\" = 'DM24 ABC'"));
    auto dm = Loaded();
    dm->BuildSummaryDataSet();
    EXPECT_FALSE(dm->mtSummaryDetails()->FieldByName(QStringLiteral("TRACKER_FITTED"))->AsBoolean());
    // Null, not 0, tells a missing estimate from a distance of nothing.
    EXPECT_TRUE(dm->mtSummaryDetails()->FieldByName(QStringLiteral("ESTIMATED_TOTAL_DISTANCE"))->IsNull());
}

// The double posts "typed" on both passes, so after a cancel the old comment has to be put back
// over a posted value.
TEST_F(BookingWindowSupportTest, LeavingTheDeliveryWindowOtherThanWithOkKeepsTheComments)
{
    // Written once for both passes. The second still expects this text, so the first may change it
    // in the loaded module but not in the database.
    Exec(QStringLiteral("update \"BookVehicle\" set \"Delivery Comments\" = 'gate code 12'"));
    for (const int result : {int(mrOk), int(mrCancel)}) {
        auto dm = Loaded();
        m_windows.Result = result;
        m_windows.TypedDeliveryComment = QStringLiteral("typed");
        dm->EditDeliveryCollectionDetails();
        EXPECT_EQ(dm->qryBookVehicle()->FieldByName(QStringLiteral("Delivery Comments"))->AsString(),
                  result == mrOk ? QStringLiteral("typed") : QStringLiteral("gate code 12"));
    }
}

// VisType picks the rule. With 0 the result is 0 even with both defaults set. With 1 and the rival
// switch on, client cover with DefaultCoi gives -1 and company cover with DefaultHoi gives 1. With
// 2 the result is 2 if the matching default is set, and client cover needs CoiEnabled too;
// otherwise it is 0.
TEST_F(BookingWindowSupportTest, TheDefaultCoverFollowsTheSchemeAndWhoseInsuranceItIs)
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    struct TCase
    {
        int VisType;
        bool Rival;
        int ClientCover; // Use_Client_INS
        bool DefaultCoi, DefaultHoi, CoiEnabled;
        int Expected;
    };
    const TCase cases[] = {
        {0, true, -1, true, true, true, 0},   {1, true, -1, true, false, false, -1},
        {1, true, -1, false, true, false, 0}, {1, true, 0, false, true, false, 1},
        {1, false, 0, true, true, true, 0},   {2, false, -1, true, false, true, 2},
        {2, false, -1, true, true, false, 0}, {2, false, 0, false, true, false, 2},
        {2, false, 0, true, false, true, 0},
    };
    for (const TCase& c : cases) {
        config->VISSettingsConfigGroup()->VISTypeSetting.Set(c.VisType);
        // Both schemes get the same defaults, which leaves VisType and the rival switch to decide
        // which of them applies.
        config->RivalConfigGroup()->SetRivalDefaultOnCOI(c.DefaultCoi);
        config->RivalConfigGroup()->SetRivalDefaultOnHOI(c.DefaultHoi);
        config->VISSettingsConfigGroup()->VISDefaultCOISetting.Set(c.DefaultCoi);
        config->VISSettingsConfigGroup()->VISDefaultHOISetting.Set(c.DefaultHoi);
        config->VISSettingsConfigGroup()->VISCOIEnabledSetting.Set(c.CoiEnabled);
        // 7 is none of the expected results, so a call that wrote nothing would fail on each row.
        Exec(QStringLiteral("update \"Booking\" set \"Use_Client_INS\" = %1, RIVAL_INSURANCE = 7").arg(c.ClientCover));
        auto dm = Loaded();
        dm->RivalEnabled = c.Rival;
        dm->SetDefaultInsuranceCover();
        EXPECT_FALSE(dm->InsuranceDefaulting());
        EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("RIVAL_INSURANCE"))->AsInteger(), c.Expected)
            << c.VisType << " " << c.ClientCover << " " << c.DefaultCoi << c.DefaultHoi << c.CoiEnabled;
    }
}

// The tariff number matches no tariff, so the new rate can't be priced. The failure must not reach
// the caller as an exception: the rate goes back to STD, the user gets a message and the charge
// editor is left closed.
TEST_F(BookingWindowSupportTest, ATariffRateThatCannotBePricedIsPutBack)
{
    Exec(QStringLiteral("update \"Booking\" set \"Required Rate\" = 'STD', \"Tariff No Used\" = 'NO-SUCH-TARIFF'"));
    auto dm = Loaded();
    dm->ChangeTariffRate(QStringLiteral("WEB"), QStringLiteral("Web rate"));
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Required Rate"))->AsString(), QStringLiteral("STD"));
    // Stops the test when there is no message, as last() needs a list that isn't empty.
    ASSERT_FALSE(m_presenter.Messages.isEmpty());
    const QString text = m_presenter.Messages.last().Text;
    // Only the two ends are compared; the error text quoted between them is left open.
    EXPECT_TRUE(text.startsWith(QStringLiteral("The following error occurred while changing tariff rate: \"")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\" Tariff rate has been reverted back to \"STD\"")))
        << text.toStdString();
    EXPECT_FALSE(dm->ChargeEditorOpen);
}

// The copy to the collection side needs the setting, a found address and an empty collection first
// line. In the fourth row the postcode stands behind the house number in the first line, and "12
// NR1 1AA" becomes "12 Station Road".
TEST_F(BookingWindowSupportTest, APostcodeFillsItsSideAndADeliveryAlsoAnEmptyCollection)
{
    struct TCase
    {
        const char* Name;
        bool Delivery;               // the side looked up
        const char* Postcode;        // typed in the side's postcode
        const char* Line1;           // typed in the side's first line
        bool Copy;                   // BOOKING_COPY_DELIVERY_ADDRESS_TO_COLLECTION_ADDRESS
        const char* CollectionLine1; // already on the other side
        const char* Error;           // the refusal, empty when found
        const char* SideLine1;       // the looked-up side's first line afterwards
        const char* CollectionAfter; // delivery only: collection line 1 afterwards
    };
    const TCase cases[] = {
        {"delivery copied to an empty collection", true, "NR1 1AA", "", true, "", "", "Station Road", "Station Road"},
        {"a collection with a first line keeps it", true, "NR1 1AA", "", true, "Dock Lane", "", "Station Road",
         "Dock Lane"},
        {"no copy without the setting", true, "NR1 1AA", "", false, "", "", "Station Road", ""},
        {"the first line when the postcode is empty", false, "", "12 NR1 1AA", false, "", "", "12 Station Road",
         nullptr},
        {"an unknown postcode changes nothing", true, "ZZ9 9ZZ", "typed", true, "", "!6!", "typed", ""},
    };
    for (const TCase& c : cases) {
        QuorvelConfigManager()->BookingConfigGroup()->SetBookingCopyDeliveryAddressToCollectionAddress(c.Copy);
        const QString side = c.Delivery ? QStringLiteral("DELIVERY_ADDRESS_") : QStringLiteral("COLLECTION_ADDRESS_");
        // Both sides are cleared before the typed text goes in; in the reverse order a collection
        // lookup would lose the text it is meant to use.
        Exec(QStringLiteral(
                 "update \"BookVehicle\" set DELIVERY_ADDRESS_LINE_1 = '', DELIVERY_ADDRESS_POSTCODE = '', "
                 "COLLECTION_ADDRESS_LINE_1 = '%1', COLLECTION_ADDRESS_POSTCODE = '', COLLECTION_ADDRESS_TOWN = ''")
                 .arg(QLatin1String(c.CollectionLine1)));
        Exec(QStringLiteral("update \"BookVehicle\" set %1LINE_1 = '%2', %1POSTCODE = '%3'")
                 .arg(side, QLatin1String(c.Line1), QLatin1String(c.Postcode)));
        auto dm = Loaded();
        QString error;
        try {
            c.Delivery ? dm->LookupDeliveryPostcode() : dm->LookupCollectionPostcode();
        } catch (const EPostcodeException& e) {
            error = e.Message();
        }
        // Three characters are enough for the "!6!" marker. Without an exception error stays
        // empty, and so is the expected text.
        EXPECT_EQ(error.left(3), QLatin1String(c.Error)) << c.Name << ": " << error.toStdString();
        TDataSet* row = dm->qryBookVehicle();
        EXPECT_EQ(row->FieldByName(side + QStringLiteral("LINE_1"))->AsString(), QLatin1String(c.SideLine1)) << c.Name;
        if (!*c.Error) {
            EXPECT_EQ(row->FieldByName(side + QStringLiteral("TOWN"))->AsString(), QStringLiteral("Northam")) << c.Name;
        }
        if (c.CollectionAfter) {
            EXPECT_EQ(row->FieldByName(QStringLiteral("COLLECTION_ADDRESS_LINE_1"))->AsString(),
                      QLatin1String(c.CollectionAfter))
                << c.Name;
        }
    }
    FinalizePostcodeUnit();
}

// Only an accepted new policy moves the booking to the client's cover, from 0 to -1; a stored
// policy leaves the flag at 0. The window is told that a cover note is required only for a stored
// -1, so null and a new policy both count as no.
TEST_F(BookingWindowSupportTest, ThePolicyWindowPutsANewPolicyOnTheClientsCoverUnlessCancelled)
{
    struct TCase
    {
        const char* Name;
        const char* Existing; // CoverNoteRequired of a stored policy; nullptr: none stored
        int Result;
        bool Required;       // what the window was told
        int ClientCover;     // Use_Client_INS afterwards
        const char* Display; // the display row's policy number afterwards
    };
    const TCase cases[] = {
        {"a new policy", nullptr, mrOk, false, -1, "P-NEW"},
        {"a new policy cancelled", nullptr, mrCancel, false, 0, nullptr},
        {"a stored policy without the flag", "null", mrOk, false, 0, "P-NEW"},
        {"a stored policy needing a cover note", "-1", mrOk, true, 0, "P-NEW"},
        {"a stored policy cancelled", "0", mrCancel, false, 0, nullptr},
    };
    for (const TCase& c : cases) {
        // An accepted case saves its policy and cover flag, so both are put back here.
        Exec(QStringLiteral("delete from \"Booking Insurance\""));
        Exec(QStringLiteral("update \"Booking\" set \"Use_Client_INS\" = 0"));
        if (c.Existing)
            Exec(QStringLiteral("insert into \"Booking Insurance\" (\"Booking No\", \"Insurance Company\", \"Policy "
                                "No\", CoverNoteRequired) "
                                "values ('B1', 'Fleet Mutual', 'P-OLD', %1)")
                     .arg(QLatin1String(c.Existing)));
        m_windows.CoverNoteRequired.clear();
        m_windows.InsuranceResult = c.Result;
        m_windows.TypedPolicyNo = QStringLiteral("P-NEW");
        auto dm = Loaded();
        dm->OpenBookingInsurance();
        EXPECT_EQ(m_windows.CoverNoteRequired, QList<bool>{c.Required}) << c.Name;
        EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Use_Client_INS"))->AsInteger(), c.ClientCover)
            << c.Name;
        TDataSet* policy = dm->qryBKInsurance();
        // The double left the row in edit or insert state. The module has to post or cancel it,
        // and a cancelled insert must leave no record behind.
        EXPECT_EQ(policy->State(), dsBrowse) << c.Name;
        EXPECT_EQ(policy->RecordCount(), c.Existing ? 1 : (c.Result == mrOk ? 1 : 0)) << c.Name;
        if (c.Existing) {
            EXPECT_EQ(policy->FieldByName(QStringLiteral("Policy No"))->AsString(),
                      QLatin1String(c.Result == mrOk ? "P-NEW" : "P-OLD"))
                << c.Name;
        }
        // After a cancelled edit the stored policy is still there, so the flag is true although
        // Display is null. A null Display only means that the display row isn't checked.
        EXPECT_EQ(dm->HasInsuranceRecord, c.Display != nullptr || c.Existing != nullptr) << c.Name;
        if (c.Display) {
            EXPECT_EQ(dm->qryDispBKIns()->FieldByName(QStringLiteral("Policy No"))->AsString(),
                      QLatin1String(c.Display))
                << c.Name;
        }
        // A null flag becomes 0 once the window is accepted. QByteArray makes this a comparison of
        // text, where two char pointers would compare addresses.
        if (c.Existing && QByteArray(c.Existing) == "null" && c.Result == mrOk) {
            EXPECT_EQ(policy->FieldByName(QStringLiteral("CoverNoteRequired"))->AsInteger(), 0) << c.Name;
        }
        if (c.Result == mrOk) {
            ASSERT_TRUE(dm->SaveBooking()) << c.Name;
            EXPECT_EQ(
                Value(QStringLiteral("select \"Policy No\" from \"Booking Insurance\" where \"Booking No\" = 'B1'")),
                QStringLiteral("P-NEW"))
                << c.Name;
        }
    }
}

namespace {

// The booking screens' "Vehicle Service & Exit Details", the vehicle windows and the audit
// history as the engine opens them.
class TVehicleWindowsDouble : public TBookingScreensStub, public IVehicleWindowFactory, public IBookingAuditHistory
{
public:
    // One list serves the three interfaces, so an empty list shows that none of the windows noted
    // here opened.
    QStringList Shown;
    void ShowVehicleServiceDetails(TCSBOOKING*, const QString& AExitText, const QString& AServiceText) override
    {
        Shown << QStringLiteral("details [%1] [%2]").arg(AExitText, AServiceText);
    }
    TForm* CreateVehicleWindow(const QString& AClassName, TdmVehicle* ADataModule, const QVariantMap& AArgs) override
    {
        // A missing AccessMode also reads as 0, because the map then returns an invalid variant
        // whose toInt is 0.
        Shown << QStringLiteral("%1 %2 access %3")
                     .arg(AClassName, ADataModule->GetRegistrationNo())
                     .arg(AArgs.value(QStringLiteral("AccessMode")).toInt());
        auto* form = new TForm;
        form->setObjectName(AClassName);
        return form;
    }
    void ShowAuditHistory(const QString& ACategory, const QString& AKey) override
    {
        Shown << QStringLiteral("history %1 %2").arg(ACategory, AKey);
    }
};

// Adds the vehicle windows double to the inherited registrations. The audit history interface is
// left out, since one test needs it to be absent at first.
class BookingVehicleWindowsTest : public BookingWindowSupportTest
{
protected:
    void SetUp() override
    {
        BookingWindowSupportTest::SetUp();
        m_registrations.Add(TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_vehicleWindows; }));
        m_registrations.Add(TUIManagerRegistry::Register<IVehicleWindowFactory>([this] { return &m_vehicleWindows; }));
        // Answers a form put to the presenter with cancel, so opening the vehicle window doesn't
        // wait for a user.
        m_presenter.OnForm = [](TForm&) { return mrCancel; };
    }
    void TearDown() override
    {
        // m_vehicleWindows is destroyed before the inherited list, so its registrations are
        // dropped here; the base then clears an empty list.
        m_registrations.Clear();
        BookingWindowSupportTest::TearDown();
    }
    static void SetBool(const char* AKey, bool AValue)
    {
        QuorvelConfigManager()
            ->FindRepository(QuorvelDBSettings())
            ->WriteBool(QString::fromLatin1(AKey), nullptr, AValue);
    }

    TVehicleWindowsDouble m_vehicleWindows;
};

} // namespace

// The quiet setting keeps the window closed only when there is nothing to warn of; in the second
// row it is on and the exit date still opens the window. The text checks compare two booleans, so
// a warning that appears without being expected fails too.
TEST_F(BookingVehicleWindowsTest, TheVehicleWarningsShowUnlessAllIsWellAndThatIsSetToStayQuiet)
{
    const QString passesExit =
        QStringLiteral("This vehicle (DM24 ABC) will have passed its exit date before the booking is checked in.\r\n");
    struct TCase
    {
        const char* Name;
        bool HasExitDate; // the seeded exit date lies before the hire
        bool ChecksEnabled;
        bool QuietWhenWell;
        int Shown;
        bool ExitText, ServiceText;
    };
    const TCase cases[] = {
        {"exit date and service checks", true, true, false, 1, true, true},
        {"exit date only, quiet setting on", true, false, true, 1, true, false},
        {"nothing to warn of", false, false, false, 1, false, false},
        {"nothing to warn of, quiet setting on", false, false, true, 0, false, false},
    };
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Vehicle\" set \"Exit Date\" = %1, \"Exit Mileage\" = null where \"Registration "
                            "No\" = 'DM24 ABC'")
                 .arg(c.HasExitDate ? QStringLiteral("46508") : QStringLiteral("null")));
        Exec(QStringLiteral("update Setup set VEHICLE_CHECKS_ENABLED = %1").arg(c.ChecksEnabled ? -1 : 0));
        // Has to follow the SQL update, which changes the Setup table behind the back of the
        // settings group.
        QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
        SetBool("BOOKING_DONT_DISPLAY_MOT_IF_ALL_OK", c.QuietWhenWell);
        m_vehicleWindows.Shown.clear();
        auto dm = Loaded();
        // The spaces around the registration must go, as the expected text names it as (DM24 ABC).
        // The hire starts at 60000, long after the exit date 46508.
        dm->ShowVehicleWarnings(QStringLiteral(" DM24 ABC "), TDateTime(60000.375), TDateTime(60030.7));
        ASSERT_EQ(m_vehicleWindows.Shown.size(), c.Shown) << c.Name;
        if (!c.Shown)
            continue;
        const QString shown = m_vehicleWindows.Shown[0];
        EXPECT_EQ(shown.startsWith(QStringLiteral("details [") + passesExit + u']'), c.ExitText)
            << c.Name << ": " << shown.toStdString();
        EXPECT_EQ(shown.contains(QStringLiteral("The proposed exit date (")), c.ServiceText)
            << c.Name << ": " << shown.toStdString();
    }
}

// With an empty registration the call opens nothing and raises no error.
TEST_F(BookingVehicleWindowsTest, TheVehicleWindowOpensOnlyForAnAllocatedVehicle)
{
    for (const char* registration : {"DM24 ABC", ""}) {
        Exec(QStringLiteral("update \"BookVehicle\" set \"RegistrationNo\" = '%1'").arg(QLatin1String(registration)));
        m_vehicleWindows.Shown.clear();
        auto dm = Loaded();
        dm->ShowVehicleDetails();
        EXPECT_EQ(m_vehicleWindows.Shown,
                  *registration ? QStringList{QStringLiteral("TfrmVehicleDetails DM24 ABC access 0")} : QStringList())
            << registration;
    }
}

// Without a registered history window the call shows nothing and doesn't fail. Once one is
// registered, both methods open the same history, under the category Booking with the booking's
// own number.
TEST_F(BookingVehicleWindowsTest, TheAuditHistoryIsTheBookingsWhenTheSecurityScreensProvideIt)
{
    auto dm = Loaded();
    dm->ViewAuditHistory();
    EXPECT_TRUE(m_vehicleWindows.Shown.isEmpty());
    const TRegistration bookingAuditHistoryRegistration =
        TUIManagerRegistry::Register<IBookingAuditHistory>([this] { return &m_vehicleWindows; });
    dm->ViewAuditHistory();
    EXPECT_EQ(m_vehicleWindows.Shown, QStringList{QStringLiteral("history Booking B1")});
    dm->ViewBookingHistory();
    EXPECT_EQ(m_vehicleWindows.Shown,
              (QStringList{QStringLiteral("history Booking B1"), QStringLiteral("history Booking B1")}));
}

} // namespace

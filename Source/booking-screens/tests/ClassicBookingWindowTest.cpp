/*
 * Runs the classic booking window against a database and checks what the user sees, which messages
 * appear and what is stored. A typical test changes rows with Exec, loads a booking module with
 * Loaded, builds the window on it, acts on a control, and then compares the window, the module's
 * datasets and the stored values read with Value. The rows have to be changed before Loaded,
 * because the window shows the module's loaded data. Messages and forms go through the presenter,
 * whose handlers answer in place of a user.
 */
#include "BookingWindowTabFixture.h"
#include "LookupCache.h"

#include "Common/uBookingConfigGroup.h"
#include "Source/booking-screens/UfrmBooking.h"
#include "Source/booking/IBookingAuditHistory.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/booking-screens/uBookingInsuranceRegion.h"
#include "Source/booking-screens/uBookingScreens.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/DBCtrls.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/LayoutGroups.h"
#include "ui/PageControl.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

namespace {

// Adds to the booking tab fixture a log of message texts, a default answer to each message and an
// optional lookup cache for a site.
class ClassicBookingWindowTest : public BookingWindowTabTest
{
protected:
    void SetUp() override
    {
        BookingWindowTabTest::SetUp();
        // A question that offers Yes is answered Yes, and other messages are answered OK, so a
        // save question is accepted unless a test installs its own handler.
        m_presenter.OnMessage = [this](const TMessageRequest& ARequest) {
            Messages << ARequest.Text;
            return ARequest.Buttons.Contains(mbYes) ? mrYes : mrOk;
        };
    }
    void TearDown() override
    {
        // The cache was built on the application's client, so it is released before the base class
        // takes down its own part.
        m_cache.reset();
        BookingWindowTabTest::TearDown();
    }
    // Builds the lookup cache for the given site and keeps it until TearDown. A test that needs
    // the window to act for a particular site calls this before it loads the booking.
    void SignIn(const char* ASite)
    {
        m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QString::fromLatin1(ASite));
    }
    // The captions of the command buttons on show.
    static QStringList Shown(TfrmBooking& AWindow)
    {
        QStringList shown;
        for (QWidget* w : AWindow.gbButtons->Controls())
            if (!w->isHidden() && w->isEnabled() && w != AWindow.btnSendQuoteEmail)
                shown << static_cast<QPushButton*>(w)->text();
        // Sorting makes the result independent of the order of the controls, so the expected lists
        // have to be written in sorted order too, as in "Cancel", "Cancel Booking", "Check Out".
        shown.sort();
        return shown;
    }
    // Changes the loaded booking only. The stored row keeps its old value until a save, which is
    // why the close box test still finds OLD after the answer No.
    static void SetOrderRef(TCSBOOKING* ABooking, const QString& AValue)
    {
        ABooking->qryBooking()->Edit();
        ABooking->qryBooking()->FieldByName(QStringLiteral("Order Ref"))->SetAsString(AValue);
        ABooking->qryBooking()->Post();
    }

    // Message texts in the order they were shown. Tests that count or compare them exactly clear
    // the list just before the step they check.
    QStringList Messages;
    std::unique_ptr<TLookupCache> m_cache;
};

TEST_F(ClassicBookingWindowTest, TheDefaultTabSettingChoosesTheTabShownFirst)
{
    struct TCase
    {
        int Setting;
        const char* Tab;
    };
    // 9 names no tab: the designed one stays.
    const TCase cases[] = {{0, "Drivers"}, {1, "Order"}, {5, "CRes"}, {9, "Drivers"}};
    for (const TCase& c : cases) {
        // The setting is changed before the window is built, so each window starts under the value
        // of its own case.
        QuorvelConfigManager()->BookingConfigGroup()->BookingDefaultBookingTabSetting.Set(c.Setting);
        auto dm = Loaded();
        TfrmBooking window(dm.get());
        window.show();
        EXPECT_EQ(window.pgeMisc->ActivePage()->Caption(), QString::fromLatin1(c.Tab)) << c.Setting;
        EXPECT_EQ(window.Caption(), QStringLiteral("Booking/Rental : Site Booking"));
    }
}

TEST_F(ClassicBookingWindowTest, TheCommandButtonsFollowTheStatus)
{
    struct TCase
    {
        const char* Status;
        int CResBooking;
        QStringList Shown;
    };
    // The two central-reservation values are 0 for no and -1 for yes. The captions are in sorted
    // order, as Shown returns them.
    const TCase cases[] = {
        {"ENQUIRY", 0, {"Cancel", "Confirm", "OK", "Print", "Unconfirmed"}},
        {"BOOKING", 0, {"Cancel", "Cancel Booking", "Check Out", "OK", "Print"}},
        {"ON HIRE", 0, {"Back", "Cancel", "Change Check In", "Check In", "OK", "Print"}},
        {"CHECKED IN", 0, {"Back", "Cancel", "Check In", "OK", "Print"}},
        // Offered to this site, which is not a central-reservation site.
        {"CENTRAL", -1, {"Accept", "Cancel", "Reject"}},
    };
    for (const TCase& c : cases) {
        // The update has no where clause and so reaches every booking. It runs before Loaded, so
        // the module reads the status of this case.
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1', \"CResBooking\" = %2")
                 .arg(QString::fromLatin1(c.Status))
                 .arg(c.CResBooking));
        auto dm = Loaded();
        TfrmBooking window(dm.get());
        window.show();
        EXPECT_EQ(Shown(window), c.Shown) << c.Status;
        // Only a checked-in booking has its pick-up and return corrected.
        EXPECT_EQ(window.btnEditPickupReturn->isEnabled(), QByteArray(c.Status) == "CHECKED IN") << c.Status;
    }
}

TEST_F(ClassicBookingWindowTest, SubmitCResSavesAndClosesWithoutOfferingTheBookingToCentralReservations)
{
    Exec(QStringLiteral(
        "update \"Booking\" set \"Status\" = 'CENTRAL', \"CResBooking\" = -1, \"CResAssignStatus\" = 'E', "
        "\"Order Ref\" = 'OLD'"));
    // With this site signed in, a CENTRAL booking offers Submit C.Res, while the status test
    // above, which signs in nowhere, gets Accept and Reject for the same status.
    SignIn("HQ");
    // Taken before the window exists, to be compared after the submit. The coalesce is needed
    // because a null cres_pending would make the whole concatenated text null.
    const QString before =
        Value(QStringLiteral("select \"Status\" || '/' || coalesce(cres_pending, 0) from \"Booking\""));
    auto dm = Loaded();
    TfrmBooking window(dm.get());
    window.show();
    EXPECT_EQ(Shown(window), (QStringList{"Cancel", "Print", "Submit C.Res"}));
    EXPECT_EQ(window.Caption(), QStringLiteral("Booking/Rental : Central Res. Booking"));
    // Gives the submit something to store: NEW in the database afterwards proves the save took
    // place, and the E beside it proves the assign status was left alone.
    SetOrderRef(dm.get(), QStringLiteral("NEW"));
    // Emitting the signal runs the connected handler directly, without the mouse handling or
    // enabled check of a real click.
    emit window.btnSubmitCRes->Click();
    EXPECT_EQ(window.ModalResult(), mrOk) << Messages.join(u'|').toStdString();
    EXPECT_EQ(Value(QStringLiteral("select \"Order Ref\" || '/' || \"CResAssignStatus\" from \"Booking\"")),
              QStringLiteral("NEW/E"));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" || '/' || coalesce(cres_pending, 0) from \"Booking\"")), before);
}

TEST_F(ClassicBookingWindowTest, OkClosesOnlyWhenTheSaveSucceeded)
{
    // OtherUserSavedFirst makes a second module save between this module's load and its own save.
    // Closed and Stored are what OK should then lead to.
    struct TCase
    {
        const char* Name;
        bool OtherUserSavedFirst;
        bool Closed;
        QString Stored;
    };
    const TCase cases[] = {
        {"saved", false, true, QStringLiteral("MINE")},
        // The other user's change came first: the module reloads and the save answers false.
        {"refused, reloaded", true, false, QStringLiteral("THEIRS")},
    };
    for (const TCase& c : cases) {
        // Both cases start from the same version number and order reference, whatever the case
        // before has stored.
        Exec(QStringLiteral("update \"Booking\" set rec_versionno = 0, \"Order Ref\" = 'OLD'"));
        auto dm = Loaded();
        if (c.OtherUserSavedFirst) {
            // This second module loads the same booking and saves it after dm was loaded, so dm
            // now holds an outdated copy. It has to succeed, or the refused case would test an
            // ordinary save.
            auto other = Loaded();
            SetOrderRef(other.get(), QStringLiteral("THEIRS"));
            ASSERT_TRUE(other->SaveBooking());
        }
        // Stands in for the user on any form shown during the save: where there is a reload button
        // it is pressed, and the form's own result is returned. Forms without that button are left
        // as they are.
        m_presenter.OnForm = [](TForm& AForm) {
            if (auto* reload = AForm.findChild<QPushButton*>(QStringLiteral("btnReload")))
                reload->click();
            return AForm.ModalResult();
        };
        TfrmBooking window(dm.get());
        window.show();
        SetOrderRef(dm.get(), QStringLiteral("MINE"));
        // Clears the result first, so that an mrOk found afterwards can only come from the OK
        // handler.
        window.SetModalResult(mrNone);
        emit window.btnOK->Click();
        // In the refused case the window stays without mrOk and the database keeps THEIRS, so MINE
        // never overwrites the other user's change.
        EXPECT_EQ(window.ModalResult() == mrOk, c.Closed) << c.Name;
        EXPECT_EQ(Value(QStringLiteral("select \"Order Ref\" from \"Booking\"")), c.Stored) << c.Name;
    }
}

TEST_F(ClassicBookingWindowTest, AMissingMandatoryOrderRefTakesTheUserToTheOrderTab)
{
    // The order reference is mandatory per client, so the flag is set on the client and the
    // booking's own reference is emptied.
    Exec(QStringLiteral("update \"Client\" set ORDER_REF_MANDATORY = -1 where \"Client No\" = '#C1'"));
    Exec(QStringLiteral("update \"Booking\" set \"Order Ref\" = NULL"));
    auto dm = Loaded();
    // The client is loaded after its flag was changed and before the window is built.
    dm->LoadBookingClient(QStringLiteral("#C1"));
    TfrmBooking window(dm.get());
    window.show();
    // If the window already opened on the order tab, the later check of the active page would
    // prove nothing.
    ASSERT_NE(window.pgeMisc->ActivePage(), window.tsOrder);
    emit window.btnOK->Click();
    EXPECT_NE(window.ModalResult(), mrOk);
    EXPECT_EQ(window.pgeMisc->ActivePage(), window.tsOrder);
    EXPECT_TRUE(Messages.contains(QStringLiteral("Order Ref is Mandatory"))) << Messages.join(u'|').toStdString();
}

TEST_F(ClassicBookingWindowTest, TypedWeeksSetTheChargeToDayAndWaitForRecalc)
{
    auto dm = Loaded();
    TfrmBooking window(dm.get());
    window.show();
    ASSERT_TRUE(window.edNoOfDays->isEnabled());
    // Dates are day numbers with the time of day as the fraction, so floor leaves midnight of the
    // charge-from day. A charge-from of 45000.375, for example, gives 45000, and two weeks then
    // end at 45014.
    const double from = std::floor(dm->qryBooking()->FieldByName(QStringLiteral("Required CO Date"))->AsFloat());
    window.edNoOfDays->setFocus();
    window.edNoOfDays->selectAll();
    QTest::keyClicks(window.edNoOfDays, QStringLiteral("2W"));
    // Return completes the entry. The text "2W" is turned into a date and the field goes back to
    // showing a plain number.
    QTest::keyClick(window.edNoOfDays, Qt::Key_Return);
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Required CI Date"))->AsFloat(), from + 14);
    // Left: the chargeable days are shown, and the price waits for "Recalc !".
    bool whole = false;
    EXPECT_GT(window.edNoOfDays->text().toInt(&whole), 0);
    EXPECT_TRUE(whole) << window.edNoOfDays->text().toStdString();
    EXPECT_TRUE(dm->GetIsRecalcPending());
    EXPECT_FALSE(window.btnRecalc->isHidden());
    EXPECT_TRUE(window.edtBalance->isEnabled());
}

// A count of days that ends before the charge-from is refused, and the booking, the vehicle row
// and the field are as before; the next save stores none of it.
TEST_F(ClassicBookingWindowTest, DaysEndingBeforeTheChargeFromAreRefusedAndTheFieldRestored)
{
    auto dm = Loaded();
    TfrmBooking window(dm.get());
    window.show();
    // The stored dates are read as text before anything is typed, to be compared with the same
    // queries after the save.
    const QString chargeTo =
        Value(QStringLiteral("select \"Required CI Date\" from \"Booking\" where \"Booking No\" = 'B1'"));
    const QString returnDate = Value(
        QStringLiteral("select \"ReturnDate\" from \"BookVehicle\" where \"BookingNo\" = 'B1' and \"SeqNo\" = 1"));
    // One value serves for both later checks: the booking's charge-to and the vehicle row's return
    // date are expected to be equal.
    const double to = dm->qryBooking()->FieldByName(QStringLiteral("Required CI Date"))->AsFloat();
    const QString days = window.edNoOfDays->text();
    window.edNoOfDays->setFocus();
    window.edNoOfDays->selectAll();
    Messages.clear();
    // No Return is sent, so the refusal has to come from the typing itself. The two keys together
    // give exactly one message.
    QTest::keyClicks(window.edNoOfDays, QStringLiteral("-2"));
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Charge To Date/Time cannot be before the Charge From Date/Time")});
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Required CI Date"))->AsFloat(), to);
    EXPECT_EQ(dm->qryBookVehicle()->FieldByName(QStringLiteral("ReturnDate"))->AsFloat(), to);
    EXPECT_EQ(window.edNoOfDays->text(), days);
    // Saving after the refusal shows that nothing of the refused date was left waiting in the
    // datasets. The save itself has to succeed, or unchanged rows would say nothing.
    ASSERT_TRUE(dm->SaveBooking());
    EXPECT_EQ(Value(QStringLiteral("select \"Required CI Date\" from \"Booking\" where \"Booking No\" = 'B1'")),
              chargeTo);
    EXPECT_EQ(Value(QStringLiteral(
                  "select \"ReturnDate\" from \"BookVehicle\" where \"BookingNo\" = 'B1' and \"SeqNo\" = 1")),
              returnDate);
}

TEST_F(ClassicBookingWindowTest, TheClientRequirementsCloseAfterTheHireStartsExceptTheirOwnExceptions)
{
    struct TCase
    {
        const char* Status;
        // Days is expected of both the day count and the charge-to date, which open and close
        // together.
        bool Days, PossibleExtension, Group;
    };
    // No setting decides the group here: it may change until the hire is over.
    const TCase cases[] = {
        {"BOOKING", true, true, true},
        {"CENTRAL", true, true, true},
        {"ON HIRE", false, true, true},
        {"CHECKED IN", false, false, false},
    };
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1'").arg(QString::fromLatin1(c.Status)));
        auto dm = Loaded();
        TfrmBooking window(dm.get());
        window.show();
        EXPECT_EQ(window.edNoOfDays->isEnabled(), c.Days) << c.Status;
        EXPECT_EQ(window.dedChargeTo->isEnabled(), c.Days) << c.Status;
        EXPECT_EQ(window.chkPossibleExtension->isEnabled(), c.PossibleExtension) << c.Status;
        EXPECT_EQ(window.cbGroup->isEnabled(), c.Group) << c.Status;
    }
}

// Needs no database or window, because the offer is worked out from a plain state value.
TEST(ClassicInsuranceOffer, RivalIgnoresTheProductAndTheExcessFollowsTheHireOnly)
{
    struct TCase
    {
        const char* Name;
        TBookingInsuranceRegion::TState State;
        bool RivalVisible, VisVisible, ExcessEnabled;
    };
    // Builds a classic state from four flags, in the order product registered, before the hire,
    // during or after the hire, second tariff system. The rest of the state keeps its defaults.
    const auto state = [](bool AVisRegistered, bool APreHire, bool ADuringOrAfter, bool ATariffSystem2) {
        TBookingInsuranceRegion::TState s;
        s.Classic = true;
        s.VisRegistered = AVisRegistered;
        s.PreHire = APreHire;
        s.DuringOrAfterHire = ADuringOrAfter;
        s.TariffSystem2 = ATariffSystem2;
        return s;
    };
    // The registered product would be the reason to show the VIS part, yet it stays hidden in the
    // first case as well. Only the third case, during the hire, closes the excess.
    const TCase cases[] = {
        {"product registered", state(true, true, false, false), true, false, true},
        {"portal pricing before the hire", state(false, true, false, true), true, false, true},
        {"during the hire", state(false, false, true, false), true, false, false},
    };
    for (const TCase& c : cases) {
        const TBookingInsuranceRegion::TOffer offer = TBookingInsuranceRegion::Offer(c.State);
        EXPECT_EQ(offer.RivalVisible, c.RivalVisible) << c.Name;
        EXPECT_EQ(offer.VisVisible, c.VisVisible) << c.Name;
        EXPECT_EQ(offer.ExcessEnabled, c.ExcessEnabled) << c.Name;
    }
}

TEST_F(ClassicBookingWindowTest, ABookingStoredAwaitingARecalculationKeepsWaitingForIt)
{
    // Nothing is edited after the load, so the pending state seen below can only come from this
    // stored column.
    Exec(QStringLiteral("update \"Booking\" set \"PendingReCalc\" = -1"));
    auto dm = Loaded();
    TfrmBooking window(dm.get());
    window.show();
    EXPECT_TRUE(dm->GetIsRecalcPending());
    EXPECT_FALSE(window.btnRecalc->isHidden());
}

TEST_F(ClassicBookingWindowTest, ABadRiskClientShowsTheIndicatorAndEnablesItsButton)
{
    // The client gets the same licence number as the bad risk row inserted below, which is what
    // links the two.
    Exec(QStringLiteral("update \"Client\" set \"Licence No\" = 'HIRER901' where \"Client No\" = '#C1'"));
    for (bool bad : {true, false}) {
        // Emptying the table at the start of each round removes the row of the first one, so the
        // second round really runs without a bad risk.
        Exec(QStringLiteral("delete from \"Bad Risk\""));
        if (bad)
            Exec(QStringLiteral(
                "insert into \"Bad Risk\" (\"Licence No\", \"Reason\") values ('HIRER901', 'Refused cover')"));
        auto dm = Loaded();
        dm->LoadBookingClient(QStringLiteral("#C1"));
        TfrmBooking window(dm.get());
        window.show();
        const char* badRisk = bad ? "bad risk" : "none";
        EXPECT_EQ(window.edtBadRisk->text(), bad ? QStringLiteral("Bad Risk") : QString()) << badRisk;
        EXPECT_EQ(GetControlColor(window.edtBadRisk), bad ? clRed : clBtnFace) << badRisk;
        EXPECT_EQ(window.btnBadRisk->isEnabled(), bad) << badRisk;
    }
}

TEST_F(ClassicBookingWindowTest, ThePhotoStaysBehindItsPanelUntilAskedFor)
{
    // A tiny picture is encoded as PNG in memory, so the test needs no image file.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    for (bool present : {false, true}) {
        // The bytes go into the statement as a hexadecimal blob literal. The other round stores
        // NULL, which is the case of a client without a photo.
        Exec(present
                 ? QStringLiteral("update \"Client\" set \"Mug Shot\" = X'%1'").arg(QString::fromLatin1(png.toHex()))
                 : QStringLiteral("update \"Client\" set \"Mug Shot\" = NULL"));
        auto dm = Loaded();
        dm->LoadBookingClient(QStringLiteral("#C1"));
        TfrmBooking window(dm.get());
        window.show();
        EXPECT_EQ(window.lblPhotoStatus->text(), present ? QStringLiteral("Photo present\r\nClick to see photo")
                                                         : QStringLiteral("Photo not present"));
        // Before the panel is clicked the photo dataset holds no row in either round, even though
        // the label already says whether a photo exists.
        EXPECT_FALSE(dm->memClientPhoto()->Active() && !dm->memClientPhoto()->IsEmpty()) << present;
        // With a photo, the click loads it and hides the label. Without one, the label stays and
        // the dataset remains empty.
        window.PhotoPanelClicked();
        EXPECT_EQ(window.lblPhotoStatus->isHidden(), present);
        EXPECT_EQ(dm->memClientPhoto()->Active() && !dm->memClientPhoto()->IsEmpty(), present);
    }
}

TEST_F(ClassicBookingWindowTest, EveryButtonTheWindowServesIsARightBothRolesHold)
{
    auto dm = Loaded();
    TfrmBooking window(dm.get());
    window.show();
    // Collects the buttons that are enabled now and those the window serves but has disabled in
    // the present state, since a right is needed for both kinds.
    QStringList served;
    for (TQuorvelButton* button : window.findChildren<TQuorvelButton*>())
        if (button->isEnabled() || window.IsServed(button))
            served << button->objectName();
    // Guards the loop below, which would pass without checking anything if the list were empty.
    EXPECT_TRUE(served.contains(QStringLiteral("btnSubmitCRes")) && served.contains(QStringLiteral("btnAssignDriver")))
        << served.join(u' ').toStdString();
    // Each served button needs exactly one right named after it for each of the two roles. A count
    // of 0 means the right is missing and 2 means it is there twice, so a new button on the window
    // also needs its rows in the security tables.
    for (const QString& name : served)
        for (const char* role : {"ROLE-ADMIN", "ROLE-BRANCH"})
            EXPECT_EQ(
                Value(QStringLiteral("select count(*) from SECCONITEMS i join SECROLEDEFS g on g.SECITEMID = i.PKEY "
                                     "where i.ITEMNAME = 'frmBooking.%1' and g.SECROLEID = '%2'")
                          .arg(name, QString::fromLatin1(role))),
                QStringLiteral("1"))
                << name.toStdString() << " " << role;
}

TEST_F(ClassicBookingWindowTest, TheCloseBoxAsksToSaveAnUnsavedChangeAsTheNewLayoutDoes)
{
    for (const TModalResult answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer == mrYes ? "Yes" : "No");
        Exec(QStringLiteral("update \"Booking\" set \"Order Ref\" = 'OLD'"));
        auto dm = Loaded();
        TfrmBooking window(dm.get());
        window.show();
        SetOrderRef(dm.get(), QStringLiteral("NEW"));
        Messages.clear();
        // Replaces the handler from SetUp, which would answer Yes in both rounds. Messages without
        // a Yes button still get OK.
        m_presenter.OnMessage = [this, answer](const TMessageRequest& ARequest) {
            Messages << ARequest.Text;
            return ARequest.Buttons.Contains(mbYes) ? answer : mrOk;
        };
        window.close();
        // The question has to come exactly once, so closing must not ask again after the answer
        // was given.
        EXPECT_EQ(Messages.count(QStringLiteral("Do you wish to save the Changes?")), 1)
            << Messages.join(u'|').toStdString();
        EXPECT_FALSE(window.isVisible());
        // Yes saves and ends with mrOk, leaving NEW in the database. No ends with mrCancel and
        // leaves OLD.
        EXPECT_EQ(window.ModalResult(), answer == mrYes ? mrOk : mrCancel);
        EXPECT_EQ(Value(QStringLiteral("select \"Order Ref\" from \"Booking\"")),
                  answer == mrYes ? QStringLiteral("NEW") : QStringLiteral("OLD"));
    }
}

TEST_F(ClassicBookingWindowTest, ViewHistoryOpensTheBookingsAuditHistoryWhereTheInstallationHasIt)
{
    // Records each request as category and key instead of showing anything.
    struct THistory : IBookingAuditHistory
    {
        QStringList Shown;
        void ShowAuditHistory(const QString& ACategory, const QString& AKey) override
        {
            Shown << ACategory + u' ' + AKey;
        }
    } history;
    for (const bool registered : {false, true}) {
        // The registration is held for one round of the loop and is in place before the window is
        // built. The default value of the first round registers nothing.
        const TRegistration historyRegistration =
            registered ? TUIManagerRegistry::Register<IBookingAuditHistory>([&history] { return &history; })
                       : TRegistration();
        auto dm = Loaded();
        TfrmBooking window(dm.get());
        window.show();
        EXPECT_EQ(window.btnViewHistory->isEnabled(), registered);
        // Only the registered round clicks, which is why the history ends up with a single entry.
        if (registered)
            window.btnViewHistory->click();
    }
    EXPECT_EQ(history.Shown, QStringList{QStringLiteral("Booking B1")});
}

TEST_F(ClassicBookingWindowTest, TheCommandButtonsNeverScrollOutOfSight)
{
    auto dm = Loaded();
    TfrmBooking window(dm.get());
    window.show();
    auto* regions = window.findChild<QScrollArea*>(QStringLiteral("sbxBooking"));
    auto* commands = window.findChild<QScrollArea*>(QStringLiteral("sbxCommands"));
    ASSERT_TRUE(regions && commands);
    // The OK button has its place in the command area and not among the scrolled regions, so
    // scrolling through the booking cannot carry it away.
    EXPECT_FALSE(regions->widget()->isAncestorOf(window.btnOK));
    EXPECT_TRUE(commands->widget()->isAncestorOf(window.btnOK));
    // The window also has to fit the usable height of the screen, or its lower edge would be out
    // of reach.
    EXPECT_LE(window.height(), QGuiApplication::primaryScreen()->availableGeometry().height());
}

} // namespace

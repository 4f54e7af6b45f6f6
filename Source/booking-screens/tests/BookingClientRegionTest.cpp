/*
 * Drives the client part of the booking window through real widgets: the search edit, its menu,
 * contacts, the photo, additional drivers and the licence-check rule. The window tests follow one
 * path: SQL shapes the seeded booking B1, Loaded() yields a data module, a window is built on it,
 * and a key, click or direct call sets the code going. What comes back is read from the widgets,
 * the datasets, the messages caught by m_presenter, or a recording double that stands for the
 * client windows. Data must be changed before Loaded(), and loops build a new module and window
 * for each case so that no case sees the last one's state.
 */
#include "BookingScreensFixture.h"

#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/uBookingClientRegion.h"
#include "Source/booking-screens/uBookingScreens.h"
#include "Source/booking/IBookingClients.h"
#include "Source/booking/uBooking.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/PageControl.h"
#include "Source/organisation/UfrmContact.h"
#include "Source/booking-screens/IBookingPhotoViewer.h"
#include "memtable/kbmMemTable.h"

#include <QApplication>
#include <algorithm>
#include <functional>
#include <utility>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QLineEdit>

namespace {

// The client search answering with one client.
class TClients : public IBookingClients
{
public:
    // Returned by every search. A test clears it to act out a list that was closed without a
    // choice.
    QString Chosen = QStringLiteral("#C1");
    int Searches = 0;
    // Runs inside SelectClient, at the moment when the real list would be open, so a test can
    // raise events in the middle of a search.
    std::function<void()> WhileListShown;
    QString SelectClient(const QString&) override
    {
        // Counted before the hook runs, so a second search started from within the hook would show
        // up in the total.
        ++Searches;
        if (WhileListShown)
            WhileListShown();
        return Chosen;
    }
    bool EditClient(const QString&, const QString&, int, bool) override { return false; }
    QString NewPersonalClient(bool) override { return {}; }
    QString NewCompanyClient(bool) override { return {}; }
    QVariant GetClientSourceID(const QString&) override { return {}; }
    QVariant GetClientReferrerID(const QString&) override { return {}; }
    void ValidateHirerForCheckOut(const QString&, const QString&, bool& AChanged, bool, const QString&, int, int, bool,
                                  bool) override
    {
        // Written outright, so the outcome does not depend on what the caller had in the variable.
        AChanged = false;
    }
    bool ValidateAdditionalDriver(const QString&, const QString&, bool, int, bool, int) override { return true; }
    QStringList Details;
    // Keeps the request as one string, such as "B1 D1 mode 1", and returns false without opening
    // anything.
    bool ShowAdditionalDriver(const QString& ABookingNo, const QString& AAddDrvNo, int AMode) override
    {
        Details << QStringLiteral("%1 %2 mode %3").arg(ABookingNo, AAddDrvNo).arg(AMode);
        return false;
    }
    bool AssignAdditionalDrivers(const QString&, int, const QString&, bool) override { return false; }
    void RemoveAdditionalDriver(const QString&) override {}
    QStringList Standing;
    // The last part is empty for a driver who is not primary, which leaves a trailing space: "B1
    // #C3 primary" against "B1 #C3 ".
    void AddStandingDriver(const QString& ABookingNo, const QString& ADriverClientNo, bool APrimary) override
    {
        Standing << QStringLiteral("%1 %2 %3")
                        .arg(ABookingNo, ADriverClientNo, APrimary ? QStringLiteral("primary") : QString());
    }
};

class BookingClientRegionTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        // The factory hands out the address of a fixture member, so the registration must not
        // outlive the fixture.
        m_registrations.Add(TUIManagerRegistry::Register<IBookingClients>([this] { return &m_clients; }));
    }
    void TearDown() override
    {
        // Registrations go first, while m_clients still exists and before the base fixture takes
        // down its own part.
        m_registrations.Clear();
        BookingScreensTest::TearDown();
    }
    TClients m_clients;
};

TEST_F(BookingClientRegionTest, TheSearchPromptGoesAtTheFirstKey)
{
    // Without a client on the booking the edit has no name to show, which is when the prompt
    // appears.
    Exec(QStringLiteral("update \"Booking\" set \"Client No\" = null"));
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    ASSERT_EQ(window.edtClientName->text(), TBookingClientRegion::SearchPrompt);
    // sendEvent delivers the key before it returns, so the text can be checked at once. A result
    // of just "S" proves that the prompt was removed before the letter went in, and that the
    // letter itself was not lost.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, QStringLiteral("S"));
    QApplication::sendEvent(window.edtClientName, &key);
    EXPECT_EQ(window.edtClientName->text(), QStringLiteral("S"));
}

TEST_F(BookingClientRegionTest, EnterSearchesOnceThoughTheListTakesTheFocus)
{
    Exec(QStringLiteral("update \"Booking\" set \"Client No\" = null"));
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    window.edtClientName->setText(QStringLiteral("SMITH"));
    // The list is modal: the search edit loses the focus while it is shown.
    m_clients.Chosen.clear();
    // The flag lives in the lambda and lets the signal out on the first call only. If the search
    // did start again from that signal, an unguarded hook would call itself without end instead of
    // giving a count of 2.
    m_clients.WhileListShown = [&, left = false]() mutable {
        if (!std::exchange(left, true))
            Q_EMIT window.edtClientName->editingFinished();
    };
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window.edtClientName, &enter);
    // One search for the Enter key, although editingFinished was raised while that search was
    // still running.
    EXPECT_EQ(m_clients.Searches, 1);
    // Leaving the edit afterwards, still without a client, searches again.
    m_clients.WhileListShown = nullptr;
    // The block on repeated searches must end with the search it belongs to; if it stayed on, the
    // count would remain 1 here.
    Q_EMIT window.edtClientName->editingFinished();
    EXPECT_EQ(m_clients.Searches, 2);
}

TEST_F(BookingClientRegionTest, AClientsDiscountIsOfferedAndNoLeavesTheCharges)
{
    Exec(QStringLiteral("update \"Client\" set CLIENT_DISCOUNT_PERCENT = 10 where \"Client No\" = '#C1'"));
    // The discount takes its VAT rate from the booking's period.
    Exec(QStringLiteral("update \"Booking\" set VAT_PERIOD_ID = 'vp-2011'"));
    // Each answer starts from a booking without a RENTDISC charge, so a line found afterwards can
    // only come from this pass.
    for (const TModalResult answer : {mrNo, mrYes}) {
        Exec(QStringLiteral("delete from CHRGLINE where Item_Ref = 'RENTDISC'"));
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        m_presenter.Messages.clear();
        // Only the discount question gets the answer under test, recognised by how its text
        // starts; other messages are met with OK. The lambda refers to the loop variable, which is
        // why it is removed before the pass ends.
        m_presenter.OnMessage = [&](const TMessageRequest& ARequest) {
            return ARequest.Text.startsWith(u"Client has been") ? answer : mrOk;
        };
        try {
            window.ClientRegion()->SearchClient(QStringLiteral("Hirer"));
        } catch (const Exception&) {
            // The seeded booking has no tariff to price the discount from.
        }
        m_presenter.OnMessage = nullptr;
        // Stops the test before Messages[0] is read from an empty list.
        ASSERT_FALSE(m_presenter.Messages.isEmpty());
        EXPECT_EQ(m_presenter.Messages[0].Text,
                  QStringLiteral("Client has been assigned a rental discount of 10%. Would you like to apply this "
                                 "discount to this booking?"));
        // The charge line must be present after Yes and absent after No, so one comparison serves
        // both passes.
        EXPECT_EQ(dm->qryCHRGLINE()->Locate(QStringLiteral("Item_Ref"), QStringLiteral("RENTDISC")), answer == mrYes)
            << answer;
        // Checked after No only, because in the Yes pass pricing the discount may throw and cut
        // the search short.
        if (answer == mrNo)
            EXPECT_TRUE(window.btnNewPersonal->isEnabled()) << "new clients are offered after a search";
    }
}

TEST_F(BookingClientRegionTest, TheHirersDefaultDriversAreOfferedAfterTheSearch)
{
    // Asked says whether the question must appear, and Added whether a driver must then be handed
    // over. The third case would answer yes, so only the missing question can keep its driver out.
    const struct
    {
        const char* Name;
        int DefaultDriver;
        TModalResult Answer;
        bool Asked;
        bool Added;
    } cases[] = {{"yes adds them", -1, mrYes, true, true},
                 {"no adds none", -1, mrNo, true, false},
                 {"a standing driver that is no default is not offered", 0, mrYes, false, false}};
    // Inserted once, ahead of the loop, since the driver row of each case refers to #C3.
    Exec(QStringLiteral(
        "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#C3', 'Driver', 'P')"));
    for (const auto& c : cases) {
        // The row is written again for each case because DEFAULT_DRIVER differs: -1 marks a
        // default driver, 0 one that is not.
        Exec(QStringLiteral("delete from CLIENT_ADDITIONAL_DRIVERS"));
        Exec(
            QStringLiteral(
                "insert into CLIENT_ADDITIONAL_DRIVERS (CLIENT_ADDITIONAL_DRIVERS_ID, CLIENT_ID, ADD_DRIVER_CLIENT_ID, "
                "DEFAULT_DRIVER, PRIMARY_DRIVER) values ('cad1', '#C1', '#C3', %1, 0)")
                .arg(c.DefaultDriver));
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        // The double belongs to the fixture and outlives the pass, so drivers recorded by the case
        // before must be cleared.
        m_clients.Standing.clear();
        m_presenter.Messages.clear();
        m_presenter.OnMessage = [&](const TMessageRequest& ARequest) {
            return ARequest.Text == TBookingClientRegion::DefaultDriversQuestion ? c.Answer : mrOk;
        };
        try {
            window.ClientRegion()->SearchClient(QStringLiteral("Hirer"));
        } catch (const Exception&) {
            // The seeded booking has no tariff to price the new drivers from.
        }
        m_presenter.OnMessage = nullptr;
        // Looks through all the messages, as the question need not be the first or the last one
        // shown.
        const bool asked =
            std::any_of(m_presenter.Messages.begin(), m_presenter.Messages.end(), [](const TMessageRequest& AMessage) {
                return AMessage.Text == TBookingClientRegion::DefaultDriversQuestion;
            });
        EXPECT_EQ(asked, c.Asked) << c.Name;
        // The booking has no driver yet, so the one default driver becomes its primary.
        EXPECT_EQ(m_clients.Standing, c.Added ? QStringList{QStringLiteral("B1 #C3 primary")} : QStringList())
            << c.Name;
    }
}

TEST_F(BookingClientRegionTest, ContactsAreAddedToThisBookingEditedAndDeleted)
{
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    TBookingClientRegion* region = window.ClientRegion();
    // Editing with no contacts opens nothing.
    region->EditContact();
    EXPECT_TRUE(m_presenter.Forms.isEmpty());
    // Prepares what happens when the contact form next opens: a name is typed, then OK or Cancel
    // is clicked. The values are captured by copy because the handler runs after this call has
    // returned.
    const auto typing = [this](const QString& AName, bool AKeep) {
        m_presenter.OnForm = [AName, AKeep](TForm& AForm) {
            // The cast is unchecked, so no other kind of form may open while this handler is
            // installed.
            auto& form = static_cast<TfrmContact&>(AForm);
            form.edtName->setText(AName);
            // QLineEdit emits textEdited for user input but not for setText, so the signal is
            // raised by hand to make the name count as typed.
            form.edtName->textEdited(AName);
            (AKeep ? form.btnOK : form.btnCancel)->click();
            // The same result is returned for both outcomes, so it is the clicked button that
            // tells keeping from cancelling.
            return mrNone;
        };
    };
    typing(QStringLiteral("Kept"), false);
    region->AddContact();
    TDataSet* contacts = dm->qBookingContacts();
    EXPECT_EQ(contacts->RecordCount(), 0) << "a cancelled new contact is not added";
    typing(QStringLiteral("Pat Companion"), true);
    window.ClientRegion()->btnAddContact->click();
    // The field checks below read the current record, so they make sense only once there is one.
    ASSERT_EQ(contacts->RecordCount(), 1);
    EXPECT_EQ(contacts->FieldByName(QStringLiteral("CONTACT_NAME"))->AsString(), QStringLiteral("Pat Companion"));
    // The handler fills in the name alone; the booking number and the contact's ID must come from
    // the code that adds the record.
    EXPECT_EQ(contacts->FieldByName(QStringLiteral("BOOKING_NO"))->AsString(), QStringLiteral("B1"));
    EXPECT_FALSE(contacts->FieldByName(QStringLiteral("BOOKING_CONTACT_ID"))->AsString().isEmpty());
    typing(QStringLiteral("Pat Renamed"), true);
    window.ClientRegion()->btnEditContact->click();
    EXPECT_EQ(contacts->FieldByName(QStringLiteral("CONTACT_NAME"))->AsString(), QStringLiteral("Pat Renamed"));
    window.ClientRegion()->btnDeleteContact->click();
    EXPECT_EQ(contacts->RecordCount(), 0);
}

// The photo viewer of the client windows, recording what it was asked to show.
class TPhotoViewer : public IBookingPhotoViewer
{
public:
    QList<QByteArray> Shown;
    // Copies the bytes from the dataset's current record during the call, so the check still works
    // after the table has changed.
    void ShowPhoto(TDataSet* APhoto) override { Shown << APhoto->FieldByName(QStringLiteral("Mug Shot"))->AsBytes(); }
};

TEST_F(BookingClientRegionTest, ADoubleClickOnThePhotoShowsItLarger)
{
    // Any bytes will do, since the test only compares what arrives at the viewer with what was
    // stored.
    const QByteArray picture("not really a picture");
    const struct
    {
        const char* Name;
        bool Photo;
        bool Viewer;
        bool Shown;
        // The last message expected; empty means that no message may appear.
        const char* Message;
    } cases[] = {{"a photo", true, true, true, ""},
                 {"no photo shows nothing", false, true, false, ""},
                 {"no viewer says so", true, false, false, "The photo viewer is not available"}};
    for (const auto& c : cases) {
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        // Declared before its registration, so it is still there for as long as the registry can
        // hand it out.
        TPhotoViewer viewer;
        // An empty registration leaves the viewer interface unserved, which is the case that must
        // end in a message.
        TRegistration bookingPhotoViewerRegistration =
            c.Viewer ? TUIManagerRegistry::Register<IBookingPhotoViewer>([&viewer] { return &viewer; })
                     : TRegistration();
        TkbmMemTable* photo = dm->memClientPhoto();
        // The table is closed while its fields are redefined, and opening it again puts the two
        // new columns in force.
        photo->Close();
        photo->FieldDefs().Clear();
        photo->FieldDefs().Add(QStringLiteral("CLIENTNO"), ftString, 10);
        photo->FieldDefs().Add(QStringLiteral("Mug Shot"), ftBlob);
        photo->Open();
        // Without a photo the table is still open but has no record, so the double click meets an
        // empty dataset and not a closed one.
        if (c.Photo)
            photo->AppendRecord({QStringLiteral("#C1"), picture});
        m_presenter.Messages.clear();
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(window.ClientRegion()->cxDBImage1, &click);
        bookingPhotoViewerRegistration.Reset();
        EXPECT_EQ(viewer.Shown, c.Shown ? QList<QByteArray>{picture} : QList<QByteArray>()) << c.Name;
        EXPECT_EQ(m_presenter.Messages.isEmpty() ? QString() : m_presenter.Messages.last().Text,
                  QString::fromLatin1(c.Message))
            << c.Name;
    }
}

TEST_F(BookingClientRegionTest, SearchByPutsTheSearchSyntaxAroundTheTypedText)
{
    Exec(QStringLiteral("update \"Booking\" set \"Client No\" = null"));
    // A null Typed leaves the prompt in the edit, and choosing "Licence No" must then give "'"
    // alone, with no prompt text. "C10" gains its "#", "SMITH" its closing "!", while "#C10" stays
    // as it is and does not become "##C10".
    const struct
    {
        const char* Item;
        const char* Typed;
        const char* Text;
    } cases[] = {{"Licence No", nullptr, "'"},
                 {"Account No", "C10", "#C10"},
                 {"Surname  / Forename", "SMITH", "SMITH!"},
                 {"Account No", "#C10", "#C10"}};
    for (const auto& c : cases) {
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        TBookingClientRegion* region = window.ClientRegion();
        if (c.Typed)
            window.edtClientName->setText(QString::fromLatin1(c.Typed));
        QMenu* searchBy = nullptr;
        // The submenu is found by being the one action that carries a menu, not by its caption.
        for (QAction* a : region->mnClient->actions())
            if (a->menu())
                searchBy = a->menu();
        ASSERT_TRUE(searchBy);
        // Captions are compared exactly, including the two spaces in "Surname  / Forename". One
        // that matches nothing triggers nothing.
        for (QAction* a : searchBy->actions())
            if (a->text() == QLatin1String(c.Item))
                a->trigger();
        EXPECT_EQ(window.edtClientName->text(), QString::fromLatin1(c.Text)) << c.Item;
    }
}

TEST_F(BookingClientRegionTest, ADoubleClickOnADriverOpensItsDetailsAsTheButtonDoes)
{
    Exec(
        QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Name2\", \"Client Type\") values ('#C2', "
                       "'Driver', 'Dee', 'P')"));
    // Gives the grid its single row; D1 is the driver number that both routes must pass on.
    Exec(QStringLiteral(
        "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values ('D1', 'B1', '#C2')"));
    auto dm = Loaded();
    TfrmBookingNew window(dm.get(), false);
    window.show();
    // The drivers' page is made the active one before its grid is used.
    window.pgeMisc->SetActivePage(window.tsAdditionalDrivers);
    window.grdDrivers->RecordDoubleClicked(0);
    window.ClientRegion()->btnDriverDetails->click();
    // Two equal entries show that the double click and the button each made one request, with the
    // same booking, driver and mode.
    EXPECT_EQ(m_clients.Details, (QStringList{QStringLiteral("B1 D1 mode 1"), QStringLiteral("B1 D1 mode 1")}));
}

TEST_F(BookingClientRegionTest, MoneyTakenOrARentalNumberLocksTheClient)
{
    // The updates build on one another, as the row is not reset between cases. The first clears
    // all three columns, the second sets the deposit to 50, and the third must put it back to 0 so
    // that the rental number alone does the locking.
    const struct
    {
        const char* Update;
        bool Open;
    } cases[] = {{"\"Total Deposit\" = 0, \"Total Payment\" = 0, \"Rental No\" = null", true},
                 {"\"Total Deposit\" = 50", false},
                 {"\"Total Deposit\" = 0, \"Rental No\" = 'RA-1'", false}};
    for (const auto& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set %1").arg(QString::fromLatin1(c.Update)));
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        // The edit counts as open only if it is both enabled and writable, so either way of
        // locking it is accepted.
        EXPECT_EQ(!window.edtClientName->isReadOnly() && window.edtClientName->isEnabled(), c.Open) << c.Update;
        // The lock covers the choice of client only: details and licence check stay available in
        // each case.
        EXPECT_TRUE(window.btnClientDetails->isEnabled() && window.btnCheckLicence->isEnabled()) << c.Update;
        EXPECT_FALSE(window.dedLicenceChecked->isEnabled());
    }
}

TEST_F(BookingClientRegionTest, TheInvoicedSplitThirdPartyCannotBeUnassigned)
{
    Exec(
        QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Name2\", \"Client Type\") values ('#C2', "
                       "'Payer', 'Pat', 'P')"));
    Exec(QStringLiteral(
        "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values ('D1', 'B1', '#C2')"));
    // Makes #C2, the client behind driver D1, the third party of the split bill.
    Exec(QStringLiteral(
        "insert into split_billing_booking_configuration (BOOKING_ID, SPLIT_BILL_BOOKING, THIRD_PARTY_ID) "
        "values ('B1', -1, '#C2')"));
    // With the invoice made out to the hirer #C1 the driver may go; with it made out to the third
    // party #C2 the request must be refused.
    const struct
    {
        const char* Invoiced;
        bool Refused;
    } cases[] = {{"#C1", false}, {"#C2", true}};
    for (const auto& c : cases) {
        Exec(QStringLiteral("delete from \"Invoice Header\""));
        Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"BookingNo\", \"InvoiceNo\", \"ClientNo\") "
                            "values ('I1', 'B1', 'S1', '%1')")
                 .arg(QString::fromLatin1(c.Invoiced)));
        auto dm = Loaded();
        TfrmBookingNew window(dm.get(), false);
        window.show();
        // UnassignDriver takes no argument, so the driver list is opened first to give it a driver
        // to work on.
        dm->OpenAdditionalDriverList(true);
        m_presenter.Messages.clear();
        m_presenter.Answers = {mrNo};
        // Stays empty unless an exception arrives, so it can be compared with an empty string in
        // the case that is allowed.
        QString refusal;
        try {
            window.ClientRegion()->UnassignDriver();
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        m_presenter.Answers.clear();
        EXPECT_EQ(refusal, c.Refused ? TBookingClientRegion::ThirdPartyDriverRefusal : QString()) << c.Invoiced;
        // Otherwise the user is asked, and No keeps the driver.
        EXPECT_EQ(LastMessage(), c.Refused ? QString() : QStringLiteral("Are you sure you wish to unassign Pat Payer?"))
            << c.Invoiced;
        // The row survives both passes, once through the refusal and once through the answer No.
        // The second pass also needs it.
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Additional Driver\"")), QStringLiteral("1"));
    }
}

// Needs no fixture, because the rule works only on the two times it is given.
TEST(BookingLicenceCheckTest, ACheckStaysValidForFifteenDays)
{
    const TDateTime now(60000.5);
    // Day 15 itself already counts as expired: with now at 60000.5, a check made at 59985.6 (14.9
    // days ago) still holds, and one made at 59985.5 (exactly 15) does not. Both sides of the
    // limit are tested, so fractions of a day must not be rounded away.
    const std::pair<double, bool> cases[] = {
        {60000.5 - 14, false}, {60000.5 - 14.9, false}, {60000.5 - 15, true}, {60000.5 - 400, true}};
    for (const auto& [checked, expired] : cases)
        EXPECT_EQ(TBookingClientRegion::LicenceCheckExpired(TDateTime(checked), now), expired) << checked;
}

} // namespace

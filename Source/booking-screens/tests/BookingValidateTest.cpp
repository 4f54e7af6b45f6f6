/*
 * Checks the window that has a user accept or reject a booking's conflicts at check-out or on
 * extension. In the new style the conflicts are rows of a list and each tick is put to a rights
 * check; in the old style they are sections with a tick of their own. The tests fill a list or the
 * texts, prepare the form, tick items and trigger OK, then read the modal result. The rights check
 * is a shared hook, which the fixture saves and puts back.
 */
#include "BookingScreensFixture.h"

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Source/booking-screens/UfrmBookingValidate.h"
#include "Source/booking-screens/uBookingValidationDialog.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/LayoutGroups.h"

#include <QAction>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QScopeGuard>

namespace {

const QString Checked = QStringLiteral("BOOKING_VALIDATE_CHECKOUT_CHECKED");

// Makes an open list whose rows start unticked, each with its message and the item the rights
// check is asked about. The caller owns the list, and the form's inputs take a plain pointer to
// it, so it must outlive the form.
std::unique_ptr<TkbmMemTable> ValidationList(const QList<std::pair<const char*, const char*>>& ARows)
{
    auto list = std::make_unique<TkbmMemTable>();
    list->FieldDefs().Add(QStringLiteral("BOOKING_VALIDATE_CHECKOUT_MESSAGE"), ftString, 200);
    list->FieldDefs().Add(Checked, ftBoolean);
    list->FieldDefs().Add(QStringLiteral("BOOKING_VALIDATE_CHECKOUT_SECURITY_CAPTION"), ftString, 50);
    list->Open();
    for (const auto& [message, item] : ARows)
        list->AppendRecord({QString::fromLatin1(message), false, QString::fromLatin1(item)});
    return list;
}

class BookingValidateTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        m_registrations.Add(TUIManagerRegistry::Register<IBookingValidationDialog>(
            [] { return TBookingValidationDialog::GetInstance(); }));
        // RightsCheck gives a reference to the hook itself, so a copy is kept before a test
        // assigns its own.
        m_savedCheck = TfrmBookingValidate::RightsCheck();
    }
    void TearDown() override
    {
        // A test's hook captures that test's local variables by reference and must not stay in
        // place once the test has ended.
        TfrmBookingValidate::RightsCheck() = m_savedCheck;
        m_registrations.Clear();
        BookingScreensTest::TearDown();
    }
    // Ticks the row through the grid's own path: the tick is written and posted at once.
    static void Tick(TfrmBookingValidate& AForm, TDataSet* AList, int ARow)
    {
        // ARow counts from zero and record numbers from one, so row 0 is record 1.
        AList->SetRecNo(ARow + 1);
        AList->Edit();
        AList->FieldByName(Checked)->SetAsBoolean(true);
        AList->Post();
        (void)AForm;
    }
    TfrmBookingValidate::TRightsCheck m_savedCheck;
};

TEST_F(BookingValidateTest, WithNothingInConflictTheWindowShowsOnlyWhenTheSettingAsksForIt)
{
    // Nothing else is due on the seeded vehicle in the period.
    Exec(QStringLiteral("update \"Vehicle\" set \"Exit Date\" = null where \"Registration No\" = 'DM24 ABC'"));
    auto dm = Loaded();
    int shown = 0;
    // Plays the user: it counts the window, expects the three sections to be ticked already
    // because nothing is in conflict, and presses OK.
    m_presenter.OnForm = [&](TForm& AForm) {
        ++shown;
        auto& form = dynamic_cast<TfrmBookingValidate&>(AForm);
        EXPECT_TRUE(form.chkConflictingBookings->isChecked() && form.chkExitDetails->isChecked()
                    && form.chkServices->isChecked());
        form.acOK->trigger();
        return mrNone;
    };
    // With the setting on, the check passes without a window; with it off, the window appears
    // once.
    for (const bool dontDisplay : {true, false}) {
        SetBool("BOOKING_DONT_DISPLAY_MOT_IF_ALL_OK", dontDisplay);
        shown = 0;
        // The period runs from 09:00 on day 60000 (.375 of a day) to 16:48 on day 60030 (.7 of a
        // day). A check that passes must not throw.
        EXPECT_NO_THROW(TBookingUIManager::GetInstance()->CheckConflictingBookings(
            QStringLiteral("B1"), QStringLiteral("DM24 ABC"), TDateTime(60000.375), TDateTime(60030.7), dm->Vehicle(),
            false));
        EXPECT_EQ(shown, dontDisplay ? 0 : 1) << dontDisplay;
    }
    // Read after the second pass, which is the one that adds a form to the list.
    EXPECT_EQ(m_presenter.Forms.last(), QStringLiteral("BookingValidateCheckOut"));
}

TEST_F(BookingValidateTest, ATickStaysOnlyWhereTheRightAllowsItAndOkAsksAboutWhatIsLeft)
{
    SetBool("BOOKING_USE_NEW_STYLE_BOOKING_VALIDATION", true);
    auto list = ValidationList({{"The M.O.T. Due Date (01/02/2030) conflicts with this booking", "MOT Due Date"},
                                {"The Road Tax (01/03/2030) conflicts with this booking", "Road Tax"}});
    QStringList asked;
    QString refusal = QStringLiteral("You do not have permission!");
    // Notes each question as item and booking number, then allows everything except Road Tax. It
    // captures the refusal text by reference, so emptying that text later turns the exception into
    // a plain false.
    TfrmBookingValidate::RightsCheck() = [&](const QString& AItem, const QString&, const QString& ABookingNo) -> bool {
        asked << AItem + u' ' + ABookingNo;
        if (AItem.endsWith(u"Road Tax")) {
            if (refusal.isEmpty())
                return false;
            throw EQVException(refusal);
        }
        return true;
    };
    // The same rules are checked on the check-out form and on the extension form.
    for (const bool extension : {false, true}) {
        // Both passes share one list, so the ticks left by the first are taken off before the
        // second.
        list->First();
        while (!list->Eof()) {
            list->Edit();
            list->FieldByName(Checked)->SetAsBoolean(false);
            list->Post();
            list->Next();
        }
        asked.clear();
        m_presenter.Messages.clear();
        TfrmBookingValidate::TInputs inputs;
        inputs.ValidationList = list.get();
        inputs.BookingNo = QStringLiteral("B1");
        auto form = TfrmBookingValidate::CreateValidation(extension, inputs);
        form->Prepare();
        form->show();
        // In the new style the list takes the place of the three old sections.
        EXPECT_TRUE(form->lcgConflicting->isHidden() && form->lcgExit->isHidden() && form->lcgServices->isHidden());
        // Each acceptance tick is captioned with what it accepts.
        EXPECT_EQ(form->chkConflictingBookings->text(), QStringLiteral("Conflicting Bookings"));
        EXPECT_EQ(form->chkExitDetails->text(), QStringLiteral("Vehicle Exit Details"));
        EXPECT_EQ(form->chkServices->text(), QStringLiteral("Vehicle Services, MOTs, Tax && Inspections"));
        EXPECT_EQ(form->chkFutureBookings->text(), QStringLiteral("Disassociate Future Bookings"));
        Tick(*form, list.get(), 0);
        Tick(*form, list.get(), 1);
        const QString name =
            extension ? QStringLiteral("frmBookingValidateExtend") : QStringLiteral("BookingValidateCheckOut");
        // The item asked for is the form's name, a point and the caption of the row, such as
        // "BookingValidateCheckOut.Road Tax", so the two forms can carry separate rights.
        EXPECT_EQ(asked,
                  QStringList({name + QStringLiteral(".MOT Due Date B1"), name + QStringLiteral(".Road Tax B1")}));
        list->SetRecNo(1);
        EXPECT_TRUE(list->FieldByName(Checked)->AsBoolean());
        list->SetRecNo(2);
        EXPECT_FALSE(list->FieldByName(Checked)->AsBoolean()) << "the refused tick went back";
        // The text of the exception reaches the user as a single message, and the allowed tick
        // adds none.
        ASSERT_EQ(m_presenter.Messages.size(), 1);
        EXPECT_EQ(m_presenter.Messages[0].Text, QStringLiteral("You do not have permission!"));

        // OK asks about the row left unticked; No keeps the window open.
        m_presenter.Messages.clear();
        // The question is whether to cancel, so No returns to the window and leaves the modal
        // result at mrNone.
        m_presenter.Answers = {mrNo};
        form->acOK->trigger();
        ASSERT_EQ(m_presenter.Messages.size(), 1);
        EXPECT_EQ(m_presenter.Messages[0].Text,
                  QStringLiteral(
                      "The Road Tax (01/03/2030) conflicts with this booking\r\n\r\nAre you sure you wish to cancel?"));
        EXPECT_EQ(form->ModalResult(), mrNone);
        // Yes agrees to cancel, so the window ends with mrCancel although OK was pressed.
        m_presenter.Answers = {mrYes};
        form->acOK->trigger();
        EXPECT_EQ(form->ModalResult(), mrCancel);
    }
    // Any other refusal is silent.
    refusal.clear();
    m_presenter.Messages.clear();
    TfrmBookingValidate::TInputs inputs;
    inputs.ValidationList = list.get();
    TBookingValidateCheckOut form(inputs);
    form.Prepare();
    Tick(form, list.get(), 1);
    list->SetRecNo(2);
    // The tick is still taken back; only the message is missing.
    EXPECT_FALSE(list->FieldByName(Checked)->AsBoolean());
    EXPECT_TRUE(m_presenter.Messages.isEmpty());
}

TEST_F(BookingValidateTest, ConflictingBookingsAreARowOfTheNewListOrATickOfTheirOwnSection)
{
    // Another booking on the same vehicle over the same days.
    Exec(
        QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Required CO Date\", "
                       "\"Required CI Date\") "
                       "values ('B2', 'BOOKING', '#C1', 60001, 60003)"));
    Exec(QStringLiteral(
        "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", \"PUDate\", "
        "\"ReturnDate\", \"PUTime\", \"ReturnTime\") values ('V2', 'B2', 1, 'BOOKING', 'DM24 ABC', 60001, 60003, "
        "'09:00:00', '17:00:00')"));
    auto dm = Loaded();
    // The end of the period is passed before its start. B2 on days 60001 to 60003 lies inside it.
    dm->OpenConflictingBookings(QStringLiteral("DM24 ABC"), TDateTime(60030.7), TDateTime(60000.375));
    ASSERT_EQ(dm->qConflictingBookings()->RecordCount(), 1);

    SetBool("BOOKING_USE_NEW_STYLE_BOOKING_VALIDATION", true);
    // Starts empty, so the one row found after Prepare is the row the form added itself.
    auto list = ValidationList({});
    TfrmBookingValidate::TInputs inputs;
    inputs.ValidationList = list.get();
    inputs.ConflictingBookings = dm->qConflictingBookings();
    inputs.BookingNo = QStringLiteral("B1");
    {
        // Held in a block of its own, so this form is gone before the inputs are changed for the
        // next one.
        TBookingValidateCheckOut form(inputs);
        form.Prepare();
        ASSERT_EQ(list->RecordCount(), 1);
        EXPECT_EQ(list->FieldByName(QStringLiteral("BOOKING_VALIDATE_CHECKOUT_MESSAGE"))->AsString(),
                  QStringLiteral("There are 1 conflicting bookings"));
        EXPECT_EQ(list->FieldByName(QStringLiteral("BOOKING_VALIDATE_CHECKOUT_SECURITY_CAPTION"))->AsString(),
                  QStringLiteral("New Conflicting Bookings"));
    }

    SetBool("BOOKING_USE_NEW_STYLE_BOOKING_VALIDATION", false);
    // Without a list the form works from the conflicting bookings and the two texts below.
    inputs.ValidationList = nullptr;
    inputs.ExitText = QStringLiteral("The vehicle passes its exit date of 01/02/2030 before check-in");
    // Items are separated by commas, and quotes keep an item that contains commas whole. The memo
    // below therefore shows two lines, not four.
    inputs.ServicesText = QStringLiteral("\"Service 01/02/2030, or at 9,000 miles\",MOT 02/02/2030");
    TBookingValidateCheckOut form(inputs);
    form.Prepare();
    form.show();
    EXPECT_FALSE(form.grdValidation->isVisible());
    EXPECT_FALSE(form.chkConflictingBookings->isChecked());
    EXPECT_TRUE(form.chkConflictingBookings->isEnabled());
    EXPECT_TRUE(form.grdConflicting->isVisible());
    // The tick for future bookings is set and locked, so the user cannot change it here.
    EXPECT_TRUE(form.chkFutureBookings->isChecked() && !form.chkFutureBookings->isEnabled());
    EXPECT_EQ(form.mmServices->toPlainText(), QStringLiteral("Service 01/02/2030, or at 9,000 miles\nMOT 02/02/2030"));
    // Puts the unaccepted sections one after another; the services appear as the text was passed
    // in, quotes included, and not as the memo's lines.
    EXPECT_EQ(form.Unaccepted(), inputs.ExitText + QStringLiteral("\r\n") + inputs.ServicesText
                                     + QStringLiteral("\r\nCancelled due to Conflicting Bookings."));
    // Once all three sections are accepted, OK closes the form with mrOk.
    for (QCheckBox* tick : {form.chkConflictingBookings, form.chkExitDetails, form.chkServices})
        tick->setChecked(true);
    form.acOK->trigger();
    EXPECT_EQ(form.ModalResult(), mrOk);
}

} // namespace

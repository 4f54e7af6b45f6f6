/*
 * Drives the small modal dialogs of the booking screens through the presenter's OnForm handler,
 * which receives the form about to be shown, checks its content and clicks a button. The code
 * under test then returns its answer as it would to a user, and the test compares that answer, the
 * recorded forms and messages, and in places the stored rows. Handlers mostly return mrNone, so
 * the outcome comes from what the click left on the window. The last test shows two dialogs
 * directly and saves pictures of them.
 */
#include "BookingScreensFixture.h"
#include "NoUsersRightsModule.h"

#include "ClientCommon/uGlobalCC.h"
#include "Source/booking-screens/UfrmAssignRANumberDlg.h"
#include "Source/booking-screens/UfrmChooseRA.h"
#include "Source/booking-screens/UfrmConfirmBookingDlg.h"
#include "Source/booking-screens/UfrmViewBookingNote.h"
#include "Source/booking-screens/ufrmConflictingBookings.h"
#include "Source/booking-screens/ufrmOperatorLicenceWarning.h"
#include "Source/booking-screens/ufrmRAChoice.h"
#include "Source/controls/uQuorvelButton.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QScopeGuard>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using SmallBookingDialogsTest = BookingScreensTest;
using TChoice = IBookingScreens::TBookingDocumentChoice;

// Turns the choice into text so that one comparison covers the set flags and also the ones that
// must stay off. The names come out in the order of the table below, whatever button was pressed,
// so expected strings must follow it: btnAll gives "agreement, driver form, changeovers, green
// card". With no flag set the result is empty.
QString Flags(const TChoice& AChoice)
{
    QStringList set;
    const std::pair<bool, const char*> flags[] = {{AChoice.RentalAgreement, "agreement"},
                                                  {AChoice.AdditionalDriverForm, "driver form"},
                                                  {AChoice.ChangeoversExtensions, "changeovers"},
                                                  {AChoice.Quote, "quote"},
                                                  {AChoice.GreenCard, "green card"},
                                                  {AChoice.BookingPayments, "payments"},
                                                  {AChoice.CheckSheet, "check sheet"},
                                                  {AChoice.GenerateRANo, "RA no"}};
    for (const auto& [on, name] : flags)
        if (on)
            set << QString::fromLatin1(name);
    return set.join(QStringLiteral(", "));
}

TEST_F(SmallBookingDialogsTest, TheDocumentChooserSetsTheFlagsOfItsButtons)
{
    const struct
    {
        const char* Button;
        // Passed to the chooser. Generating an RA number is enabled only when the booking has
        // none, so the btnGenerateRANo case must have false here.
        bool HasRentalNo;
        const char* Flags;
    } cases[] = {
        {"btnRentalAgreement", true, "agreement"},
        {"btnAll", false, "agreement, driver form, changeovers, green card"},
        {"btnQuote", true, "quote"},
        {"btnBookingPayments", true, "payments"},
        {"btnPrintCheckSheet", true, "check sheet"},
        {"btnGenerateRANo", false, "RA no"},
        {"btnClose", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button);
        m_presenter.OnForm = [&](TForm& AForm) {
            auto& window = static_cast<TfrmChooseRA&>(AForm);
            EXPECT_EQ(window.windowTitle(), QStringLiteral("Choose"));
            EXPECT_EQ(window.btnGenerateRANo->isEnabled(), !c.HasRentalNo);
            AForm.findChild<TQuorvelButton*>(QString::fromLatin1(c.Button))->click();
            return mrNone;
        };
        // A fresh choice per case keeps flags of an earlier button from showing up in a later one.
        TChoice choice;
        // The function returns true when a document was chosen. For btnClose the expected text is
        // empty, so the test wants false and no flags.
        EXPECT_EQ(ChooseBookingDocuments(nullptr, c.HasRentalNo, choice), *c.Flags != '\0');
        EXPECT_EQ(Flags(choice), QString::fromLatin1(c.Flags));
    }
}

TEST_F(SmallBookingDialogsTest, TheLayoutChoiceOffersTheFirstLayoutByDescriptionAndCancelGivesNoFile)
{
    auto layouts = std::make_unique<TkbmMemTable>();
    layouts->FieldDefs().Add(QStringLiteral("RENTAL_AGREEMENT_DESCRIPTION"), ftString, 50);
    layouts->FieldDefs().Add(QStringLiteral("RENTAL_AGREEMENT_FILENAME"), ftString, 50);
    layouts->Open();
    // The van layout is added first although it sorts after "Standard agreement". Getting
    // standard.rav on OK therefore proves that the first layout by description is offered, not the
    // first one added.
    layouts->AppendRecord({QStringLiteral("Van agreement"), QStringLiteral("van.rav")});
    layouts->AppendRecord({QStringLiteral("Standard agreement"), QStringLiteral("standard.rav")});
    for (const auto& [button, file] : {std::pair{"btnOK", "standard.rav"}, std::pair{"btnCancel", ""}}) {
        SCOPED_TRACE(button);
        // The init capture makes a plain variable of the structured binding, which a lambda cannot
        // capture directly before C++20.
        m_presenter.OnForm = [button = button](TForm& AForm) {
            EXPECT_EQ(AForm.windowTitle(), QStringLiteral("RA Choice"));
            AForm.findChild<TQuorvelButton*>(QString::fromLatin1(button))->click();
            return mrNone;
        };
        EXPECT_EQ(ChooseRentalAgreementLayout(layouts.get()), QString::fromLatin1(file));
    }
    // With no layouts there is nothing to ask: the file name is empty and no window may appear.
    // The form list is cleared first because the two passes above have already added to it.
    layouts->EmptyTable();
    m_presenter.Forms.clear();
    EXPECT_EQ(ChooseRentalAgreementLayout(layouts.get()), QString());
    EXPECT_TRUE(m_presenter.Forms.isEmpty());
}

TEST_F(SmallBookingDialogsTest, TheCreditLimitQuestionsShowTheirTextAndAnswerYesOrNo)
{
    const QString ra = QStringLiteral("Do you want to assign an RA number to this over credit limit booking?");
    const struct
    {
        const char* Name;
        // Selects the dialog under test: true calls ShowConfirmBookingDialog, false
        // ShowAssignRANumberDialog.
        bool Confirm;
        QString Text;
        TModalResult Pressed; // mrNone: the window is closed without an answer
        // Differs from Text only when Text is empty: the confirm dialog then falls back to
        // DefaultText.
        QString Shown;
        // 6 goes with Yes and 7 with No. Closing the window also has to give 7, so an unanswered
        // question never counts as consent.
        int Result;
        bool YesDefault;
    } cases[] = {
        {"confirm, own text, Yes", true, QStringLiteral("Over the limit: go on?"), mrYes,
         QStringLiteral("Over the limit: go on?"), 6, true},
        {"confirm, no text, No", true, QString(), mrNo, TfrmCreditLimitQuestion::DefaultText, 7, true},
        {"confirm closed", true, QString(), mrNone, TfrmCreditLimitQuestion::DefaultText, 7, true},
        {"RA number, Yes", false, ra, mrYes, ra, 6, false},
        {"RA number, No", false, ra, mrNo, ra, 7, false},
        {"RA number closed", false, ra, mrNone, ra, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_presenter.OnForm = [&](TForm& AForm) {
            // Both dialogs are reached through this shared class, so one handler serves all the
            // cases.
            auto& window = static_cast<TfrmCreditLimitQuestion&>(AForm);
            EXPECT_EQ(window.windowTitle(),
                      c.Confirm ? QStringLiteral("Confirm Booking Dialog") : QStringLiteral("Assign RA Number Dialog"));
            EXPECT_EQ(window.memMessage->toPlainText(), c.Shown);
            EXPECT_TRUE(window.memMessage->isReadOnly());
            EXPECT_EQ(window.btnYes->isDefault(), c.YesDefault);
            // Closing without an answer is played by returning mrCancel and touching neither
            // button.
            if (c.Pressed == mrNone)
                return mrCancel;
            (c.Pressed == mrYes ? window.btnYes : window.btnNo)->click();
            return mrNone;
        };
        EXPECT_EQ(c.Confirm ? ShowConfirmBookingDialog(c.Text) : ShowAssignRANumberDialog(c.Text), c.Result);
    }
}

TEST_F(SmallBookingDialogsTest, ConflictingBookingsGoOnOnlyOnOk)
{
    Exec(
        QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Name2\", \"Client Type\") values ('#C2', "
                       "'Other', 'Olga', 'P')"));
    Exec(
        QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Required CO Date\", "
                       "\"Required CO Time\", "
                       "\"Required CI Date\", \"Required CI Time\", \"InvoiceSite\") values ('B2', 'BOOKING', '#C2', "
                       "60010, '09:00', 60012, '09:00', 'HQ')"));
    // B2 takes the same registration as B1 from day 60010 to day 60012. The period 60009 to 60011
    // asked for below overlaps it, while 60020 to 60022 starts after its return.
    Exec(
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                       "\"RegistrationNo\", \"PUDate\", \"PUTime\", "
                       "\"ReturnDate\", \"ReturnTime\", \"PUSite\", \"Lock Allocated Reg No\", VOR) "
                       "values ('W2', 'B2', 1, 'BOOKING', 'DM24 ABC', 60010, '09:00', 60012, '09:00', 'HQ', -1, 0)"));
    auto booking = Loaded();
    // An empty refusal means that CheckConflictingBookings returned normally; Cancel has to stop
    // the caller with the text given here.
    for (const auto& [button, refusal] :
         {std::pair{"btnOK", ""}, std::pair{"btnCancel", "Aborted due to conflicting bookings!"}}) {
        SCOPED_TRACE(button);
        m_presenter.Forms.clear();
        m_presenter.OnForm = [button = button](TForm& AForm) {
            auto& window = static_cast<TfrmConflictingBookings&>(AForm);
            EXPECT_EQ(window.windowTitle(), QStringLiteral("Conflicting Bookings"));
            EXPECT_EQ(window.SecurityData()->Topic, QStringLiteral("Booking/Conflicting"));
            // The reference is the booking being checked, B1, not the conflicting B2 listed in the
            // grid.
            EXPECT_EQ(window.SecurityData()->Reference, QStringLiteral("B1"));
            TDataGrid* grid = window.grdConflicts;
            QStringList row;
            // Collects the first grid row as "caption=text" pairs, so the checks do not depend on
            // the order of the columns and a failure prints the whole row.
            for (TGridColumn* column : grid->VisibleColumns())
                row << column->Caption() + u'=' + grid->CellText(0, column);
            EXPECT_TRUE(row.contains(QStringLiteral("Booking No=B2"))) << row.join(u' ').toStdString();
            EXPECT_TRUE(row.contains(QStringLiteral("Name=Other"))) << row.join(u' ').toStdString();
            EXPECT_EQ(grid->ColumnForField(QStringLiteral("Lock Allocated Reg No"))->Kind(), gckCheckBox);
            QDir().mkpath(QStringLiteral("/tmp/dlg"));
            // Lets pending layout and paint events run before the window is grabbed. The picture
            // is for looking at; the result of saving it is not checked.
            QCoreApplication::processEvents();
            window.grab().save(QStringLiteral("/tmp/dlg/conflicting.png"));
            AForm.findChild<TQuorvelButton*>(QString::fromLatin1(button))->click();
            return mrNone;
        };
        EXPECT_EQ(RefusalOf([&] { booking->CheckConflictingBookings(TDateTime(60009), TDateTime(60011)); }),
                  QString::fromLatin1(refusal));
        // Exactly one window per call, which is why the list is cleared at the start of each pass.
        EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("frmConflictingBookings")});
    }
    // No overlap, no window.
    m_presenter.Forms.clear();
    EXPECT_EQ(RefusalOf([&] { booking->CheckConflictingBookings(TDateTime(60020), TDateTime(60022)); }), QString());
    EXPECT_TRUE(m_presenter.Forms.isEmpty());
}

TEST_F(SmallBookingDialogsTest, TheOperatorLicenceWarningIsShownForACompanyHirerOfAVehicleThatNeedsOne)
{
    // The class has to be registered before the TGlobalCC objects in the loop are created. The
    // registration is global, so the scope guard takes it back however the test ends, keeping it
    // from later tests.
    TGlobalCC::RegisterRightsModuleClass([](TGlobalCC* AOwner) { return new TNoUsersRightsModule(AOwner); });
    const auto unregister = qScopeGuard([] { TGlobalCC::RegisterRightsModuleClass(nullptr); });
    const struct
    {
        const char* Name;
        int Required;
        const char* ClientType;
        // Result follows the vehicle's need for a licence and stays true even when nothing is
        // shown. Shown also requires a company hirer and Warn: the private hirer and the "not
        // asked to warn" case both return true silently.
        bool Warn, Result, Shown;
    } cases[] = {
        {"company, licence needed", -1, "C", true, true, true},
        {"private hirer", -1, "P", true, true, false},
        {"not asked to warn", -1, "C", false, true, false},
        {"no licence needed", 0, "C", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Exec(QStringLiteral(
                 "update \"Make and Model\" set OL_Required = %1 where \"Make\" = 'Corvan' and \"Model\" = 'Hatch 1.2'")
                 .arg(c.Required));
        Exec(QStringLiteral("update \"Client\" set \"Client Type\" = '%1' where \"Client No\" = '#C1'")
                 .arg(QLatin1String(c.ClientType)));
        // The lookup tables are loaded after the two updates above, and a new cache is made per
        // case, so that each check sees the values of its own case.
        auto cache = std::make_unique<TGlobalCC>(nullptr, &m_app->Client());
        cache->LoadLookupTables();
        auto booking = Loaded();
        m_presenter.Forms.clear();
        // Stays empty when no window appears, which is what the cases with Shown false compare
        // against.
        QString shown;
        m_presenter.OnForm = [&](TForm& AForm) {
            if (auto* label = AForm.findChild<QLabel*>(QStringLiteral("lblWarning")))
                shown = AForm.windowTitle() + u':' + label->text();
            static_cast<TfrmOperatorLicenceWarning&>(AForm).btnOK->click();
            return mrNone;
        };
        EXPECT_EQ(booking->CheckOperatorLicence(c.Warn), c.Result);
        EXPECT_EQ(shown,
                  c.Shown ? QStringLiteral("Operators Licence:This vehicle requires an operators licence") : QString());
    }
}

TEST_F(SmallBookingDialogsTest, ABookingNoteTypeNeedsItsTextAndIsStoredOnlyAfterOk)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    // Opens the note types as an updatable-looking dataset owned by the caller through the
    // unique_ptr; each case works on its own copy.
    const auto open = [&] {
        std::unique_ptr<TMWClientQuery> types(dl->CreateQuery(nullptr, QStringLiteral("TdmSetup.qBookingNotesType")));
        dl->OpenQuery(types.get(), {}, true, 0);
        return types;
    };
    const struct
    {
        const char* Name;
        QStringList Typed; // one entry per press of OK; the last press is Cancel when Cancelled
        bool Cancelled;
        QStringList Warnings;
        QString Stored;
    } cases[] = {
        {"empty then typed",
         {QStringLiteral("  "), QStringLiteral("Key handover")},
         false,
         {TfrmViewBookingNote::MandatoryText},
         QStringLiteral("Key handover")},
        {"cancelled", {QStringLiteral("Never stored")}, true, {}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto types = open();
        types->Append();
        // The key is made from the case: bnt-t0 for the one that is confirmed and bnt-t1 for the
        // cancelled one, so the final query cannot pick up the other case's row.
        types->FieldByName(QStringLiteral("PKEY"))->SetAsString(QStringLiteral("bnt-t%1").arg(int(c.Cancelled)));
        m_presenter.Messages.clear();
        int presses = 0;
        m_presenter.OnForm = [&](TForm& AForm) {
            auto& window = static_cast<TfrmViewBookingNote&>(AForm);
            EXPECT_EQ(window.windowTitle(), QStringLiteral("Booking Note"));
            for (const QString& typed : c.Typed) {
                window.dedNotesType->setText(typed);
                // QLineEdit emits textEdited for typing but not for setText, so the signal is sent
                // by hand to make the program text count as user input.
                emit window.dedNotesType->textEdited(typed);
                (c.Cancelled ? window.btnCancel : window.btnOK)->click();
                ++presses;
                // Applies to the presses before the last. In the first case the text of two blanks
                // is refused with a warning and the window must still be open for "Key handover".
                if (presses < c.Typed.size())
                    EXPECT_EQ(window.ModalResult(), mrNone) << "the window stays open";
            }
            return mrNone;
        };
        EXPECT_EQ(EditBookingNoteType(types.get()), !c.Cancelled);
        QStringList warnings;
        for (const auto& message : m_presenter.Messages)
            warnings << message.Text;
        EXPECT_EQ(warnings, c.Warnings);
        // The dialog's answer decides whether the appended row is sent to the database, so a
        // cancelled note is dropped together with its dataset.
        if (!c.Cancelled)
            dl->ResolveDatasets({types.get()});
        // max() yields a row even when no record matches, and coalesce turns its null into an
        // empty text. A note that was not stored therefore compares equal to the empty Stored
        // value.
        EXPECT_EQ(
            Value(QStringLiteral("select coalesce(max(NOTESTYPE), '') from BOOKINGNOTESTYPE where PKEY = 'bnt-t%1'")
                      .arg(int(c.Cancelled))),
            c.Stored);
    }
}

TEST_F(SmallBookingDialogsTest, TheDialogsDrawTheirContent)
{
    const QString folder = QStringLiteral("/tmp/dlg");
    // Saving a picture does not create missing folders, so the folder has to exist before the
    // grabs below.
    QDir().mkpath(folder);
    TfrmChooseRA chooser(true);
    chooser.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(chooser.grab().save(QDir(folder).filePath(QStringLiteral("choose.png"))));
    TfrmConfirmBookingDialog confirm;
    // The text is set before show, and the check below expects the memo to hold it once the window
    // is up.
    confirm.MessageText =
        QStringLiteral("This booking will take the Account over its Credit Limit. Do you wish to proceed?");
    confirm.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(confirm.memMessage->toPlainText(), confirm.MessageText);
    EXPECT_TRUE(confirm.grab().save(QDir(folder).filePath(QStringLiteral("confirm.png"))));
}

} // namespace

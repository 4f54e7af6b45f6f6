/*
 * Runs the client side of a booking window: finding or creating the client, its photo and
 * contacts, the additional drivers and the licence checks. The constructor builds the extra
 * buttons and the menu and then wires them, so the window's own controls must already exist.
 * Commands act on the booking object, mostly through ShowingFailure, and finish by refreshing the
 * window; changes of client made by SearchClient or the client buttons end in ClientChanged.
 * UpdateClientGroup is the state pass that decides which controls are open, and also loads the
 * photo. The classic layout leaves out the photo, the driver licence and risk buttons and the
 * search when the name edit is left.
 */
#include "Source/booking-screens/uBookingClientRegion.h"

#include "ClientCommon/UdmSecurity.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/organisation/UfrmContact.h"
#include "ClientCommon/uUser.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/billing/uSplitBillingConfiguration.h"
#include "Source/booking-screens/IBookingPhotoViewer.h"
#include "Source/booking-screens/uBookingWindow.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/booking-screens/uBookingDatesRegion.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ClientCommon/uGlobalCC.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/LayoutGroups.h"
#include "ui/PageControl.h"

#include <QBoxLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QScopedValueRollback>
#include <QTimer>

using namespace BookingScreenControls;

// Doubles as a marker: the name edit holds this text while no search has been typed, and the
// search paths compare against it so that the prompt itself is not searched for.
const QString TBookingClientRegion::SearchPrompt = QStringLiteral("ALWAYS SEARCH FOR A CLIENT FIRST!");
const QString TBookingClientRegion::ThirdPartyDriverRefusal = QStringLiteral(
    "You cannot unassign this Driver, as they have been configured as the 3rd Party for Split Billing, and an Invoice "
    "has "
    "already been generated");

const QString TBookingClientRegion::DefaultDriversQuestion = QStringLiteral(
    "Default additional drivers have been assigned to this client, would you like to add them to booking?");

// Returns a reference to one shared function object, so assigning to it replaces the prompt for
// later checks. Callers write LicenceUser()(): the first pair of brackets fetches the function,
// the second runs it. No security module, an invalid user and an Exception all give the same null
// result, which callers take as "stop quietly".
TBookingClientRegion::TLicenceUser& TBookingClientRegion::LicenceUser()
{
    static TLicenceUser user = []() -> TIntf<IUser> {
        TdmSecurity* security = GetSecurity();
        if (!security)
            return nullptr;
        try {
            TIntf<IUser> checked = security->PromptForUser(QStringLiteral("Please enter your password"));
            return checked && checked->IsValid() ? checked : nullptr;
        } catch (const Exception&) {
            return nullptr;
        }
    };
    return user;
}

TBookingClientRegion::TBookingClientRegion(TBookingWindow* AWindow)
    : QObject(AWindow), m_window(AWindow), m_booking(AWindow->Booking())
{
    // Buttons that a layout does not get keep their null pointers from the header, so later code
    // has to test pbReportRisk, pbCheckAddDriverLicence and cxDBImage1 before using them.
    BuildDriverCommands();
    if (m_window->tsContacts)
        BuildContactCommands();
    // The classic layout shows its photo behind a status panel of its own.
    if (!m_window->ClassicLayout())
        BuildPhoto();
    BuildClientMenu();
    Wire();
}

TQuorvelButton* TBookingClientRegion::RowButton(QHBoxLayout* ARow, const char* AName, const QString& ACaption)
{
    TQuorvelButton* b = NewButton(m_window, AName, ACaption);
    ARow->addWidget(b);
    return b;
}

void TBookingClientRegion::PlaceRow(QWidget* APage, QHBoxLayout* ARow)
{
    // The stretch comes after the buttons, which keeps them together at the start of the row
    // instead of spreading over the page.
    ARow->addStretch();
    if (auto* layout = qobject_cast<QBoxLayout*>(APage->layout()))
        layout->addLayout(ARow);
}

void TBookingClientRegion::BuildDriverCommands()
{
    auto* row = new QHBoxLayout();
    const auto button = [&](const char* AName, const QString& ACaption) { return RowButton(row, AName, ACaption); };
    btnAssignDriver = button("btnAssignDriver", QStringLiteral("Assign"));
    btnUnassignDriver = button("btnUnassignDriver", QStringLiteral("Unassign"));
    btnDriverDetails = button("btnDriverDetails", QStringLiteral("Details"));
    btnSetPrimaryDriver = button("btnSetPrimaryDriver", QStringLiteral("Set Primary Driver"));
    const bool classic = m_window->ClassicLayout();
    if (!classic) {
        pbCheckAddDriverLicence = button("pbCheckAddDriverLicence", QStringLiteral("Check Licence"));
        pbReportRisk = button("pbReportRisk", QStringLiteral("Make Risk Report"));
    }
    PlaceRow(m_window->tsAdditionalDrivers, row);
    connect(btnAssignDriver, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { AssignDriver(); }); });
    connect(btnUnassignDriver, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { UnassignDriver(); }); });
    connect(btnDriverDetails, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { DriverDetails(); }); });
    connect(m_window->grdDrivers, &TDataGrid::RecordDoubleClicked, this,
            [this] { ShowingFailure([this] { DriverDetails(); }); });
    connect(btnSetPrimaryDriver, &TQuorvelButton::Click, this,
            [this] { ShowingFailure([this] { m_booking->SetPrimaryDriver(); }); });
    // The two buttons connected below exist only outside the classic layout; connecting them here
    // without this return would use null pointers.
    if (classic)
        return;
    connect(pbReportRisk, &TQuorvelButton::Click, this, [this] {
        ShowingFailure([this] {
            // The command works on the current row of the driver list; a blank client number means
            // there is nobody to check, and nothing happens.
            const QString driver = FieldText(m_booking->qryAddDrvList(), QStringLiteral("Client No")).trimmed();
            if (!driver.isEmpty())
                m_booking->RunRiskCheck(driver);
        });
    });
    connect(pbCheckAddDriverLicence, &TQuorvelButton::Click, this, [this] {
        ShowingFailure([this] {
            const QString driver = FieldText(m_booking->qryAddDrvList(), QStringLiteral("Client No")).trimmed();
            if (driver.isEmpty())
                return;
            const TIntf<IUser> user = LicenceUser()();
            if (!user)
                return;
            // The mark is stored first and the list reopened after it, so the grid can show the
            // new check date. The audit entry comes last and is skipped when there is no security
            // module; the mark stays either way.
            m_booking->MarkLicenceChecked(driver, user->GetUserName());
            m_booking->OpenAdditionalDriverList(true);
            if (TdmSecurity* security = GetSecurity())
                security->WriteAudit(user, QStringLiteral("frmBooking.pbCheckLicence"), TdmSecurity::CurrentSite()(),
                                     QStringLiteral("Booking"), m_booking->GetBookingNo(),
                                     QStringLiteral("Licence Checked"), 0, QString(), QString());
        });
    });
}

void TBookingClientRegion::BuildContactCommands()
{
    auto* row = new QHBoxLayout();
    const auto button = [&](const char* AName, const QString& ACaption) { return RowButton(row, AName, ACaption); };
    btnAddContact = button("btnAddContact", QStringLiteral("Add Contact"));
    btnEditContact = button("btnEditContact", QStringLiteral("Edit Contact"));
    btnDeleteContact = button("btnDeleteContact", QStringLiteral("Delete Contact"));
    PlaceRow(m_window->tsContacts, row);
    // Companion contacts are told about the booking's mobile jobs.
    if (!m_window->grdContacts->ColumnForField(QStringLiteral("COMPANION_CONTACT"))) {
        // Added only when the grid has no column for this field yet, so a layout that already
        // defines one does not show it twice. The check box is for display; the value is changed
        // through Edit Contact.
        TGridColumn* companion =
            m_window->grdContacts->AddColumn(QStringLiteral("COMPANION_CONTACT"), QStringLiteral("Companion Contact"));
        companion->SetKind(gckCheckBox);
        companion->SetReadOnly(true);
    }
    connect(btnAddContact, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { AddContact(); }); });
    connect(btnEditContact, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { EditContact(); }); });
    connect(btnDeleteContact, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { DeleteContact(); }); });
}

void TBookingClientRegion::BuildPhoto()
{
    cxDBImage1 = new TDBImage(m_window);
    cxDBImage1->setObjectName(QStringLiteral("cxDBImage1"));
    cxDBImage1->SetDataSource(m_window->dsBKClientPhoto);
    cxDBImage1->SetDataField(QStringLiteral("Mug Shot"));
    cxDBImage1->SetReadOnly(true);
    cxDBImage1->setFixedSize(96, 96);
    cxDBImage1->setToolTip(QStringLiteral("Double-click to enlarge"));
    // Double-clicks on the photo reach eventFilter through this, which opens the larger view.
    cxDBImage1->installEventFilter(this);
    (m_window->lcgClientPhoto ? m_window->lcgClientPhoto : m_window->lcgClient)->AddItem(cxDBImage1);
}

void TBookingClientRegion::BuildClientMenu()
{
    TBookingWindow* w = m_window;
    mnClient = new QMenu(w);
    mnClient->setObjectName(QStringLiteral("mnClient"));
    // Each menu action is copied into its connection, so it outlives this method, and runs through
    // ShowingFailure like the button commands.
    const auto item = [this](QMenu* AMenu, const QString& ACaption, std::function<void()> AAction) {
        QAction* a = AMenu->addAction(ACaption);
        connect(a, &QAction::triggered, this, [AAction] { ShowingFailure(AAction); });
        return a;
    };
    // Clicking the real button keeps one handler for both routes, the one connected in Wire.
    item(mnClient, QStringLiteral("View Client Details"), [w] { w->btnClientDetails->click(); });
    item(mnClient, QStringLiteral("Search For Client"), [this] {
        // The two layouts treat an empty name differently: the classic one passes it on and gets
        // the refusal message, the other ignores both an empty edit and the untouched prompt.
        const QString text = m_window->edtClientName->text().trimmed();
        if (m_window->ClassicLayout())
            SearchForClientClassic(text);
        else if (!text.isEmpty() && text != SearchPrompt)
            SearchClient(text);
    });
    item(mnClient, QStringLiteral("New Private Client"), [w] { w->btnNewPersonal->click(); });
    item(mnClient, QStringLiteral("New Company Client"), [w] { w->btnNewCompany->click(); });
    btnClientMenu = new QToolButton(w);
    btnClientMenu->setObjectName(QStringLiteral("btnClientMenu"));
    btnClientMenu->setText(QStringLiteral("..."));
    btnClientMenu->setToolTip(QStringLiteral("Client"));
    btnClientMenu->setMenu(mnClient);
    btnClientMenu->setPopupMode(QToolButton::InstantPopup);
    // The menu button goes next to the client details button when that sits in a layout group of
    // its own, otherwise into the client group.
    if (auto* buttons = qobject_cast<TLayoutGroup*>(w->btnClientDetails->parentWidget()))
        buttons->AddItem(btnClientMenu);
    else
        w->lcgClient->AddItem(btnClientMenu);
    if (w->ClassicLayout())
        return;
    QMenu* searchBy = mnClient->addMenu(QStringLiteral("Search by ..."));
    searchBy->setToolTipsVisible(true);
    item(searchBy, QStringLiteral("Licence No"), [this] {
        SearchBy(QStringLiteral("'"), QString());
    })->setToolTip(QStringLiteral("Use a single quote before the licence no ('SMITH721012AD9HA)"));
    item(searchBy, QStringLiteral("Surname  / Forename"), [this] {
        SearchBy(QString(), QStringLiteral("!"));
    })->setToolTip(QStringLiteral("Use an ! between surname and forename (SMITH!JOHN)"));
    item(searchBy, QStringLiteral("Account No"), [this] {
        SearchBy(QStringLiteral("#"), QString());
    })->setToolTip(QStringLiteral("Use a # before the Account No"));
}

// Unlike SearchClient this offers no default drivers or discount and does not set m_searchMade, so
// it does not by itself open the new-client buttons.
void TBookingClientRegion::SearchForClientClassic(const QString& AText)
{
    if (AText.trimmed().isEmpty())
        throw EQVException(QStringLiteral("Please fill in the Client Name you which to search on."));
    m_booking->SelectClient(AText.trimmed());
    m_window->RefreshBalance();
    m_window->FillInClientName();
}

void TBookingClientRegion::SearchBy(const QString& APrefix, const QString& ASuffix)
{
    QLineEdit* edit = m_window->edtClientName;
    // An untouched prompt counts as empty text. The marks are added only when missing, so choosing
    // the same entry twice does not double them: "SMITH" with the suffix "!" becomes "SMITH!" and
    // stays so, and "1234" with the prefix "#" becomes "#1234".
    QString text = edit->text() == SearchPrompt ? QString() : edit->text();
    if (!APrefix.isEmpty() && !text.startsWith(APrefix))
        text.prepend(APrefix);
    if (!ASuffix.isEmpty() && !text.endsWith(ASuffix))
        text.append(ASuffix);
    edit->setText(text);
    edit->setFocus();
    // Typing goes on before the suffix.
    edit->setCursorPosition(int(text.size() - ASuffix.size()));
}

void TBookingClientRegion::LoadPhoto()
{
    const QString client = m_booking->GetTrimmedClientNo();
    // UpdateClientGroup calls this on every state pass, so the remembered number is what keeps the
    // photo from being read again each time.
    if (client == m_photoClient)
        return;
    // Remembered before the load, so a client without a photo, or one whose load fails, is not
    // tried again until the booking's client changes. The old photo is closed before the test, so
    // it cannot stay on show for a client who has none.
    m_photoClient = client;
    m_booking->CloseClientPhoto();
    if (m_booking->GetHasPhoto(client))
        m_booking->LoadClientPhoto(client);
}

void TBookingClientRegion::ShowPhoto()
{
    TDataSet* photo = m_booking->memClientPhoto();
    if (!HasRows(photo))
        return;
    // The viewer is looked up by interface, so this region does not depend on the form that
    // implements it. With no viewer registered the user gets a message; with no photo loaded the
    // double-click does nothing.
    IBookingPhotoViewer* viewer = TUIManagerRegistry::Find<IBookingPhotoViewer>();
    if (!viewer)
        throw EQVException(QStringLiteral("The photo viewer is not available"));
    viewer->ShowPhoto(photo);
}

// Opens the contacts, appends a row and hands it to the contact editor. The two key fields are
// filled only when blank, so values already set on the new row are kept and a new ID is drawn only
// when one is needed.
void TBookingClientRegion::AddContact()
{
    m_booking->OpenBookingContacts();
    TDataSet* contacts = m_booking->qBookingContacts();
    m_window->dsContacts->SetDataSet(contacts);
    contacts->Append();
    // The row belongs to this booking whoever opened the contacts.
    if (FieldText(contacts, QStringLiteral("BOOKING_CONTACT_ID")).isEmpty())
        contacts->FieldByName(QStringLiteral("BOOKING_CONTACT_ID"))->SetAsString(m_booking->GetNextID());
    if (FieldText(contacts, QStringLiteral("BOOKING_NO")).isEmpty())
        contacts->FieldByName(QStringLiteral("BOOKING_NO"))->SetAsString(m_booking->GetBookingNo());
    ::EditContact(contacts);
}

void TBookingClientRegion::EditContact()
{
    m_booking->OpenBookingContacts();
    TDataSet* contacts = m_booking->qBookingContacts();
    // The leading :: selects the free function that edits a dataset row; inside this class the
    // plain name means the member, which takes no arguments.
    if (HasRows(contacts))
        ::EditContact(contacts);
}

void TBookingClientRegion::DeleteContact()
{
    m_booking->OpenBookingContacts();
    m_booking->DeleteBookingContact();
}

bool TBookingClientRegion::ClientHasDefaultDrivers()
{
    const QString client = m_booking->GetTrimmedClientNo();
    if (client.isEmpty())
        return false;
    // A separate query, owned here and freed on every way out, so the booking's own driver list
    // and its current row are not disturbed.
    std::unique_ptr<TMWClientQuery> own(QuorvelDataLayer()->CreateQuery(
        nullptr, QStringLiteral("TClientAdditionalDrivers.LoadClientAdditionalDrivers")));
    QuorvelDataLayer()->OpenQuery(own.get(), {client}, true, 0);
    // One row with a non-zero DEFAULT_DRIVER is enough, so the loop stops there. Standing drivers
    // without the flag do not lead to the question.
    for (own->First(); !own->Eof(); own->Next())
        if (FieldInt(own.get(), QStringLiteral("DEFAULT_DRIVER")) != 0)
            return true;
    return false;
}

void TBookingClientRegion::OfferDefaultDrivers()
{
    if (!ClientHasDefaultDrivers() || MessageDlg(DefaultDriversQuestion, mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    // The insurance check follows only if the list really changed length: with 1 driver before and
    // 3 after it runs, with 1 and 1 it does not.
    const int before = DriverRows();
    m_booking->AddClientDefaultDrivers();
    if (DriverRows() != before)
        m_booking->CheckDriversInsurance();
}

void TBookingClientRegion::DriverDetails()
{
    m_booking->DisplayDriverDetails();
    // The details may have been edited, so the list is reopened before anything is judged from it.
    m_booking->OpenAdditionalDriverList(true);
    // A changed driver during hire must still satisfy the Rival cover.
    if (m_booking->GetStatusIsDuringHire())
        m_booking->ValidateRivalInsurance();
}

// Reopens the list before counting, so the count reflects what has just been stored. A list that
// did not open counts as 0.
int TBookingClientRegion::DriverRows()
{
    m_booking->OpenAdditionalDriverList(true);
    TDataSet* drivers = m_booking->qryAddDrvList();
    return drivers->Active() ? drivers->RecordCount() : 0;
}

void TBookingClientRegion::AssignDriver()
{
    // The count before and after tells whether a driver was added. If 2 rows are still 2, for
    // instance after a cancelled choice, the method ends without recalculation, insurance check or
    // balance refresh.
    const int before = DriverRows();
    m_booking->AssignDriver();
    if (DriverRows() == before)
        return;
    // The classic layout leaves the recalculation to "Recalc !".
    if (!m_window->ClassicLayout()) {
        // The mark has to come first, because the second call acts only on a pending
        // recalculation. Both precede the balance refresh below, which then shows the new figures.
        m_window->DatesRegion()->MarkRecalcPending();
        m_window->DatesRegion()->RecalcIfPending();
    }
    m_booking->CheckDriversInsurance();
    m_window->RefreshBalance();
}

bool TBookingClientRegion::IsInvoicedThirdParty(const QString& AClientNo)
{
    // The configuration is read only once the booking is known to be split with a third party. The
    // invoice question comes last, when the driver has proved to be that party.
    if (!m_booking->GetSplitBillBooking() || !m_booking->GetHasSplitThirdParty())
        return false;
    const QString thirdParty = m_booking->GetSplitBillingBookingConfiguration()->GetThirdPartyID().trimmed();
    // Client numbers are compared without outer spaces and without regard to case, so "ab12 " and
    // "AB12" are the same person.
    if (thirdParty.compare(AClientNo.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    return m_booking->GetHasThirdPartyInvoice();
}

// Takes the current driver off the booking. The refusal for an invoiced third party comes before
// the question, so the user is not asked to confirm something that will be turned down.
void TBookingClientRegion::UnassignDriver()
{
    TDataSet* drivers = m_booking->qryAddDrvList();
    if (!HasRows(drivers))
        return;
    if (IsInvoicedThirdParty(FieldText(drivers, QStringLiteral("Client No"))))
        throw EQVException(ThirdPartyDriverRefusal);
    const QString name = FieldText(drivers, QStringLiteral("Name2")).trimmed() + u' '
                         + FieldText(drivers, QStringLiteral("Name")).trimmed();
    if (MessageDlg(QStringLiteral("Are you sure you wish to unassign ") + name + u'?', mtConfirmation, {mbYes, mbNo})
        != mrYes)
        return;
    const int before = drivers->RecordCount();
    m_booking->UnassignDriver();
    // An unchanged count means the driver is still assigned, so the cover and the balance need no
    // new look.
    if (DriverRows() == before)
        return;
    m_booking->CheckDriversInsurance();
    m_window->RefreshBalance();
}

bool TBookingClientRegion::LicenceCheckExpired(TDateTime AChecked, TDateTime ANow)
{
    // TDateTime values count in days, fractions included, and the limit itself is already expired:
    // a check 14.9 days old passes, one exactly 15.0 days old does not.
    return ANow.Value() - AChecked.Value() >= LicenceValidDays;
}

void TBookingClientRegion::Wire()
{
    TBookingWindow* w = m_window;
    const bool classic = w->ClassicLayout();
    // The classic layout searches on Enter only, from an empty name.
    if (!m_booking->GetHasClient() && !classic)
        w->edtClientName->setText(SearchPrompt);
    // Installed for both layouts, since eventFilter handles Enter and the select-all on focus for
    // either.
    w->edtClientName->installEventFilter(this);
    // Leaving the edit starts a search only while the booking has no client; otherwise tabbing
    // past a filled-in name would search for it again.
    if (!classic)
        connect(w->edtClientName, &QLineEdit::editingFinished, this, [this] {
            const QString text = m_window->edtClientName->text().trimmed();
            if (!text.isEmpty() && text != SearchPrompt && !m_booking->GetHasClient())
                ShowingFailure([this, text] { SearchClient(text); });
        });
    connect(w->btnNewPersonal, &TQuorvelButton::Click, this, [this] {
        ShowingFailure([this] {
            m_booking->NewPersonalClient();
            ClientChanged();
        });
    });
    connect(w->btnNewCompany, &TQuorvelButton::Click, this, [this] {
        ShowingFailure([this] {
            m_booking->NewCompanyClient();
            ClientChanged();
        });
    });
    // Has its own handler instead of ShowingFailure because one message, "Failed to validate
    // Client", is dropped without a dialog. After any exception ClientChanged is skipped, so the
    // window is not refreshed.
    connect(w->btnClientDetails, &TQuorvelButton::Click, this, [this] {
        try {
            if (m_window->ClassicLayout())
                m_booking->CloseClientPhoto();
            m_booking->EditClient();
            ClientChanged();
        } catch (const Exception& e) {
            if (e.Message() != u"Failed to validate Client")
                MessageDlg(e.Message(), mtError, {mbOK});
        }
    });
    if (w->btnCheckLicence)
        connect(w->btnCheckLicence, &TQuorvelButton::Click, this,
                [this] { ShowingFailure([this] { CheckLicence(); }); });
    // The drivers' licence checks: recent ones in the normal style, older ones as invalid.
    w->grdDrivers->OnGetCellStyle = [this](const TGridCellInfo& ACell, TColor& ABackground, TColor& AText, QFont&) {
        // Called for cells all over the grid, so everything but the licence date column, as well
        // as rows without a record, leaves early with its colours untouched.
        if (!ACell.Column || ACell.Column->FieldName() != u"LICENCE_CHECKED_DT" || ACell.Record < 0
            || m_window->ClassicLayout())
            return;
        TQuorvelConfigManager* config = QuorvelConfigManager();
        // Colouring depends on the setting that enforces licence checks; without a configuration
        // manager it counts as off.
        if (!config || !config->ClientDetailsSettingsConfigGroup()->GetClientDetailsLicenceCheckEnforce())
            return;
        const QVariant value = m_window->grdDrivers->CellValue(ACell.Record, ACell.Column);
        // A driver with no check date keeps the normal style; red is kept for checks that were
        // made and have run out.
        if (value.isNull() || !value.isValid())
            return;
        // The cell may hold the library's own date type or a Qt one, so both are brought to
        // TDateTime before comparing. "Now" is the booking's clock, not read from the system here.
        const TDateTime checked =
            value.canConvert<TDateTime>() ? value.value<TDateTime>() : TDateTime::FromQDateTime(value.toDateTime());
        if (LicenceCheckExpired(checked, m_booking->Clock())) {
            ABackground = clRed;
            AText = clWhite;
        }
    };
}

// Sees events of the photo and the name edit before they do. Returning true ends the event here;
// everything not handled goes on to the base class.
bool TBookingClientRegion::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == cxDBImage1 && AEvent->type() == QEvent::MouseButtonDblClick) {
        ShowingFailure([this] { ShowPhoto(); });
        return true;
    }
    auto* edit = m_window->edtClientName;
    if (AWatched == edit) {
        // Deferred to the next turn of the event loop, because the edit handles the focus, and a
        // click that caused it, only after this filter and would undo the selection. Tying the
        // timer to the edit cancels it if the edit is destroyed.
        if (AEvent->type() == QEvent::FocusIn)
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        if (AEvent->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            // The first key press removes the prompt, so typing starts in an empty edit. Enter on
            // the untouched prompt therefore finds blank text below and starts no search.
            if (edit->text() == SearchPrompt && !edit->isReadOnly())
                edit->clear();
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !edit->text().trimmed().isEmpty()) {
                const QString text = edit->text().trimmed();
                ShowingFailure([this, text] { SearchClient(text); });
                // Enter is swallowed after the search; passed on, it would make the edit emit
                // editingFinished for the same text.
                return true;
            }
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}

void TBookingClientRegion::SearchClient(const QString& AText)
{
    // The client list takes the focus from the search edit, which counts as leaving it: that
    // must not start a second search while this one is open.
    if (m_searching)
        return;
    // The flag returns to its old value on every way out, exceptions included, so a failed search
    // does not block the next one. It also covers the questions asked below, which take the focus
    // as well.
    const QScopedValueRollback<bool> searching(m_searching, true);
    // Set before the selection, so a search that finds nobody or fails also counts, and
    // UpdateClientGroup can then open the new-client buttons.
    m_searchMade = true;
    m_booking->SelectClient(AText);
    if (!m_booking->GetHasClient())
        return;
    OfferDefaultDrivers();
    TDataSet* client = m_booking->qryBKClient();
    TField* discount = HasRows(client) ? client->FindField(QStringLiteral("CLIENT_DISCOUNT_PERCENT")) : nullptr;
    // A missing field, a null or a discount of zero asks nothing. With 12.5 stored, the question
    // names 12.5% and a yes passes that same figure to the booking.
    if (discount && !discount->IsNull() && discount->AsFloat() > 0) {
        const double percent = discount->AsFloat();
        if (MessageDlg(QStringLiteral("Client has been assigned a rental discount of %1%. Would you like to apply this "
                                      "discount to this booking?")
                           .arg(percent),
                       mtConfirmation, {mbYes, mbNo})
            == mrYes) {
            m_booking->SetFixedGrossTotal(false);
            m_booking->SetRentalDiscount(true, false, percent, -1);
        }
    }
    // Comes after the drivers and the discount have been settled, so one refresh of the window
    // covers them all.
    ClientChanged();
    m_window->btnNewPersonal->setEnabled(true);
    m_window->btnNewCompany->setEnabled(true);
}

void TBookingClientRegion::ClientChanged()
{
    // The billing settings are loaded for the new client before the balance, name and summary are
    // refreshed, so the window is not redrawn with the previous client's settings in place.
    m_booking->LoadBillingConfiguration();
    m_booking->LoadSplitBillingConfiguration();
    m_window->RefreshBalance();
    m_window->FillInClientName();
    m_window->UpdateSummaryTab();
}

void TBookingClientRegion::CheckLicence()
{
    // Checked before the password prompt, so nobody is asked for a password without a client to
    // check. A cancelled prompt ends quietly, with neither mark nor audit entry.
    if (!m_booking->GetHasClient())
        throw EQVException(QStringLiteral("Please select a client first"));
    const TIntf<IUser> user = LicenceUser()();
    if (!user)
        return;
    m_booking->MarkLicenceChecked(m_booking->GetTrimmedClientNo(), user->GetUserName());
    if (TdmSecurity* security = GetSecurity())
        security->WriteAudit(user, QStringLiteral("frmBooking.pbCheckLicence"), TdmSecurity::CurrentSite()(),
                             QStringLiteral("Booking"), m_booking->GetBookingNo(), QStringLiteral("Licence Checked"), 0,
                             QString(), QString());
}

void TBookingClientRegion::UpdateClientGroup()
{
    TBookingWindow* w = m_window;
    TGlobalCC* cache = GlobalCC();
    bool open = false;
    // Two cases keep the group closed whatever the money says: a Ktn booking for an account
    // client, and a CRes booking opened at a site other than CRes. Without the global cache the
    // site counts as another one.
    const bool restricted = (m_booking->GetIsKtnBooking() && m_booking->GetIsAccountClient())
                            || (m_booking->GetIsCResBooking() && !(cache && cache->ThisSiteIsCRes()));
    if (!restricted && (m_booking->GetStatusIsPreHire() || m_booking->GetIsCResBooking())) {
        TDataSet* booking = m_booking->qryBooking();
        const auto money = [&](const char* AField) {
            TField* f = booking->FindField(QString::fromLatin1(AField));
            // A missing or null amount reads as 0, so a new booking without figures is not locked.
            return f && !f->IsNull() ? f->AsFloat() : 0.0;
        };
        // The client can be changed only while nothing is paid and no rental number exists. A
        // deposit of 50 makes this false, which leaves the name read-only and the new-client
        // buttons disabled.
        open = money("Total Payment") == 0 && money("Total Deposit") == 0
               && FieldText(booking, QStringLiteral("Rental No")).trimmed().isEmpty();
    }
    // Sets the general state for the whole group, data-bound controls excepted. It has to run
    // before the lines below, which give single controls their own rule and would otherwise be
    // overwritten.
    for (QWidget* c : w->lcgClient->Controls()) {
        if (dynamic_cast<TDBControl*>(c))
            continue;
        c->setEnabled(open);
    }
    w->edtClientName->setReadOnly(!open);
    // Details and the licence check need a client, not an open group, so they stay usable after a
    // payment has closed the search.
    w->btnClientDetails->setEnabled(m_booking->GetHasClient());
    if (w->btnCheckLicence)
        w->btnCheckLicence->setEnabled(m_booking->GetHasClient());
    // New clients come after the first search.
    w->btnNewPersonal->setEnabled(open && m_searchMade);
    w->btnNewCompany->setEnabled(open && m_searchMade);
    if (w->dedLicenceChecked)
        w->dedLicenceChecked->setEnabled(false);
    // The photo shows whatever the group's state.
    if (cxDBImage1) {
        cxDBImage1->setEnabled(true);
        // A failing photo load is handled here, so the rest of the state pass still runs.
        ShowingFailure([this] { LoadPhoto(); });
    }
    const bool brokerAccount = m_booking->GetIsKtnBooking() && m_booking->GetIsAccountClient();
    btnAssignDriver->setEnabled(!brokerAccount);
    btnUnassignDriver->setEnabled(!brokerAccount);
    // The last two buttons are null in the classic layout, hence the test. Viewing, checking and
    // setting the primary driver stay available even where assigning is closed.
    for (TQuorvelButton* b : {btnDriverDetails, btnSetPrimaryDriver, pbCheckAddDriverLicence, pbReportRisk})
        if (b)
            b->setEnabled(true);
}

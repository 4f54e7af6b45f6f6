/*
 * Builds and runs the window in which a user accepts, one tick at a time, whatever conflicts with
 * a booking's vehicle and period. The constructor wires the datasets to the grids, builds the
 * groups and hooks into the validation list; Prepare then sets the ticks from the inputs and has
 * to run before OK or Unaccepted. In the new style a conflict is a row of the validation list, in
 * the old one a check box on a coloured panel. A tick posted in the list passes through
 * RightsCheck and is turned back on a refusal. OK gathers the texts still unaccepted and either
 * closes the window or asks about cancelling.
 */
#include "Source/booking-screens/UfrmBookingValidate.h"

#include "ClientCommon/UdmSecurity.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/Bars.h"
#include "ui/ControlColor.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/LayoutGroups.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace BookingScreenControls;

namespace {

// BuildView spells the message and checked names out again as grid columns. The two spellings have
// to match, because ColumnForField looks the columns up by these constants.
const QString MessageField = QStringLiteral("BOOKING_VALIDATE_CHECKOUT_MESSAGE");
const QString CheckedField = QStringLiteral("BOOKING_VALIDATE_CHECKOUT_CHECKED");
const QString SecurityField = QStringLiteral("BOOKING_VALIDATE_CHECKOUT_SECURITY_CAPTION");
// TickPosted compares a refusal with this text exactly, so a refusal worded differently still
// turns the tick back but shows no message.
const QString NoPermission = QStringLiteral("You do not have permission!");

// Without a configuration manager the answer is false, which selects the old style with its
// groups.
bool NewStyleValidation()
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    return config && config->BookingConfigGroup()->GetBookingUseNewStyleBookingValidation();
}

// A tick on its own panel, which turns yellow while the tick still needs the user.
QWidget* TickPanel(QWidget* AParent, QCheckBox*& ATick, const char* AName, const QString& ACaption)
{
    auto* panel = new QWidget(AParent);
    // The panel paints its palette's window colour only with this set, and SetAcceptance relies on
    // that for the yellow.
    panel->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    // The tick goes back through the reference parameter while the panel is the return value, so
    // the caller can colour one and read the other.
    ATick = new QCheckBox(ACaption, panel);
    ATick->setObjectName(QString::fromLatin1(AName));
    row->addWidget(ATick);
    row->addStretch();
    return panel;
}

} // namespace

// Quotes toggle a flag and are dropped, and a comma splits only while the flag is off. For
// example, MOT due, "Service, full",,Tax gives three lines: MOT due / Service, full / Tax. A quote
// that is never closed keeps the rest of the text as one item.
QStringList TfrmBookingValidate::ServiceLines(const QString& AText)
{
    // Comma-separated, an item in double quotes when it holds a comma of its own.
    QStringList lines;
    QString item;
    bool quoted = false;
    for (const QChar c : AText) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            lines << item.trimmed(), item.clear();
        else
            item += c;
    }
    // The last item has no comma after it, so it is added here. For an empty text this adds one
    // empty string, which the next step removes along with the gaps between doubled commas.
    lines << item.trimmed();
    lines.removeAll(QString());
    return lines;
}

const QString TfrmBookingValidate::SecurityCategory = QStringLiteral("Validate Vehicle");

// The function is one static shared by every validation window, and the returned reference lets a
// caller replace it for the whole process. Without a security object the default refuses.
TfrmBookingValidate::TRightsCheck& TfrmBookingValidate::RightsCheck()
{
    static TRightsCheck check = [](const QString& AItem, const QString& AFormCaption, const QString& ABookingNo) {
        TdmSecurity* security = GetSecurity();
        if (!security)
            return false;
        const QString site = TdmSecurity::CurrentSite()();
        // The last argument is the item without its form name: "BookingValidateCheckOut.New
        // Conflicting Bookings" becomes "New Conflicting Bookings". The split is at the first dot,
        // so dots in the caption itself survive.
        return security->CheckSecurityItem(AItem, site, QString(), SecurityCategory, ABookingNo, site, false, false,
                                           false, AFormCaption, AItem.section(u'.', 1));
    };
    return check;
}

// The order matters: the data sources must exist before BuildView hands them to the grids. The
// inputs are copied, but their datasets remain pointers to the caller's objects.
TfrmBookingValidate::TfrmBookingValidate(const QString& AFormName, const QString& ACaption, const TInputs& AInputs)
    : TfrmToolBarForm(nullptr), m_formName(AFormName), m_inputs(AInputs)
{
    setObjectName(AFormName);
    SetCaption(ACaption);
    SecurityData()->Topic = SecurityCategory;
    SecurityData()->TopicId = AInputs.BookingNo;
    SecurityData()->Reference = AInputs.BookingNo;
    dsConflicting = Source(this, "dsConflicting", AInputs.ConflictingBookings);
    dsValidation = Source(this, "dsValidation", AInputs.ValidationList);
    acOK = NewAction(this, "acOK", QStringLiteral("   OK   "));
    acCancel = NewAction(this, "acCancel", QStringLiteral("Cancel"));
    ToolBar1->AddToolButton(acOK);
    ToolBar1->AddToolButton(acCancel);
    connect(acOK, &QAction::triggered, this, &TfrmBookingValidate::OK);
    connect(acCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    BuildView();
    WatchTicks();
}

// The handlers installed by WatchTicks capture this window, so leaving them on the list would make
// its next post call into a destroyed object. The list must therefore still exist here.
TfrmBookingValidate::~TfrmBookingValidate()
{
    if (!m_watching)
        return;
    TDataSet* list = m_inputs.ValidationList;
    list->AfterPost = m_previousAfterPost;
    if (TField* checked = list->FindField(CheckedField))
        checked->OnChange = m_previousOnChange;
}

// The base constructor is protected, so a window is made as one of the two variants. The variant
// decides the form name, and with it which rights items are checked.
std::unique_ptr<TfrmBookingValidate> TfrmBookingValidate::CreateValidation(bool AExtension, const TInputs& AInputs)
{
    if (AExtension)
        return std::make_unique<TfrmBookingValidateExtend>(AInputs);
    return std::make_unique<TBookingValidateCheckOut>(AInputs);
}

void TfrmBookingValidate::BuildView()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 60, 9, 9);

    lcgConflicting = new TLayoutGroup(this, QStringLiteral("Conflicting Bookings"));
    lblNoConflicts = new QLabel(QStringLiteral("There are no conflicting bookings."), lcgConflicting);
    lcgConflicting->AddItem(lblNoConflicts);
    grdConflicting = NewGrid(lcgConflicting, "grdConflicting", dsConflicting,
                             {{"Booking No", "Booking No"},
                              {"PUDate", "Pickup Date"},
                              {"ReturnDate", "Return Date"},
                              {"Lock Allocated Reg No", "Locked"},
                              {"Name", "Name"},
                              {"Name2", "Name2"}});
    // This dataset stores a lock as -1 and no lock as 0, unlike the validation grid below, whose
    // ticks are true and false.
    if (TGridColumn* locked = grdConflicting->ColumnForField(QStringLiteral("Lock Allocated Reg No"))) {
        locked->SetKind(gckCheckBox);
        locked->SetCheckedValue(-1);
        locked->SetUncheckedValue(0);
    }
    lcgConflicting->AddItem(grdConflicting);
    pnlConflicting = TickPanel(lcgConflicting, chkConflictingBookings, "chkConflictingBookings",
                               QStringLiteral("Conflicting Bookings"));
    lcgConflicting->AddItem(pnlConflicting);

    lcgExit = new TLayoutGroup(this, QStringLiteral("Vehicle Exit Details"));
    lblNoExit =
        new QLabel(QStringLiteral("This booking does not conflict with Vehicle Exit Dates or Distance"), lcgExit);
    lcgExit->AddItem(lblNoExit);
    mmExit = new QPlainTextEdit(lcgExit);
    mmExit->setObjectName(QStringLiteral("mmExit"));
    mmExit->setReadOnly(true);
    lcgExit->AddItem(mmExit);
    pnlExit = TickPanel(lcgExit, chkExitDetails, "chkExitDetails", QStringLiteral("Vehicle Exit Details"));
    lcgExit->AddItem(pnlExit);

    // The doubled ampersand shows as one; a single one would be taken as a shortcut marker in the
    // check box caption.
    lcgServices = new TLayoutGroup(this, QStringLiteral("Vehicle Services, MOTs, Tax && Inspections"));
    lblNoServices = new QLabel(
        QStringLiteral("This booking does not conflict with Vehicle Service, MOT or Inspection Dates"), lcgServices);
    lcgServices->AddItem(lblNoServices);
    mmServices = new QPlainTextEdit(lcgServices);
    mmServices->setObjectName(QStringLiteral("mmServices"));
    mmServices->setReadOnly(true);
    lcgServices->AddItem(mmServices);
    // Each tick says what it accepts, not its neighbour's name.
    pnlServices = TickPanel(lcgServices, chkServices, "chkServices",
                            QStringLiteral("Vehicle Services, MOTs, Tax && Inspections"));
    lcgServices->AddItem(pnlServices);

    lcgFuture = new TLayoutGroup(this, QStringLiteral("Disassociate Future Bookings"));
    // A QLabel without a buddy shows an ampersand as it stands, so it is not doubled here.
    lblFuture = new QLabel(
        QStringLiteral("There is no need to disassociate future bookings as the Pickup & Return Sites are the same."),
        lcgFuture);
    lcgFuture->AddItem(lblFuture);
    // The grid has no data source and stays hidden; the label above it carries the message.
    grdFuture = NewGrid(lcgFuture, "grdFuture", nullptr,
                        {{"Booking No", "Booking No"},
                         {"Required CO Date", "Required CO Date"},
                         {"Required CI Date", "Required CI Date"},
                         {"Lock Allocated Reg No", "Locked"},
                         {"PUSite", "Pickup Site"},
                         {"ReturnSite", "Return Site"},
                         {"Name", "Name"},
                         {"Name2", "Name2"}});
    grdFuture->setVisible(false);
    lcgFuture->AddItem(grdFuture);
    QWidget* futurePanel =
        TickPanel(lcgFuture, chkFutureBookings, "chkFutureBookings", QStringLiteral("Disassociate Future Bookings"));
    lcgFuture->AddItem(futurePanel);

    grdValidation =
        NewGrid(this, "grdValidation", dsValidation,
                {{"BOOKING_VALIDATE_CHECKOUT_MESSAGE", "Message"}, {"BOOKING_VALIDATE_CHECKOUT_CHECKED", "Accepted"}});
    // Editing is on so that the ticks can be changed in place, which is why the message column is
    // made read-only separately.
    grdValidation->SetEditing(true);
    if (TGridColumn* message = grdValidation->ColumnForField(MessageField))
        message->SetReadOnly(true);
    if (TGridColumn* tick = grdValidation->ColumnForField(CheckedField)) {
        tick->SetKind(gckCheckBox);
        tick->SetCheckedValue(true);
        tick->SetUncheckedValue(false);
    }
    // A conflict that is not accepted yet shows red.
    grdValidation->OnGetCellStyle = [this](const TGridCellInfo& ACell, TColor& ABackground, TColor&, QFont&) {
        // Colouring is limited to the tick column of real records; a negative record index has no
        // value to read.
        if (!ACell.Column || ACell.Column->FieldName() != CheckedField || ACell.Record < 0)
            return;
        // A null value keeps the normal background, so red means an explicit false.
        const QVariant value = grdValidation->CellValue(ACell.Record, ACell.Column);
        if (!value.isNull() && !value.toBool())
            ABackground = clRed;
    };

    for (QWidget* w :
         {static_cast<QWidget*>(lcgConflicting), static_cast<QWidget*>(lcgExit), static_cast<QWidget*>(lcgServices),
          static_cast<QWidget*>(lcgFuture), static_cast<QWidget*>(grdValidation)})
        layout->addWidget(w);
    resize(720, 620);
}

// Does nothing unless the list is already open and has the tick field when the window is built; a
// list opened later is not watched.
void TfrmBookingValidate::WatchTicks()
{
    TDataSet* list = m_inputs.ValidationList;
    if (!list || !list->Active())
        return;
    TField* checked = list->FindField(CheckedField);
    if (!checked)
        return;
    // Tells the destructor that there are saved handlers to put back.
    m_watching = true;
    m_previousOnChange = checked->OnChange;
    m_previousAfterPost = list->AfterPost;
    // The change only notes that a tick was touched; the rights check waits for the post. Changes
    // made by the window itself are skipped through m_restoring.
    checked->OnChange = [this](TField*) {
        if (!m_restoring)
            m_changedRecord = m_inputs.ValidationList->CurrentRow();
    };
    list->AfterPost = [this](TDataSet*) { TickPosted(); };
}

// Runs after every post of the list, but goes on only when the user changed a tick since the last
// one. Ticking and unticking are both checked.
void TfrmBookingValidate::TickPosted()
{
    if (m_restoring || m_changedRecord < 0)
        return;
    TDataSet* list = m_inputs.ValidationList;
    // Cleared before the check, so that a later post without a tick change does not ask again.
    m_changedRecord = -1;
    // The rights item is the form name, a dot and the row's own security caption, which lets each
    // kind of conflict have its own right.
    const QString item = m_formName + u'.' + list->FieldByName(SecurityField)->AsString();
    bool allowed = false;
    QString refusal;
    try {
        allowed = RightsCheck()(item, Caption(), m_inputs.BookingNo);
    } catch (const Exception& e) {
        refusal = e.Message();
    }
    if (allowed)
        return;
    TField* checked = list->FieldByName(CheckedField);
    // The correction below changes and posts the same field, which would call this method again
    // and ask for the right once more. The guard resets the flag on every way out, exceptions
    // included.
    m_restoring = true;
    auto restored = qScopeGuard([this] { m_restoring = false; });
    // The post has already stored the new value, so the old one is its opposite: a refused change
    // from false to true is written back as false.
    const bool ticked = checked->AsBoolean();
    list->Edit();
    checked->SetAsBoolean(!ticked);
    list->Post();
    if (refusal == NoPermission)
        MessageDlg(refusal, mtError, {mbOK});
}

// With nothing to accept the tick is set and disabled on the window's normal colour. Otherwise it
// starts clear and enabled on yellow, waiting for the user.
void TfrmBookingValidate::SetAcceptance(QCheckBox* ATick, QWidget* APanel, bool AAccepted)
{
    ATick->setChecked(AAccepted);
    ATick->setEnabled(!AAccepted);
    QPalette p = APanel->palette();
    p.setColor(QPalette::Window, AAccepted ? palette().color(QPalette::Window) : QColor(Qt::yellow));
    APanel->setPalette(p);
}

// Fills the controls from the inputs without showing the window. Call it once per window: in the
// new style each call with conflicts appends another row to the list.
void TfrmBookingValidate::Prepare()
{
    m_newStyle = NewStyleValidation();
    TDataSet* conflicts = m_inputs.ConflictingBookings;
    const int conflictCount = conflicts && conflicts->Active() ? conflicts->RecordCount() : 0;
    // 1. Conflicting bookings.
    lcgConflicting->setVisible(!m_newStyle);
    SetAcceptance(chkConflictingBookings, pnlConflicting, conflictCount == 0);
    grdConflicting->setVisible(conflictCount > 0);
    lblNoConflicts->setVisible(conflictCount == 0);
    TDataSet* list = m_inputs.ValidationList;
    // The conflict group is hidden in the new style, so the conflicts become one unaccepted row
    // instead. Three of them give "There are 3 conflicting bookings", ticked off under the right
    // "New Conflicting Bookings".
    if (conflictCount > 0 && m_newStyle && list && list->Active()) {
        // Without this flag the appended row would count as a user's tick and be sent to the
        // rights check.
        m_restoring = true;
        auto restored = qScopeGuard([this] { m_restoring = false; });
        list->Append();
        list->FieldByName(MessageField)
            ->SetAsString(QStringLiteral("There are %1 conflicting bookings").arg(conflictCount));
        list->FieldByName(CheckedField)->SetAsBoolean(false);
        list->FieldByName(SecurityField)->SetAsString(QStringLiteral("New Conflicting Bookings"));
        list->Post();
    }
    // 2. Exit details.
    lcgExit->setVisible(!m_newStyle);
    const bool noExit = m_inputs.ExitText.isEmpty();
    SetAcceptance(chkExitDetails, pnlExit, noExit);
    mmExit->setPlainText(m_inputs.ExitText);
    mmExit->setVisible(!noExit);
    lblNoExit->setVisible(noExit);
    // 3. Future bookings: nothing to disassociate here.
    chkFutureBookings->setChecked(true);
    chkFutureBookings->setEnabled(false);
    lcgFuture->setVisible(!m_newStyle);
    // 4. Services.
    const bool noServices = m_inputs.ServicesText.isEmpty();
    SetAcceptance(chkServices, pnlServices, noServices);
    mmServices->setPlainText(ServiceLines(m_inputs.ServicesText).join(u'\n'));
    mmServices->setVisible(!noServices);
    lblNoServices->setVisible(noServices);
    lcgServices->setVisible(!m_newStyle);
    grdValidation->setVisible(list != nullptr);
}

int TfrmBookingValidate::ShowValidation()
{
    Prepare();
    return ShowModal();
}

// A validation list, when given, is the sole source of the answer and the check boxes are ignored.
// Reading it walks the whole list and leaves the cursor at its end.
QString TfrmBookingValidate::Unaccepted() const
{
    QString gathered;
    if (TDataSet* list = m_inputs.ValidationList) {
        if (list->Active())
            for (list->First(); !list->Eof(); list->Next())
                if (!list->FieldByName(CheckedField)->AsBoolean())
                    gathered += list->FieldByName(MessageField)->AsString() + QStringLiteral("\r\n");
        return gathered;
    }
    // The boxes are created clear, so before Prepare has run all three would count as unaccepted,
    // even with empty texts.
    if (!chkExitDetails->isChecked())
        gathered += m_inputs.ExitText + QStringLiteral("\r\n");
    if (!chkServices->isChecked())
        gathered += m_inputs.ServicesText + QStringLiteral("\r\n");
    if (!chkConflictingBookings->isChecked())
        gathered += QStringLiteral("Cancelled due to Conflicting Bookings.");
    return gathered;
}

// With everything accepted the window closes with mrOk. Otherwise Yes closes it with mrCancel, and
// any other answer leaves it open so that the user can go on ticking.
void TfrmBookingValidate::OK()
{
    const QString gathered = Unaccepted();
    if (gathered.isEmpty()) {
        SetModalResult(mrOk);
        return;
    }
    if (MessageDlg(gathered + QStringLiteral("\r\nAre you sure you wish to cancel?"), mtConfirmation, {mbYes, mbNo})
        == mrYes)
        SetModalResult(mrCancel);
}

TBookingValidateCheckOut::TBookingValidateCheckOut(const TInputs& AInputs)
    : TfrmBookingValidate(QStringLiteral("BookingValidateCheckOut"), QStringLiteral("Booking Validation"), AInputs)
{}

// The form name differs from the check-out's, so the same conflict is checked under a separate
// right for an extension.
TfrmBookingValidateExtend::TfrmBookingValidateExtend(const TInputs& AInputs)
    : TfrmBookingValidate(QStringLiteral("frmBookingValidateExtend"), QStringLiteral("Booking Validation Extension"),
                          AInputs)
{}

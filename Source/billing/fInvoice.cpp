/*
 * Builds and drives the modal window in which an invoice is edited, finalised, printed and paid.
 * The constructor makes the data sources, then the controls, then the connections, and last the
 * helper that knows what the invoice's type allows. A command runs from its button through
 * ShowingErrors to a method here, which checks, asks the user and then calls m_module, the holder
 * of the invoice and its datasets. RefreshAll then shows the result. Bound controls work on the
 * datasets directly, while remarks, site, type, order number and party names are carried over by
 * code.
 */
#include "Source/billing/fInvoice.h"

#include "Common/qmSecurityAction.h"
#include "Common/uInterimBillingConfigGroup.h"
#include "Common/uInvoiceConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uReportConfigGroup.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "Eventing/quorvel.eventing.h"
#include "Source/billing/IInvoiceNeighbours.h"
#include "Source/billing/UdmInvoice.h"
#include "Source/billing/fManualInvoiceNumberDialog.h"
#include "Source/billing/uBillingUIManager.h"
#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceLine.h"
#include "Source/billing/uInvoiceLog.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/billing/uInvoiceServiceHelper.h"
#include "Source/billing/uInvoiceTemplate.h"
#include "Source/billing/uInvoiceUIHelper.h"
#include "Source/billing/uScheduleServiceHelper.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/controls/uQuorvelCheckBox.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/DataGrid.h"
#include "Source/billing/uBillingDialogs.h"
#include "ui/Dialogs.h"
#include "ui/PageControl.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"
#include "vcl/StrUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The same id is used to look for an existing handler, to register this window's handler and to
// remove it again, so the three must stay in step.
constexpr int PaymentsChangedEvent = 998;

template <class T>
T* Named(QWidget* AParent, const char* AName)
{
    // The parent owns the widget, so nothing here deletes it singly. The object name matters
    // beyond display: the tab handler in ConnectCommands, for one, finds the log page by name.
    auto* w = new T(AParent);
    w->setObjectName(QString::fromLatin1(AName));
    return w;
}

TQuorvelButton* Button(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* b = Named<TQuorvelButton>(AParent, AName);
    b->setText(ACaption);
    return b;
}

TDBEdit* Bound(QWidget* AParent, const char* AName, TDataSource* ASource, const QString& AField, bool AReadOnly)
{
    auto* e = Named<TDBEdit>(AParent, AName);
    // The control does not own the source. The form deletes the sources itself, after the
    // controls.
    e->SetDataSource(ASource);
    e->SetDataField(AField);
    e->SetReadOnly(AReadOnly);
    return e;
}

QLineEdit* ReadOnlyText(QWidget* AParent, const char* AName)
{
    auto* e = Named<QLineEdit>(AParent, AName);
    e->setReadOnly(true);
    return e;
}

QString Money(Currency AValue)
{
    // Two decimals are shown whatever the amount, so 12.5 reads 12.50 and zero reads 0.00.
    return FormatFloat(QStringLiteral("0.00"), AValue.ToDouble());
}

// A key press of Enter in a line edit runs AAction.
class TReturnFilter : public QObject
{
public:
    TReturnFilter(QObject* AParent, std::function<void()> AAction) : QObject(AParent), m_action(std::move(AAction)) {}
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(AEvent)->key();
            // Key_Return is the main Enter key and Key_Enter the one on the number pad.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                ShowingErrors(m_action)();
                // Returning true ends the event here, also after a failed action, so neither the
                // line edit nor its parents act on the same Enter.
                return true;
            }
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    std::function<void()> m_action;
};

// Entering and leaving a control run the two actions; a refusal on leaving is shown.
class TFocusFilter : public QObject
{
public:
    // AInside: focus moving to a widget inside it (a cell editor of a grid) is not leaving.
    TFocusFilter(QObject* AParent, std::function<void()> AEnter, std::function<void()> ALeave,
                 QWidget* AInside = nullptr)
        : QObject(AParent), m_enter(std::move(AEnter)), m_leave(std::move(ALeave)), m_inside(AInside)
    {}
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        // The enter actions passed in this document only remember the current value, so that the
        // leave action can tell whether anything changed. The grid and the description editor pass
        // none.
        if (AEvent->type() == QEvent::FocusIn && m_enter)
            m_enter();
        // Another window taking the focus (the refusal's own message box among them) is not leaving.
        if (AEvent->type() == QEvent::FocusOut && m_leave && !m_leaving) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(AEvent)->reason();
            // Qt records the new focus widget before it delivers FocusOut, so this is already the
            // widget the focus is going to. When a cell editor opens inside the grid, it is a
            // descendant of m_inside and the leave action is not run.
            QWidget* next = QApplication::focusWidget();
            const bool staysInside = m_inside && next && (next == m_inside || m_inside->isAncestorOf(next));
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !staysInside) {
                // The leave action may move the focus back or open a message box, and either can
                // bring another FocusOut for the same control. The flag keeps the check from
                // running inside itself. It is cleared only after ShowingErrors returns, that is,
                // after a refusal has been shown.
                m_leaving = true;
                ShowingErrors(m_leave)();
                m_leaving = false;
            }
        }
        // The event goes on to the control in every case. The filter only watches and does not
        // swallow focus changes.
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    std::function<void()> m_enter, m_leave;
    QWidget* m_inside;
    bool m_leaving = false;
};

// A double-click on the "Item Description" cell, or F2, Enter or typing while it is current, while
// the grid edits: the cell's record (and what was typed) goes to AEdit, the cell's own editor.
class TDescriptionCellFilter : public QObject
{
public:
    TDescriptionCellFilter(QObject* AParent, TDataGrid* AGrid, std::function<void(int, const QString&)> AEdit)
        : QObject(AParent), m_grid(AGrid), m_edit(std::move(AEdit))
    {}
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        // An index that stays invalid means the event is of no interest, and it is handed on
        // further down. The text typed is kept apart because F2 and Enter open the editor without
        // adding anything.
        QModelIndex at;
        QString typed;
        // indexAt expects viewport coordinates, which is what the event holds when the filter sits
        // on the viewport.
        if (AEvent->type() == QEvent::MouseButtonDblClick)
            at = m_grid->View()->indexAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
        else if (AEvent->type() == QEvent::KeyPress) {
            const auto* press = static_cast<QKeyEvent*>(AEvent);
            const int key = press->key();
            // A key counts as typing when it yields a printable character without Ctrl or Alt.
            // Pressing "x" opens the editor with "x" added, while Ctrl+X stays with the grid.
            // Enter yields a control character, so it opens the editor with nothing typed.
            const bool printable = !press->text().isEmpty() && press->text().at(0).isPrint()
                                   && !(press->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (printable)
                typed = press->text();
            if (key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter || printable)
                at = m_grid->View()->currentIndex();
        }
        // The special editor is used only for the Description column and only while the grid
        // allows editing. Other cells keep the grid's normal behaviour.
        TGridColumn* column = at.isValid() ? m_grid->Column(at.column()) : nullptr;
        if (!column || column->FieldName() != QLatin1String("Description") || !m_grid->Editing())
            return QObject::eventFilter(AWatched, AEvent);
        // Display rows and records are numbered separately, and a negative result means that the
        // row has no record to edit.
        const int record = m_grid->DisplayRowRecord(at.row());
        if (record < 0)
            return QObject::eventFilter(AWatched, AEvent);
        ShowingErrors([this, record, typed] { m_edit(record, typed); })();
        // The event is consumed so that the grid does not open its own cell editor as well.
        return true;
    }

private:
    TDataGrid* m_grid;
    std::function<void(int, const QString&)> m_edit;
};

} // namespace

TfrmInvoice::TfrmInvoice(TdmInvoice* AModule, QWidget* AOwner) : TfrmQuorvelForm(AOwner), m_module(AModule)
{
    setObjectName(QStringLiteral("frmInvoice"));
    SetCaption(QStringLiteral("Sundry Invoice"));
    resize(1040, 700);
    // From here on the module can write back to this window through methods such as
    // ShowOrderNumber and InvoiceReloaded. The destructor withdraws the registration.
    m_module->SetEditor(this);
    TdmInvoice* dm = m_module;

    dsInvoice = new TDataSource();
    dsInvoice->SetDataSet(dm->GetInvoiceDataset());
    dsLines = new TDataSource();
    dsLines->SetDataSet(dm->GetInvoiceLinesDataset());
    dsParty = new TDataSource();
    // The account and party number boxes read this source, so one pair of controls serves
    // suppliers on purchase invoices and clients on the others.
    dsParty->SetDataSet(dm->IsPurchaseInvoice() ? dm->GetSupplierDataset() : dm->GetClientDataset());
    dsComponents = new TDataSource();
    // For other kinds of invoice this source stays without a dataset.
    if (dm->IsConsolidatedInvoice())
        dsComponents->SetDataSet(dm->GetComponentInvoicesDataset());

    // The order counts. The header binds to the sources made above, LayOut places the tab control
    // and lblInfo made by BuildTabs and BuildTotals, and ConnectCommands needs every control it
    // connects to exist.
    QWidget* header = BuildHeader();
    QLayout* lines = BuildLines();
    BuildTabs();
    QLayout* totals = BuildTotals();
    QLayout* buttons = BuildButtons();
    LayOut(header, lines, totals, buttons);
    ConnectCommands();
    SubscribeToPaymentsChanged();

    // The helper is given this window and its module, so it comes after the controls. The commands
    // connected earlier reach it through m_helper only when they run.
    m_helper = TInvoiceUIHelper::Create(this, m_module);
    m_helper->Initialise();
    // Without the block, setting the text would run WriteRemarks. Notes of 250 characters would
    // then be cut to 200 merely by opening the invoice.
    memRemarks->blockSignals(true);
    memRemarks->setPlainText(dm->Invoice()->GetNotes());
    memRemarks->blockSignals(false);
}

QWidget* TfrmInvoice::BuildHeader()
{
    TdmInvoice* dm = m_module;
    auto* header = new QWidget(this);
    edtInvoiceNo = Bound(header, "edtInvoiceNo", dsInvoice, QStringLiteral("InvoiceNo"), true);
    edtInvoiceID = Bound(header, "edtInvoiceID", dsInvoice, QStringLiteral("INVOICE_ID"), true);
    dtFromDate = Named<TDBDateTimeEdit>(header, "dtFromDate");
    dtFromDate->SetDataSource(dsInvoice);
    dtFromDate->SetDataField(QStringLiteral("FromDate"));
    dtToDate = Named<TDBDateTimeEdit>(header, "dtToDate");
    dtToDate->SetDataSource(dsInvoice);
    dtToDate->SetDataField(QStringLiteral("ToDate"));
    dtInvoiceDate = Named<TDBDateTimeEdit>(header, "dtInvoiceDate");
    dtInvoiceDate->SetDataSource(dsInvoice);
    dtInvoiceDate->SetDataField(QStringLiteral("InvoiceDate"));
    frSiteList = Named<TframeQuorvelCriteriaSiteMultiSelector>(header, "frSiteList");
    // Single-site mode before the invoice's site is shown: switching it later would reset the choice.
    frSiteList->SetSingleSite(true);
    edtAccountNo = Bound(header, "edtAccountNo", dsParty, QStringLiteral("Account No"), true);
    edtClientNo = Bound(header, "edtClientNo", dsParty,
                        dm->IsPurchaseInvoice() ? QStringLiteral("Supplier No") : QStringLiteral("Client No"), true);
    edtDaysheetID = Bound(header, "edtDaysheetID", dsInvoice, QStringLiteral("Cash Sheet Id"), true);
    edtPrinted = ReadOnlyText(header, "edtPrinted");
    edtOrderNumber = Named<QLineEdit>(header, "edtOrderNumber");
    // The box starts locked, and btnEditOrderNumberClick unlocks it. The module can ask for that
    // state through OrderNumberEnabled.
    edtOrderNumber->setEnabled(false);
    // textEdited is emitted for the user's typing but not for setText, so the handler does not
    // call itself. setText moves the cursor to the end, so the position is put back: typing "x"
    // between A and B gives "AXB" with the cursor still after the X.
    connect(edtOrderNumber, &QLineEdit::textEdited, edtOrderNumber, [this](const QString& AText) {
        const int at = edtOrderNumber->cursorPosition();
        edtOrderNumber->setText(AText.toUpper());
        edtOrderNumber->setCursorPosition(at);
    });
    btnEditOrderNumber = Button(header, "btnEditOrderNumber", QStringLiteral("..."));
    cboInvoiceType = Named<QComboBox>(header, "cboInvoiceType");
    lblInvoiceType = new QLabel(QStringLiteral("Type"), header);
    edtBookingNo = Bound(header, "edtBookingNo", dsInvoice, QStringLiteral("BookingNo"), false);
    btnFindBooking = Button(header, "btnFindBooking", QStringLiteral("..."));
    edtRegistrationNo = Bound(header, "edtRegistrationNo", dsInvoice, QStringLiteral("REGISTRATION_NO"), false);
    edtRegistrationNo->SetCharCase(ecUpperCase);
    btnFindVehicle = Button(header, "btnFindVehicle", QStringLiteral("..."));
    // The object name here, and that of the mileage box below, differs from the member's name. A
    // lookup by object name has to use the string.
    edtCurrentRegNo = Bound(header, "RzDBEdit1", dsInvoice, QStringLiteral("CURRENT_REG_NO"), true);
    edtMileage = Bound(header, "dedMileage", dsInvoice, QStringLiteral("VEHICLE_MILEAGE"), false);
    edtClientName = Named<QLineEdit>(header, "edtClientName");
    btnNP = Button(header, "btnNP", QStringLiteral("N.&P."));
    btnNC = Button(header, "btnNC", QStringLiteral("N.&C."));
    btnClientDetails = Button(header, "btnClientDetails", QStringLiteral("De&tails"));
    edtSupplierName = Named<QLineEdit>(header, "edtSupplierName");
    btnNewSupplier = Button(header, "btnNewSupplier", QStringLiteral("New Supplier"));
    btnSupplierDetails = Button(header, "btnSupplierDetails", QStringLiteral("De&tails"));
    ckCanBeConsolidated = Named<TQuorvelCheckBox>(header, "ckCanBeConsolidated");
    ckCanBeConsolidated->setText(QStringLiteral("To be Consolidated"));
    // This is a second pointer to the same check box, not another widget, so hiding or disabling
    // one affects both.
    lciCanBeConsolidated = ckCanBeConsolidated;

    lblInvoiceNo = new QLabel(QStringLiteral("Invoice No"), header);
    lblInvoiceDate = new QLabel(QStringLiteral("Invoice Date"), header);
    lblClientNo =
        new QLabel(dm->IsPurchaseInvoice() ? QStringLiteral("Supplier No") : QStringLiteral("Client No"), header);
    auto* grid = new QGridLayout(header);
    // Each logical column takes three grid columns: label, field and an optional button. The order
    // number at row 4, column 2 therefore has its label in grid column 6, its field in 7 and its
    // button in 8.
    auto pair = [&](int ARow, int ACol, QWidget* ALabel, QWidget* AField, QWidget* AButton = nullptr) {
        grid->addWidget(ALabel, ARow, ACol * 3);
        grid->addWidget(AField, ARow, ACol * 3 + 1);
        if (AButton)
            grid->addWidget(AButton, ARow, ACol * 3 + 2);
    };
    auto label = [header](const QString& AText) { return new QLabel(AText, header); };
    pair(0, 0, lblInvoiceNo, edtInvoiceNo);
    pair(1, 0, label(QStringLiteral("Quote ID")), edtInvoiceID);
    pair(2, 0, lblInvoiceDate, dtInvoiceDate);
    pair(3, 0, label(QStringLiteral("From")), dtFromDate);
    pair(4, 0, label(QStringLiteral("To")), dtToDate);
    pair(5, 0, label(QStringLiteral("Site")), frSiteList);
    lblClientName = label(QStringLiteral("Client Name"));
    lblSupplierName = label(QStringLiteral("Supplier Name"));
    pair(0, 1, lblClientName, edtClientName);
    pair(1, 1, lblSupplierName, edtSupplierName);
    auto* partyButtons = new QHBoxLayout;
    for (QWidget* w :
         {static_cast<QWidget*>(btnNP), static_cast<QWidget*>(btnNC), static_cast<QWidget*>(btnClientDetails),
          static_cast<QWidget*>(btnNewSupplier), static_cast<QWidget*>(btnSupplierDetails)})
        partyButtons->addWidget(w);
    // Row 2 of the middle column is left free by the pair calls. The buttons span grid columns 4
    // and 5, the field and button places of that column.
    grid->addLayout(partyButtons, 2, 4, 1, 2);
    pair(3, 1, label(QStringLiteral("Account No")), edtAccountNo);
    pair(4, 1, lblClientNo, edtClientNo);
    pair(5, 1, label(QStringLiteral("Printed")), edtPrinted);
    pair(0, 2, label(QStringLiteral("Booking No")), edtBookingNo, btnFindBooking);
    pair(1, 2, label(QStringLiteral("Registration No")), edtRegistrationNo, btnFindVehicle);
    pair(2, 2, label(QStringLiteral("Current Reg No")), edtCurrentRegNo);
    pair(3, 2, label(QStringLiteral("Vehicle Mileage")), edtMileage);
    pair(4, 2, label(QStringLiteral("Order No")), edtOrderNumber, btnEditOrderNumber);
    pair(5, 2, label(QStringLiteral("Banking Sheet No")), edtDaysheetID);
    pair(6, 2, lblInvoiceType, cboInvoiceType);
    grid->addWidget(ckCanBeConsolidated, 6, 4);
    return header;
}

QLayout* TfrmInvoice::BuildLines()
{
    grdInvoiceItems = Named<TDataGrid>(this, "grdInvoiceItems");
    grdInvoiceItems->SetFilterRowVisible(false);
    // The editor is a child of the grid's viewport, so a cell's rectangle can be used as its
    // geometry without conversion. It also lies inside the grid, so moving into it does not count
    // as leaving the lines.
    memDescriptionEditor = Named<QPlainTextEdit>(grdInvoiceItems->View()->viewport(), "memDescriptionEditor");
    memDescriptionEditor->hide();
    btnPostInvoiceItem = Button(this, "btnPostInvoiceItem", QStringLiteral("Post"));
    btnNew = Button(this, "btnNew", QStringLiteral("&Add"));
    btnDelete = Button(this, "btnDelete", QStringLiteral("&Remove"));
    pbGeninvoice = Button(this, "pbGeninvoice", QStringLiteral("Generate Invoice from Template"));
    popupInvoiceTemplate = new QMenu(this);
    popupInvoiceTemplate->setObjectName(QStringLiteral("popupInvoiceTemplate"));
    auto* lineButtons = new QVBoxLayout;
    for (QWidget* w : {btnNew, btnDelete, btnPostInvoiceItem, pbGeninvoice})
        lineButtons->addWidget(w);
    lineButtons->addStretch(1);
    auto* lines = new QHBoxLayout;
    lines->addWidget(grdInvoiceItems, 1);
    lines->addLayout(lineButtons);
    return lines;
}

void TfrmInvoice::BuildTabs()
{
    PageControl1 = Named<TPageControl>(this, "PageControl1");
    TTabSheet* remarks = PageControl1->AddPage(QStringLiteral("Remarks"), QStringLiteral("tsRemarks"));
    memRemarks = Named<QPlainTextEdit>(remarks, "memRemarks");
    pbCreateNoteFromRemark = Button(remarks, "pbCreateNoteFromRemark", QStringLiteral("&Copy To Note"));
    auto* remarksLayout = new QHBoxLayout(remarks);
    remarksLayout->addWidget(memRemarks, 1);
    remarksLayout->addWidget(pbCreateNoteFromRemark, 0, Qt::AlignTop);
    TTabSheet* duration = PageControl1->AddPage(QStringLiteral("Duration Description"), QStringLiteral("tsDuration"));
    auto* durationMemo = Named<TDBMemo>(duration, "dbmemDurationDescription");
    durationMemo->SetDataSource(dsInvoice);
    durationMemo->SetDataField(QStringLiteral("DURATION_DESCRIPTION"));
    dbmemDurationDescription = durationMemo;
    (new QVBoxLayout(duration))->addWidget(dbmemDurationDescription);
    TTabSheet* log = PageControl1->AddPage(QStringLiteral("Invoice Log"), QStringLiteral("tsInvoiceLog"));
    // The log grid has no columns and no data yet. ShowInvoiceLog adds both when the page is first
    // opened, and the handler that calls it compares the page name "tsInvoiceLog" given above.
    grdInvoiceLog = Named<TDataGrid>(log, "grdInvoiceLog");
    grdInvoiceLog->SetEditing(false);
    grdInvoiceLog->SetFilterRowVisible(false);
    (new QVBoxLayout(log))->addWidget(grdInvoiceLog);
    TTabSheet* additional = PageControl1->AddPage(QStringLiteral("Additional"), QStringLiteral("tsAdditional"));
    // These labels stay blank until ShowAdditional fills them.
    lblCreated = new QLabel(additional);
    lblGivenInvoiceNo = new QLabel(additional);
    lblEmailed = new QLabel(additional);
    lblPosted = new QLabel(additional);
    auto* additionalLayout = new QFormLayout(additional);
    additionalLayout->addRow(QStringLiteral("Created"), lblCreated);
    additionalLayout->addRow(QStringLiteral("Given Invoice No"), lblGivenInvoiceNo);
    additionalLayout->addRow(QStringLiteral("Emailed"), lblEmailed);
    additionalLayout->addRow(QStringLiteral("Posted To Accounts"), lblPosted);
    PageControl1->setMaximumHeight(150);
}

QLayout* TfrmInvoice::BuildTotals()
{
    auto* totals = new QFormLayout;
    // The members are passed by reference to pointer, so one call creates the label and the box,
    // stores both in the form and adds the row.
    auto total = [&](QLabel*& ALabel, QLineEdit*& AEdit, const char* AName, const QString& ACaption) {
        ALabel = new QLabel(ACaption, this);
        AEdit = ReadOnlyText(this, AName);
        AEdit->setAlignment(Qt::AlignRight);
        totals->addRow(ALabel, AEdit);
    };
    total(lblNet, edtNet, "edtNet", QStringLiteral("Net"));
    total(lblVat, edtVat, "edtVat", QStringLiteral("VAT"));
    total(lblGross, edtGross, "edtGross", QStringLiteral("Gross"));
    total(lblTotalPayment, edtTotalPayment, "edtTotalPayment", QStringLiteral("Total Payment"));
    total(lblBalance, edtBalance, "edtBalance", QStringLiteral("Balance"));
    lblInfo = Named<QLabel>(this, "lblInfo");
    return totals;
}

QLayout* TfrmInvoice::BuildButtons()
{
    btnPrintInvoice = Button(this, "btnPrintInvoice", QStringLiteral("&Print Invoice"));
    chkReprintOriginal = Named<TQuorvelCheckBox>(this, "chkReprintOriginal");
    chkReprintOriginal->setText(QStringLiteral("Reprint Original Invoice"));
    btnFinaliseInvoice = Button(this, "btnFinaliseInvoice", QStringLiteral("&Finalise Invoice"));
    btnViewBooking = Button(this, "btnViewBooking", QStringLiteral("&View Associated Booking"));
    btnAcceptInterimBill = Button(this, "btnAcceptInterimBill", QStringLiteral("Accept"));
    btnReject = Button(this, "btnReject", QStringLiteral("Reject"));
    btnPrintQuote = Button(this, "btnPrintQuote", QStringLiteral("&Print Quote"));
    pbEmailInvoice = Button(this, "pbEmailInvoice", QStringLiteral("Email Invoice"));
    pbViewPayments = Button(this, "pbViewPayments", QStringLiteral("View Payments"));
    btnPaymentsMenu = Named<QToolButton>(this, "btnPaymentsMenu");
    auto* paymentsMenu = new QMenu(btnPaymentsMenu);
    // Reads the payment total again on request, for the case where no payments event reaches this
    // window.
    paymentsMenu->addAction(QStringLiteral("Refresh Payments"), this,
                            [this] { ShowingErrors([this] { RefreshPayments(); })(); });
    btnPaymentsMenu->setMenu(paymentsMenu);
    btnPaymentsMenu->setPopupMode(QToolButton::InstantPopup);
    btnOk = Button(this, "btnOk", QStringLiteral("&OK"));
    btnCancel = Button(this, "btnCancel", QStringLiteral("&Cancel"));
    pbViewNotes = Button(this, "pbViewNotes", QStringLiteral("View Notes"));
    btnNewNote = Button(this, "btnNewNote", QStringLiteral("New Note"));
    btnPlaceOnHold = Button(this, "btnPlaceOnHold", QStringLiteral("Place on_hold"));
    btnPlaceOnHold->setVisible(false);
    auto* buttons = new QGridLayout;
    // Buttons are placed seven to a row. The fourteen listed fill two rows: the eighth,
    // btnViewBooking, has at = 7 and lands in row 1, column 0. Inserting one shifts all that
    // follow it.
    int at = 0;
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnFinaliseInvoice, btnPrintInvoice, chkReprintOriginal, btnPrintQuote,
                                         pbEmailInvoice, pbViewPayments, btnPaymentsMenu, btnViewBooking,
                                         btnAcceptInterimBill, btnReject, btnNewNote, pbViewNotes, btnOk, btnCancel})
        buttons->addWidget(w, at / 7, at % 7), ++at;
    return buttons;
}

void TfrmInvoice::LayOut(QWidget* header, QLayout* lines, QLayout* totals, QLayout* buttons)
{
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(PageControl1, 1);
    bottom->addLayout(totals);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    // The stretch goes to the lines, so extra window height enlarges the grid and not the header
    // or the buttons.
    layout->addLayout(lines, 1);
    layout->addLayout(bottom);
    layout->addWidget(lblInfo);
    layout->addLayout(buttons);
}

void TfrmInvoice::ConnectCommands()
{
    // Each command connected this way runs inside ShowingErrors. The methods can therefore refuse
    // by throwing EfrmInvoice, and the steps after the throw are skipped.
    auto on = [this](TQuorvelButton* AButton, void (TfrmInvoice::*AAction)()) {
        connect(AButton, &TQuorvelButton::Click, this,
                [this, AAction] { ShowingErrors([this, AAction] { (this->*AAction)(); })(); });
    };
    on(btnOk, &TfrmInvoice::btnOkClick);
    on(btnCancel, &TfrmInvoice::btnCancelClick);
    on(btnFinaliseInvoice, &TfrmInvoice::FinaliseInvoice);
    on(btnPrintInvoice, &TfrmInvoice::PrintInvoice);
    on(btnPrintQuote, &TfrmInvoice::PrintQuote);
    on(pbEmailInvoice, &TfrmInvoice::EmailInvoice);
    on(pbViewPayments, &TfrmInvoice::ViewPayments);
    on(btnAcceptInterimBill, &TfrmInvoice::AcceptInterimBill);
    on(btnReject, &TfrmInvoice::RejectClick);
    on(btnViewBooking, &TfrmInvoice::ViewBooking);
    on(btnFindBooking, &TfrmInvoice::btnFindBookingClick);
    on(btnFindVehicle, &TfrmInvoice::btnFindVehicleClick);
    on(btnNP, &TfrmInvoice::NewPrivateClient);
    on(btnNC, &TfrmInvoice::NewCompanyClient);
    on(btnClientDetails, &TfrmInvoice::btnClientDetailsClick);
    on(btnNewSupplier, &TfrmInvoice::NewSupplier);
    on(btnSupplierDetails, &TfrmInvoice::btnSupplierDetailsClick);
    on(btnNew, &TfrmInvoice::AddLine);
    on(btnDelete, &TfrmInvoice::RemoveLine);
    on(btnPostInvoiceItem, &TfrmInvoice::PostLine);
    // The action is not connected to the button. NewNote runs it, because a new invoice has to be
    // saved before a note can refer to it.
    actNewNote = new TqmSecurityAction(this);
    actNewNote->setObjectName(QStringLiteral("actNewNote"));
    actNewNote->setText(QStringLiteral("New Note"));
    actNewNote->SetCheckSecurity(true);
    actNewNote->SetForceNote(true);
    on(btnNewNote, &TfrmInvoice::NewNote);
    on(pbCreateNoteFromRemark, &TfrmInvoice::CopyRemarkToNote);
    on(pbViewNotes, &TfrmInvoice::btnViewNotesClick);
    on(btnEditOrderNumber, &TfrmInvoice::btnEditOrderNumberClick);
    // The menu opens at the lower left corner of the button.
    connect(pbGeninvoice, &TQuorvelButton::Click, this,
            [this] { popupInvoiceTemplate->popup(pbGeninvoice->mapToGlobal(QPoint(0, pbGeninvoice->height()))); });
    connect(popupInvoiceTemplate, &QMenu::triggered, this, [this](QAction* AAction) {
        // Only template entries carry a key, and other menu entries are ignored. The key is copied
        // into the inner lambda, so it no longer depends on the menu item.
        if (auto* item = dynamic_cast<TInvoiceTemplateMenuItem*>(AAction))
            ShowingErrors([this, key = item->TemplatePkey] { ApplyInvoiceTemplate(key); })();
    });
    // The tick changes which printing right applies, so the button is updated at once.
    connect(chkReprintOriginal, &QCheckBox::toggled, this, [this] { UpdatePrintSecurity(); });
    connect(cboInvoiceType, &QComboBox::currentIndexChanged, this,
            [this] { ShowingErrors([this] { InvoiceTypeChanged(); })(); });
    // The log is read each time its page is opened, not when the window opens.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int AIndex) {
        if (PageControl1->widget(AIndex)->objectName() == QLatin1String("tsInvoiceLog"))
            ShowingErrors([this] { ShowInvoiceLog(); })();
    });
    connect(grdInvoiceItems, &TDataGrid::RecordDoubleClicked, this,
            [this](int) { ShowingErrors([this] { m_helper->GridDblClick(); })(); });
    connect(memRemarks, &QPlainTextEdit::textChanged, this, [this] { WriteRemarks(); });
    // textChanged is also emitted when code sets the text, which is why ShowSite raises a flag
    // that SiteSelectionChanged respects.
    connect(frSiteList->edtSelection, &QLineEdit::textChanged, this,
            [this] { ShowingErrors([this] { SiteSelectionChanged(); })(); });
    // Entering remembers the invoice's value and leaving compares it with the box, so passing
    // through the field without a change triggers no lookup. Registration and From date follow the
    // same pattern.
    edtBookingNo->installEventFilter(new TFocusFilter(
        this, [this] { BookingNoEntered(); }, [this] { BookingNoLeft(); }));
    edtRegistrationNo->installEventFilter(new TFocusFilter(
        this, [this] { RegistrationEntered(); }, [this] { RegistrationLeft(); }));
    dtFromDate->installEventFilter(new TFocusFilter(
        this, [this] { FromDateEntered(); }, [this] { FromDateLeft(); }));
    // The grid's table view holds the focus, and its cell editors take it without leaving the grid.
    grdInvoiceItems->setFocusProxy(grdInvoiceItems->View());
    // There is nothing to remember on entering. On leaving the grid as a whole, the current line
    // must have an item.
    grdInvoiceItems->View()->installEventFilter(new TFocusFilter(
        this, nullptr, [this] { CheckLineItem(); }, grdInvoiceItems));
    memDescriptionEditor->installEventFilter(new TFocusFilter(
        this, nullptr, [this] { DescriptionEditorLeft(); }, memDescriptionEditor));
    auto editDescription = [this](int ARecord, const QString& ATyped) { EditDescription(ARecord, ATyped); };
    // Mouse events arrive at the viewport and key presses at the view itself, so the cell filter
    // is installed on both.
    grdInvoiceItems->View()->viewport()->installEventFilter(
        new TDescriptionCellFilter(this, grdInvoiceItems, editDescription));
    grdInvoiceItems->View()->installEventFilter(new TDescriptionCellFilter(this, grdInvoiceItems, editDescription));
    edtClientName->installEventFilter(new TReturnFilter(this, [this] { ClientNameReturn(); }));
    edtSupplierName->installEventFilter(new TReturnFilter(this, [this] { SupplierNameReturn(); }));
    // A line can be posted only while it is being edited or inserted, so the button follows the
    // state of the lines.
    connect(dsLines, &TDataSource::StateChange, this,
            [this] { btnPostInvoiceItem->setEnabled(dsLines->State() == dsEdit || dsLines->State() == dsInsert); });
}

void TfrmInvoice::SubscribeToPaymentsChanged()
{
    // Only one window at a time takes the payments event.
    TIntf<IEventEngine> engine = TEventEngine::GetInstance();
    // If another window already holds the event, m_handles998 keeps its earlier value and this
    // window gets no payments news. Its Refresh Payments menu entry still works.
    if (!engine->HasHandler(PaymentsChangedEvent)) {
        TIntf<TDelegateEventHandler> handler(
            new TDelegateEventHandler(PaymentsChangedEvent, [this](void*, const TIntf<IEvent>& AEvent) {
                // A missing event is passed on as empty text, which contains no invoice id to
                // match.
                PaymentsChanged(AEvent ? AEvent->GetEventData() : QString());
            }));
        m_handles998 = handler->Register(true);
    }
}

TfrmInvoice::~TfrmInvoice()
{
    // Handlers are removed by event id, not by owner, so only the window that registered one may
    // do this. Otherwise it would remove another window's handler.
    if (m_handles998)
        TEventEngine::GetInstance()->UnregisterHandler(PaymentsChangedEvent);
    // The module may have been given a different editor since, and that registration must stay.
    if (m_module && m_module->Editor() == this)
        m_module->SetEditor(nullptr);
    // The bound controls go before the sources they read.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    // The log's source is not in this list. It belongs to m_logSource and is freed after this
    // body, when the log grid is already gone.
    for (TDataSource* d : {dsInvoice, dsLines, dsParty, dsComponents})
        delete d;
}

QString TfrmInvoice::ShowEditor()
{
    // The printing right is set before the window appears, since an invoice opened here may
    // already have been printed.
    UpdatePrintSecurity();
    m_helper->UpdateFields();
    edtClientName->setText(m_module->GetClientName());
    edtSupplierName->setText(m_module->GetSupplierName());
    RefreshAll();
    // A failure to read the templates is shown, and the window still opens without them.
    ShowingErrors([this] { BuildTemplateMenu(); })();
    // The handlers are hooked once the fields have been filled. FinaliseInvoice and
    // ApplyInvoiceTemplate take them off for a while and hook them again.
    m_module->HookPriceHandlers();
    m_module->HookItemRefHandler();
    // Notes and rights checks refer to the invoice through these values. A new invoice can get its
    // id with its first save, which is why SaveInvoice sets TopicId again.
    SecurityData()->Reference = m_module->Invoice()->GetInvoiceID();
    SecurityData()->Topic = QStringLiteral("Invoice");
    SecurityData()->TopicId = m_module->Invoice()->GetInvoiceID();
    btnPaymentsMenu->setVisible(m_module->UsePortalPayments());
    if (IInvoiceNotes* notes = TUIManagerRegistry::Find<IInvoiceNotes>()) {
        // Alerts are a courtesy: a failure to show them does not stop the invoice.
        try {
            notes->ShowAlerts(m_module->Invoice()->GetInvoiceID());
        } catch (const Exception&) {}
    }
    // The cursor starts where work begins: on OK when nothing can be edited, otherwise in the name
    // box of the party that the invoice concerns.
    if (!m_helper->CanEdit())
        btnOk->setFocus();
    else if (m_module->IsPurchaseInvoice())
        edtSupplierName->setFocus();
    else
        edtClientName->setFocus();
    ShowModal();
    // The id is read after the window closes, so an invoice first saved inside it returns the id
    // it was given.
    return m_module->Invoice()->GetInvoiceID();
}

// ------------------------------------------------------------------ what the module writes

void TfrmInvoice::ShowOrderNumber(const QString& AText)
{
    edtOrderNumber->setText(AText);
}
QString TfrmInvoice::OrderNumberText() const
{
    return edtOrderNumber->text();
}
bool TfrmInvoice::OrderNumberEnabled() const
{
    return edtOrderNumber->isEnabled();
}

void TfrmInvoice::ShowPartyName(const QString& AName)
{
    (m_module->IsPurchaseInvoice() ? edtSupplierName : edtClientName)->setText(AName);
}

void TfrmInvoice::InvoiceReloaded()
{
    // A reload can bring a different type or state, so captions and field states are renewed
    // before the values.
    m_helper->ApplyTypeCaptions();
    m_helper->UpdateFields();
    RefreshAll();
}

void TfrmInvoice::RefreshAll()
{
    // Commands call this after changing the invoice. It does not call UpdateFields, so a command
    // that can change what may be edited, such as finalising or printing, has to call that too.
    m_helper->Refresh();
    ShowTotals();
    ShowAdditional();
}

void TfrmInvoice::ShowTotals()
{
    TInvoice* inv = m_module->Invoice();
    edtNet->setText(Money(inv->GetNetTotal()));
    edtVat->setText(Money(inv->GetVatAmount()));
    edtGross->setText(Money(inv->GetGrossTotal()));
    edtTotalPayment->setText(Money(inv->GetTotalPayment()));
}

void TfrmInvoice::ShowAdditional()
{
    TInvoice* inv = m_module->Invoice();
    auto when = [inv](const char* AField) {
        const QString name = QString::fromLatin1(AField);
        // A field missing from the invoice's dataset and one without a value both give blank text.
        // Without the second check an empty date would be formatted as if it were a real one.
        if (!inv->FieldExists(name))
            return QString();
        const QVariant v = inv->GetFieldValue(name);
        return v.isNull() || !v.isValid()
                   ? QString()
                   : FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), inv->GetFieldAsDateTime(name));
    };
    lblCreated->setText(when("CREATED_DT"));
    lblGivenInvoiceNo->setText(when("GIVEN_INVOICE_NO_TS"));
    lblEmailed->setText(when("EMAILED_TS"));
    lblPosted->setText(when("POST_TO_ACCOUNTS_TS"));
}

void TfrmInvoice::WriteRemarks()
{
    TInvoice* inv = m_module->Invoice();
    // Only the first 200 characters are stored. With 250 typed, the memo still shows all of them
    // while the invoice holds 200. The comparison avoids setting notes that have not changed.
    const QString text = memRemarks->toPlainText().left(200);
    if (text != inv->GetNotes())
        inv->SetNotes(text);
}

// ------------------------------------------------------------------ checks

bool TfrmInvoice::CheckVatRates()
{
    if (m_module->CheckLineVatRates())
        return true;
    // The user is told here, so callers simply stop when the result is false and show nothing
    // more.
    MessageDlg(QStringLiteral(
                   "One or more items on this invoice has an invalid VAT rate. Items with the same nominal code but "
                   "different VAT rates will be rejected by your accounts system. This must be corrected before an "
                   "invoice can be generated sucessfully"),
               mtError, {mbOK});
    return false;
}

bool TfrmInvoice::ConfirmClientOnStop()
{
    // A purchase invoice has no client to be on stop, so it passes without a question. For the
    // others only Yes lets the caller go on.
    if (m_module->IsPurchaseInvoice() || !m_module->IsClientOnStop())
        return true;
    return MessageDlg(QStringLiteral("This Client is ON STOP. Are you sure you would like to continue?"), mtWarning,
                      {mbYes, mbNo})
           == mrYes;
}

bool TfrmInvoice::IsAmendableSumOfBillsInvoice()
{
    TInvoice* inv = m_module->Invoice();
    // All the conditions must hold together, the configuration setting included. If one fails,
    // btnOkClick saves the invoice without asking and leaves the booking's figures alone.
    return inv->GetInvoiceType() == itComponentInvoice && !inv->IsNumberedOrFinalised() && inv->GetFinalPBInv()
           && inv->GetInterimBilled()
           && QuorvelConfigManager()->InterimBillingConfigGroup()->GetAllowAmendSumOfBillsFinalInvoice()
           && inv->GetIsSumOfBillsBooking();
}

// ------------------------------------------------------------------ save, cancel, finalise

void TfrmInvoice::SaveInvoice()
{
    // The state is read before saving, because afterwards the invoice no longer counts as new.
    // After a first save the note topic has to be pointed at the id the invoice now has.
    const bool first = m_module->State() == TdmInvoice::stNew;
    m_module->SaveInvoice();
    if (first)
        SecurityData()->TopicId = m_module->Invoice()->GetInvoiceID();
}

void TfrmInvoice::btnOkClick()
{
    // The window closes only when the end of this method is reached. A failed VAT check, an answer
    // of No or an exception from saving leaves it open with the user's entries.
    if (!CheckVatRates())
        return;
    if (IsAmendableSumOfBillsInvoice()) {
        if (MessageDlg(QStringLiteral(
                           "The associated booking will be recalculated based on the sum of all interim bills. Would "
                           "you like to continue saving this Invoice?"),
                       mtConfirmation, {mbYes, mbNo})
            != mrYes)
            return;
        // The invoice is saved before the booking is recalculated, so a save that fails leaves the
        // booking as it was.
        SaveInvoice();
        m_module->Invoice()->UpdateBookingToSumOfInterimBills();
    } else {
        SaveInvoice();
    }
    SetModalResult(mrOk);
}

void TfrmInvoice::btnCancelClick()
{
    m_module->CancelInvoice();
    SetModalResult(mrCancel);
}

void TfrmInvoice::FinaliseInvoice()
{
    // The price and VAT handlers are off while the invoice is finalised, so that changes made on
    // the way do not set them off. The guard hooks them again on each way out: the early returns,
    // the missing number exception and the normal end.
    m_module->UnhookPriceHandlers();
    m_module->UnhookVatAmountHandler();
    const auto rehook = qScopeGuard([this] {
        m_module->HookPriceHandlers();
        m_module->HookVatAmountHandler();
    });
    if (!CheckVatRates() || !ConfirmClientOnStop())
        return;
    // The order number box is not bound to a field, so its text is handed over here, before the
    // invoice is finalised.
    m_module->ApplyOrderNumber();
    TInvoice* inv = m_module->Invoice();
    const int type = inv->GetInvoiceType();
    QString manualNumber;
    // Sundry sales and sundry purchase documents each have their own setting for typing the number
    // by hand. A sundry credit note follows the sales setting. An ordinary sales invoice matches
    // neither group, so no number is asked for and manualNumber stays empty.
    const bool sundrySales = type == itSundrySalesInvoice || type == itSundryCreditNote;
    const bool sundryPurchase = type == itSundryPurchaseInvoice || type == itSundryPurchaseCreditNote;
    if ((sundrySales && QuorvelConfigManager()->SetupTableSettingsGroup()->GetSundInvManualInvNo())
        || (sundryPurchase && QuorvelConfigManager()->InvoiceConfigGroup()->GetManualPurchaseInvoiceNumbers())) {
        ShowManualInvoiceNumberDialog(manualNumber);
        // Leaving the number dialog empty stops the whole operation, and ShowingErrors displays
        // the reason.
        if (manualNumber.isEmpty())
            throw EfrmInvoice(QStringLiteral("No Invoice number specified, unable to finalise invoice."));
    }
    // An invoice that can no longer be edited is not finalised again, but the display below is
    // still refreshed if it already has its number.
    if (m_helper->CanEdit()) {
        // The question is asked only when finalising will also change the booking. No returns
        // before anything is finalised.
        if (inv->GetFinalPBInv() && inv->GetIsSumOfBillsBooking()
            && MessageDlg(
                   QStringLiteral("The associated booking will be recalculated based on the sum of all interim bills. "
                                  "Would you like to continue finalising the Invoice?"),
                   mtConfirmation, {mbYes, mbNo})
                   != mrYes)
            return;
        m_module->FinaliseInvoice(manualNumber);
    }
    // The invoice itself is asked whether it is now numbered or finalised. If it is not, the
    // fields and the focus stay as they were.
    if (inv->IsNumberedOrFinalised()) {
        m_helper->UpdateFields();
        RefreshAll();
        btnOk->setFocus();
    }
}

// ------------------------------------------------------------------ print, quote, e-mail

QString TfrmInvoice::PrintLayout()
{
    TInvoice* inv = m_module->Invoice();
    // The original layout is used until the invoice is marked "P", and later only when the reprint
    // box is ticked. A printed invoice without the tick gets the copy layout. Consolidated
    // invoices choose between their own two layouts by the same rule.
    const bool original = inv->GetPrinted() != QLatin1String("P") || chkReprintOriginal->isChecked();
    TReportConfigGroup* r = QuorvelConfigManager()->ReportConfigGroup();
    if (inv->GetInvoiceType() == itConsolidatedInvoice)
        return original ? r->GetReportInternalConsolidatedInvoiceOriginal()
                        : r->GetReportInternalConsolidatedInvoiceCopy();
    return original ? r->GetReportInternalInvoiceOriginal() : r->GetReportInternalInvoiceCopy();
}

void TfrmInvoice::PrintInvoice()
{
    // The report is asked for by invoice id, so the entries on screen have to be saved before it
    // runs.
    m_module->SaveInvoice();
    if (!CheckVatRates())
        return;
    try {
        // The layout is chosen before the invoice is marked as printed below, so a first print
        // comes out as the original.
        TUIManagerRegistry::Require<IInvoiceReports>()->PrintInvoices(
            {{m_module->Invoice()->GetInvoiceID(), PrintLayout()}}, true, false, m_module->GetClientEmail());
    } catch (const Exception& e) {
        // A print that fails ends here with one message, and the invoice is not marked as printed.
        throw EfrmInvoice(QStringLiteral("Unable To Print Invoice: %1").arg(e.Message()));
    }
    // The report printer may have marked it printed on the server: saving the copy read before
    // would be refused as another user's change.
    m_module->ReloadInvoice();
    // Marking changes the printed state, so the button's right and the fields are worked out again
    // straight after it.
    m_module->MarkPrinted();
    UpdatePrintSecurity();
    m_helper->UpdateFields();
    RefreshAll();
    btnOk->setFocus();
}

void TfrmInvoice::UpdatePrintSecurity()
{
    // Only reprinting the original of an already printed invoice needs the extra right. Both parts
    // can change while the window is open, so this runs when it opens, when the box is toggled and
    // after each print.
    const bool reprintOriginal =
        m_module->Invoice()->GetPrinted() == QLatin1String("P") && chkReprintOriginal->isChecked();
    btnPrintInvoice->SetItemSuffix(reprintOriginal ? QStringLiteral("INVOICE_PRINTED") : QString());
}

void TfrmInvoice::PrintQuote()
{
    // Only an invoice that has not been stored yet asks for permission to save. An existing one is
    // saved below without a question.
    if (m_module->State() == TdmInvoice::stNew
        && MessageDlg(QStringLiteral("Invoice needs to be saved to print quote. Would you like to save the invoice?"),
                      mtConfirmation, {mbYes, mbNo})
               != mrYes)
        return;
    if (!CheckVatRates())
        return;
    // The report is given only the invoice id, so unsaved entries would be missing from the quote.
    SaveInvoice();
    TUIManagerRegistry::Require<IInvoiceReports>()->RunServerReport(
        QuorvelConfigManager()->ReportConfigGroup()->GetReportInternalInvoiceQuote(),
        m_module->Invoice()->GetInvoiceID(), m_module->GetClientEmail());
}

void TfrmInvoice::EmailInvoice()
{
    // A true result means the invoice is to be printed as well. The refresh afterwards brings the
    // Emailed time up to date.
    if (m_module->EmailInvoice())
        PrintInvoice();
    RefreshAll();
}

// ------------------------------------------------------------------ payments

void TfrmInvoice::ViewPayments()
{
    if (!CheckVatRates())
        return;
    // The refresh runs when the method ends, also after an exception, so the totals shown match
    // the invoice even if the payments screen fails.
    const auto refresh = qScopeGuard([this] { RefreshAll(); });
    SaveInvoice();
    // This must be taken before the payments screen opens. PaymentsChanged compares the new total
    // with it to decide whether the booking needs recalculating.
    m_paymentBefore = m_module->Invoice()->GetTotalPayment();
    m_module->ShowPayments();
}

void TfrmInvoice::RefreshPayments()
{
    // Unlike PaymentsChanged, this leaves the booking's totals alone and renews only what this
    // window shows.
    m_module->RefreshTotalPayment();
    RefreshAll();
}

void TfrmInvoice::PaymentsChanged(const QString& AData)
{
    // Text that is not valid JSON gives an empty object. Its invoice id is then empty, and the
    // event is ignored like one meant for another invoice.
    const QJsonObject o = QJsonDocument::fromJson(AData.toUtf8()).object();
    TInvoice* inv = m_module->Invoice();
    if (o.value(QStringLiteral("invoiceId")).toString() != inv->GetInvoiceID())
        return;
    m_module->RefreshTotalPayment();
    // The booking is recalculated only when the total really moved. With 100.00 before and 150.00
    // now it is recalculated and read again. If the total is still 100.00, or there is no booking,
    // only the display is refreshed.
    if (!inv->GetBookingNo().isEmpty() && !(inv->GetTotalPayment() == m_paymentBefore)) {
        TUIManagerRegistry::Require<IInvoiceBookingScreens>()->RecalculatePaymentTotals(inv->GetBookingNo());
        m_module->ReadBooking(inv->GetBookingNo());
    }
    RefreshAll();
}

// ------------------------------------------------------------------ interim bills and rejects

void TfrmInvoice::AcceptInterimBill()
{
    if (MessageDlg(QStringLiteral("Are you sure you want to Accept this Interim Bills?"), mtConfirmation, {mbYes, mbNo})
        != mrYes)
        return;
    if (!ConfirmClientOnStop())
        return;
    TScheduleServiceHelper helper;
    // The service is passed the id in quotes, so 123 goes out as '123'.
    if (helper.ConfirmPartBills(QuotedStr(m_module->Invoice()->GetInvoiceID()))) {
        // An earlier failed attempt may have left the label red, so the style is cleared before
        // the success text is shown. The window stays open after accepting.
        lblInfo->setStyleSheet(QString());
        lblInfo->setText(QStringLiteral("Interim Bill Accepted"));
        m_module->ReloadInvoice();
    } else {
        lblInfo->setStyleSheet(QStringLiteral("color: red"));
        lblInfo->setText(QStringLiteral("Unable To Accept Interim Bill"));
    }
}

void TfrmInvoice::RejectInterimBill()
{
    if (MessageDlg(QStringLiteral("Are you sure you want to Reject this Interim Bills"), mtConfirmation, {mbYes, mbNo})
        != mrYes)
        return;
    TScheduleServiceHelper helper;
    // A refused reject leaves the bill as it was: the window says so and stays open.
    if (!helper.RejectPartBills(QuotedStr(m_module->Invoice()->GetInvoiceID()))) {
        lblInfo->setStyleSheet(QStringLiteral("color: red"));
        lblInfo->setText(QStringLiteral("Unable To Reject Interim Bill"));
        return;
    }
    // Unlike accepting, a successful reject closes the window.
    SetModalResult(mrOk);
}

void TfrmInvoice::RejectSundryInvoice()
{
    if (MessageDlg(QStringLiteral("Are you sure you want to Reject this Invoice"), mtConfirmation, {mbYes, mbNo})
        != mrYes)
        return;
    TInvoiceServiceHelper helper;
    // This call takes the plain id, without the quotes used for interim bills. If it is refused,
    // the window stays open with the reason in lblInfo.
    if (!helper.CancelInvoice(m_module->Invoice()->GetInvoiceID())) {
        lblInfo->setStyleSheet(QStringLiteral("color: red"));
        lblInfo->setText(QStringLiteral("Unable To Reject Invoice"));
        return;
    }
    SetModalResult(mrOk);
}

void TfrmInvoice::RejectClick()
{
    // One button serves two operations. The helper decides which applies to the invoice on screen,
    // and each asks its own question.
    if (m_helper->RejectsInterimBill())
        RejectInterimBill();
    else
        RejectSundryInvoice();
}

// ------------------------------------------------------------------ booking, vehicle, dates

void TfrmInvoice::ViewBooking()
{
    if (m_module->IsConsolidatedInvoice()) {
        // A consolidated invoice covers several bookings, so the booking of the current component
        // line is opened. With no line, or a line without a booking number, nothing happens.
        TDataSet* c = m_module->GetComponentInvoicesDataset();
        if (!c || !c->Active() || c->IsEmpty())
            return;
        const QString no = c->FieldByName(QStringLiteral("BookingNo"))->AsString();
        if (!no.isEmpty())
            TUIManagerRegistry::Require<IInvoiceBookingScreens>()->DisplayBooking(no);
        return;
    }
    const QString no = m_module->Invoice()->GetBookingNo();
    if (no.isEmpty())
        return;
    TUIManagerRegistry::Require<IInvoiceBookingScreens>()->DisplayBooking(no);
    // An interim bill can be affected by work done on its booking, so it is read again afterwards.
    if (m_module->IsInterimBill()) {
        m_module->ReloadInvoice();
        RefreshAll();
    }
}

void TfrmInvoice::ViewComponentInvoice()
{
    TDataSet* c = m_module->GetComponentInvoicesDataset();
    if (!c || !c->Active() || c->IsEmpty())
        return;
    TField* type = c->FieldByName(QStringLiteral("Type"));
    // A component without a stored type is opened as a sales invoice.
    TBillingUIManager::GetInstance()->ShowInvoice(type->IsNull() ? int(itSalesInvoice) : type->AsInteger(),
                                                  c->FieldByName(QStringLiteral("INVOICE_ID"))->AsString());
}

void TfrmInvoice::BookingNoEntered()
{
    m_enteredBookingNo = m_module->Invoice()->GetBookingNo();
}

void TfrmInvoice::BookingNoLeft()
{
    const QString no = edtBookingNo->text().trimmed();
    if (no == m_enteredBookingNo)
        return;
    // Remembering the new number first means the same text does not start a second lookup. When a
    // refusal returns the focus to the box, BookingNoEntered takes the invoice's own number as the
    // value to compare again.
    m_enteredBookingNo = no;
    // The booking must load before its number is set on the invoice below. A number that cannot be
    // loaded puts the cursor back in the box and is reported by the focus filter.
    if (!no.isEmpty() && !m_module->LoadBooking(no)) {
        edtBookingNo->setFocus();
        throw EfrmInvoice(u'"' + no + QStringLiteral("\" is not a valid booking no."));
    }
    if (!no.isEmpty()) {
        m_module->Invoice()->SetBookingNo(no);
        // The booking's client is offered only after the number has been accepted.
        m_module->OfferBookingClient();
    }
    RefreshAll();
}

void TfrmInvoice::btnFindBookingClick()
{
    m_module->ChooseBooking();
    RefreshAll();
}

void TfrmInvoice::RegistrationEntered()
{
    m_enteredRegistration = m_module->Invoice()->GetRegistrationNo();
}

void TfrmInvoice::RegistrationLeft()
{
    // Spaces around the text and differences in case do not count as a change: " ab12 " is
    // compared as "AB12".
    const QString reg = edtRegistrationNo->text().trimmed().toUpper();
    if (reg == m_enteredRegistration)
        return;
    m_enteredRegistration = reg;
    // An empty registration is accepted without a lookup. One that the module refuses brings the
    // cursor back, and the exception is shown by the focus filter.
    if (!reg.isEmpty() && !m_module->SetRegistrationNo(reg)) {
        edtRegistrationNo->setFocus();
        throw EfrmInvoice(u'"' + reg + QStringLiteral("\" is not a valid registration no."));
    }
}

void TfrmInvoice::btnFindVehicleClick()
{
    m_module->ChooseVehicle();
    RefreshAll();
    // Choosing a vehicle can change the invoice's site, so the site box is set again from the
    // invoice.
    ShowSite();
}

void TfrmInvoice::SiteSelectionChanged()
{
    // This change came from ShowSite and not from the user. The invoice already has the site, so
    // nothing is written back.
    if (m_showingSite)
        return;
    // The selector returns its value in quotes, so '12' becomes 12 before it is compared and
    // stored. Single-site mode, set in BuildHeader, means there is one value here and not a list.
    const QString site = QString(frSiteList->Value()).remove(u'\'');
    if (site != m_module->Invoice()->GetSiteID())
        m_module->Invoice()->SetSiteID(site);
    RefreshAll();
}

void TfrmInvoice::ShowSite()
{
    m_showingSite = true;
    // The guard clears the flag even if setting the value throws. Left set, it would make the
    // window ignore the user's later choices of site.
    const auto done = qScopeGuard([this] { m_showingSite = false; });
    frSiteList->SetValue(m_module->Invoice()->GetSiteID());
}

void TfrmInvoice::FromDateEntered()
{
    m_enteredFromDate = m_module->Invoice()->GetFromDate();
}

void TfrmInvoice::FromDateLeft()
{
    // VAT rates depend on the date, so they are applied again only when the date differs from the
    // one remembered on entering.
    if (m_module->Invoice()->GetFromDate() == m_enteredFromDate)
        return;
    m_module->ApplyVatRatesForDate();
    RefreshAll();
}

// ------------------------------------------------------------------ parties

void TfrmInvoice::ClientNameReturn()
{
    const QString text = edtClientName->text();
    if (text.isEmpty())
        return;
    const QString name = m_module->FindClient(text);
    // When no client is found or chosen, the name comes back empty and the box is cleared. The
    // focus then stays there for another try, and otherwise moves on to adding lines.
    edtClientName->setText(name);
    if (!name.isEmpty())
        btnNew->setFocus();
    m_helper->Refresh();
    m_helper->UpdateFields();
}

void TfrmInvoice::NewPrivateClient()
{
    const QString name = m_module->NewPrivateClient();
    // An empty name means that no client was created. The text in the box is then kept, whereas a
    // search in ClientNameReturn without a result clears it.
    if (!name.isEmpty()) {
        edtClientName->setText(name);
        btnNew->setFocus();
    }
    // A new party can change what is shown and what may be edited, so both are renewed even when
    // nothing was created.
    m_helper->Refresh();
    m_helper->UpdateFields();
}

void TfrmInvoice::NewCompanyClient()
{
    const QString name = m_module->NewCompanyClient();
    if (!name.isEmpty()) {
        edtClientName->setText(name);
        btnNew->setFocus();
    }
    m_helper->Refresh();
    m_helper->UpdateFields();
}

void TfrmInvoice::btnClientDetailsClick()
{
    m_module->ShowClientDetails();
}

void TfrmInvoice::SupplierNameReturn()
{
    const QString text = edtSupplierName->text();
    if (text.isEmpty())
        return;
    // The box takes the result of the search as it is, so a search that finds nothing empties it.
    edtSupplierName->setText(m_module->FindSupplier(text));
    m_helper->Refresh();
    m_helper->UpdateFields();
}

void TfrmInvoice::NewSupplier()
{
    const QString name = m_module->NewSupplier();
    if (!name.isEmpty())
        edtSupplierName->setText(name);
    m_helper->Refresh();
    m_helper->UpdateFields();
}

void TfrmInvoice::btnSupplierDetailsClick()
{
    m_module->ShowSupplierDetails();
}

void TfrmInvoice::btnEditOrderNumberClick()
{
    // A disabled control cannot take the focus, so the box is enabled first.
    edtOrderNumber->setEnabled(true);
    edtOrderNumber->setFocus();
}

// ------------------------------------------------------------------ lines

void TfrmInvoice::AddLine()
{
    m_module->AddInvoiceLine();
    btnPostInvoiceItem->setEnabled(true);
    // The focus passes through the grid's proxy, set in ConnectCommands, to the table view, so
    // typing can start in the new line.
    grdInvoiceItems->setFocus();
}

void TfrmInvoice::RemoveLine()
{
    TDataSet* lines = m_module->GetInvoiceLinesDataset();
    if (!lines || !lines->Active() || lines->IsEmpty())
        return;
    // A line that has no invoice item yet is left alone, and the user is not asked.
    if (lines->FieldByName(QStringLiteral("InvoiceItem"))->AsString().isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Do you wish to delete this Invoice Item?"), mtWarning, {mbYes, mbNo}) != mrYes)
        return;
    m_module->DeleteInvoiceLine();
    RefreshAll();
}

void TfrmInvoice::PostLine()
{
    TDataSet* lines = m_module->GetInvoiceLinesDataset();
    // Posting is valid only in the edit and insert states. In browse state the totals are still
    // recalculated, and in the other case they include the line just posted.
    if (lines->State() == dsEdit || lines->State() == dsInsert)
        lines->Post();
    m_module->RecalculateTotals();
    RefreshAll();
    btnNew->setFocus();
}

void TfrmInvoice::CheckLineItem()
{
    TDataSet* lines = m_module->GetInvoiceLinesDataset();
    // An empty invoice can be left freely. Otherwise only the current line is checked, not the
    // whole list.
    if (!lines || !lines->Active() || lines->IsEmpty())
        return;
    if (lines->FieldByName(QStringLiteral("Item_Ref"))->AsString().isEmpty()) {
        // The focus is brought back before the exception is thrown, so the user is in the grid
        // again when the message closes.
        grdInvoiceItems->setFocus();
        throw EfrmInvoice(QStringLiteral("Please select a Desc Item for this Invoice Item"));
    }
    ShowTotals();
}

void TfrmInvoice::EditDescription(int ARecord, const QString& ATyped)
{
    TDataSet* lines = m_module->GetInvoiceLinesDataset();
    if (!lines || !lines->Active() || ARecord < 0 || ARecord >= lines->RecordCount())
        return;
    // Records count from 0 and RecNo from 1, so record 3 is reached with RecNo 4. The move is
    // skipped when the line is already current, so a line still being edited is not left.
    // DescriptionEditorLeft later writes to whichever line is current.
    if (lines->CurrentRow() != ARecord)
        lines->SetRecNo(ARecord + 1);
    // The cell is found by the row on display, which can differ from the record number when the
    // grid is sorted. EditDescription is given the record, so it is translated back here.
    TGridColumn* column = grdInvoiceItems->ColumnForField(QStringLiteral("Description"));
    QTableView* view = grdInvoiceItems->View();
    const QRect cell =
        view->visualRect(view->model()->index(grdInvoiceItems->DisplayRowOfRecord(ARecord), column->Index()));
    // A few lines high, so that a long description can be read while it is typed.
    memDescriptionEditor->setGeometry(cell.x(), cell.y(), cell.width(), std::max(cell.height() * 4, 80));
    // The old text is kept and typing continues at its end: "Oil" opened by pressing "s" becomes
    // "Oils".
    memDescriptionEditor->setPlainText(lines->FieldByName(QStringLiteral("Description"))->AsString());
    memDescriptionEditor->moveCursor(QTextCursor::End);
    if (!ATyped.isEmpty())
        memDescriptionEditor->insertPlainText(ATyped);
    // A hidden widget cannot take the focus, so the editor is shown and raised above the cells
    // first.
    memDescriptionEditor->show();
    memDescriptionEditor->raise();
    memDescriptionEditor->setFocus();
}

void TfrmInvoice::DescriptionEditorLeft()
{
    // Hiding the editor can itself make it lose the focus, so a call that finds it already hidden
    // has nothing left to store.
    if (!memDescriptionEditor->isVisible())
        return;
    memDescriptionEditor->hide();
    TDataSet* lines = m_module->GetInvoiceLinesDataset();
    if (!lines || !lines->Active() || lines->IsEmpty())
        return;
    TField* description = lines->FieldByName(QStringLiteral("Description"));
    const QString text = memDescriptionEditor->toPlainText();
    // Unchanged text ends here, so merely looking at a long description does not turn the line
    // into a changed one.
    if (text == description->AsString())
        return;
    // A line already being edited or inserted keeps its state, and only a line at rest is opened
    // for editing. The Post below then stores the whole line, with any other changes pending in
    // it.
    if (lines->State() == dsBrowse)
        lines->Edit();
    description->SetAsString(text);
    lines->Post();
}

void TfrmInvoice::BuildTemplateMenu()
{
    TInvoiceTemplateManager::GetInstance()->BuildTemplateMenu(popupInvoiceTemplate, QString());
}

void TfrmInvoice::ApplyInvoiceTemplate(const QString& ATemplatePkey)
{
    {
        // Applying a template changes many values at once, so the handlers are taken off to keep
        // them from reacting to each step. The VAT handler may have been off already, so its state
        // is noted and it is hooked again only if it was on.
        const bool hooked = m_module->VatAmountHandlerHooked();
        m_module->UnhookVatAmountHandler();
        m_module->UnhookItemRefHandler();
        m_module->UnhookPriceHandlers();
        const auto rehook = qScopeGuard([this, hooked] {
            if (hooked)
                m_module->HookVatAmountHandler();
            m_module->HookItemRefHandler();
            m_module->HookPriceHandlers();
        });
        TInvoiceTemplateManager::GetInstance()->ApplyTemplate(m_module->Invoice(), ATemplatePkey);
    }
    // The inner block has ended, so the handlers are back before the totals are worked out once
    // for all the lines added.
    m_module->RecalculateTotals();
    RefreshAll();
    btnNew->setFocus();
}

void TfrmInvoice::InvoiceTypeChanged()
{
    const QVariant code = cboInvoiceType->currentData();
    // The box has no data when nothing is selected. While it is not visible, changes come from
    // code filling it, as can happen before the window is shown, and must not alter the invoice.
    if (!code.isValid() || !cboInvoiceType->isVisible())
        return;
    // Selecting the type the invoice already has changes nothing, so neither the invoice nor the
    // captions are touched.
    if (code.toInt() == m_module->Invoice()->GetInvoiceType())
        return;
    m_module->Invoice()->SetInvoiceType(code.toInt());
    m_helper->ApplyTypeCaptions();
}

// ------------------------------------------------------------------ notes and log

bool TfrmInvoice::SavedForNote()
{
    // A note refers to the invoice by its id, so a new invoice has to be stored first. The result
    // is false if the user declines or the VAT check fails, and the callers then add no note.
    if (m_module->State() != TdmInvoice::stNew)
        return true;
    if (MessageDlg(QStringLiteral("Invoice needs to be saved to add note. Would you like to save the invoice?"),
                   mtConfirmation, {mbYes, mbNo})
        != mrYes)
        return false;
    if (!CheckVatRates())
        return false;
    SaveInvoice();
    return true;
}

// The action's rights check asks the user for the note on this invoice; the action itself does nothing more.
void TfrmInvoice::NewNote()
{
    if (SavedForNote())
        actNewNote->Execute();
}

void TfrmInvoice::CopyRemarkToNote()
{
    // The module does the copying and takes no text from here. WriteRemarks has already put what
    // was typed into the invoice, up to its 200 characters.
    if (SavedForNote())
        m_module->CreateNoteFromRemark();
}

void TfrmInvoice::btnViewNotesClick()
{
    m_module->ShowNotes();
}

void TfrmInvoice::ShowInvoiceLog()
{
    // A null m_log marks the first visit, so the columns are added only once. The entries
    // themselves are read again on each visit.
    if (!m_log) {
        m_log = TInvoiceLogManager::GetInstance()->NewInvoiceLog();
        // The newest entries come first.
        grdInvoiceLog->AddColumn(QStringLiteral("LOG_TS"), QStringLiteral("Date"), 130)->SetSortOrder(soDescending);
        TGridColumn* type = grdInvoiceLog->AddColumn(QStringLiteral("LOG_TYPE"), QStringLiteral("Type"), 80);
        type->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
            // The stored code is turned into its name for display only.
            AText = TInvoiceLog::LogTypeName(AText.toInt());
        };
        grdInvoiceLog->AddColumn(QStringLiteral("NOTES"), QStringLiteral("Notes"), 400);
    }
    m_log->LoadAllForInvoice(m_module->Invoice()->GetInvoiceID());
    auto* source = grdInvoiceLog->DataSource();
    if (!source) {
        source = new TDataSource();
        // The form keeps ownership through m_logSource, while the grid merely refers to it.
        m_logSource.reset(source);
        grdInvoiceLog->SetDataSource(source);
    }
    // The dataset is attached after each load, so the grid shows the entries just read.
    source->SetDataSet(m_log->GetDataset());
}

/*
 * Shows a booking's charge lines, chargeable items, totals, discount and fuel charges, and passes
 * what the user changes to the booking object, which does the calculating. The window shares the
 * booking's datasets, so it hooks their events to notice edited lines and demands a recalculation
 * before it closes. The booking reports each recalculation through two callbacks, between which
 * the hooks are off. The plain edits remember their value on entry, so that leaving one unchanged
 * does nothing. Prepare comes before the window is shown, and Cancel or the close box puts back
 * the charges saved in the booking's copy.
 */
#include "Source/booking-screens/UfrmBKCharges.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/booking-screens/UfrmSelectRate.h"
#include "Source/booking-screens/fraChargelineRateEditor.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/tariffs/uTariff.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/LayoutGroups.h"
#include "ui/PageControl.h"
#include "vcl/FormatSettings.h"
#include "vcl/NumberFormat.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QVBoxLayout>

using namespace BookingScreenControls;

namespace {

const QString ItemRef = QStringLiteral("Item_Ref");
const QString MoneyFormat = QStringLiteral(",0.00;(,0.00)");

// Lines whose edit LineEntersEdit cancels whatever m_rentalUnlocked says. The comparison is exact,
// so the caller passes the reference trimmed and in upper case.
bool IsFixedItem(const QString& AItem)
{
    return AItem == u"FUEL" || AItem == u"RENTDISC" || AItem == u"VOUCHER";
}

// Lines that can be edited only while m_rentalUnlocked is set, which FormShow or the Edit button
// beside the grid does.
bool IsRentalItem(const QString& AItem)
{
    return AItem == u"RENT" || AItem == u"RENTCINS";
}

// Answers null when there is no configuration manager, so callers test the result before reading a
// setting.
TBookingConfigGroup* BookingSettings()
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    return config ? config->BookingConfigGroup() : nullptr;
}

double Number(const QString& AText)
{
    QString text = AText.trimmed();
    text.remove(u',');
    return text.toDouble();
}

} // namespace

const QString TfrmBKCharges::RecalcRequiredMessage = QStringLiteral(
    "Charge items have been modified. You must click the \"Recalc Charges\" button before exiting this form");

// The data sources come first because BuildView binds its controls to them. The callbacks and line
// hooks follow the controls, since their handlers work on the markers and the grid.
TfrmBKCharges::TfrmBKCharges(TCSBOOKING* ABooking, QWidget* AParent) : TfrmBaseFormClass(AParent), m_booking(ABooking)
{
    setObjectName(QStringLiteral("frmBKCharges"));
    SetCaption(QStringLiteral("Booking Charges"));
    dsBooking = Source(this, "ds1", m_booking->qryBooking());
    dsCHRGLINE = Source(this, "dsCHRGLINE", m_booking->qryCHRGLINE());
    dsTMPLITEMS = Source(this, "dsTMPLITEMS", m_booking->qryTMPLITEMS());
    dsGroupRates = Source(this, "dsGroupRates", m_booking->qryGroupRates());
    BuildView();
    m_booking->OnBeforeRecalcQuote = [this] { BeforeRecalc(); };
    m_booking->OnAfterRecalcQuote = [this] { AfterRecalc(); };
    AttachLineHooks();
    // Only tariff system 0 uses the rate editor and the discount percentage. The editor starts
    // disabled here, and LineScrolled enables it once a line's rate has been loaded.
    if (m_booking->GetTariffSystem() == 0) {
        // A booking quoted without a tariff has no rates to edit.
        if (TTariff* tariff = m_booking->GetTariff()) {
            frameChargelineRateEditor->Initialise(tariff);
            m_rateEditorReady = true;
        }
        frameChargelineRateEditor->setEnabled(false);
        sedLessPercentage->setEnabled(true);
    } else {
        frameChargelineRateEditor->setVisible(false);
        sedLessPercentage->setEnabled(false);
    }
}

// The booking outlives this window and its callbacks and dataset hooks hold the window's pointer.
// They are cleared here, as a later recalculation or scroll would otherwise call into a destroyed
// window.
TfrmBKCharges::~TfrmBKCharges()
{
    m_booking->OnBeforeRecalcQuote = nullptr;
    m_booking->OnAfterRecalcQuote = nullptr;
    DetachLineHooks();
    m_booking->ChargeGridFocused = false;
}

// Creates every control first, then the layout and the connections. Controls whose visibility
// depends on the booking or on settings get only a starting state here; FormShow and
// SetDisplayMode settle them later.
void TfrmBKCharges::BuildView()
{
    const auto button = &NewButton;
    const auto money = [this](TLayoutGroup* AGroup, const char* AName, const char* AField, const QString& ACaption,
                              bool AReadOnly) {
        TDBEdit* e = BoundEdit(AGroup, AName, dsBooking, QString::fromLatin1(AField), AReadOnly);
        AGroup->AddItem(e, ACaption);
        return e;
    };

    lcgChargeLines = new TLayoutGroup(this, QStringLiteral("Charge Lines"));
    lcgChargeLines->setObjectName(QStringLiteral("lcgChargeLines"));
    grdChargeItems = NewGrid(lcgChargeLines, "grdChargeItems", dsCHRGLINE,
                             {{"Item_Ref", "Item Ref"},
                              {"BILL_CLIENT", "Bill Client"},
                              {"BILL_THIRD_PARTY", "Bill 3rd Party"},
                              {"No_Items", "No Items"},
                              {"Rate1", "Rate"},
                              {"RateIsAltered", "Alt."},
                              {"Net", "Net"},
                              {"VAT", "VAT"},
                              {"Unit_Type", "Unit_Type"},
                              {"No_Units", "No Units"},
                              {"NO_UNITS_MODIFIED", "Alt."},
                              {"RATE_CALC_DESCRIPTION", "Description"},
                              {"RATE_CALC_DESCRIPTION_MODIFIED", "Alt."}});
    grdChargeItems->SetEditing(true);
    for (const auto& [field, width] : {std::pair{"Item_Ref", 80},
                                       {"BILL_CLIENT", 70},
                                       {"BILL_THIRD_PARTY", 90},
                                       {"No_Items", 65},
                                       {"Rate1", 120},
                                       {"RateIsAltered", 35},
                                       {"Net", 85},
                                       {"VAT", 75},
                                       {"No_Units", 65},
                                       {"NO_UNITS_MODIFIED", 35},
                                       {"RATE_CALC_DESCRIPTION", 220},
                                       {"RATE_CALC_DESCRIPTION_MODIFIED", 35}})
        grdChargeItems->ColumnForField(QString::fromLatin1(field))->SetWidth(width);
    for (const char* field :
         {"Item_Ref", "RateIsAltered", "Net", "VAT", "NO_UNITS_MODIFIED", "RATE_CALC_DESCRIPTION_MODIFIED"})
        grdChargeItems->ColumnForField(QString::fromLatin1(field))->SetReadOnly(true);
    grdChargeItems->ColumnForField(QStringLiteral("Unit_Type"))->SetVisible(false);
    // These fields store a tick as -1 and no tick as 0, so the check boxes are given both values
    // explicitly; the Include column below does the same.
    for (const char* field : {"BILL_CLIENT", "BILL_THIRD_PARTY"}) {
        TGridColumn* c = grdChargeItems->ColumnForField(QString::fromLatin1(field));
        c->SetKind(gckCheckBox);
        c->SetCheckedValue(-1);
        c->SetUncheckedValue(0);
    }
    // eventFilter recognises the grid's keys and focus changes by comparing the watched object
    // with this view.
    grdChargeItems->View()->installEventFilter(this);
    grdChargeItems->installEventFilter(this);
    TLayoutGroup* gridButtons = lcgChargeLines->AddGroup(QString(), Qt::Horizontal);
    lblRecalcRequired = new QLabel(QStringLiteral("*Charges Recalc Required"), gridButtons);
    lblRecalcRequired->setObjectName(QStringLiteral("lblRecalcRequired"));
    lblRecalcRequired->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    lblRecalcRequired->setVisible(false);
    btnRecalcCharges = button(gridButtons, "btnRecalcCharges", QStringLiteral("Recalc Charges"));
    btnRecalcCharges->setEnabled(false);
    btnRecalcCharges->setMaximumWidth(160);
    pbEditCharges = button(gridButtons, "pbEditCharges", QStringLiteral("Edit"));
    pbEditCharges->setVisible(false);
    gridButtons->AddItem(lblRecalcRequired);
    gridButtons->AddItem(btnRecalcCharges);
    gridButtons->AddItem(pbEditCharges);
    lcgChargeLines->AddItem(grdChargeItems);

    // The editor hands a finished rate back through this callback, and ApplyRate writes it to the
    // current charge line.
    frameChargelineRateEditor =
        new TframeChargelineRateEditor(this, [this](const QString& ARate) { ApplyRate(ARate); });
    frameChargelineRateEditor->setObjectName(QStringLiteral("frameChargelineRateEditor"));

    lcgItems = new TLayoutGroup(this, QStringLiteral("Charge Items"));
    lcgItems->setObjectName(QStringLiteral("lcgItems"));
    dgrChargeItems = NewGrid(lcgItems, "dgrChargeItems", dsTMPLITEMS,
                             {{"Item_Ref", "Item Ref"}, {"Description", "Description"}, {"Include", "Include"}});
    dgrChargeItems->SetEditing(true);
    dgrChargeItems->ColumnForField(QStringLiteral("Item_Ref"))->SetReadOnly(true);
    dgrChargeItems->ColumnForField(QStringLiteral("Description"))->SetReadOnly(true);
    {
        TGridColumn* include = dgrChargeItems->ColumnForField(QStringLiteral("Include"));
        include->SetKind(gckCheckBox);
        include->SetCheckedValue(-1);
        include->SetUncheckedValue(0);
    }
    lcgItems->AddItem(dgrChargeItems);

    lcgTotalRental = new TLayoutGroup(this, QStringLiteral("Total Rental Charges"));
    dedSubRentalTotal =
        money(lcgTotalRental, "dedSubRentalTotal", "Sub Rental Total", QStringLiteral("Sub Rental Total"), true);
    dedRentalTotal = money(lcgTotalRental, "dedRentalTotal", "Rental Total", QStringLiteral("Rental Total"), true);
    dedLessAmount = money(lcgTotalRental, "dedLessAmount", "Less Amount", QStringLiteral("Less Amount"), true);
    lcgLess = new TLayoutGroup(this, QStringLiteral("Less"), Qt::Horizontal);
    lcgLess->setObjectName(QStringLiteral("lcgLess"));
    sedLessPercentage = new QDoubleSpinBox(lcgLess);
    sedLessPercentage->setObjectName(QStringLiteral("sedLessPercentage"));
    sedLessPercentage->setRange(0, 100);
    sedLessPercentage->setDecimals(2);
    edtLessAmount = new QLineEdit(lcgLess);
    edtLessAmount->setObjectName(QStringLiteral("edtLessAmount"));
    lcgLess->AddItem(sedLessPercentage, QStringLiteral("%"));
    lcgLess->AddItem(edtLessAmount, QStringLiteral("OR"));
    lcgTotals = new TLayoutGroup(this, QStringLiteral("Totals"));
    dedSubTotal = money(lcgTotals, "dedSubTotal", "Sub Total", QStringLiteral("Net Total"), true);
    dedVatAmount = money(lcgTotals, "dedVatAmount", "Vat Amount", QStringLiteral("VAT Total"), true);
    dedGrossTotal = money(lcgTotals, "dedGrossTotal", "Gross Total", QStringLiteral("Gross Total"), false);
    // The filter sees focus arrive in these controls and notes the value on entry, which the
    // handlers connected below compare with or pass on.
    for (QWidget* w : {static_cast<QWidget*>(sedLessPercentage), static_cast<QWidget*>(edtLessAmount),
                       static_cast<QWidget*>(dedGrossTotal)})
        w->installEventFilter(this);
    // Qt emits editingFinished on Enter as well as on loss of focus, even when nothing was typed.
    // That is why the discount handlers compare with the remembered value before acting.
    connect(sedLessPercentage, &QDoubleSpinBox::editingFinished, this, &TfrmBKCharges::LessPercentageLeft);
    connect(edtLessAmount, &QLineEdit::editingFinished, this, &TfrmBKCharges::LessAmountLeft);
    connect(dedGrossTotal, &QLineEdit::editingFinished, this, &TfrmBKCharges::GrossTotalLeft);

    pgeControls = new TPageControl(this);
    pgeControls->setObjectName(QStringLiteral("pgeControls"));
    tsRateControls = pgeControls->AddPage(QStringLiteral("Rate Controls"), QStringLiteral("tsRateControls"));
    {
        auto* layout = new QHBoxLayout(tsRateControls);
        dedTariffRateName =
            BoundEdit(tsRateControls, "dedTariffRateName", dsBooking, QStringLiteral("TARIFF_RATE_NAME"), true);
        pbChangeRate = button(tsRateControls, "pbChangeRate", QStringLiteral("Change Rate"));
        pbChargeVAT = button(tsRateControls, "pbChargeVAT", QStringLiteral("Do NOT Charge VAT"));
        layout->addWidget(new QLabel(QStringLiteral("Current Rate"), tsRateControls));
        layout->addWidget(dedTariffRateName);
        layout->addWidget(pbChangeRate);
        layout->addWidget(pbChargeVAT);
    }
    tsFuel = pgeControls->AddPage(QStringLiteral("Fuel Charges"), QStringLiteral("tsFuel"));
    {
        auto* layout = new QHBoxLayout(tsFuel);
        // Each fuel edit passes itself to FuelLeft, so one handler serves all four. The optional
        // last argument returns the label for a caption that changes later; only the rate needs
        // it, as FormShow adds the currency and net or gross.
        const auto fuel = [&](const char* AName, const QString& ACaption, QLabel** ALabel = nullptr) {
            auto* e = new QLineEdit(tsFuel);
            e->setObjectName(QString::fromLatin1(AName));
            e->installEventFilter(this);
            auto* label = new QLabel(ACaption, tsFuel);
            if (ALabel)
                *ALabel = label;
            layout->addWidget(label);
            layout->addWidget(e);
            connect(e, &QLineEdit::editingFinished, this, [this, e] { FuelLeft(e); });
            return e;
        };
        edtFuelLitres = fuel("edtFuelLitres", QStringLiteral("Litres"));
        edtFuelRate = fuel("edtFuelRate", QStringLiteral("Rate Per Litre"), &lblFuelRate);
        edtFuelNet = fuel("edtFuelNet", QStringLiteral("Net"));
        dedFuelVAT = BoundEdit(tsFuel, "dedFuelVAT", dsBooking, QStringLiteral("Fuel_VAT"), true);
        layout->addWidget(new QLabel(QStringLiteral("VAT"), tsFuel));
        layout->addWidget(dedFuelVAT);
        edtFuelGross = fuel("edtFuelGross", QStringLiteral("Gross"));
        pbCreateFuelInvoice =
            button(tsFuel, "pbCreateFuelInvoice", QStringLiteral("Create Fuel Charge Sundry Invoice"));
        // The fuel sundry invoice dialog comes with the billing screens.
        pbCreateFuelInvoice->setEnabled(bool(FuelSundryInvoiceDialog()));
        layout->addWidget(pbCreateFuelInvoice);
    }
    tsSplitBilling = pgeControls->AddPage(QStringLiteral("Split Billing Charges"), QStringLiteral("tsSplitBilling"));
    {
        auto* layout = new QHBoxLayout(tsSplitBilling);
        const auto total = [&](const char* AName, const QString& ACaption) {
            layout->addWidget(new QLabel(ACaption, tsSplitBilling));
            auto* l = new QLabel(tsSplitBilling);
            l->setObjectName(QString::fromLatin1(AName));
            layout->addWidget(l);
            return l;
        };
        lblClientNet = total("lblClientNet", QStringLiteral("Client Net"));
        lblClientVAT = total("lblClientVAT", QStringLiteral("VAT"));
        lblClientGross = total("lblClientGross", QStringLiteral("Gross"));
        lblThirdPartyNet = total("lblThirdPartyNet", QStringLiteral("3rd Party Net"));
        lblThirdPartyVAT = total("lblThirdPartyVAT", QStringLiteral("VAT"));
        lblThirdPartyGross = total("lblThirdPartyGross", QStringLiteral("Gross"));
    }

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottom = new QHBoxLayout(pnlBottom);
    pbCalculator = button(pnlBottom, "pbCalculator", QStringLiteral("Calculator"));
    pbEdit = button(pnlBottom, "pbEdit", QStringLiteral("Edit"));
    pbEdit->setVisible(false);
    pbOK = button(pnlBottom, "pbOK", QStringLiteral("Save"));
    pbCancel = button(pnlBottom, "pbCancel", QStringLiteral("Cancel"));
    bottom->addWidget(pbCalculator);
    bottom->addWidget(pbEdit);
    bottom->addStretch();
    bottom->addWidget(pbOK);
    bottom->addWidget(pbCancel);

    auto* totals = new QHBoxLayout();
    totals->addWidget(lcgTotalRental);
    totals->addWidget(lcgLess);
    totals->addWidget(lcgTotals);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lcgChargeLines, 3);
    layout->addWidget(frameChargelineRateEditor);
    layout->addWidget(lcgItems, 1);
    layout->addLayout(totals);
    layout->addWidget(pgeControls);
    layout->addWidget(pnlBottom);
    // The lines and the items each show several rows at once, not one or two.
    grdChargeItems->setMinimumHeight(grdChargeItems->fontMetrics().height() * 14);
    dgrChargeItems->setMinimumHeight(dgrChargeItems->fontMetrics().height() * 9);
    resize(1040, 900);

    connect(btnRecalcCharges, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { RecalcCharges(); }); });
    // Lifts the lock on the rental lines for the current showing; FormShow sets it again from the
    // configuration.
    connect(pbEditCharges, &TQuorvelButton::Click, this, [this] {
        m_rentalUnlocked = true;
        pbEditCharges->setVisible(false);
    });
    connect(pbChangeRate, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { ChangeRate(); }); });
    connect(pbChargeVAT, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { ChangeChargeVAT(); }); });
    connect(pbEdit, &TQuorvelButton::Click, this, [this] { EditAfterCheckIn(); });
    connect(pbCreateFuelInvoice, &TQuorvelButton::Click, this,
            [this] { ShowingFailure([this] { CreateFuelInvoice(); }); });
    connect(pbOK, &TQuorvelButton::Click, this, &TfrmBKCharges::Save);
    connect(pbCancel, &TQuorvelButton::Click, this, &TfrmBKCharges::Cancel);
    // The program is looked up once and captured by value, so the click handler does not depend on
    // this local. Without a calculator the button is hidden.
    const QString calculator = CalculatorProgram();
    pbCalculator->setVisible(!calculator.isEmpty());
    connect(pbCalculator, &TQuorvelButton::Click, this, [calculator] { QProcess::startDetached(calculator, {}); });
}

// ---------------------------------------------------------------- charge-line hooks

void TfrmBKCharges::AttachLineHooks()
{
    // The flag makes attaching and detaching repeatable: a second call in a row does nothing. The
    // constructor, the destructor and both recalculation callbacks can therefore call them without
    // knowing the current state.
    if (m_hooksAttached)
        return;
    m_hooksAttached = true;
    TDataSet* lines = m_booking->qryCHRGLINE();
    lines->AfterEdit = [this](TDataSet*) { LineEntersEdit(); };
    lines->AfterCancel = [this](TDataSet*) { LineEditCancelled(); };
    lines->AfterScroll = [this](TDataSet*) { LineScrolled(); };
}

void TfrmBKCharges::DetachLineHooks()
{
    if (!m_hooksAttached)
        return;
    m_hooksAttached = false;
    TDataSet* lines = m_booking->qryCHRGLINE();
    lines->AfterEdit = nullptr;
    lines->AfterCancel = nullptr;
    lines->AfterScroll = nullptr;
}

bool TfrmBKCharges::BillColumnFocused() const
{
    const TGridColumn* column = grdChargeItems->Column(grdChargeItems->View()->currentIndex().column());
    return column && (column->FieldName() == u"BILL_CLIENT" || column->FieldName() == u"BILL_THIRD_PARTY");
}

// Runs after a charge line has gone into edit, and either turns the edit away or records that the
// charges need recalculating. Turning it away means cancelling, so code that calls Edit() must
// check the state afterwards, as ApplyRate does.
void TfrmBKCharges::LineEntersEdit()
{
    // Edits made by the booking itself are not the user's and must neither be refused nor raise
    // the marker.
    if (m_booking->UpdatingChargeLines || m_booking->ChargeLineUpdatesSuspended > 0)
        return;
    TDataSet* lines = m_booking->qryCHRGLINE();
    const QString item = FieldText(lines, ItemRef).trimmed().toUpper();
    // FUEL, RENTDISC and VOUCHER are always refused here; RENT and RENTCINS only while the rental
    // lines are locked.
    if (IsFixedItem(item) || (IsRentalItem(item) && !m_rentalUnlocked)) {
        lines->Cancel();
        return;
    }
    // Changing who is billed leaves the recalculation marker alone, so the window can still be
    // closed afterwards.
    if (BillColumnFocused())
        return;
    // Two flags are kept so that a cancel takes back only what it should. One edit sets
    // m_firstEdit, and cancelling it clears the marker. With a second edit m_furtherEdit is set
    // too, and cancelling that one clears only m_firstEdit, so the marker stays for the earlier
    // change.
    if (!m_firstEdit)
        m_firstEdit = true;
    else
        m_furtherEdit = true;
    ShowMarkers();
}

void TfrmBKCharges::LineEditCancelled()
{
    if (m_booking->UpdatingChargeLines)
        return;
    m_firstEdit = false;
    ShowMarkers();
}

void TfrmBKCharges::LineScrolled()
{
    TDataSet* lines = m_booking->qryCHRGLINE();
    // Nothing is loaded without a tariff to edit from, during the booking's own updates, or when
    // there is no current line to read.
    if (!m_rateEditorReady || m_booking->UpdatingChargeLines || !HasRows(lines))
        return;
    if (FieldText(m_booking->qryBooking(), QStringLiteral("Tariff No Used")).trimmed().isEmpty())
        return;
    frameChargelineRateEditor->LoadRate(FieldText(lines, QStringLiteral("Rate1")),
                                        FieldText(lines, QStringLiteral("Period_ID")), FieldText(lines, ItemRef));
    // While the grid is bound, the editor takes input only in the editable mode; a checked-in
    // booking shows the rate without letting it change.
    frameChargelineRateEditor->setEnabled(!grdChargeItems->DataSource() || m_displayMode == ModeEditable);
}

void TfrmBKCharges::ShowMarkers()
{
    // The label and the button follow the two edit flags and nothing else, so whoever changes a
    // flag calls this afterwards.
    const bool pending = m_firstEdit || m_furtherEdit;
    lblRecalcRequired->setVisible(pending);
    btnRecalcCharges->setEnabled(pending);
}

void TfrmBKCharges::PostLineIfEditing()
{
    // Does nothing for a line that is only being browsed, so it can be called before each step
    // that needs the typed values stored.
    TDataSet* lines = m_booking->qryCHRGLINE();
    if (lines->State() == dsEdit || lines->State() == dsInsert)
        lines->Post();
}

// One slot shared by all windows, created on first use and empty until a dialog is assigned.
// BuildView looks at it for the button's state and CreateFuelInvoice tests it again before
// calling.
TfrmBKCharges::TFuelSundryInvoiceDialog& TfrmBKCharges::FuelSundryInvoiceDialog()
{
    static TFuelSundryInvoiceDialog dialog;
    return dialog;
}

void TfrmBKCharges::CreateFuelInvoice()
{
    // An invoice needs a confirmed, stored booking. An enquiry is confirmed first, and declining
    // that stops here with an exception that the button's handler shows; any other booking is
    // saved so that the dialog works on its current charges.
    if (m_booking->GetStatus() == u"ENQUIRY") {
        if (MessageDlg(QStringLiteral("Cannot create a Fuel Invoice on an unconfirmed booking.\r\nWould you like to "
                                      "confirm the booking now?"),
                       mtConfirmation, {mbYes, mbNo})
            != mrYes)
            throw EQVException(QStringLiteral("Payments cannot be taken on an unconfirmed booking."));
        m_booking->ConfirmBooking();
    } else {
        m_booking->SaveBooking();
    }
    const TFuelSundryInvoiceDialog& dialog = FuelSundryInvoiceDialog();
    if (!dialog)
        throw EQVException(QStringLiteral("The fuel sundry invoice is not available yet"));
    dialog(m_booking, m_booking->GetRegistrationNo(),
           FieldInt(m_booking->qryBooking(), QStringLiteral("Charge VAT")) != 0, -1);
}

bool TfrmBKCharges::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The base form watches every event of the application, also while this window is being built.
    if (!grdChargeItems || !sedLessPercentage || !edtLessAmount || !dedGrossTotal)
        return TfrmBaseFormClass::eventFilter(AWatched, AEvent);
    const QEvent::Type type = AEvent->type();
    if (AWatched == grdChargeItems->View()) {
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Insert) {
            // No line is added from the grid: lines come from the items.
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Insert is replaced by Escape sent to the same view. The new event passes through
            // this filter again, where it is not Insert and goes on to the grid; returning true
            // swallows the original key.
            QCoreApplication::sendEvent(AWatched, &escape);
            return true;
        }
        if (type == QEvent::FocusIn)
            m_booking->ChargeGridFocused = true;
        if (type == QEvent::FocusOut) {
            // Leaving the grid posts the line being edited, so the other controls work with stored
            // values. A failed post is shown here, because an exception must not escape through
            // Qt's event delivery.
            m_booking->ChargeGridFocused = false;
            ShowingFailure([this] { PostLineIfEditing(); });
        }
    }
    // Notes what each edit held when it was entered. A fuel edit is recognised by its entry in
    // m_fuelOnEntry, which ShowFuel creates, so other line edits are passed over.
    if (type == QEvent::FocusIn) {
        if (AWatched == sedLessPercentage)
            m_lessPercentageOnEntry = sedLessPercentage->value();
        else if (AWatched == edtLessAmount)
            m_lessAmountOnEntry = edtLessAmount->text();
        else if (AWatched == dedGrossTotal)
            GrossTotalEntered();
        else if (qobject_cast<QLineEdit*>(AWatched) && m_fuelOnEntry.contains(AWatched))
            m_fuelOnEntry[AWatched] = static_cast<QLineEdit*>(AWatched)->text();
    }
    return TfrmBaseFormClass::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------- show, modes and access

void TfrmBKCharges::FormShow()
{
    // Sets everything that depends on the booking's present state or on settings, as opposed to
    // the fixed layout from BuildView. m_displayMode is read here, so a mode has to be set before
    // the window is shown.
    TfrmBaseFormClass::FormShow();
    Reference = m_booking->GetBookingNo();
    Topic = QStringLiteral("Booking/Charges");
    m_postOnSave = false;
    TBookingConfigGroup* settings = BookingSettings();
    const QString symbol = FormatSettings().CurrencyString;
    lblFuelRate->setText(symbol
                         + (settings && settings->GetBookingFuelRateIsNet()
                                ? QStringLiteral(" Rate Per Litre (Net)")
                                : QStringLiteral(" Rate Per Litre (Gross)")));
    pbChangeRate->setEnabled(!m_booking->GetIsKtnBooking());
    pgeControls->setTabVisible(pgeControls->indexOf(tsSplitBilling), m_booking->GetSplitBillBooking());
    ShowLessRental();
    ShowFuel();
    // With the setting on, the rental lines start locked and the Edit button appears beside the
    // grid, but only in the editable mode. With it off, or without a configuration, they are open
    // from the start.
    const bool prevent = settings && settings->GetBookingPreventEditingOfBookingCharges();
    m_rentalUnlocked = !prevent;
    pbEditCharges->setVisible(prevent && m_displayMode == ModeEditable);
    pbCreateFuelInvoice->setVisible(settings && settings->GetBookingAllowFuelSundryInvoice());
    // The caption names what a click will do, not the present state: a booking that is charged VAT
    // offers "Do NOT Charge VAT".
    const bool chargeVat = FieldInt(m_booking->qryBooking(), QStringLiteral("Charge VAT")) != 0;
    pbChargeVAT->setText(chargeVat ? QStringLiteral("Do NOT Charge VAT") : QStringLiteral("Charge VAT"));
}

// Reads the discount back from the RENTDISC line, where it is stored as a negative, and shows it
// as a positive. A Rate1 of "-10%" puts 10 in the percentage box; without a percent sign a Net of
// -25 puts "25.00" in the amount box. The other box stays at zero, and so do both when there is no
// such line.
void TfrmBKCharges::ShowLessRental()
{
    TDataSet* lines = m_booking->qryCHRGLINE();
    sedLessPercentage->setValue(0);
    edtLessAmount->setText(QStringLiteral("0.00"));
    if (!HasRows(lines))
        return;
    // Locate moves the cursor of the dataset the grid is showing, so the row is remembered and put
    // back below to keep the user's line.
    const int row = lines->RecNo();
    const bool found = lines->Locate(ItemRef, QStringLiteral("RENTDISC"));
    if (found) {
        const QString rate = FieldText(lines, QStringLiteral("Rate1"));
        if (rate.contains(u'%'))
            sedLessPercentage->setValue(-Number(rate.section(u'%', 0, 0)));
        else
            edtLessAmount->setText(
                FormatFloat(QStringLiteral("0.00"), -lines->FieldByName(QStringLiteral("Net"))->AsFloat()));
    }
    if (row > 0)
        lines->SetRecNo(row);
}

// Shows the four stored fuel values and records the formatted text as the entry value. 45.5 litres
// becomes "45.50" in both places, so the reformatting is not mistaken for typing when the edit is
// left. A field the dataset lacks gives an empty edit.
void TfrmBKCharges::ShowFuel()
{
    TDataSet* booking = m_booking->qryBooking();
    const auto show = [&](QLineEdit* AEdit, const char* AField, const char* APicture) {
        TField* f = booking->FindField(QString::fromLatin1(AField));
        AEdit->setText(f ? FormatFloat(QString::fromLatin1(APicture), f->AsFloat()) : QString());
        m_fuelOnEntry[AEdit] = AEdit->text();
    };
    show(edtFuelLitres, "Fuel_No_Litres", "0.00");
    show(edtFuelRate, "Fuel_Rate_Per_Litre", ",0.0000;(,0.0000)");
    show(edtFuelNet, "Fuel_NET", ",0.00;(,0.00)");
    show(edtFuelGross, "Fuel_Gross", ",0.00;(,0.00)");
}

// The two billing columns and the split totals make sense only for a split booking; for others the
// columns are hidden and no totals are calculated.
void TfrmBKCharges::RefreshSplitTotals()
{
    const bool split = m_booking->GetSplitBillBooking();
    for (const char* field : {"BILL_CLIENT", "BILL_THIRD_PARTY"})
        grdChargeItems->ColumnForField(QString::fromLatin1(field))->SetVisible(split);
    if (!split)
        return;
    m_booking->CalculateSplitTotals();
    BookingScreenControls::ShowSplitTotals(*m_booking, lblClientNet, lblClientVAT, lblClientGross, lblThirdPartyNet,
                                           lblThirdPartyVAT, lblThirdPartyGross);
}

// Without site access the charges are locked part by part, so that the tabs can still be looked at
// and the fuel page can be treated separately. Allowing access enables all child controls again.
void TfrmBKCharges::SetSiteAccess(bool AAllowed)
{
    if (AAllowed) {
        EnableChildControls(this);
        return;
    }
    for (QWidget* part : {static_cast<QWidget*>(lcgChargeLines), static_cast<QWidget*>(lcgItems),
                          static_cast<QWidget*>(lcgTotalRental), static_cast<QWidget*>(lcgTotals),
                          static_cast<QWidget*>(lcgLess), static_cast<QWidget*>(frameChargelineRateEditor), pnlBottom})
        part->setEnabled(false);
    DisableChildControls(tsRateControls);
    pgeControls->setEnabled(true);
    pbCancel->setEnabled(true);
    // Fuel stays open without site access, unless GetIsKtnBooking and GetIsAccountClient both hold
    // for the booking.
    const bool brokerAccount = m_booking->GetIsKtnBooking() && m_booking->GetIsAccountClient();
    if (brokerAccount)
        DisableChildControls(tsFuel);
    else
        EnableChildControls(tsFuel);
}

// Handles two modes and ignores other values. ModeCheckedIn locks the inputs and offers Edit,
// which leads to EditAfterCheckIn; ModeFinalInvoiced only withdraws that button, so the locking
// itself comes from ModeCheckedIn.
void TfrmBKCharges::SetDisplayMode(int AMode)
{
    if (AMode == ModeCheckedIn) {
        m_displayMode = AMode;
        // The search reaches controls nested in groups, tabs and the rate editor. It picks edits,
        // buttons and spin boxes only, so the grids stay enabled for scrolling and have just their
        // editing switched off below.
        for (QWidget* w : findChildren<QWidget*>())
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSpinBox*>(w))
                w->setEnabled(false);
        grdChargeItems->SetEditing(false);
        dgrChargeItems->SetEditing(false);
        frameChargelineRateEditor->setEnabled(false);
        // Cancel and Edit were disabled by the loop above and are brought back, as they are the
        // ways out of the locked state.
        pbCancel->setEnabled(true);
        pbEdit->setEnabled(true);
        pbEdit->setVisible(true);
    } else if (AMode == ModeFinalInvoiced) {
        m_displayMode = AMode;
        pbEdit->setEnabled(false);
        pbEdit->setVisible(false);
    }
}

void TfrmBKCharges::Prepare()
{
    // Split billing is applied to the lines before the totals are worked out from them; the other
    // way round the labels would show the old split.
    m_booking->ApplySplitBillingToChargeLines();
    RefreshSplitTotals();
    // SetSiteAccess may have disabled this panel, and Qt keeps the children of a disabled widget
    // disabled, so without this line Cancel could not be pressed.
    pnlBottom->setEnabled(true);
    // The VAT choice can be changed only before the hire starts and while the charges are
    // editable.
    pbChargeVAT->setEnabled(m_booking->GetStatusIsPreHire() && m_displayMode == ModeEditable);
    SetCaption(QStringLiteral("Booking Charges : ") + m_booking->GetBookingNo());
}

int TfrmBKCharges::Execute()
{
    Prepare();
    return ShowModal();
}

// ---------------------------------------------------------------- actions

void TfrmBKCharges::ApplyRate(const QString& ARate)
{
    // Writes the rate editor's result to the current charge line and posts it, which counts as a
    // user edit and so raises the recalculation marker.
    TDataSet* lines = m_booking->qryCHRGLINE();
    if (!HasRows(lines))
        return;
    if (lines->State() != dsEdit)
        lines->Edit();
    // Edit() runs LineEntersEdit, which cancels at once for a fixed or locked line. For RENT with
    // the rental lines locked the dataset is back in browse state here, and writing the rate would
    // fail.
    if (lines->State() != dsEdit)
        return;
    lines->FieldByName(QStringLiteral("Rate1"))->SetAsString(ARate);
    lines->Post();
}

void TfrmBKCharges::BeforeRecalc()
{
    // The booking edits and scrolls through the charge lines while recalculating. With the hooks
    // attached, that would reload the rate editor line by line and could be taken for the user's
    // changes.
    DetachLineHooks();
}

void TfrmBKCharges::AfterRecalc()
{
    // Runs after every recalculation the booking reports, not just those from the button. The
    // flags are cleared because the lines now agree with the totals, and the hooks return so that
    // the next edit is noticed.
    m_firstEdit = false;
    m_furtherEdit = false;
    ShowMarkers();
    AttachLineHooks();
    RefreshSplitTotals();
}

void TfrmBKCharges::RecalcCharges()
{
    // A value still being typed in the grid is posted first, as the recalculation would otherwise
    // miss it.
    PostLineIfEditing();
    m_booking->RecalcQuote(false, false, false, TDateTime());
    RefreshSplitTotals();
}

void TfrmBKCharges::ChangeRate()
{
    TMWClientQuery* rates = m_booking->qryGroupRates();
    // Closes the rates on every way out, whether the dialog is cancelled, the rate stays the same
    // or a step throws. The dialog is declared later and so is destroyed before its rates are
    // closed.
    auto close = qScopeGuard([rates] { rates->Close(); });
    const QString current = FieldText(m_booking->qryBooking(), QStringLiteral("Required Rate")).trimmed();
    TfrmSelectRate select(m_booking);
    if (rates->Active() && rates->FindField(QStringLiteral("Rate")))
        rates->Locate(QStringLiteral("Rate"), current);
    if (select.ShowModal() != mrOk)
        return;
    const QString code = select.SelectedRate().trimmed();
    const QString name = select.SelectedRateName().trimmed();
    // Choosing the present rate again ends here without a question, so the lines are not
    // recalculated for nothing.
    if (code == current)
        return;
    if (MessageDlg(QStringLiteral("Are you sure you want to change the booking rate to ") + name, mtConfirmation,
                   {mbYes, mbNo})
        != mrYes)
        return;
    // The order matters: the new rate is set, then the items' Include marks are refreshed for it,
    // and only then are the charges recalculated from both.
    m_booking->ChangeTariffRate(code, name);
    m_booking->RefreshTemplateItemIncludes();
    RecalcCharges();
}

void TfrmBKCharges::ChangeChargeVAT()
{
    // This is the state before the click, so its opposite is stored and the caption then offers
    // the way back.
    const bool charged = FieldInt(m_booking->qryBooking(), QStringLiteral("Charge VAT")) != 0;
    m_booking->SetChargeVAT(!charged);
    pbChargeVAT->setText(!charged ? QStringLiteral("Do NOT Charge VAT") : QStringLiteral("Charge VAT"));
}

void TfrmBKCharges::LessPercentageLeft()
{
    const double value = sedLessPercentage->value();
    // Leaving the box without a change must not touch the discount, as that would also release a
    // fixed gross total.
    if (value == m_lessPercentageOnEntry)
        return;
    m_lessPercentageOnEntry = value;
    ShowingFailure([this, value] {
        // Percentage and amount exclude each other, so entering 10% sets the amount to "0.00". Its
        // entry value is updated too, or leaving that edit later would look like a change and
        // replace the percentage with an amount of zero.
        edtLessAmount->setText(QStringLiteral("0.00"));
        m_lessAmountOnEntry = edtLessAmount->text();
        m_booking->SetFixedGrossTotal(false);
        m_booking->SetRentalDiscount(true, false, value, -1);
    });
}

void TfrmBKCharges::LessAmountLeft()
{
    const QString text = edtLessAmount->text();
    // The comparison is by text, so "25" in place of "25.00" counts as a change and sets the
    // discount again.
    if (text == m_lessAmountOnEntry)
        return;
    m_lessAmountOnEntry = text;
    ShowingFailure([this, text] {
        // Mirrors LessPercentageLeft: the percentage goes to 0 together with its entry value, so
        // leaving that box later does not undo the amount just set.
        sedLessPercentage->setValue(0);
        m_lessPercentageOnEntry = 0;
        m_booking->SetFixedGrossTotal(false);
        m_booking->SetRentalDiscount(false, false, Number(text), -1);
    });
}

void TfrmBKCharges::GrossTotalEntered()
{
    // A gross total can be adjusted only from up-to-date charges. OK recalculates at once;
    // otherwise the focus goes to the recalculation button instead of staying in the edit.
    if (m_firstEdit || m_furtherEdit) {
        if (MessageDlg(QStringLiteral("Charges have been modified. A recalc is required before the gross tatal can be "
                                      "adjusted. Would you "
                                      "like to perform the recalc now?"),
                       mtConfirmation, {mbOK, mbCancel})
            == mrOk)
            ShowingFailure([this] { RecalcCharges(); });
        else
            btnRecalcCharges->setFocus();
    }
    // Taken after a possible recalculation, which can change the gross total; the adjustment must
    // start from the figure now on the booking.
    m_grossOnEntry = m_booking->qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsFloat();
}

void TfrmBKCharges::GrossTotalLeft()
{
    const double typed = Number(dedGrossTotal->text());
    ShowingFailure([this, typed] {
        // The booking gets both the old and the typed total. The result is then read back from the
        // booking, not assumed to equal what was typed, and becomes the starting point for the
        // next change. The discount boxes are refreshed from the RENTDISC line as well.
        m_booking->SetGrossTotalTo(m_grossOnEntry, typed);
        m_grossOnEntry = m_booking->qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsFloat();
        ShowLessRental();
    });
}

void TfrmBKCharges::FuelLeft(QLineEdit* AEdit)
{
    const QString text = AEdit->text();
    if (text == m_fuelOnEntry.value(AEdit))
        return;
    // Stored before the work starts, so that Enter followed by leaving the edit, which reports
    // twice, handles the change only once.
    m_fuelOnEntry[AEdit] = text;
    ShowingFailure([this, AEdit, text] {
        TDataSet* booking = m_booking->qryBooking();
        const char* field = AEdit == edtFuelLitres ? "Fuel_No_Litres"
                            : AEdit == edtFuelRate ? "Fuel_Rate_Per_Litre"
                            : AEdit == edtFuelNet  ? "Fuel_NET"
                                                   : "Fuel_Gross";
        // The typed value is put on the booking and posted before the calculation below, which
        // works from the booking's stored fields.
        EnsureEditState(dsBooking);
        booking->FieldByName(QString::fromLatin1(field))->SetAsFloat(Number(text));
        booking->Post();
        // What was typed decides the calculation: a net or gross figure has its own handler, while
        // litres and rate per litre lead to a fresh fuel charge. 40 litres at 1.50, for example,
        // is left to RecalcFuelCharge.
        if (AEdit == edtFuelNet)
            m_booking->FuelNetChanged();
        else if (AEdit == edtFuelGross)
            m_booking->FuelGrossChanged();
        else
            m_booking->RecalcFuelCharge();
        if (AEdit == edtFuelNet || AEdit == edtFuelGross)
            m_postOnSave = true;
        // All four edits are shown again because one change can alter the others, and this also
        // renews their entry values.
        ShowFuel();
    });
}

bool TfrmBKCharges::EditAfterCheckIn()
{
    // The refusals are thrown so that ShowingFailure shows them and answers false; only a run
    // without an exception unlocks the charges. Either condition is enough to refuse: a printed
    // invoice or one posted to the accounts.
    const bool amendable = ShowingFailure([this] {
        // Invoices made by another user since the booking was loaded count too.
        m_booking->GetInvoices(true);
        if (m_booking->GetHasPrintedInvoice())
            throw EQVException(QStringLiteral("Unable to amend booking. An invoice has already been printed."));
        if (m_booking->GetIsPostedToAccounts())
            throw EQVException(QStringLiteral("Unable to amend booking. An invoice has already been posted."));
    });
    if (amendable)
        UnlockCharges();
    return amendable;
}

void TfrmBKCharges::UnlockCharges()
{
    // The mode changes first, because LineScrolled looks at it to decide whether the rate editor
    // takes input again.
    m_displayMode = ModeEditable;
    dgrChargeItems->SetEditing(true);
    // Names the controls that come back one by one; the others that ModeCheckedIn disabled stay as
    // they are, apart from Change Rate below, which also depends on the booking.
    for (QWidget* w :
         {static_cast<QWidget*>(edtFuelLitres), static_cast<QWidget*>(edtFuelNet), static_cast<QWidget*>(edtFuelGross),
          static_cast<QWidget*>(edtFuelRate), static_cast<QWidget*>(sedLessPercentage),
          static_cast<QWidget*>(edtLessAmount), static_cast<QWidget*>(dedGrossTotal), static_cast<QWidget*>(pbOK),
          static_cast<QWidget*>(pbCalculator)})
        w->setEnabled(true);
    m_postOnSave = true;
    pbChangeRate->setEnabled(!m_booking->GetIsKtnBooking());
    // The charge lines take edits again through their own editing option, which stays off.
}

bool TfrmBKCharges::CanClose()
{
    // Save, Cancel and the close box all ask here, so pending line edits hold the window open even
    // when the user wants to abandon them; the recalculation clears the flags and lets it close.
    if (!m_firstEdit && !m_furtherEdit)
        return true;
    MessageDlg(RecalcRequiredMessage, mtError, {mbOK});
    return false;
}

void TfrmBKCharges::Save()
{
    // A line that cannot be posted leaves the window open with the failure shown. The
    // recalculation check comes after posting, so both must succeed before the result is mrOk.
    const bool posted = ShowingFailure([this] {
        if (PostOnSave())
            PostLineIfEditing();
    });
    if (posted && CanClose())
        SetModalResult(mrOk);
}

void TfrmBKCharges::Cancel()
{
    if (!CanClose())
        return;
    // The charges are restored at most once for this window, since Cancel and reject() share the
    // flag and either may run after the other.
    if (!m_restored) {
        m_restored = true;
        m_booking->RestoreChargesFromCopy();
    }
    SetModalResult(mrCancel);
}

void TfrmBKCharges::reject()
{
    // The close box and Escape leave nothing behind either.
    if (!CanClose())
        return;
    if (!m_restored) {
        m_restored = true;
        // Unlike in Cancel, a failed restore is shown here and the window still closes, so the
        // close box always gets the user out once no recalculation is pending.
        ShowingFailure([this] { m_booking->RestoreChargesFromCopy(); });
    }
    TfrmBaseFormClass::reject();
}

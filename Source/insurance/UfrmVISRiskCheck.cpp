/*
 * Runs the insurance risk check for a booking in a modal window and shows its outcome, errors and
 * costs. The constructor builds the controls, and ShowDialog then binds them to the datasets of
 * the shared TVISRiskCheck, so the window must be opened through it. Performing and declining a
 * check both pass through RunCheck, which hands the check's result to ShowResult, where the result
 * buttons are enabled or disabled. Accepting changes to a driver clears that result again. The
 * window ends with mrOk through the Proceed button, a completed referral or a successful
 * adjustment.
 */
#include "UfrmVISRiskCheck.h"

#include "UfrmVISManualReferral.h"
#include "UfrmVISRiskCheckDrivers.h"
#include "uGridRadioColumn.h"
#include "uInsuranceQuestions.h"
#include "uVISRiskCheck.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/qmUtils.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"
#include "vcl/DateTimeFormat.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// ShowResult compares the outcome with this code before offering to remove the contingency
// insurance.
constexpr quint8 DeclinedOutcome = 246;
// This kind must give a table with the VIS_DRIVER_ fields that RefreshDrivers fills by name; the
// lookup kind below must give ID and VALUE.
constexpr quint8 DriversTableKind = 49;
constexpr quint8 LookupTableKind = 48;
const TColor styleInvalid = clRed;

// Gives two decimals with a point and no thousands separator whatever the locale: 1234.5 becomes
// "1234.50".
QString Money(Currency AValue)
{
    return QString::number(AValue.ToDouble(), 'f', 2);
}

// The scheme's answer codes: 1 yes, 2 no.
constexpr int AnswerYes = 1;
constexpr int AnswerNo = 2;

} // namespace

// The check is already read here for its quote type, so it must not be null. Only the payment
// methods and the drivers table, which the window creates itself, are attached now; the other
// sources stay empty until ShowDialog.
TfrmVISRiskCheck::TfrmVISRiskCheck(TVISRiskCheck* ARiskCheck, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_check(ARiskCheck),
      m_drivers(MemTableManager()->CreateMemTable(DriversTableKind)),
      m_paymentMethods(MemTableManager()->CreateMemTable(LookupTableKind)),
      m_details(std::make_unique<TDataSource>()),
      m_vehicleTypes(std::make_unique<TDataSource>()),
      m_payments(std::make_unique<TDataSource>()),
      m_questions(std::make_unique<TDataSource>()),
      m_driverSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmVISRiskCheck"));
    SetCaption(QuorvelConfigManager()->VISSettingsConfigGroup()->GetVISProductName()
               + QStringLiteral(" Insurance Validation"));
    // The combo box below uses ID as its key and VALUE as its text, so choosing "Card" puts 2 into
    // payment_method. Changing an ID here changes the value that goes to the check.
    for (const auto& [id, text] : {std::pair{0, "Unknown"}, {1, "Account/BACS"}, {2, "Card"}, {3, "Cash"}}) {
        m_paymentMethods->Append();
        m_paymentMethods->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        m_paymentMethods->FieldByName(QStringLiteral("VALUE"))->SetAsString(QString::fromLatin1(text));
        m_paymentMethods->Post();
    }
    m_payments->SetDataSet(m_paymentMethods.get());
    m_driverSource->SetDataSet(m_drivers.get());

    // Insurance details.
    auto* details = new QGroupBox(QStringLiteral("Insurance Details"), this);
    edtBookingNo = new TDBEdit(details);
    edtBookingNo->setObjectName(QStringLiteral("edtBookingNo"));
    edtBookingNo->SetDataField(QStringLiteral("Booking No"));
    edtBookingNo->SetDataSource(m_details.get());
    edtBookingNo->SetReadOnly(true);
    // Start and End are plain boxes, not bound to a field: ShowDialog writes the formatted times
    // into them once.
    edtStart = new QLineEdit(details);
    edtStart->setObjectName(QStringLiteral("edtStart"));
    edtStart->setReadOnly(true);
    edtEnd = new QLineEdit(details);
    edtEnd->setObjectName(QStringLiteral("edtEnd"));
    edtEnd->setReadOnly(true);
    cbVehicleType = new TDBLookupComboBox(details);
    cbVehicleType->setObjectName(QStringLiteral("cbVehicleType"));
    cbVehicleType->SetDataField(QStringLiteral("vehicle_type"));
    cbVehicleType->SetDataSource(m_details.get());
    // The key and list fields are not set here because they depend on the columns of the cached
    // table, which ShowDialog looks at.
    cbVehicleType->SetListSource(m_vehicleTypes.get());
    cbVehicleType->SetReadOnly(true);
    cbPaymentMethod = new TDBLookupComboBox(details);
    cbPaymentMethod->setObjectName(QStringLiteral("cbPaymentMethod"));
    cbPaymentMethod->SetDataField(QStringLiteral("payment_method"));
    cbPaymentMethod->SetDataSource(m_details.get());
    cbPaymentMethod->SetListSource(m_payments.get());
    cbPaymentMethod->SetKeyField(QStringLiteral("ID"));
    cbPaymentMethod->SetListField(QStringLiteral("VALUE"));
    SetControlColor(cbPaymentMethod, clYellow);
    edtNumberOfSeats = new TDBSpinEdit(details);
    edtNumberOfSeats->setObjectName(QStringLiteral("edtNumberOfSeats"));
    edtNumberOfSeats->SetDataField(QStringLiteral("number_of_seats"));
    edtNumberOfSeats->SetDataSource(m_details.get());
    edtNumberOfSeats->setDecimals(0);
    edtNumberOfSeats->setRange(0, 999);
    SetControlColor(edtNumberOfSeats, clYellow);
    auto* detailsForm = new QFormLayout(details);
    detailsForm->addRow(QStringLiteral("Booking No"), edtBookingNo);
    detailsForm->addRow(QStringLiteral("Start"), edtStart);
    detailsForm->addRow(QStringLiteral("End"), edtEnd);
    detailsForm->addRow(QStringLiteral("Type of Vehicle"), cbVehicleType);
    detailsForm->addRow(QStringLiteral("Method of Payment"), cbPaymentMethod);
    detailsForm->addRow(QStringLiteral("Number of Seats"), edtNumberOfSeats);
    // Kept so that ShowDialog can show or hide the caption together with the seats box.
    lblNumberOfSeats = detailsForm->labelForField(edtNumberOfSeats);

    // Booking questions: the answer is chosen by clicking "Yes" or "No" in its cell.
    auto* questions = new QGroupBox(QStringLiteral("Booking Questions"), this);
    grdBookingQuestions = new TDataGrid(questions);
    grdBookingQuestions->setObjectName(QStringLiteral("grdBookingQuestions"));
    TGridColumn* question = grdBookingQuestions->AddColumn(QStringLiteral("QUESTION"), QStringLiteral("Question"), 240);
    question->SetReadOnly(true);
    TGridColumn* answer = grdBookingQuestions->AddColumn(QStringLiteral("ANSWER"), QStringLiteral("Answer"), 110);
    // Cell editing is off because answers arrive through the radio column's callback, which passes
    // the record and the chosen code to ChooseAnswer.
    grdBookingQuestions->SetEditing(false);
    grdBookingQuestions->SetDefaultRowHeight(40);
    grdBookingQuestions->SetDataSource(m_questions.get());
    MakeRadioColumn(
        grdBookingQuestions, answer, {{AnswerYes, QStringLiteral("Yes")}, {AnswerNo, QStringLiteral("No")}},
        [this](int ARecord, int AValue) { ChooseAnswer(ARecord, AValue); }, styleInvalid);
    (new QVBoxLayout(questions))->addWidget(grdBookingQuestions);

    // Drivers.
    auto* drivers = new QGroupBox(QStringLiteral("Drivers"), this);
    grdDrivers = new TDataGrid(drivers);
    grdDrivers->setObjectName(QStringLiteral("grdDrivers"));
    // Descending order puts the primary driver on top, since "Primary" sorts after "Additional".
    grdDrivers->AddColumn(QStringLiteral("VIS_DRIVER_TYPE"), QStringLiteral("Type"), 80)->SetSortOrder(soDescending);
    grdDrivers->AddColumn(QStringLiteral("VIS_DRIVER_NAME"), QStringLiteral("Driver Name"), 200);
    TGridColumn* valid = grdDrivers->AddColumn(QStringLiteral("VIS_DRIVER_VALID"), QStringLiteral("Valid"), 50);
    valid->SetKind(gckCheckBox);
    valid->SetCheckedValue(true);
    valid->SetUncheckedValue(false);
    // The cell value is the driver's client number, which the click handler reads, while the
    // drawing handler paints a button in its place.
    TGridColumn* view = grdDrivers->AddColumn(QStringLiteral("VIS_DRIVER_PKEY"), QStringLiteral("View Details"), 100);
    // The drawing and click handlers both recognise the column by this object name, so all three
    // places must change together.
    view->setObjectName(QStringLiteral("colViewDetails"));
    view->SetFiltering(false);
    grdDrivers->SetEditing(false);
    grdDrivers->SetDataSource(m_driverSource.get());
    grdDrivers->OnCustomDrawCell = [this](QPainter* APainter, const QRect& ARect, const TGridCellInfo& ACell,
                                          bool& AHandled) {
        if (!ACell.Column || ACell.Column->objectName() != QLatin1String("colViewDetails") || ACell.Record < 0)
            return;
        QStyleOptionButton option;
        // Leaves one pixel free on each side: in the column's initial width of 100 the button is
        // 98 wide, and its height is the row's less 2.
        option.rect = QRect(ARect.left() + 1, ARect.top() + 1, 98, ARect.height() - 2);
        option.text = QStringLiteral("View Details");
        option.state = QStyle::State_Enabled | QStyle::State_Raised;
        grdDrivers->style()->drawControl(QStyle::CE_PushButton, &option, APainter, grdDrivers);
        // Tells the grid that the cell is done, so that the client number is not drawn over the
        // button.
        AHandled = true;
    };
    connect(grdDrivers->View(), &QTableView::clicked, this, [this](const QModelIndex& AIndex) {
        TGridColumn* column = grdDrivers->Column(AIndex.column());
        // The clicked row is a display position, which sorting can make different from the record
        // number, so it is translated before the cell is read.
        const int record = grdDrivers->DisplayRowRecord(AIndex.row());
        if (!column || column->objectName() != QLatin1String("colViewDetails") || record < 0)
            return;
        ShowDriverDetails(grdDrivers->CellValue(record, column).toString());
    });
    (new QVBoxLayout(drivers))->addWidget(grdDrivers);

    // Results.
    auto* results = new QGroupBox(QStringLiteral("Results"), this);
    auto* policy = new QGroupBox(QStringLiteral("Policy Details"), results);
    edtResult = new QLineEdit(policy);
    edtResult->setObjectName(QStringLiteral("edtResult"));
    edtResult->setReadOnly(true);
    edtPolicyNo = new QLineEdit(policy);
    edtPolicyNo->setObjectName(QStringLiteral("edtPolicyNo"));
    edtPolicyNo->setReadOnly(true);
    edtPolicyNo->setVisible(false);
    memErrors = new QPlainTextEdit(policy);
    memErrors->setObjectName(QStringLiteral("memErrors"));
    memErrors->setReadOnly(true);
    memErrors->setMaximumHeight(110);
    auto* policyForm = new QFormLayout(policy);
    policyForm->addRow(QStringLiteral("Result"), edtResult);
    policyForm->addRow(edtPolicyNo);
    policyForm->addRow(QStringLiteral("Errors"), memErrors);
    auto* cost = new QGroupBox(QStringLiteral("Insurance Cost"), results);
    edtBaseCost = new QLineEdit(cost);
    edtBaseCost->setObjectName(QStringLiteral("edtBaseCost"));
    edtBaseCost->setReadOnly(true);
    edtAdjustedCost = new QLineEdit(cost);
    edtAdjustedCost->setObjectName(QStringLiteral("edtAdjustedCost"));
    edtAdjustedCost->setReadOnly(true);
    for (QLineEdit* e : {edtBaseCost, edtAdjustedCost})
        e->setAlignment(Qt::AlignRight);
    auto* costForm = new QFormLayout(cost);
    costForm->addRow(QStringLiteral("Base Cost"), edtBaseCost);
    costForm->addRow(QStringLiteral("Adjusted Cost"), edtAdjustedCost);
    edtExcessTotal = new QLineEdit(this);
    edtExcessTotal->setObjectName(QStringLiteral("edtExcessTotal"));
    edtExcessTotal->setVisible(false);
    auto* resultsLayout = new QHBoxLayout(results);
    resultsLayout->addWidget(policy, 2);
    resultsLayout->addWidget(cost, 1);

    // Buttons.
    btnPerformRiskCheck = new QToolButton(this);
    btnPerformRiskCheck->setObjectName(QStringLiteral("btnPerformRiskCheck"));
    btnPerformRiskCheck->setText(QStringLiteral("Perform Risk Check"));
    btnPerformRiskCheck->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actDeclineRiskCheck = new QAction(QStringLiteral("Decline Risk Check"), this);
    actDeclineRiskCheck->setObjectName(QStringLiteral("actDeclineRiskCheck"));
    // An extension cannot be declined: the menu is not offered for it.
    if (m_check->QuoteType() != 3) {
        auto* menu = new QMenu(btnPerformRiskCheck);
        menu->addAction(actDeclineRiskCheck);
        btnPerformRiskCheck->setMenu(menu);
        // Splits the button: its main part performs the check and its arrow opens the menu with
        // the decline action. For quote type 3 the action exists but is in no menu.
        btnPerformRiskCheck->setPopupMode(QToolButton::MenuButtonPopup);
    }
    btnProceed = new QPushButton(QStringLiteral("Proceed with Booking"), this);
    btnProceed->setObjectName(QStringLiteral("btnProceed"));
    // Stays disabled until ShowResult receives a result whose CanProceed is true.
    btnProceed->setEnabled(false);
    btnBackToBooking = new QPushButton(QStringLiteral("Back To Booking"), this);
    btnBackToBooking->setObjectName(QStringLiteral("btnBackToBooking"));
    btnGreenCard = new QPushButton(QStringLiteral("Apply For Green Card"), this);
    btnGreenCard->setObjectName(QStringLiteral("btnGreenCard"));
    btnGreenCard->setEnabled(false);
    btnCompleteReferral = new QPushButton(QStringLiteral("Complete Referral"), this);
    btnCompleteReferral->setObjectName(QStringLiteral("btnCompleteReferral"));
    btnCompleteReferral->setVisible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPerformRiskCheck);
    buttons->addWidget(btnGreenCard);
    buttons->addWidget(btnCompleteReferral);
    buttons->addStretch(1);
    buttons->addWidget(btnProceed);
    buttons->addWidget(btnBackToBooking);

    auto* top = new QHBoxLayout;
    top->addWidget(details, 1);
    top->addWidget(questions, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(drivers, 2);
    layout->addWidget(results, 1);
    layout->addLayout(buttons);
    resize(860, 640);

    grdDrivers->OnGetCellStyle = [this](const TGridCellInfo& ACell, TColor& ABackground, TColor&, QFont&) {
        // The record is tested before CellValue is called, so the value is only read for rows with
        // a driver behind them. Drivers that failed validation get a red Valid cell.
        if (ACell.Column && ACell.Column->FieldName() == QLatin1String("VIS_DRIVER_VALID") && ACell.Record >= 0
            && !grdDrivers->CellValue(ACell.Record, ACell.Column).toBool())
            ABackground = styleInvalid;
    };
    connect(btnPerformRiskCheck, &QToolButton::clicked, this, [this] { PerformRiskCheck(); });
    connect(actDeclineRiskCheck, &QAction::triggered, this, [this] { DeclineRiskCheck(); });
    connect(btnProceed, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnBackToBooking, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnGreenCard, &QPushButton::clicked, this, [this] { ApplyForGreenCard(); });
}

// Detaches the sources from their tables before the members are destroyed. The details, questions
// and vehicle types come from the check and the global cache, while the other two tables are
// released with this window, so no source is left pointing at a table that has gone, whatever the
// member order.
TfrmVISRiskCheck::~TfrmVISRiskCheck()
{
    for (TDataSource* source :
         {m_details.get(), m_vehicleTypes.get(), m_payments.get(), m_questions.get(), m_driverSource.get()})
        source->SetDataSet(nullptr);
}

int TfrmVISRiskCheck::ShowDialog(bool AShowLastResult)
{
    m_details->SetDataSet(m_check->GetDataset());
    // The vehicle types come from a shared cache that may be absent or not open; the list then has
    // no source and the rest of the window works as usual.
    if (TGlobalCC* cache = GlobalCC(); cache && cache->mtVehCategoryType && cache->mtVehCategoryType->Active()) {
        TDataSet* types = cache->mtVehCategoryType;
        m_vehicleTypes->SetDataSet(types);
        // If the expected ID column is missing, the first column serves as key and the second as
        // text, which is why at least two fields are required.
        const bool named = types->FindField(QStringLiteral("VEHICLE_CATEGORY_TYPE_ID"));
        if (types->FieldCount() >= 2) {
            cbVehicleType->SetKeyField(named ? QStringLiteral("VEHICLE_CATEGORY_TYPE_ID")
                                             : types->Fields()[0]->FieldName());
            cbVehicleType->SetListField(named ? QStringLiteral("VEHICLE_CATEGORY_TYPE")
                                              : types->Fields()[1]->FieldName());
        }
    }
    m_questions->SetDataSet(m_check->BookingInsuranceQuestions()->GetDataset());
    RefreshDrivers();
    const bool seats = m_check->RequiresNumberOfSeats();
    edtNumberOfSeats->setVisible(seats);
    if (lblNumberOfSeats)
        lblNumberOfSeats->setVisible(seats);
    // In this format "nn" stands for minutes, because "mm" after the day is the month.
    edtStart->setText(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), m_check->FromDT()));
    edtEnd->setText(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), m_check->ToDT()));
    m_showLastResult = AShowLastResult;
    // ShowModalForm below blocks, so the timer fires inside the dialog's own event loop, half a
    // second later. The result is shown quietly, without the referral or contingency questions.
    if (AShowLastResult)
        QTimer::singleShot(500, this, [this] {
            // RunCheck clears the flag, so a check started within the half second is not
            // overwritten by this delayed display.
            if (m_showLastResult)
                ShowResult(m_check->ValidationResult(), true);
            m_showLastResult = false;
        });
    return DialogPresenter().ShowModalForm(*this);
}

void TfrmVISRiskCheck::showEvent(QShowEvent* AEvent)
{
    TfrmBaseFormClass::showEvent(AEvent);
    // Replaces the constructor's caption with one that matches the check's green card state at the
    // time of showing.
    SetGreenCardCaption();
    btnPerformRiskCheck->setFocus();
}

void TfrmVISRiskCheck::SetGreenCardCaption()
{
    btnGreenCard->setText(m_check->GreenCardApplied() ? QStringLiteral("Reapply for Green Card")
                                                      : QStringLiteral("Apply for Green Card"));
}

// Rebuilds the grid's table from the check's drivers and validates each one again. The primary
// driver is dereferenced like the others, so the check must have one.
void TfrmVISRiskCheck::RefreshDrivers()
{
    // Without this, the second call, made after driver details were changed, would list the
    // drivers twice.
    m_drivers->EmptyTable();
    QList<TVISRiskCheckClient*> drivers{m_check->PrimaryDriver()};
    drivers.append(m_check->AdditionalDrivers());
    for (TVISRiskCheckClient* driver : std::as_const(drivers)) {
        // A fresh result for each driver keeps one driver's verdict from carrying over to the
        // next.
        TVISRiskCheckClientResult result;
        driver->Validate(result);
        m_drivers->Append();
        m_drivers->FieldByName(QStringLiteral("VIS_DRIVER_PKEY"))->SetAsString(driver->ClientNo());
        m_drivers->FieldByName(QStringLiteral("VIS_DRIVER_NAME"))->SetAsString(driver->GetFullName());
        m_drivers->FieldByName(QStringLiteral("VIS_DRIVER_VALID"))->SetAsBoolean(result.Valid);
        m_drivers->FieldByName(QStringLiteral("VIS_DRIVER_TYPE"))
            ->SetAsString(driver->Primary() ? QStringLiteral("Primary") : QStringLiteral("Additional"));
        m_drivers->Post();
    }
    // The appends leave the cursor on the last driver, so it is moved back to the top.
    m_drivers->First();
}

// Reads the colour back from the result box, so it always matches what ShowResult last set there.
TColor TfrmVISRiskCheck::ResultColor() const
{
    return GetControlColor(edtResult);
}

// Copies the result into the boxes and sets the buttons from it. With AQuiet it stops there;
// otherwise it may go on to ask questions, complete a referral and close the window.
void TfrmVISRiskCheck::ShowResult(TVISValidateInsuranceResult* AResult, bool AQuiet)
{
    edtBaseCost->setText(Money(AResult->InsuranceBaseCost));
    edtAdjustedCost->setText(Money(AResult->InsuranceCost));
    edtExcessTotal->setText(Money(AResult->Excess));
    edtResult->setText(TVISInsuranceFunctions::OutcomeText(AResult->Outcome));
    edtPolicyNo->setText(AResult->PolicyNo);
    memErrors->setPlainText(AResult->Message);
    btnProceed->setEnabled(AResult->CanProceed());
    // The exact opposite of Proceed: once the booking can go ahead, the check cannot be run again
    // until a result that does not allow proceeding is shown.
    btnPerformRiskCheck->setEnabled(!AResult->CanProceed());
    btnGreenCard->setEnabled(AResult->IsValidForGreenCard());
    // Outcome 0 is tested first, so it keeps the neutral colour whatever IsAccepted says. Other
    // outcomes are lime when accepted and red when not.
    SetControlColor(edtResult, AResult->Outcome == 0 ? clBtnFace : AResult->IsAccepted() ? clLime : clRed);
    if (AQuiet)
        return;
    // The question is put only for a referral, as the second operand is not evaluated otherwise.
    // Answering No, or cancelling the referral window, falls through to the contingency test
    // below.
    if (AResult->IsReferral()
        && MessageDlg(QStringLiteral("Would you like to refer this Risk Check"), mtConfirmation, mbYesNo) == mrYes) {
        TfrmVISManualReferral referral(m_check, this);
        if (referral.ShowReferral() == mrOk) {
            // A completed referral closes this window as well, without Proceed being pressed.
            // PerformRiskCheck looks at this modal result afterwards.
            SetModalResult(mrOk);
            return;
        }
    }
    // Asked only when the booking has contingency cover and the outcome is 246. Removing the cover
    // does not set a modal result, so the window stays open.
    if (m_check->ContingencyCover() && AResult->Outcome == DeclinedOutcome
        && MessageDlg(QStringLiteral("The insurance has been declined.\r\nWould you like to remove the COI "
                                     "Contingency Insurance from this booking?"),
                      mtConfirmation, mbYesNo)
               == mrYes) {
        m_check->RemoveContingencyInsurance();
        MessageDlg(QStringLiteral("The contingency insurance has been removed from the booking."), mtConfirmation,
                   {mbOK});
    }
}

// Clears the check's own result object, not a copy, and then redraws from it. The quiet display
// updates boxes, colour and buttons without asking anything.
void TfrmVISRiskCheck::ClearResult()
{
    edtResult->clear();
    TVISValidateInsuranceResult* result = m_check->ValidationResult();
    result->Clear();
    ShowResult(result, true);
}

// Runs one exchange under the hourglass; false after showing what it raised.
bool TfrmVISRiskCheck::RunCheck(qint16 AOverride, bool AClearFirst)
{
    // Cancels the delayed display of the last result that ShowDialog may have scheduled.
    m_showLastResult = false;
    QString error;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            // Clearing first means a failed exchange does not leave an earlier result on the
            // screen. It stands inside the try block so that an exception from it is reported in
            // the same way.
            if (AClearFirst)
                ClearResult();
            m_check->PerformRiskCheck(AOverride);
        } catch (const std::exception& e) {
            error = ExceptionMessage(e);
        }
    }
    if (!error.isEmpty()) {
        MessageDlg(error, mtError, {mbOK});
        return false;
    }
    // Called after the guard has restored the cursor, because this display is not quiet and may
    // open message boxes or the referral window.
    ShowResult(m_check->ValidationResult(), false);
    return true;
}

void TfrmVISRiskCheck::PerformRiskCheck()
{
    if (!RunCheck(0, true))
        return;
    // An adjustment that can proceed closes the window by itself. The modal result is tested
    // because a referral completed within RunCheck has already set mrOk, and the message must not
    // follow it.
    if (m_check->QuoteType() == 3 && m_check->ValidationResult()->CanProceed() && ModalResult() != mrOk) {
        MessageDlg(QStringLiteral("The insurance policy has been successfully adjusted."), mtConfirmation, {mbOK});
        SetModalResult(mrOk);
    }
}

void TfrmVISRiskCheck::DeclineRiskCheck()
{
    // Sends override 5 where a normal check sends 0, and leaves the old result in place until the
    // new one arrives. The return value is not needed, since RunCheck has already shown any error.
    RunCheck(5, false);
}

// Cancelling the driver window keeps the present result. Accepting it validates the drivers again
// and clears the result, because that was obtained with the earlier details.
void TfrmVISRiskCheck::ShowDriverDetails(const QString& AClientNo)
{
    TfrmVISRiskCheckDrivers dialog(m_check, this);
    if (dialog.ShowOnDriver(AClientNo) != mrOk)
        return;
    RefreshDrivers();
    ClearResult();
}

void TfrmVISRiskCheck::ApplyForGreenCard()
{
    if (MessageDlg(QStringLiteral("This will lock the booking to the current vehicle. \r\nDo you wish to continue?"),
                   mtConfirmation, mbYesNo)
        != mrYes)
        return;
    try {
        m_check->ApplyForGreenCard();
    } catch (const std::exception& e) {
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
    }
    // Runs after success and failure alike, since the caption is taken from the check's state and
    // not from how the call ended.
    SetGreenCardCaption();
}

void TfrmVISRiskCheck::ChooseAnswer(int ARecord, int AValue)
{
    // The write below names no record and goes to the dataset's current row, so the clicked row
    // has to be focused first. Clicking "No" in the third row focuses that row and then stores 2
    // in its ANSWER field.
    grdBookingQuestions->SetFocusedRecord(ARecord);
    if (TDataSet* rows = m_questions->DataSet())
        // Posted at once, as a radio choice is.
        TQuorvelDataLayer::SetFieldValue(rows, QStringLiteral("ANSWER"), AValue, true);
}

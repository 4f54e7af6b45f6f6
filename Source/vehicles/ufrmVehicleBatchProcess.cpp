/*
 * Builds a grid of date and distance rows, each offering "Set To" or "Increase By", and turns the
 * ticked rows into change records for the data module. The constructor creates the rows from one
 * table and wires each pair of boxes to its editors. On Process the ticked rows are read in a
 * second, fixed order into records and a matching confirmation text, and the records are applied
 * only after a Yes. The column name ties it together: it finds the row, names its widgets and goes
 * into the record.
 */
#include "ufrmVehicleBatchProcess.h"

#include "fraMileage.h"

#include "Common/qmUtils.h"
#include "Source/controls/uQuorvelDateTimeEdit.h"
#include "Source/controls/uQuorvelMessage.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTimeFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// The fixed texts of one row. Column is the key, while SetName and IncreaseName are the wordings
// for the two kinds of question, which can differ: "MOT Date" when set, "MOT Due Date" when
// increased.
struct TRowText
{
    const char *Label, *Column, *SetName, *IncreaseName;
    bool Distance;
};

// The window's rows, top to bottom.
const TRowText RowTexts[] = {
    {"Proposed Exit Date", "Exit Date", "Exit Date", "Exit Date", false},
    {"RFL Expiry", "Road Tax Expiry", "RFL Expiry Date", "RFL Expiry Date", false},
    {"MOT Expiry", "MOT Due", "MOT Date", "MOT Due Date", false},
    {"Next Service Date", "Next Service Date", "Next Service Date", "Service Date", false},
    {"Service Due", "Next Service Miles", "Next Service Miles", "Service Miles", true},
    {"Tacho Insp. Date", "Tacho Inspection Date", "Tacho Inspection Date", "Tacho Inspection Date", false},
    {"Inspection", "NEXT_INSPECTION_DATE", "Next Inspection Date", "Inspection Date", false},
    {"Proposed Exit Due", "Exit Mileage", "Exit Mileage", "Exit Miles", true},
    {"LOLER Expiry", "LOLER_EXPIRY_DATE", "LOLER Expiry Date", "LOLER Expiry Date", false},
    {"Fridge Inspection", "FRIDGE_INSPECTION_DATE", "Fridge Inspection Date", "Fridge Inspection Date", false},
    {"Weight Test", "WEIGHT_TEST_DATE", "Weight Test Date", "Weight Test Date", false},
};

// The order changes are listed in: exit date, RFL, MOT, next service date, tacho, service
// distance, inspection, exit distance, LOLER, fridge, weight test.
const char* const ChangeOrder[] = {
    "Exit Date",          "Road Tax Expiry",      "MOT Due",      "Next Service Date", "Tacho Inspection Date",
    "Next Service Miles", "NEXT_INSPECTION_DATE", "Exit Mileage", "LOLER_EXPIRY_DATE", "FRIDGE_INSPECTION_DATE",
    "WEIGHT_TEST_DATE"};

// Switches the base and the converted edit together, so neither can be typed into while the other
// is off. A null frame is accepted because date rows have none.
void EnableFrame(TframeMileage* AFrame, bool AOn)
{
    if (!AFrame)
        return;
    AFrame->edtMileageBase->setEnabled(AOn);
    AFrame->edtMileageConverted->setEnabled(AOn);
}

} // namespace

TfrmVehicleBatchProcess::TfrmVehicleBatchProcess(TdmVehicle* ADataModule, QWidget* AOwner)
    : TfrmBaseFormClass(ADataModule, AOwner), m_dm(ADataModule)
{
    setObjectName(QStringLiteral("frmVehicleBatchProcess"));
    SetCaption(QStringLiteral("Vehicle Batch Process"));
    auto* grid = new QGridLayout;
    int line = 0;
    for (const TRowText& text : RowTexts) {
        TRow row;
        row.Column = QString::fromLatin1(text.Column);
        row.SetName = QString::fromLatin1(text.SetName);
        row.IncreaseName = QString::fromLatin1(text.IncreaseName);
        row.Distance = text.Distance;
        // Object names carry the column as it stands, blanks included, as in "chkSet_MOT Due";
        // renaming a column renames its widgets.
        const QString key = row.Column;
        row.SetTo = new QCheckBox(QStringLiteral("Set To"), this);
        row.SetTo->setObjectName(QStringLiteral("chkSet_") + key);
        row.IncreaseBy = new QCheckBox(QStringLiteral("Increase By"), this);
        row.IncreaseBy->setObjectName(QStringLiteral("chkIncrease_") + key);
        grid->addWidget(new QLabel(QString::fromLatin1(text.Label), this), line, 0);
        grid->addWidget(row.SetTo, line, 1);
        grid->addWidget(row.IncreaseBy, line, 3);
        if (row.Distance) {
            row.SetDistance = new TframeMileage(this);
            row.IncreaseDistance = new TframeMileage(this);
            grid->addWidget(row.SetDistance, line, 2);
            // Spans two grid columns, the space that the amount and the unit take in a date row.
            grid->addWidget(row.IncreaseDistance, line, 4, 1, 2);
        } else {
            row.SetDate = new TQuorvelDateTimeEdit(this);
            row.SetDate->setObjectName(QStringLiteral("dtSet_") + key);
            row.Amount = new QSpinBox(this);
            row.Amount->setObjectName(QStringLiteral("edtAmount_") + key);
            // A spin box stops at 0 to 99 by default; this range admits larger and also negative
            // amounts.
            row.Amount->setRange(-999999, 999999);
            row.Unit = new QComboBox(this);
            row.Unit->setObjectName(QStringLiteral("cbUnit_") + key);
            // The order matters: BuildChanges stores the index, so Days is 0, Weeks 1 and Months
            // 2.
            row.Unit->addItems({QStringLiteral("Days"), QStringLiteral("Weeks"), QStringLiteral("Months")});
            grid->addWidget(row.SetDate, line, 2);
            grid->addWidget(row.Amount, line, 4);
            grid->addWidget(row.Unit, line, 5);
        }
        ++line;
        Rows.append(row);
    }
    // A second loop, because the handlers keep pointers to the elements of Rows. Appending can
    // move the elements, so the pointers are taken once the list is complete, and Rows must not
    // grow afterwards.
    for (TRow& row : Rows) {
        SetEditorsEnabled(row, false, false);
        TRow* r = &row;
        // The two boxes of a row exclude each other; the other box is unticked without its handler.
        connect(r->SetTo, &QCheckBox::clicked, this, [this, r](bool AOn) {
            const QSignalBlocker block(r->IncreaseBy);
            r->IncreaseBy->setChecked(false);
            // Unticking a box passes false here, which leaves the editors of both sides disabled.
            SetEditorsEnabled(*r, AOn, false);
        });
        connect(r->IncreaseBy, &QCheckBox::clicked, this, [this, r](bool AOn) {
            const QSignalBlocker block(r->SetTo);
            r->SetTo->setChecked(false);
            SetEditorsEnabled(*r, false, AOn);
        });
    }
    btnProcess = new QPushButton(QStringLiteral("Process"), this);
    btnProcess->setObjectName(QStringLiteral("btnProcess"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnProcess);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Process also returns true after a No, so mrOk means that the user is done with the window,
    // not that vehicles were changed.
    connect(btnProcess, &QPushButton::clicked, this, [this] {
        if (Process())
            SetModalResult(mrOk);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

// Serves both kinds of row: editors that a row lacks are null and are skipped. The callers here
// never pass true for both sides, in line with the boxes excluding each other.
void TfrmVehicleBatchProcess::SetEditorsEnabled(TRow& ARow, bool ASet, bool AIncrease)
{
    if (ARow.SetDate)
        ARow.SetDate->setEnabled(ASet);
    EnableFrame(ARow.SetDistance, ASet);
    if (ARow.Amount)
        ARow.Amount->setEnabled(AIncrease);
    if (ARow.Unit)
        ARow.Unit->setEnabled(AIncrease);
    EnableFrame(ARow.IncreaseDistance, AIncrease);
}

// Presets every date editor, ticked or not, to the first day of next month by the data module's
// clock. On 17 December 2024 that is 1 January 2025.
void TfrmVehicleBatchProcess::FormShow()
{
    TfrmBaseFormClass::FormShow();
    const QDate today = m_dm->Clock().ToQDate();
    // Going back to day 1 before adding the month gives the first of the month; adding a month to
    // the 17th would give the 17th.
    const TDateTime nextMonth = IncMonth(EncodeDate(today.year(), today.month(), 1), 1);
    for (TRow& row : Rows)
        if (row.SetDate)
            row.SetDate->SetValue(nextMonth);
}

// Finds a row by its exact, case-sensitive column name. The pointer leads into Rows, so edits
// through it reach the window's own row; an unknown name gives nullptr.
TfrmVehicleBatchProcess::TRow* TfrmVehicleBatchProcess::Row(const QString& AColumn)
{
    for (TRow& row : Rows)
        if (row.Column == AColumn)
            return &row;
    return nullptr;
}

// Reads the boxes and editors without changing them, and clears both outputs first, so the
// caller's old content is dropped. Each ticked box adds one record and one line of text in the
// same step, which keeps the confirmation equal to what is applied.
void TfrmVehicleBatchProcess::BuildChanges(QList<TBatchProcessRecord>& AChanges, QString& AText)
{
    AChanges.clear();
    AText.clear();
    const QString prefix = QStringLiteral("Are you sure you want to change the ");
    for (const char* column : ChangeOrder) {
        // The result is used unchecked, so every name in ChangeOrder must also be a Column in
        // RowTexts.
        TRow* row = Row(QString::fromLatin1(column));
        if (!row->SetTo->isChecked())
            continue;
        if (row->Distance) {
            const int value = row->SetDistance->GetBaseValue();
            // A "Set To" record carries the new value, with -1 in place of an amount. Setting the
            // exit distance to 60000 gives {"Exit Mileage", 60000, -1, 0}.
            AChanges.append({row->Column, value, -1, 0});
            AText += prefix + row->SetName + QStringLiteral(" to ") + QString::number(value) + LineBreak;
        } else {
            const TDateTime value = row->SetDate->Value();
            AChanges.append({row->Column, QVariant::fromValue(value), -1, 0});
            // In VCL format codes "ddddd" stands for the short date.
            AText += prefix + row->SetName + QStringLiteral(" to ") + FormatDateTime(QStringLiteral("ddddd"), value)
                     + LineBreak;
        }
    }
    for (const char* column : ChangeOrder) {
        TRow* row = Row(QString::fromLatin1(column));
        if (!row->IncreaseBy->isChecked())
            continue;
        if (row->Distance) {
            const int amount = row->IncreaseDistance->GetBaseValue();
            // An increase leaves the value empty and carries the amount; the final -1 marks a
            // distance, which has no Days, Weeks or Months unit.
            AChanges.append({row->Column, QVariant(), amount, -1});
            AText += prefix + row->IncreaseName + QStringLiteral(" by ") + QString::number(amount) + LineBreak;
        } else {
            // With 3 and Months on the MOT row the record is {"MOT Due", empty, 3, 2}, and the
            // line ends in "MOT Due Date by 3 Months".
            AChanges.append({row->Column, QVariant(), row->Amount->value(), row->Unit->currentIndex()});
            AText += prefix + row->IncreaseName + QStringLiteral(" by ") + QString::number(row->Amount->value()) + u' '
                     + row->Unit->currentText() + LineBreak;
        }
    }
}

// Runs in a fixed order: collect, refuse an empty list, ask, apply. Nothing reaches the data
// module before the user has answered Yes.
bool TfrmVehicleBatchProcess::Process()
{
    QList<TBatchProcessRecord> changes;
    QString text;
    BuildChanges(changes, text);
    if (changes.isEmpty()) {
        ShowMessage(NothingTickedText());
        return false;
    }
    // A batch changes many vehicles at once: the safe answer is the default.
    if (TQuorvelMessage::ShowMessageDialog(text, mtWarning, mbYesNo, mbNo) != mrYes)
        return true;
    // An exception is shown and false is returned, so the window stays open with its ticks and
    // values as entered and the user can try again.
    try {
        if (m_dm->ApplyBatchProcess(changes))
            MessageDlg(QStringLiteral("The batch process has finished sucessfully!"), mtConfirmation, {mbOK});
    } catch (const std::exception& e) {
        ShowMessage(ExceptionMessage(e));
        return false;
    }
    return true;
}

QString TfrmVehicleBatchProcess::NothingTickedText()
{
    return QStringLiteral("Nothing to change: tick \"Set To\" or \"Increase By\" on at least one row.");
}

/*
 * Edits scoring rules and excess bands directly in their datasets and lets the user score a
 * made-up driver. Two data sources link the grids to the datasets of the rule and band objects
 * passed in, which must outlive the window. Save posts pending row edits and then saves both
 * objects; SaveAndExit does the same and closes if that succeeded. Save clicks, SaveAndExit and
 * Test run through Reported, which turns exceptions into a message.
 */
#include "UfrmRivalScoringSettings.h"

#include "uRivalInsuranceScoring.h"
#include "uRivalInsuranceUIManager.h"

#include "Common/qmUtils.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSpinBox* Spin(QWidget* AOwner, const QString& AName, int AValue)
{
    auto* spin = new QSpinBox(AOwner);
    spin->setObjectName(AName);
    // The range comes before the value because QSpinBox clamps a value to the range in force, by
    // default 0 to 99.
    spin->setRange(0, 1200);
    spin->setValue(AValue);
    return spin;
}

// Copies the rows of AList into the box once, so later changes to the list do not show up. AList
// must not be null. Both lists used here carry the same two column names, which is why one
// function serves employment statuses and payment methods.
QComboBox* Lookup(QWidget* AOwner, const QString& AName, TDataSet* AList)
{
    auto* box = new QComboBox(AOwner);
    box->setObjectName(AName);
    const TField* key = AList->FieldByName(QStringLiteral("EMPLOYMENT_STATUS_ID"));
    const TField* shown = AList->FieldByName(QStringLiteral("EMPLOYMENT_STATUS_STRING"));
    for (int row = 0; row < AList->RecordCount(); ++row)
        box->addItem(AList->RowDisplayText(row, shown), AList->RowValue(row, key));
    // QComboBox selects the first item by itself when items are added to an empty box; -1 clears
    // that, so the user starts with no choice.
    box->setCurrentIndex(-1);
    return box;
}

// Runs AStep; its error reaches the user and the window stays open.
bool Reported(const std::function<void()>& AStep)
{
    // Catches what derives from std::exception. The return value tells the caller whether the step
    // finished, which SaveAndExit needs before closing.
    try {
        AStep();
        return true;
    } catch (const std::exception& e) {
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
        return false;
    }
}

} // namespace

TfrmRivalScoringSettings::TfrmRivalScoringSettings(TRivalInsuranceScoring* ARules, TRivalInsuranceExcess* ABands,
                                                   QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_rules(ARules), m_bands(ABands), m_ruleSource(std::make_unique<TDataSource>()),
      m_bandSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmRivalScoringSettings"));
    SetCaption(QStringLiteral("Rival Scoring Settings"));
    // Grid edits go straight into these datasets, the same ones Save later posts, so there is no
    // copying back from the grids.
    m_ruleSource->SetDataSet(m_rules->GetDataset());
    m_bandSource->SetDataSet(m_bands->GetDataset());
    grdRules = new TDataGrid(this);
    grdRules->setObjectName(QStringLiteral("grdRules"));
    // Group index 0 makes the rule name the grouping level, so rows of one rule appear together
    // under it.
    grdRules->AddColumn(QStringLiteral("RULE_NAME"), QStringLiteral("Rule Name"), 160)->SetGroupIndex(0);
    grdRules->AddColumn(QStringLiteral("MIN_VALUE"), QStringLiteral("Min Value"), 90);
    grdRules->AddColumn(QStringLiteral("MAX_VALUE"), QStringLiteral("Max Value"), 90);
    grdRules->AddColumn(QStringLiteral("SCORE"), QStringLiteral("Score"), 90);
    grdRules->AddColumn(QStringLiteral("ACTUAL_VALUE"), QStringLiteral("Actual Value"), 180);
    grdRules->SetDataSource(m_ruleSource.get());
    grdRules->SetEditing(true);
    grdBands = new TDataGrid(this);
    grdBands->setObjectName(QStringLiteral("grdBands"));
    TGridColumn* cdw = grdBands->AddColumn(QStringLiteral("CDW"), QStringLiteral("CDW"), 60);
    cdw->SetKind(gckCheckBox);
    // Maps the tick to the stored numbers: -1 for checked and 0 for unchecked.
    cdw->SetCheckedValue(-1);
    cdw->SetUncheckedValue(0);
    // The group rows name the two band sets.
    cdw->OnGetDisplayText = [this](TGridColumn* AColumn, int ARecord, QString& AText) {
        // Tests for non-zero and not for -1, so both -1 and 1 read as "With CDW".
        AText = grdBands->CellValue(ARecord, AColumn).toInt() != 0 ? QStringLiteral("With CDW")
                                                                    : QStringLiteral("Without CDW");
    };
    cdw->SetGroupIndex(0);
    // The column is hidden because its value already appears in the group rows; it still has to
    // exist for the grouping to work.
    cdw->SetVisible(false);
    grdBands->AddColumn(QStringLiteral("MIN_VALUE"), QStringLiteral("Min Value"), 90);
    grdBands->AddColumn(QStringLiteral("MAX_VALUE"), QStringLiteral("Max Value"), 90);
    grdBands->AddColumn(QStringLiteral("DAMAGE_EXCESS"), QStringLiteral("Damage Excess"), 120);
    grdBands->AddColumn(QStringLiteral("THEFT_EXCESS"), QStringLiteral("Theft Excess"), 120);
    grdBands->SetDataSource(m_bandSource.get());
    grdBands->SetEditing(true);

    auto* test = new QGroupBox(this);
    edDriverName = new QLineEdit(QStringLiteral("Driver Name"), test);
    edDriverName->setObjectName(QStringLiteral("edDriverName"));
    // The three numbers are just starting values for the test driver and are not read from the
    // rules.
    seAge = Spin(test, QStringLiteral("seAge"), 33);
    seExperience = Spin(test, QStringLiteral("seExperience"), 8);
    seIDAge = Spin(test, QStringLiteral("seIDAge"), 2);
    lcbEmploymentStatus =
        Lookup(test, QStringLiteral("lcbEmploymentStatus"), RivalInsuranceUIManager()->GetEmploymentStatuses());
    lcbMethodOfPayment = Lookup(test, QStringLiteral("lcbMethodOfPayment"), RivalInsuranceUIManager()->GetPaymentMethods());
    ckCDW = new QCheckBox(test);
    ckCDW->setObjectName(QStringLiteral("ckCDW"));
    auto* btnTest = new QPushButton(QStringLiteral("Test"), test);
    btnTest->setObjectName(QStringLiteral("btnTest"));
    auto* form = new QFormLayout(test);
    form->addRow(QStringLiteral("Driver Name"), edDriverName);
    form->addRow(QStringLiteral("Age"), seAge);
    form->addRow(QStringLiteral("Experience"), seExperience);
    form->addRow(QStringLiteral("ID Age (Months)"), seIDAge);
    form->addRow(QStringLiteral("Employment Status"), lcbEmploymentStatus);
    form->addRow(QStringLiteral("Method of Payment"), lcbMethodOfPayment);
    form->addRow(QStringLiteral("CDW"), ckCDW);
    form->addRow(QString(), btnTest);

    auto* save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("btnSave"));
    // The doubled ampersand shows as a single one; one alone would turn into a keyboard shortcut
    // mark.
    auto* saveExit = new QPushButton(QStringLiteral("Save && Exit"), this);
    saveExit->setObjectName(QStringLiteral("btnSaveExit"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* grids = new QVBoxLayout;
    grids->addWidget(grdRules, 3);
    grids->addWidget(grdBands, 2);
    auto* body = new QHBoxLayout;
    body->addLayout(grids, 1);
    body->addWidget(test, 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(saveExit);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(980, 620);
    connect(btnTest, &QPushButton::clicked, this, [this] { Test(); });
    // The result of Reported is not needed here, as this button leaves the window open either way.
    connect(save, &QPushButton::clicked, this, [this] { Reported([this] { Save(); }); });
    connect(saveExit, &QPushButton::clicked, this, [this] { SaveAndExit(); });
    connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

// Kept out of the header, where TDataSource is incomplete and the two unique_ptr members could not
// be destroyed.
TfrmRivalScoringSettings::~TfrmRivalScoringSettings() = default;

// Lets exceptions through to the caller, which is why the buttons wrap it in Reported. The rules
// are saved first, so if that throws, the bands are not saved.
void TfrmRivalScoringSettings::Save()
{
    // A row still being edited or inserted is not yet posted to its dataset. Posting comes before
    // both saves so that the last cell the user typed in is part of what is saved.
    for (TDataSet* rows : {m_rules->GetDataset(), m_bands->GetDataset()})
        if (rows->State() == dsEdit || rows->State() == dsInsert)
            rows->Post();
    m_rules->Save(true);
    m_bands->Save(true);
}

void TfrmRivalScoringSettings::SaveAndExit()
{
    // mrOk is set only after a full save; on an error the message has been shown and the edits
    // remain for another try.
    if (Reported([this] { Save(); }))
        SetModalResult(mrOk);
}

void TfrmRivalScoringSettings::Test()
{
    Reported([this] {
        // The three numbers in the middle go in the order age, experience, ID age in months; all
        // are plain integers, so the compiler would not notice a swap. A box without a choice has
        // no current data, and toInt then passes 0.
        RivalInsuranceUIManager()->TestScoring(edDriverName->text(), lcbEmploymentStatus->currentData().toInt(),
                                               seAge->value(), seExperience->value(), seIDAge->value(),
                                               lcbMethodOfPayment->currentData().toInt(), ckCDW->isChecked());
    });
}

/*
 * Edits the VAT periods in a grid and, beside it, the ten rates of the focused period in spin
 * boxes that are not bound to the data. Leaving a period writes the boxes to the rate rows, and
 * arriving at one fills them again, through the scroll handlers of the period dataset. A quiet
 * flag switches those handlers off while code moves through the rows itself. Changes stay in the
 * two datasets until Save resolves both, and closing otherwise asks first if there are any.
 */
#include "Source/setup/UfrmVatPeriodsAndRates.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uVatPeriod.h"
#include "Source/billing/uVatRate.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

QString Code(int AIndex)
{
    // Builds the tax code from its index: 3 gives "T3".
    return QStringLiteral("T%1").arg(AIndex);
}

bool IsEditing(TDataSet* ADataSet)
{
    return ADataSet->State() == dsEdit || ADataSet->State() == dsInsert;
}

bool HasUnresolvedChanges(TDataSet* ADataSet)
{
    auto* table = dynamic_cast<TkbmMemTable*>(ADataSet);
    // A row still in edit counts as a change as well as rows already posted. For a dataset that is
    // no TkbmMemTable only the edit state is looked at.
    return ADataSet && ADataSet->Active() && (IsEditing(ADataSet) || (table && table->HasChanges()));
}

} // namespace

TfrmVatPeriodsAndRates::TfrmVatPeriodsAndRates(QWidget* AOwner)
    : TfrmQuorvelForm(AOwner),
      m_periods(TVatPeriodManager::GetInstance()->NewVatPeriod()),
      m_rates(TVatRateManager::GetInstance()->NewVatRate()),
      m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmVatPeriodsAndRates"));
    SetCaption(QStringLiteral("Vat Periods And Rates"));
    resize(640, 420);

    btnSave = new QPushButton(QStringLiteral("&Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnAddVatPeriod = new QPushButton(QStringLiteral("&Add Vat Period"), this);
    btnAddVatPeriod->setObjectName(QStringLiteral("btnAddVatPeriod"));
    btnDeleteVatPeriod = new QPushButton(QStringLiteral("&Delete Vat Period"), this);
    btnDeleteVatPeriod->setObjectName(QStringLiteral("btnDeleteVatPeriod"));

    grdPeriods = new TDataGrid(this);
    grdPeriods->setObjectName(QStringLiteral("grdPeriods"));
    grdPeriods->SetEditing(true);
    grdPeriods->AddColumn(QStringLiteral("vat_period_start_date"), QStringLiteral("Start Date"), 110)
        ->SetSortOrder(soAscending);
    grdPeriods->AddColumn(QStringLiteral("vat_period_description"), QStringLiteral("Description"), 240);

    grpRates = new QGroupBox(QStringLiteral("VAT Rates (T0 to T9)"), this);
    grpRates->setObjectName(QStringLiteral("grpRates"));
    auto* rates = new QFormLayout(grpRates);
    for (int i = 0; i < 10; ++i) {
        auto* edit = new QDoubleSpinBox(grpRates);
        edit->setObjectName(QStringLiteral("edt") + Code(i));
        // NoRate is the lowest value of the box, and a spin box shows its special text at the
        // minimum. A code without a rate therefore looks blank, while a rate of 0 shows as 0.00 %.
        edit->setRange(NoRate, 100);
        edit->setSpecialValueText(QStringLiteral(" "));
        edit->setDecimals(2);
        edit->setSuffix(QStringLiteral(" %"));
        m_edits[i] = edit;
        rates->addRow(Code(i), edit);
    }
    // T0 must be given.
    m_edits[0]->setStyleSheet(QStringLiteral("QDoubleSpinBox { background: #fff4c0; }"));

    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(btnSave);
    toolbar->addWidget(btnCancel);
    toolbar->addStretch(1);
    auto* periodBar = new QHBoxLayout;
    periodBar->addWidget(btnAddVatPeriod);
    periodBar->addWidget(btnDeleteVatPeriod);
    periodBar->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(grdPeriods, 1);
    body->addWidget(grpRates);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(periodBar);
    layout->addLayout(body, 1);

    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (CanClose())
            SetModalResult(mrCancel);
    });
    connect(btnAddVatPeriod, &QPushButton::clicked, this, [this] { AddVatPeriod(); });
    connect(btnDeleteVatPeriod, &QPushButton::clicked, this, [this] { DeleteVatPeriod(); });

    // Both lists come in one server call.
    m_periods->LoadAllVatPeriods(false);
    m_rates->LoadAllVatRates(false);
    QuorvelDataLayer()->OpenQueries({m_periods->GetQuery(), m_rates->GetQuery()}, true, 0);

    TDataSet* periods = m_periods->GetDataset();
    periods->BeforeScroll = [this](TDataSet*) {
        if (m_quiet)
            return;
        // Checked before StoreRates, so a refused T0 leaves none of this period's boxes written.
        if (T0IsZero())
            throw EVatPeriodManager(QStringLiteral("Vat Rate T0 cannot be 0."));
        StoreRates();
    };
    periods->AfterScroll = [this](TDataSet*) {
        if (!m_quiet)
            ShowRates();
    };
    m_source->SetDataSet(periods);
    grdPeriods->SetDataSource(m_source.get());
    periods->First();
    ShowRates();
    // From here on a move in the grid stores and shows rates; the first period has just been shown
    // by the direct call.
    m_quiet = false;
}

TfrmVatPeriodsAndRates::~TfrmVatPeriodsAndRates()
{
    // The handlers capture this window, so they are silenced and removed, and the grid is
    // detached, before the members go.
    m_quiet = true;
    grdPeriods->SetDataSource(nullptr);
    if (TDataSet* periods = m_periods->GetDataset()) {
        periods->BeforeScroll = nullptr;
        periods->AfterScroll = nullptr;
    }
}

bool TfrmVatPeriodsAndRates::ShowVatPeriodsAndRates()
{
    TfrmVatPeriodsAndRates window;
    return window.ShowModal() == mrOk;
}

QString TfrmVatPeriodsAndRates::FocusedPeriodID()
{
    return m_periods->IsEmpty() ? QString() : m_periods->GetPkey();
}

bool TfrmVatPeriodsAndRates::T0IsZero() const
{
    // The test is for 0 or less, so a blank T0 is refused like a typed 0. With no period the group
    // is disabled and T0 is not asked for.
    return grpRates->isEnabled() && m_edits[0]->value() <= 0;
}

void TfrmVatPeriodsAndRates::ShowRates()
{
    const QString period = FocusedPeriodID();
    if (period.isEmpty()) {
        for (QDoubleSpinBox* edit : m_edits)
            edit->setValue(NoRate);
        grpRates->setEnabled(false);
        return;
    }
    // The filter comes first, so that LocateTaxCode looks among this period's rows. A code without
    // a row gives NoRate, a blank box.
    m_rates->FilterByVatPeriod(period);
    for (int i = 0; i < 10; ++i)
        m_edits[i]->setValue(m_rates->LocateTaxCode(Code(i)) ? m_rates->GetVatRateValue() : NoRate);
    grpRates->setEnabled(true);
}

void TfrmVatPeriodsAndRates::StoreRates()
{
    const QString period = FocusedPeriodID();
    if (period.isEmpty())
        return;
    m_rates->FilterByVatPeriod(period);
    // Say the period has rows T0 = 20 and T1 = 5, and the boxes show 20, blank and 0 for T0 to T2.
    // T0 is left alone, the T1 row is deleted and a T2 row with 0 is added.
    for (int i = 0; i < 10; ++i) {
        const double value = m_edits[i]->value();
        const bool exists = m_rates->LocateTaxCode(Code(i));
        // A rate of 0 is a row of its own, so that a code without a rate is refused where it is priced.
        if (exists && value != NoRate) {
            // An equal rate is not written, so just looking at a period makes no change for
            // CanClose to ask about.
            if (m_rates->GetVatRateValue() != value) {
                m_rates->Edit();
                m_rates->SetVatRateValue(value);
                m_rates->Post();
            }
        } else if (exists) {
            m_rates->Delete();
        } else if (value != NoRate) {
            m_rates->Append();
            m_rates->SetTaxCode(Code(i));
            m_rates->SetVatPeriodID(period);
            m_rates->SetVatRateValue(value);
            m_rates->Post();
        }
    }
}

void TfrmVatPeriodsAndRates::PostPendingEdit()
{
    TDataSet* periods = m_periods->GetDataset();
    if (periods && periods->Active() && IsEditing(periods))
        periods->Post();
}

void TfrmVatPeriodsAndRates::AddVatPeriod()
{
    try {
        // The row in edit is posted before another is added; if that fails, the message is shown
        // and nothing is appended.
        PostPendingEdit();
        m_periods->Append();
        ShowRates();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    }
}

void TfrmVatPeriodsAndRates::DeleteVatPeriod()
{
    if (m_periods->IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("Are you sure you want to delete the selected Vat Period?"), mtConfirmation,
                   {mbYes, mbNo})
        != mrYes)
        return;
    // Deleting moves the dataset to another row. Without the flag the scroll handlers would store
    // the boxes, which still show the deleted period's rates.
    m_quiet = true;
    // Runs on success and on failure, so the handlers always come back and the boxes match the row
    // now focused.
    auto loud = qScopeGuard([this] {
        m_quiet = false;
        ShowRates();
    });
    try {
        PostPendingEdit();
        // Read before the delete, since afterwards the focused period is another one or none.
        const QString period = FocusedPeriodID();
        // The period goes first: a period still in use keeps its rates.
        m_periods->Delete();
        m_rates->FilterByVatPeriod(period);
        // No step to the next row is needed: each delete shrinks the filtered set until it is
        // empty.
        for (m_rates->First(); !m_rates->IsEmpty();)
            m_rates->Delete();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    }
}

bool TfrmVatPeriodsAndRates::Save()
{
    try {
        PostPendingEdit();
        if (T0IsZero()) {
            MessageDlg(QStringLiteral("Vat Rate T0 cannot be 0."), mtError, {mbOK});
            return false;
        }
        // The boxes are otherwise written only when the grid moves, so the focused period's rates
        // must be stored here.
        StoreRates();
        const QString period = FocusedPeriodID();
        // The resolve sees every period's rows.
        m_rates->ClearPeriodFilter();
        // The resolve walks the rows: no period is left or shown meanwhile.
        m_quiet = true;
        // The guard is inside the try block, so after a failed resolve the flag and the filter are
        // restored before the message appears.
        auto refilter = qScopeGuard([&] {
            m_quiet = false;
            if (!period.isEmpty())
                m_rates->FilterByVatPeriod(period);
        });
        QuorvelDataLayer()->ResolveDatasets({m_periods->GetDataset(), m_rates->GetDataset()});
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
        return false;
    }
    // Lets CanClose agree at once, without storing the boxes again or asking.
    m_saved = true;
    SetModalResult(mrOk);
    return true;
}

bool TfrmVatPeriodsAndRates::CanClose()
{
    if (m_saved)
        return true;
    try {
        // Pending typing goes into the datasets first, so that it counts as a change in the test
        // below. If that fails, the window stays open.
        PostPendingEdit();
        StoreRates();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
        return false;
    }
    // The question is asked only when something is unresolved; without changes the window closes
    // straight away.
    return !(HasUnresolvedChanges(m_periods->GetDataset()) || HasUnresolvedChanges(m_rates->GetDataset()))
           || MessageDlg(QStringLiteral("Are you sure you want to cancel changes?"), mtConfirmation, {mbYes, mbCancel})
                  == mrYes;
}

void TfrmVatPeriodsAndRates::reject()
{
    // Goes through the same test as the Cancel button, so this way out cannot drop changes
    // unasked.
    if (CanClose())
        TfrmQuorvelForm::reject();
}

/*
 * Shows the tariffs of the booking's vehicle group in a read-only grid and lets the user accept
 * the current row. The constructor takes the rates dataset from the booking itself, so the grid,
 * Select and the two getters share one cursor through m_source. Select ends the window with mrOk
 * when there is a row to take, and SelectedRate and SelectedRateName then read that row on demand.
 * A caller should therefore read them before anything moves or closes the dataset.
 */
#include "Source/booking-screens/UfrmSelectRate.h"

#include "Source/booking/UCSBOOKING.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelectRate::TfrmSelectRate(TCSBOOKING* ABooking, QWidget* AParent)
    : TfrmBaseFormClass(ABooking, AParent), m_booking(ABooking)
{
    setObjectName(QStringLiteral("frmSelectRate"));
    SetCaption(QStringLiteral("Select Rate"));
    setSizeGripEnabled(true);
    resize(760, 360);
    TMWClientQuery* rates = ABooking->qryGroupRates();
    // A dataset that is already open is shown as it stands, without a new fetch. A closed one
    // needs qryGroupRatesBeforeOpen before Open, in that order.
    if (!rates->Active()) {
        ABooking->qryGroupRatesBeforeOpen();
        rates->Open();
    }
    m_source = new TDataSource();
    // The window owns the source, while the dataset stays the booking's and is left open
    // afterwards.
    m_source->setParent(this);
    m_source->SetDataSet(rates);
    grdRates = new TDataGrid(this);
    grdRates->setObjectName(QStringLiteral("grdRates"));
    grdRates->SetDataSource(m_source);
    grdRates->AddColumn(QStringLiteral("RATE_NAME"), QStringLiteral("Rate Name"), 160);
    grdRates->AddColumn(QStringLiteral("COMBO_TARIFF"), QStringLiteral("Combo Tariff"), 80)->SetKind(gckCheckBox);
    grdRates->AddColumn(QStringLiteral("Tmpl_Ref"), QStringLiteral("Template Ref"), 90);
    grdRates->AddColumn(QStringLiteral("Description"), QStringLiteral("Description"), 180);
    grdRates->AddColumn(QStringLiteral("Valid_From"), QStringLiteral("Valid_From"), 90);
    grdRates->AddColumn(QStringLiteral("Valid_Until"), QStringLiteral("Valid_Until"), 90);
    grdRates->AddColumn(QStringLiteral("tariff_active"), QStringLiteral("Active"), 60)->SetKind(gckCheckBox);
    grdRates->SetEditing(false);
    btnSelect = new QPushButton(QStringLiteral("Select"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectRate::Select);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(grdRates, &TDataGrid::RecordDoubleClicked, this, [this](int) { Select(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdRates);
    layout->addLayout(buttons);
}

TfrmSelectRate::~TfrmSelectRate() = default;

// Shared by the button and the double click. With no row to take the window simply stays open, so
// mrOk implies that a rate was current.
void TfrmSelectRate::Select()
{
    TDataSet* rates = m_source->DataSet();
    if (rates && rates->Active() && !rates->IsEmpty())
        SetModalResult(mrOk);
}

QString TfrmSelectRate::SelectedRate() const
{
    TDataSet* rates = m_source->DataSet();
    if (!rates || !rates->Active() || rates->IsEmpty())
        return QString();
    // The tariff's "Rate" is the rate code; a dataset without it gives its first column.
    TField* rate = rates->FindField(QStringLiteral("Rate"));
    return (rate ? rate : rates->Fields()[0])->AsString();
}

// Has no fallback column, unlike SelectedRate: a dataset without RATE_NAME gives an empty string,
// as a closed or empty one does.
QString TfrmSelectRate::SelectedRateName() const
{
    TDataSet* rates = m_source->DataSet();
    TField* name =
        rates && rates->Active() && !rates->IsEmpty() ? rates->FindField(QStringLiteral("RATE_NAME")) : nullptr;
    return name ? name->AsString() : QString();
}

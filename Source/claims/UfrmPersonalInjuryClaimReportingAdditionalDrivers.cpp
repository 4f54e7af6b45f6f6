/*
 * Lets the user pick one of a booking's additional drivers and makes that person the claim's
 * driver. The grid shows a dataset owned by the claim, which the caller loads before constructing
 * the window. Select reads the client number from the current row and has the claim fill itself
 * from that client, so the caller needs no return value.
 */
#include "UfrmPersonalInjuryClaimReportingAdditionalDrivers.h"

#include "uPersonalInjuryClaim.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/DataGrid.h"
#include "ui/ShowingErrors.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPersonalInjuryClaimReportingAdditionalDrivers::TfrmPersonalInjuryClaimReportingAdditionalDrivers(
    TPersonalInjuryClaim* AClaim, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_claim(AClaim), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmPersonalInjuryClaimReportingAdditionalDrivers"));
    SetCaption(QStringLiteral("Additional Drivers"));
    m_source->SetDataSet(m_claim->GetAdditionalDrivers());
    grdDrivers = new TDataGrid(this);
    grdDrivers->setObjectName(QStringLiteral("grdDrivers"));
    // The first argument is the dataset's field, the second the heading: first names are in Name2
    // and surnames in Name.
    grdDrivers->AddColumn(QStringLiteral("Client No"), QStringLiteral("Client No"), 100);
    grdDrivers->AddColumn(QStringLiteral("Name2"), QStringLiteral("First Name"), 160);
    grdDrivers->AddColumn(QStringLiteral("Name"), QStringLiteral("Surname"), 160);
    grdDrivers->SetDataSource(m_source.get());
    // The grid is for choosing only; typing in it must not alter the claim's list of drivers.
    grdDrivers->SetEditing(false);
    btnSelect = new QPushButton(QStringLiteral("&Select"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdDrivers, 1);
    layout->addLayout(buttons);
    resize(460, 300);
    connect(btnSelect, &QPushButton::clicked, this, ShowingErrors([this] { Select(); }));
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

TfrmPersonalInjuryClaimReportingAdditionalDrivers::~TfrmPersonalInjuryClaimReportingAdditionalDrivers() = default;

// The grid and this method share one dataset, so the row highlighted in the grid is the record
// read here.
void TfrmPersonalInjuryClaimReportingAdditionalDrivers::Select()
{
    TDataSet* drivers = m_claim->GetAdditionalDrivers();
    // Nothing chosen: the window stays for a choice or Cancel.
    if (!drivers || !drivers->Active() || drivers->IsEmpty())
        return;
    // The claim is filled before the window closes, so if the lookup throws, the window stays open
    // for another choice.
    m_claim->PopulateFromClient(drivers->FieldByName(QStringLiteral("Client No"))->AsString());
    SetModalResult(mrOk);
}

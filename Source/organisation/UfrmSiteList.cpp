/*
 * Lets the user pick one site from a table of the given data module. One flag, fixed at
 * construction, selects the managed or the full table and also the field from which SelectCurrent
 * reads the ID. Double click and Select both end in SelectCurrent, and the caller reads the two
 * chosen strings after an OK result; Cancel writes neither.
 */
#include "Source/organisation/UfrmSiteList.h"

#include "Source/organisation/UdmSite.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSiteList::TfrmSiteList(TdmSite* ADataModule, bool AManagedOnly, bool AAllowSelectAll, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_managedOnly(AManagedOnly), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmSiteList"));
    SetCaption(QStringLiteral("Site List"));
    resize(420, 400);
    // The window uses the data module's own table, so ADataModule has to stay alive while the
    // window is in use.
    m_source->SetDataSet(AManagedOnly ? ADataModule->mtManagedSites : ADataModule->mtAllSites);

    grdSites = new TDataGrid(this);
    grdSites->setObjectName(QStringLiteral("grdSites"));
    grdSites->SetEditing(false);
    grdSites->AddColumn(QStringLiteral("Site Name"), QStringLiteral("Site Name"));
    // The two tables name their ID field differently under the same caption. SelectCurrent repeats
    // this choice, so the two must be changed together.
    grdSites->AddColumn(AManagedOnly ? QStringLiteral("MANAGED_SITE_ID") : QStringLiteral("Site ID"),
                        QStringLiteral("Site ID"));
    grdSites->SetDataSource(m_source.get());
    connect(grdSites, &TDataGrid::RecordDoubleClicked, this, [this](int) { SelectCurrent(); });

    auto button = [this](const char* AName, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    btnSelect = button("btnSelect", QStringLiteral("Select"));
    btnCancel = button("btnCancel", QStringLiteral("Cancel"));
    btnViewOtherSites = button("btnViewOtherSites", QStringLiteral("View Other Sites"));
    btnSelectAllSites = button("btnSelectAllSites", QStringLiteral("Select All Sites"));
    btnViewOtherSites->setEnabled(AManagedOnly);
    btnSelectAllSites->setVisible(AAllowSelectAll);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmSiteList::SelectCurrent);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(btnSelectAllSites, &QPushButton::clicked, this, [this] {
        // This choice bypasses the grid and so works with an empty list too. A caller that allows
        // it must handle the ID "All" besides real site IDs.
        m_chosenName = QStringLiteral("All Sites");
        m_chosenID = QStringLiteral("All");
        SetModalResult(mrOk);
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnViewOtherSites);
    buttons->addWidget(btnSelectAllSites);
    buttons->addStretch();
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdSites);
    layout->addLayout(buttons);
}

TfrmSiteList::~TfrmSiteList() = default;

void TfrmSiteList::SelectCurrent()
{
    TDataSet* ds = m_source->DataSet();
    // Without a table or rows nothing is chosen and the window stays open.
    if (!ds || ds->IsEmpty())
        return;
    m_chosenID =
        ds->FieldByName(m_managedOnly ? QStringLiteral("MANAGED_SITE_ID") : QStringLiteral("Site ID"))->AsString();
    m_chosenName = ds->FieldByName(QStringLiteral("Site Name"))->AsString();
    SetModalResult(mrOk);
}

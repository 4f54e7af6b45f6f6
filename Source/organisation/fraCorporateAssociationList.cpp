/*
 * Lists the corporate associations in a read-only grid and passes adding and viewing to the shared
 * UI manager. Showing the frame runs Load, which creates the query on first use and reopens it on
 * later calls. Both actions call Load again afterwards, so the grid reflects what the manager did.
 */
#include "Source/organisation/fraCorporateAssociationList.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/organisation/uCorporateAssociationUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/ShowingErrors.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TframeCorporateAssociationList::TframeCorporateAssociationList(QWidget* AParent)
    : QFrame(AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("fraCorporateAssociationList"));
    grdAssociations = new TDataGrid(this);
    grdAssociations->setObjectName(QStringLiteral("grdAssociations"));
    grdAssociations->SetEditing(false);
    grdAssociations->SetFilterRowVisible(false);
    grdAssociations->AddColumn(QStringLiteral("COMPANY_NAME"), QStringLiteral("Name"), 220);
    grdAssociations->AddColumn(QStringLiteral("COMPANY_EMAIL_ADDRESS"), QStringLiteral("Email"), 220);
    grdAssociations->AddColumn(QStringLiteral("GIVEN_ID"), QStringLiteral("Given ID"), 120);
    btnNew = new QPushButton(QStringLiteral("&New"), this);
    btnNew->setObjectName(QStringLiteral("btnNewAssociation"));
    btnView = new QPushButton(QStringLiteral("&View"), this);
    btnView->setObjectName(QStringLiteral("btnViewAssociation"));
    // The manager and Load can throw, and an exception must not travel through Qt's signal
    // dispatch, so each handler is wrapped.
    connect(btnNew, &QPushButton::clicked, this, ShowingErrors([this] { NewAssociation(); }));
    connect(btnView, &QPushButton::clicked, this, ShowingErrors([this] { ViewAssociation(); }));
    connect(grdAssociations, &TDataGrid::RecordDoubleClicked, this, ShowingErrors([this] { ViewAssociation(); }));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnNew);
    buttons->addWidget(btnView);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(grdAssociations, 1);
    layout->addLayout(buttons);
}

TframeCorporateAssociationList::~TframeCorporateAssociationList()
{
    // The grid goes before the source it reads.
    delete grdAssociations;
}

void TframeCorporateAssociationList::showEvent(QShowEvent* AEvent)
{
    QFrame::showEvent(AEvent);
    // This runs inside Qt's event delivery, which exceptions must not cross, so a failed load ends
    // in a message box and the frame still appears.
    try {
        Load();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
    }
}

void TframeCorporateAssociationList::Load()
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    // The query is created once and kept; closing it before each opening is what makes the data be
    // fetched again.
    if (!m_list) {
        m_list.reset(layer->CreateQuery(nullptr, QStringLiteral("TCorporateDataConfig.List")));
        m_source->SetDataSet(m_list.get());
    }
    m_list->Close();
    layer->OpenQuery(m_list.get(), {}, true, rlkFromComment);
    // Attached after the query is open, so that on the first load the grid meets a dataset that
    // already has its fields.
    grdAssociations->SetDataSource(m_source.get());
}

void TframeCorporateAssociationList::NewAssociation()
{
    TCorporateAssociationUIManager::GetInstance()->NewAssociation();
    Load();
}

void TframeCorporateAssociationList::ViewAssociation()
{
    // A click can come before a successful load or on an empty list, when there is no row to read
    // the id from.
    if (!m_list || !m_list->Active() || m_list->IsEmpty())
        return;
    // The id is not one of the grid's columns; it is read from the query's current row, which the
    // grid selection follows.
    TCorporateAssociationUIManager::GetInstance()->EditAssociation(
        m_list->FieldByName(QStringLiteral("corporate_data_config_id"))->AsString());
    // The list is fetched again even when the user changed nothing.
    Load();
}

/*
 * Builds a modal window that lists the stored queries in a grid, with editors beside it bound to
 * the same data source, so the focused row is the one being edited. The client object holds the
 * data and knows whether there are unsaved edits. Its state callback keeps Save and Execute
 * opposed: edits must be saved before a query can run. Execute then asks the client to run the
 * current query and passes the result table to the pivot cube or the result window.
 */
#include "Source/reports/UfrmUserDefinedQueryList.h"

#include "Source/reports/UfrmExecutePivotCube.h"
#include "Source/reports/UfrmExecuteQuery.h"
#include "Source/reports/uUserDefinedQueryClient.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/ShowingErrors.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

TfrmUserDefinedQueryList::TfrmUserDefinedQueryList(QWidget* AOwner)
    : TForm(AOwner), m_client(new TUserDefinedQueryClient(nullptr))
{
    setObjectName(QStringLiteral("frmUserDefinedQueryList"));
    SetCaption(QStringLiteral("User Defined Queries"));
    resize(960, 600);
    auto button = [this](const QString& AName, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, this);
        b->setObjectName(AName);
        return b;
    };
    btnNew = button(QStringLiteral("btnNew"), QStringLiteral("&New"));
    btnDelete = button(QStringLiteral("btnDelete"), QStringLiteral("&Delete"));
    btnSave = button(QStringLiteral("btnSave"), QStringLiteral("&Save Changes"));
    btnExecute = button(QStringLiteral("btnExecute"), QStringLiteral("&Execute"));
    btnCube = button(QStringLiteral("btnCube"), QStringLiteral("Cube"));
    btnCube->hide();
    btnClose = button(QStringLiteral("btnClose"), QStringLiteral("&Close"));
    SetModalResultOnClick(btnClose, mrCancel);

    grdQueries = new TDataGrid(this);
    grdQueries->setObjectName(QStringLiteral("grdQueries"));
    // The grid is for choosing only; changes are typed into the bound editors on the right.
    grdQueries->SetEditing(false);
    lblGroupBox = new QLabel(QStringLiteral("Queries by category"), this);
    lblGroupBox->setObjectName(QStringLiteral("lblGroupBox"));
    edName = new TDBEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edDescription = new TDBEdit(this);
    edDescription->setObjectName(QStringLiteral("edDescription"));
    edCategory = new TDBEdit(this);
    edCategory->setObjectName(QStringLiteral("edCategory"));
    memQuery = new TDBMemo(this);
    memQuery->setObjectName(QStringLiteral("memQuery"));
    // Without wrapping, the query text shows its own line breaks, and long lines are reached
    // through the horizontal bar.
    memQuery->setLineWrapMode(QPlainTextEdit::NoWrap);
    memQuery->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memQuery->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : {btnNew, btnDelete, btnSave, btnExecute, btnCube})
        toolbar->addWidget(b);
    toolbar->addStretch();
    toolbar->addWidget(btnClose);
    auto* editor = new QWidget(this);
    auto* form = new QFormLayout(editor);
    form->addRow(QStringLiteral("Name"), edName);
    form->addRow(QStringLiteral("Description"), edDescription);
    form->addRow(QStringLiteral("Category"), edCategory);
    form->addRow(QStringLiteral("Query"), memQuery);
    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(lblGroupBox);
    leftLayout->addWidget(grdQueries, 1);
    auto* split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(editor);
    // Index 1 is the editor pane. The list keeps the default factor of 0, so extra width goes to
    // the editors when the window grows.
    split->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(split, 1);

    // Bind the list.
    m_client->OnStateChange = [this](TUserDefinedQueryClient*) { StateChanged(); };
    // The source comes from the client, and the grid and the editors all share it. That sharing
    // keeps them on the same record, and it is why the destructor has to unbind each of them.
    TDataSource* source = m_client->QueriesSource();
    TMWClientQuery* queries = m_client->GetQueries();
    grdQueries->SetDataSource(source);
    grdQueries->AddColumn(QStringLiteral("QUERY_NAME"), QStringLiteral("Name"));
    grdQueries->AddColumn(QStringLiteral("USER_DEFINED_QUERY_ID"), QStringLiteral("ID"), 0, false);
    TGridColumn* category = grdQueries->AddColumn(QStringLiteral("Category"), QStringLiteral("Category"));
    edName->SetDataSource(source);
    edName->SetDataField(QStringLiteral("QUERY_NAME"));
    edDescription->SetDataSource(source);
    edDescription->SetDataField(QStringLiteral("QUERY_DESCRIPTION"));
    memQuery->SetDataSource(source);
    memQuery->SetDataField(QStringLiteral("QUERY_TEXT"));
    // The Category field is optional and is looked for once, here, so the query table must already
    // have its fields when the form is built. Without the field the editor stays unbound and
    // disabled, and the column and grouping are hidden.
    if (queries->FindField(QStringLiteral("Category"))) {
        edCategory->SetDataSource(source);
        edCategory->SetDataField(QStringLiteral("Category"));
        // Makes the category the first grouping level; the groups are then expanded so that the
        // queries show without a click.
        category->SetGroupIndex(0);
        grdQueries->SetGroupByBoxVisible(true);
        grdQueries->FullExpand();
    } else {
        category->SetVisible(false);
        grdQueries->SetGroupByBoxVisible(false);
        lblGroupBox->hide();
        edCategory->setEnabled(false);
    }

    connect(btnNew, &QPushButton::clicked, this, ShowingErrors([this] { m_client->NewQuery(); }));
    connect(btnDelete, &QPushButton::clicked, this, ShowingErrors([this] { m_client->DeleteQuery(); }));
    connect(btnSave, &QPushButton::clicked, this, ShowingErrors([this] { SaveChanges(); }));
    connect(btnExecute, &QPushButton::clicked, this, ShowingErrors([this] { Execute(false); }));
    // A double click passes true, so even a pivot query opens as plain rows, while the Execute
    // button passes false and lets a pivot query open in the cube.
    connect(grdQueries, &TDataGrid::RecordDoubleClicked, this, ShowingErrors([this] { Execute(true); }));
    connect(btnCube, &QPushButton::clicked, this,
            ShowingErrors([] { TfrmExecutePivotCube::ShowCube(QString(), nullptr); }));
    // Sets both buttons from the client's state at opening, without waiting for a first callback.
    StateChanged();
}

TfrmUserDefinedQueryList::~TfrmUserDefinedQueryList()
{
    // The bound controls are child widgets, destroyed only after this body has run. They must let
    // go of the client's data source before the client is deleted below.
    grdQueries->SetDataSource(nullptr);
    for (TDBEdit* e : {edName, edDescription, edCategory})
        e->SetDataSource(nullptr);
    memQuery->SetDataSource(nullptr);
    // The client was created without an owner, so the form has to delete it, and only after the
    // controls are unbound.
    delete m_client;
}

// Saving and executing exclude each other: with unsaved edits Save is on and Execute off, and
// after a save the reverse.
void TfrmUserDefinedQueryList::StateChanged()
{
    btnExecute->setEnabled(!m_client->Modified());
    btnSave->setEnabled(m_client->Modified());
}

void TfrmUserDefinedQueryList::SaveChanges()
{
    // If this throws, the two lines below are skipped and Save stays enabled for another try.
    m_client->SaveQueries();
    btnSave->setEnabled(false);
    btnExecute->setEnabled(true);
}

void TfrmUserDefinedQueryList::Execute(bool AGrid)
{
    // A double click in the grid gets here without passing through the Execute button, so its
    // disabled state is not enough and unsaved edits are checked again.
    if (m_client->Modified())
        return;
    if (!m_client->ExecuteCurrent())
        return;
    // AGrid is tested first, so a pivot query goes to the cube only when it was started without
    // AGrid. Ordinary queries go to the result window either way.
    if (!AGrid && m_client->IsPivotQuery())
        TfrmExecutePivotCube::ShowCube(m_client->GetQueryName(), m_client->ResultTable());
    else
        TfrmExecuteQuery::ShowResults(m_client->ResultTable());
}

void TfrmUserDefinedQueryList::ShowQueries()
{
    // The form lives on the stack for the length of the modal call, so its client is released as
    // soon as the window closes.
    TfrmUserDefinedQueryList form;
    DialogPresenter().ShowModalForm(form);
}

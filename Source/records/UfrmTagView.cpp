/*
 * Edits the current tag set-up and the answer required for each of its usages directly in the tag
 * module's two queries, without a copy. Save posts the open rows and then has the module save
 * them; CancelEdit drops the open edits and has the module refresh. The caller must put the set-up
 * query on the wanted row first. The constructor filters the usage query to this tag and the
 * destructor removes that filter, so a caller with a filter of its own must set it again.
 */
#include "Source/records/UfrmTagView.h"

#include "Source/records/dTags.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTagView::TfrmTagView(TdmTags* ATags, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_tags(ATags),
      m_setup(std::make_unique<TDataSource>()),
      m_usages(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmTagView"));
    SetCaption(QStringLiteral("Tag View"));
    resize(700, 450);
    m_setup->SetDataSet(m_tags->qTagSetup());
    // Lets typing in a bound field put the row into edit state by itself, which is why Save and
    // CancelEdit look at the state of each query.
    m_setup->SetAutoEdit(true);
    auto edit = [this](const char* AName, const char* AField) {
        auto* e = new TDBEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        e->SetDataField(QString::fromLatin1(AField));
        e->SetDataSource(m_setup.get());
        return e;
    };
    edtName = edit("edtName", "TAG_NAME");
    edtDescription = edit("edtDescription", "DESCRIPTION");
    edtQuestion = edit("edtQuestion", "QUESTION_TEXT");

    // The usages of this tag only.
    TMWClientQuery* usages = m_tags->qTagSetupUsage();
    // Read once and copied into the filter, so the filter does not depend on the set-up query's
    // cursor afterwards.
    const QString setupId = m_tags->qTagSetup()->FieldByName(QStringLiteral("ID"))->AsString();
    usages->SetOnFilterRecord([setupId](TDataSet* ADataSet, bool& AAccept) {
        AAccept = ADataSet->FieldByName(QStringLiteral("TAG_SETUP_ID"))->AsString() == setupId;
    });
    usages->SetFiltered(true);
    m_usages->SetDataSet(usages);
    m_usages->SetAutoEdit(true);
    grdUsages = new TDataGrid(this);
    grdUsages->setObjectName(QStringLiteral("grdUsages"));
    grdUsages->SetDataSource(m_usages.get());
    TGridColumn* action = grdUsages->AddColumn(QStringLiteral("TAG_USAGE_ID"), QStringLiteral("Action"), 150);
    // The usage itself is fixed, so only the required answer can be changed in this grid.
    action->SetReadOnly(true);
    // Turns the usage id into its name for display; while the name query is closed the id remains.
    action->OnGetDisplayText = [this](TGridColumn*, int, QString& AText) {
        TDataSet* names = m_tags->qTagUsage();
        AText = names->Active()
                    ? names->Lookup(QStringLiteral("ID"), AText, QStringLiteral("TAG_USAGE_NAME")).toString()
                    : AText;
    };
    grdUsages->AddColumn(QStringLiteral("REQUIRED"), QStringLiteral("Response Required"), 150);

    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSave, &QPushButton::clicked, this, &TfrmTagView::Save);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmTagView::CancelEdit);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Name"), edtName);
    fields->addRow(QStringLiteral("Description"), edtDescription);
    fields->addRow(QStringLiteral("Question Text"), edtQuestion);
    fields->addRow(QStringLiteral("When to Display"), grdUsages);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

TfrmTagView::~TfrmTagView()
{
    // The controls are unbound before the filter goes, so they never show usages of other tags.
    // The shared query is then left unfiltered for its next user.
    m_usages->SetDataSet(nullptr);
    m_setup->SetDataSet(nullptr);
    TMWClientQuery* usages = m_tags->qTagSetupUsage();
    usages->SetFiltered(false);
    usages->SetOnFilterRecord(nullptr);
}

void TfrmTagView::Save()
{
    // If a mandatory field fails the check, nothing is posted and the form stays open.
    if (!CheckMandatoryFields())
        return;
    // Either query can have a row in edit, and both must be posted before SaveTagSetup, which gets
    // no data from here and relies on the queries. The casts give the list one common element
    // type.
    for (TDataSet* ds : {static_cast<TDataSet*>(m_tags->qTagSetup()), static_cast<TDataSet*>(m_tags->qTagSetupUsage())})
        if (ds->State() == dsEdit || ds->State() == dsInsert)
            ds->Post();
    m_tags->SaveTagSetup();
    // Reached only if posting and saving did not throw.
    SetModalResult(mrOk);
}

void TfrmTagView::CancelEdit()
{
    // Cancel reaches just the row still being edited; changes already posted to a query are left
    // to RefreshTagSetup.
    for (TDataSet* ds : {static_cast<TDataSet*>(m_tags->qTagSetup()), static_cast<TDataSet*>(m_tags->qTagSetupUsage())})
        if (ds->State() == dsEdit || ds->State() == dsInsert)
            ds->Cancel();
    m_tags->RefreshTagSetup();
    SetModalResult(mrCancel);
}

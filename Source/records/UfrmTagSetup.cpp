/*
 * Shows the tag set-ups in one grid and the usages of the focused set-up in another. Both grids
 * read queries held by the tag module, and the usage query is narrowed by a record filter that
 * ShowUsages replaces whenever the focus moves. EditTag opens a form that works on the same two
 * queries and takes the filter off when it is destroyed, so ShowUsages has to run again after it.
 */
#include "Source/records/UfrmTagSetup.h"

#include "Source/records/UfrmTagView.h"
#include "Source/records/dTags.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QHBoxLayout>

TfrmTagSetup::TfrmTagSetup(TdmTags* ATags, QWidget* AOwner)
    : TfrmToolBarForm(AOwner),
      m_tags(ATags),
      m_setups(std::make_unique<TDataSource>()),
      m_usages(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmTagSetup"));
    SetCaption(QStringLiteral("GDPR Marketing"));
    resize(900, 450);
    actClose = new QAction(QStringLiteral("Close"), this);
    actClose->setObjectName(QStringLiteral("actClose"));
    actEdit = new QAction(QStringLiteral("Edit"), this);
    actEdit->setObjectName(QStringLiteral("actEdit"));
    ToolBar1->AddToolButton(actClose);
    ToolBar1->AddToolButton(actEdit);
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    connect(actEdit, &QAction::triggered, this, &TfrmTagSetup::EditTag);

    // Comes before the grids are bound and before the first ShowUsages, which takes a current tag
    // only from an active query.
    m_tags->OpenTagSetup();
    m_setups->SetDataSet(m_tags->qTagSetup());
    grdTags = new TDataGrid(this);
    grdTags->setObjectName(QStringLiteral("grdTags"));
    grdTags->SetEditing(false);
    grdTags->SetDataSource(m_setups.get());
    grdTags->AddColumn(QStringLiteral("TAG_NAME"), QStringLiteral("Name"), 150)->SetSortOrder(soAscending);
    grdTags->AddColumn(QStringLiteral("DESCRIPTION"), QStringLiteral("Description"), 200);
    grdTags->AddColumn(QStringLiteral("QUESTION_TEXT"), QStringLiteral("Question"), 250);
    connect(grdTags, &TDataGrid::FocusedRecordChanged, this, [this] { ShowUsages(); });
    connect(grdTags, &TDataGrid::RecordDoubleClicked, this, [this](int) { EditTag(); });

    m_usages->SetDataSet(m_tags->qTagSetupUsage());
    grdUsages = new TDataGrid(this);
    grdUsages->setObjectName(QStringLiteral("grdUsages"));
    grdUsages->SetEditing(false);
    grdUsages->SetDataSource(m_usages.get());
    TGridColumn* usage = grdUsages->AddColumn(QStringLiteral("TAG_USAGE_ID"), QStringLiteral("Usage"), 150);
    // AText arrives as the usage id and leaves as the usage name; while the name query is closed
    // the id itself is shown.
    usage->OnGetDisplayText = [this](TGridColumn*, int, QString& AText) {
        TDataSet* names = m_tags->qTagUsage();
        AText = names->Active()
                    ? names->Lookup(QStringLiteral("ID"), AText, QStringLiteral("TAG_USAGE_NAME")).toString()
                    : AText;
    };
    usage->SetSortOrder(soAscending);
    // REQUIRED holds a key of mtRequired, and the cell shows the VALUE of that row instead.
    grdUsages->AddColumn(QStringLiteral("REQUIRED"), QStringLiteral("Response Required"), 150)->OnGetDisplayText =
        [this](TGridColumn*, int, QString& AText) {
            AText = m_tags->mtRequired()->Lookup(QStringLiteral("ID"), AText, QStringLiteral("VALUE")).toString();
        };
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 60, 9, 9);
    layout->addWidget(grdTags, 3);
    layout->addWidget(grdUsages, 2);
    ShowUsages();
}

TfrmTagSetup::~TfrmTagSetup()
{
    // The grids are detached first, so they do not react when the filter goes. The filter must not
    // stay behind, because the query is shared and would keep hiding the rows of other tags.
    m_usages->SetDataSet(nullptr);
    m_setups->SetDataSet(nullptr);
    m_tags->qTagSetupUsage()->SetFiltered(false);
    m_tags->qTagSetupUsage()->SetOnFilterRecord(nullptr);
}

void TfrmTagSetup::ShowUsages()
{
    TMWClientQuery* setups = m_tags->qTagSetup();
    const QString id =
        setups->Active() && !setups->IsEmpty() ? setups->FieldByName(QStringLiteral("ID"))->AsString() : QString();
    TMWClientQuery* usages = m_tags->qTagSetupUsage();
    // Runs only when another tag gets the focus: moving from tag 3 to tag 5 calls AddMissingUsages
    // for 5, while a repeated call on 5 just sets the filter again. The old filter is lifted
    // first, as it would hide the rows of the new tag.
    if (!id.isEmpty() && id != m_shownSetup) {
        usages->SetFiltered(false);
        m_tags->AddMissingUsages(id);
    }
    m_shownSetup = id;
    // The id is captured by copy because the filter is used long after this method has returned.
    usages->SetOnFilterRecord([id](TDataSet* ADataSet, bool& AAccept) {
        AAccept = ADataSet->FieldByName(QStringLiteral("TAG_SETUP_ID"))->AsString() == id;
    });
    usages->SetFiltered(true);
}

void TfrmTagSetup::EditTag()
{
    // TfrmTagView reads the id of the current row in its constructor, so there has to be one.
    if (m_tags->qTagSetup()->IsEmpty())
        return;
    {
        // The inner block destroys the view before ShowUsages runs. Its destructor clears the
        // filter of the usage query, and if it ran later it would wipe out the filter just set.
        TfrmTagView view(m_tags);
        DialogPresenter().ShowModalForm(view);
    }
    ShowUsages();
}

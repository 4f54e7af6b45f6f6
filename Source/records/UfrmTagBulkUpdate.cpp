/*
 * Lists the tag set-ups and lets the user choose one action for each, to be applied to a given set
 * of clients. The choice lives in the TAG_UPDATE_VALUE field of the query, not in the radio
 * buttons: a click writes it to the current row through SetAction, and a change of focus reads it
 * back through ShowAction. Update collects the rows with a real action through ActionPairs and
 * passes them on in one BulkUpdate call. The query comes from the tag module and is only borrowed
 * here.
 */
#include "Source/records/UfrmTagBulkUpdate.h"

#include "Source/records/dTags.h"
#include "Source/records/uTagClient.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Caption and stored value of each radio button. ShowAction compares rbActions[i] with row i of
// this table, so the buttons must be created in this order. ActionPairs looks for "NO_CHANGE" by
// its literal text.
const char* const Actions[][2] = {
    {"No Change", "NO_CHANGE"}, {"Yes", "YES"}, {"No", "NO"}, {"Don't Know", "DONT_KNOW"}, {"Delete Tag", "DELETE"}};

} // namespace

TfrmTagBulkUpdate::TfrmTagBulkUpdate(TdmTags* ATags, const QString& AClientNumbers, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_tags(ATags),
      m_clientNumbers(AClientNumbers),
      m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmTagBulkUpdate"));
    SetCaption(QStringLiteral("GDPR Marketing Tag Bulk Update"));
    resize(700, 400);
    TMWClientQuery* setups = m_tags->qTagSetupBulkUpdate();
    // The query is shared through the tag module, so it is closed and opened again rather than
    // shown as an earlier user left it.
    setups->Close();
    QuorvelDataLayer()->OpenQuery(setups, {}, true, 0);
    m_source->SetDataSet(setups);
    grdTags = new TDataGrid(this);
    grdTags->setObjectName(QStringLiteral("grdTags"));
    grdTags->SetEditing(false);
    grdTags->SetDataSource(m_source.get());
    grdTags->AddColumn(QStringLiteral("TAG_NAME"), QStringLiteral("Name"), 150)->SetSortOrder(soAscending);
    grdTags->AddColumn(QStringLiteral("DESCRIPTION"), QStringLiteral("Description"), 250);
    grdTags->AddColumn(QStringLiteral("TAG_UPDATE_VALUE"), QStringLiteral("Action"), 100);
    auto* actions = new QHBoxLayout;
    for (const auto& a : Actions) {
        auto* b = new QRadioButton(QString::fromLatin1(a[0]), this);
        const QString value = QString::fromLatin1(a[1]);
        b->setObjectName(QStringLiteral("rb") + value);
        // Uses clicked, not toggled: setChecked in ShowAction does not emit clicked, so displaying
        // a row's action never writes it back. The value is captured by copy, which gives each
        // button its own.
        connect(b, &QRadioButton::clicked, this, [this, value] { SetAction(value); });
        rbActions.append(b);
        actions->addWidget(b);
    }
    btnUpdate = new QPushButton(QStringLiteral("Update"), this);
    btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    btnCancel = new QPushButton(QStringLiteral("      Cancel      "), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmTagBulkUpdate::Update);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(grdTags, &TDataGrid::FocusedRecordChanged, this, [this] { ShowAction(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnUpdate);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdTags);
    layout->addLayout(actions);
    layout->addLayout(buttons);
    // The focus signal was connected after the grid got its data, so the first row's action is
    // shown by hand.
    ShowAction();
}

TfrmTagBulkUpdate::~TfrmTagBulkUpdate()
{
    // The query outlives this form, so it is detached before the data source is destroyed.
    m_source->SetDataSet(nullptr);
}

void TfrmTagBulkUpdate::ShowAction()
{
    TDataSet* setups = m_tags->qTagSetupBulkUpdate();
    const QString value = setups->Active() && !setups->IsEmpty()
                              ? setups->FieldByName(QStringLiteral("TAG_UPDATE_VALUE"))->AsString()
                              : QString();
    // For a row holding "NO" only the third button compares equal; checking it releases the other
    // ones, since sibling radio buttons exclude each other.
    for (int i = 0; i < rbActions.size(); ++i)
        rbActions[i]->setChecked(value == QLatin1String(Actions[i][1]));
}

void TfrmTagBulkUpdate::SetAction(const QString& AAction)
{
    TDataSet* setups = m_tags->qTagSetupBulkUpdate();
    if (!setups->Active() || setups->IsEmpty())
        return;
    // Edit is called only if the row is not already being edited. The Post below closes the edit
    // at once, so ActionPairs can walk the rows with no change from here pending.
    if (setups->State() != dsEdit && setups->State() != dsInsert)
        setups->Edit();
    setups->FieldByName(QStringLiteral("TAG_UPDATE_VALUE"))->SetAsString(AAction);
    setups->Post();
}

// Walks all rows and leaves the cursor at the end. Rows 7 with YES, 8 with NO_CHANGE and 9 with
// DELETE give "7=YES,9=DELETE".
QString TfrmTagBulkUpdate::ActionPairs()
{
    TDataSet* setups = m_tags->qTagSetupBulkUpdate();
    QStringList pairs;
    for (setups->First(); !setups->Eof(); setups->Next()) {
        const QString action = setups->FieldByName(QStringLiteral("TAG_UPDATE_VALUE"))->AsString();
        if (action != QLatin1String("NO_CHANGE"))
            pairs.append(setups->FieldByName(QStringLiteral("ID"))->AsString() + u'=' + action);
    }
    return pairs.join(u',');
}

void TfrmTagBulkUpdate::Update()
{
    const QString pairs = ActionPairs();
    // If every tag is left at NO_CHANGE no call is made, yet the dialog still closes with mrOk.
    if (!pairs.isEmpty()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // Restores the cursor even if BulkUpdate throws; in that case the modal result is not set.
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        TTagClient().BulkUpdate(m_clientNumbers, pairs);
    }
    SetModalResult(mrOk);
}

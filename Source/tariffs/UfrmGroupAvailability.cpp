/*
 * Lists the availability rules in a grouped grid and tries them out against a pair of dates. The
 * constructor builds both tabs without data; Prepare must run before showing, because it binds the
 * grid to the borrowed rules object. New and Edit pass that object, with its current row, to the
 * manager's editor, while Delete removes the row here and saves. The dataset keeps ids, which the
 * grid's display handlers turn into names through the manager's lists. Go turns the chosen dates
 * and times into two numbers and shows the table the manager returns for them.
 */
#include "Source/tariffs/UfrmGroupAvailability.h"

#include "Source/tariffs/uGroupAvailabilityRuleKinds.h"
#include "Source/tariffs/uGroupAvailabilityRules.h"
#include "Source/tariffs/uGroupAvailabilityUIManager.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/PageControl.h"
#include "vcl/NumberFormat.h"

#include <QAction>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The owner becomes the Qt parent and deletes the action, so callers may keep plain pointers.
QAction* NewAction(QObject* AOwner, const QString& AName, const QString& ACaption)
{
    auto* action = new QAction(ACaption, AOwner);
    action->setObjectName(AName);
    return action;
}

// The text of AKeyField's value through a lookup list.
QString LookupText(TDataSet* AList, const QString& AKeyField, const QString& AKey, const QString& AResultField)
{
    // Without a list the raw key is shown, so the cell still says something; an empty key stays
    // empty and is not looked up.
    if (!AList || AKey.isEmpty())
        return AKey;
    // An invalid or null result gives an empty cell, not the key.
    const QVariant found = AList->Lookup(AKeyField, AKey, AResultField);
    return found.isValid() && !found.isNull() ? found.toString() : QString();
}

} // namespace

TfrmGroupAvailability::TfrmGroupAvailability(TGroupAvailabilityUIManager* AManager, TGroupAvailabilityRules* ARules,
                                             QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_manager(AManager),
      m_rules(ARules),
      m_rulesSource(std::make_unique<TDataSource>()),
      m_resultsSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmGroupAvailability"));
    SetCaption(QStringLiteral("Group Availability"));
    resize(820, 520);

    acNew = NewAction(this, QStringLiteral("acNew"), QStringLiteral("New"));
    acEdit = NewAction(this, QStringLiteral("acEdit"), QStringLiteral("Edit"));
    actDelete = NewAction(this, QStringLiteral("actDelete"), QStringLiteral("Delete"));
    acClose = NewAction(this, QStringLiteral("acClose"), QStringLiteral("      Close      "));
    connect(acNew, &QAction::triggered, this, &TfrmGroupAvailability::NewRule);
    connect(acEdit, &QAction::triggered, this, &TfrmGroupAvailability::EditRule);
    connect(actDelete, &QAction::triggered, this, &TfrmGroupAvailability::DeleteRule);
    // Close only ends the dialog; it saves nothing, so the other actions must have finished their
    // own saving.
    connect(acClose, &QAction::triggered, this, [this] { SetModalResult(mrOk); });

    pcMain = new TPageControl(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    tsRules = pcMain->AddPage(QStringLiteral("Rules"), QStringLiteral("tsRules"));
    tsTestRules = pcMain->AddPage(QStringLiteral("Test Rules"), QStringLiteral("tsTestRules"));

    tbRules = new TToolBar(tsRules);
    tbRules->setObjectName(QStringLiteral("tbRules"));
    // The toolbar and the context menu share these action objects, so both run the same slots.
    for (QAction* action : {acNew, acEdit, actDelete, acClose})
        tbRules->AddToolButton(action);

    grdRules = new TDataGrid(tsRules);
    grdRules->setObjectName(QStringLiteral("grdRules"));
    grdRules->SetEditing(false);
    // Group indexes 0, 1 and 2 nest the rows by period, then group, then status.
    grdRules->AddColumn(QStringLiteral("PERIOD_NAME"), QStringLiteral("Period"), 0, false)->SetGroupIndex(0);
    grdRules->AddColumn(QStringLiteral("GROUP_ID"), QStringLiteral("Group"), 0, false)->SetGroupIndex(1);
    TGridColumn* status = grdRules->AddColumn(QStringLiteral("RULE_STATUS_ID"), QStringLiteral("Status"), 0, false);
    status->SetGroupIndex(2);
    // AText arrives with the stored id and is overwritten with the name. Only the display text
    // changes, not the field.
    status->OnGetDisplayText = [this](TGridColumn*, int, QString& AText) {
        AText = LookupText(m_manager->GetRuleStatusList(), QStringLiteral("GROUP_RULE_STATUS_ID"), AText,
                           QStringLiteral("GROUP_RULE_STATUS_NAME"));
    };
    grdRules->AddColumn(QStringLiteral("START_DATE"), QStringLiteral("Start Date"), 140);
    grdRules->AddColumn(QStringLiteral("END_DATE"), QStringLiteral("End Date"), 140);
    // Two columns read RULE_ID, one for the name and one for the description, so each gets its own
    // column name to tell them apart.
    grdRules->AddColumn(QStringLiteral("RULE_ID"), QStringLiteral("Name"), 160, true, QStringLiteral("colName"))
        ->OnGetDisplayText = [this](TGridColumn*, int, QString& AText) {
        AText = LookupText(m_manager->GetRuleList(), QStringLiteral("GROUP_RULES_ID"), AText,
                           QStringLiteral("GROUP_RULES_NAME"));
    };
    grdRules
        ->AddColumn(QStringLiteral("RULE_ID"), QStringLiteral("Description"), 260, true,
                    QStringLiteral("colDescription"))
        ->OnGetDisplayText = [this](TGridColumn*, int, QString& AText) {
        AText = LookupText(m_manager->GetRuleList(), QStringLiteral("GROUP_RULES_ID"), AText,
                           QStringLiteral("GROUP_RULES_DESCRIPTION"));
    };
    grdRules->AddColumn(QStringLiteral("RULE_VALUE"), QStringLiteral("Value"), 80)->OnGetDisplayText =
        [](TGridColumn*, int, QString& AText) {
            // Text that is not a number, such as an empty value, is left alone. A value of 12.5 is
            // shown with two decimals, as 12.50.
            bool ok = false;
            const double value = AText.toDouble(&ok);
            if (ok)
                AText = FormatFloat(QStringLiteral("0.00"), value);
        };
    connect(grdRules, &TDataGrid::RecordDoubleClicked, this, &TfrmGroupAvailability::EditRule);

    pmRules = new QMenu(this);
    pmRules->setObjectName(QStringLiteral("pmRules"));
    pmRules->addActions({acEdit, actDelete});
    // Qt emits customContextMenuRequested only under this policy. The signal gives a position
    // inside the grid, while popup needs screen coordinates, hence the mapToGlobal below.
    grdRules->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdRules, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { pmRules->popup(grdRules->mapToGlobal(APos)); });

    auto* rulesLayout = new QVBoxLayout(tsRules);
    rulesLayout->addWidget(tbRules);
    rulesLayout->addWidget(grdRules, 1);

    dtpFrom = new QDateEdit(tsTestRules);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpFrom->setCalendarPopup(true);
    dtpFrom->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The From time is the pick-up and the To time the return. Both start at 09:00 here, and
    // Prepare resets only the dates, not the times.
    tmCheckOut = new QTimeEdit(QTime(9, 0), tsTestRules);
    tmCheckOut->setObjectName(QStringLiteral("tmCheckOut"));
    tmCheckOut->setDisplayFormat(QStringLiteral("HH:mm"));
    dtpTo = new QDateEdit(tsTestRules);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    dtpTo->setCalendarPopup(true);
    dtpTo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    tmCheckIn = new QTimeEdit(QTime(9, 0), tsTestRules);
    tmCheckIn->setObjectName(QStringLiteral("tmCheckIn"));
    tmCheckIn->setDisplayFormat(QStringLiteral("HH:mm"));
    btnGo = new QPushButton(QStringLiteral("Go"), tsTestRules);
    btnGo->setObjectName(QStringLiteral("btnGo"));
    connect(btnGo, &QPushButton::clicked, this, &TfrmGroupAvailability::Go);

    grdResults = new TDataGrid(tsTestRules);
    grdResults->setObjectName(QStringLiteral("grdResults"));
    grdResults->SetEditing(false);
    grdResults->AddColumn(QStringLiteral("GROUP_ID"), QStringLiteral("Group ID"), 160);
    grdResults->AddColumn(QStringLiteral("GROUP_RULE_STATUS_NAME"), QStringLiteral("Availability"), 160);

    auto* moments = new QHBoxLayout;
    moments->addWidget(new QLabel(QStringLiteral("From"), tsTestRules));
    moments->addWidget(dtpFrom);
    moments->addWidget(tmCheckOut);
    moments->addSpacing(16);
    moments->addWidget(new QLabel(QStringLiteral("To"), tsTestRules));
    moments->addWidget(dtpTo);
    moments->addWidget(tmCheckIn);
    moments->addWidget(btnGo);
    moments->addStretch();
    auto* testLayout = new QVBoxLayout(tsTestRules);
    testLayout->addLayout(moments);
    testLayout->addWidget(grdResults, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcMain);
    pcMain->SetActivePageIndex(0);
}

// The data sources are members and are destroyed before the base class deletes the child grids, so
// the grids must let go of them first.
TfrmGroupAvailability::~TfrmGroupAvailability()
{
    grdRules->SetDataSource(nullptr);
    grdResults->SetDataSource(nullptr);
}

void TfrmGroupAvailability::Prepare()
{
    m_rulesSource->SetDataSet(m_rules->GetDataset());
    grdRules->SetDataSource(m_rulesSource.get());
    // The groups are built from the rows, so they can be expanded only after the dataset is bound.
    grdRules->FullExpand();
    // Today comes from the rules manager's clock, not straight from the system, so the test dates
    // follow that clock.
    const QDate today = TRulesManager::Clock()().ToQDate();
    dtpFrom->setDate(today);
    dtpTo->setDate(today);
    pcMain->SetActivePageIndex(0);
}

void TfrmGroupAvailability::NewRule()
{
    m_rules->Append();
    // Blank dates in the stored layout of day/month/year|time. The editor's ShowDate trims the
    // blank parts to empty combos and keeps the times, so a new rule starts at 00:00 and ends at
    // 23:59.
    m_rules->SetStartDate(QStringLiteral("  /  /  |00:00"));
    m_rules->SetEndDate(QStringLiteral("  /  /  |23:59"));
    m_manager->EditRule(m_rules);
    // An edit can change the period, group or status and so move the row to another branch;
    // expanding again keeps it in view.
    grdRules->FullExpand();
}

// The toolbar, the context menu and a double click in the grid all lead here, so the check for an
// empty list sits here and not in each caller.
void TfrmGroupAvailability::EditRule()
{
    if (m_rules->IsEmpty())
        return;
    m_manager->EditRule(m_rules);
    grdRules->FullExpand();
}

void TfrmGroupAvailability::DeleteRule()
{
    if (m_rules->IsEmpty())
        return;
    // Any answer but Yes, including closing the question, keeps the rule.
    if (MessageDlg(QStringLiteral("Are you sure you wish to delete this Rule?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    // Delete acts on the current row. Save follows at once because no later step in this window
    // would store the deletion.
    m_rules->Delete();
    m_rules->Save();
}

void TfrmGroupAvailability::Go()
{
    // A TDateTime counts days, with the time of day as the fraction, so date and time can simply
    // be added: 09:00 adds 9/24, or 0.375.
    const double pickup =
        TDateTime::FromQDate(dtpFrom->date()).Value() + TDateTime::FromQTime(tmCheckOut->time()).Value();
    const double ret = TDateTime::FromQDate(dtpTo->date()).Value() + TDateTime::FromQTime(tmCheckIn->time()).Value();
    TkbmMemTable* results = m_manager->EvaluateAllGroups(pickup, ret);
    // When the manager returns the same table again, the binding already stands. For a different
    // table the grid is detached first, so it is not attached while its source changes dataset.
    if (m_resultsSource->DataSet() != results) {
        grdResults->SetDataSource(nullptr);
        m_resultsSource->SetDataSet(results);
        grdResults->SetDataSource(m_resultsSource.get());
    }
}

/*
 * Runs one diary window over three kinds of diary, holding a single diary object at a time. The
 * constructor adds the tab bar, the tasks grid and the note actions to the base window's controls.
 * A tab change goes through ChangeTab, which swaps the diary object, loads it and ends in
 * SetUpView, where the parts that fit the kind are shown. m_diary, m_kind and m_source are shared
 * with the base class. The note actions work on the dataset's current record, not on the grid's
 * selection.
 */
#include "AllocationChart/fDailyDiaryTasks.h"

#include "AllocationChart/uDailyDiary.h"
#include "AllocationChart/uDailyDiaryUIHelper.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/billing/uBillingUIManager.h"
#include "Source/clients/IClientUIManager.h"
#include "Source/records/uNoteUIManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/FieldAccess.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/StdCtrls.h"

#include <QCheckBox>
#include <QLayout>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

bool BrokerSystem()
{
    return QuorvelConfigManager()->GeneralSettingsConfigGroup()->GeneralBrokerSystemSetting.Get();
}

} // namespace

TfrmDailyDiaryTasks::TfrmDailyDiaryTasks(QWidget* AOwner, TDailyDiary* ADiary) : TfrmDailyDiaryNew(AOwner, ADiary)
{
    setObjectName(QStringLiteral("frmDailyDiaryTasks"));
    SetCaption(QStringLiteral("Tasks Daily Diary"));
    actViewClient = new QAction(QStringLiteral("View Client"), this);
    actViewClient->setObjectName(QStringLiteral("actViewClient"));
    actViewInvoice = new QAction(QStringLiteral("View Invoice"), this);
    actViewInvoice->setObjectName(QStringLiteral("actViewInvoice"));
    actViewNote = new QAction(QStringLiteral("View Note"), this);
    actViewNote->setObjectName(QStringLiteral("actViewNote"));
    actPrintNote = new QAction(QStringLiteral("Print Note"), this);
    actPrintNote->setObjectName(QStringLiteral("actPrintNote"));
    for (QAction* action : {actViewClient, actViewInvoice, actViewNote, actPrintNote})
        ToolBar1->AddToolButton(action);
    cbViewSupplierTasks = new QCheckBox(QStringLiteral("View Supplier Tasks"), this);
    cbViewSupplierTasks->setObjectName(QStringLiteral("cbViewSupplierTasks"));
    ToolBar1->AddControl(cbViewSupplierTasks);

    tabDiaries = new QTabBar(this);
    tabDiaries->setObjectName(QStringLiteral("tabDiaries"));
    tabDiaries->addTab(QStringLiteral("Daily Diary"));
    tabDiaries->addTab(QStringLiteral("VOR Daily Diary"));
    tabDiaries->addTab(QStringLiteral("Tasks Diary"));

    grdTasks = new TDataGrid(this);
    grdTasks->setObjectName(QStringLiteral("grdTasks"));
    grdTasks->SetEditing(false);
    grdTasks->SetCellHints(true);
    // Each pair is caption first, field second, while AddColumn takes the field first; hence c[1]
    // before c[0] below.
    const char* const columns[][2] = {{"Ref No", "reference_no"},      {"Status", "NOTE_STATUS"},
                                      {"Due Date", "ACTION_DATETIME"}, {"Note Type", "notestype"},
                                      {"Desc", "entity_no"},           {"Type", "entity_name"},
                                      {"Note", "note"},                {"Assigned to", "ASSIGNED_TO_USER_ID"},
                                      {"Created by", "secuserdefs_pkey"}, {"Created Date", "dateentered"}};
    for (const auto& c : columns)
        grdTasks->AddColumn(QString::fromLatin1(c[1]), QString::fromLatin1(c[0]));
    // Rows are grouped by this column, which is why FullExpand follows wherever the rows are set
    // up, filtered or located again.
    grdTasks->AddColumn(QStringLiteral("overdue"), QStringLiteral("Overdue"), 0, false)->SetGroupIndex(0);
    // The column has to be in the grid even though it serves no reader: the "Assigned to" text
    // below finds the company through ColumnForField and CellText.
    grdTasks->AddColumn(QStringLiteral("target_hire_company_id"), QStringLiteral("Target Hire Company"), 0, false);
    // The users by USERID in the lookup cache; a task for a supplier shows "Supplier".
    auto userName = [this](bool AAssigned) {
        // AAssigned is captured by value because the returned handler lives on in the column after
        // userName itself is gone.
        return [this, AAssigned](TGridColumn*, int ARecord, QString& AText) {
            if (AAssigned) {
                TGridColumn* target = grdTasks->ColumnForField(QStringLiteral("target_hire_company_id"));
                // The supplier test comes first and returns, so a task with a target company never
                // shows a user's name. An id of spaces alone counts as no company.
                if (target && !grdTasks->CellText(ARecord, target).trimmed().isEmpty()) {
                    AText = QStringLiteral("Supplier");
                    return;
                }
            }
            TGlobalCC* cache = GlobalCC();
            // Without the cache, with its table closed or with an empty id, the text stays as the
            // grid gave it.
            if (cache && cache->mtSecUserDefs && cache->mtSecUserDefs->Active() && !AText.isEmpty())
                AText = cache->mtSecUserDefs->Lookup(QStringLiteral("USERID"), AText, QStringLiteral("FULLNAME"))
                            .toString();
        };
    };
    grdTasks->ColumnForField(QStringLiteral("ASSIGNED_TO_USER_ID"))->OnGetDisplayText = userName(true);
    grdTasks->ColumnForField(QStringLiteral("secuserdefs_pkey"))->OnGetDisplayText = userName(false);
    grdTasks->OnGetCellHint = [this](const TGridCellInfo& ACell, QString& AHint) {
        if (ACell.Column && ACell.Column->FieldName() == u"note")
            AHint = ACell.Text;
    };
    // FollowFocus goes first, since UpdateTaskActions reads the dataset's current record.
    connect(grdTasks, &TDataGrid::FocusedRecordChanged, this, [this] {
        FollowFocus();
        UpdateTaskActions();
    });
    connect(grdTasks, &TDataGrid::RecordDoubleClicked, this, [this] { Run([this] { TNoteUIManager::EditNote(NoteKey()); }); });

    // The tab bar goes in at 0 and shifts the rest, so the place of grdVOR is asked for only
    // afterwards. With another kind of layout neither widget is placed.
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) {
        box->insertWidget(0, tabDiaries);
        box->insertWidget(box->indexOf(grdVOR) + 1, grdTasks, 1);
    }

    connect(actViewClient, &QAction::triggered, this, [this] {
        Run([this] { TUIManagerRegistry::Require<IClientUIManager>()->EditClient(m_diary->GetClientNo(), false); });
    });
    connect(actViewInvoice, &QAction::triggered, this, [this] {
        Run([this] {
            // m_diary may hold a booking or VOR diary; the cast then gives null and the action
            // does nothing.
            if (auto* tasks = dynamic_cast<TTasksDailyDiary*>(m_diary))
                TBillingUIManager::GetInstance()->ViewInvoiceByID(tasks->GetInvoiceNo());
        });
    });
    connect(actViewNote, &QAction::triggered, this, [this] {
        Run([this] {
            TNoteUIManager::EditNote(NoteKey());
            LoadDiary(false);
        });
    });
    connect(actPrintNote, &QAction::triggered, this, [this] { Run([this] { TNoteUIManager::PrintNote(NoteKey()); }); });
    // On the tasks tab "Email" sends the task's note; elsewhere it does nothing here.
    disconnect(actEmail, &QAction::triggered, this, nullptr);
    connect(actEmail, &QAction::triggered, this, [this] {
        if (m_kind == TDailyDiary::dkTasks)
            Run([this] { TNoteUIManager::EmailNoteByKey(NoteKey()); });
    });
    connect(cbViewSupplierTasks, &QCheckBox::toggled, this, [this] { FilterSupplierTasks(); });
    // The tab is set before currentChanged is connected, so opening the window does not start a
    // tab change. Tab positions and diary kinds share their numbers: m_kind serves as an index
    // here, and ChangeTab compares its index with m_kind.
    tabDiaries->setCurrentIndex(m_kind);
    connect(tabDiaries, &QTabBar::currentChanged, this, [this](int AIndex) { Run([this, AIndex] { ChangeTab(AIndex); }); });
}

// Gives an empty string when there is no diary, or its dataset is closed or has no rows.
QString TfrmDailyDiaryTasks::NoteKey() const
{
    TDataSet* ds = m_diary ? m_diary->GetDataset() : nullptr;
    return ds && ds->Active() && !ds->IsEmpty() ? FieldText(ds, "notes_history_pkey") : QString();
}

TDataGrid* TfrmDailyDiaryTasks::CurrentGrid() const
{
    return m_kind == TDailyDiary::dkTasks ? grdTasks : TfrmDailyDiaryNew::CurrentGrid();
}

TModalResult TfrmDailyDiaryTasks::ShowDiary(TDateTime ADate)
{
    grdTasks->ClearSorting();
    if (m_kind == TDailyDiary::dkTasks) {
        cbAutoRefresh->setChecked(QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->GetDailyDiaryTasksAutoRefresh());
    }
    return TfrmDailyDiaryNew::ShowDiary(ADate);
}

// Choosing the kind already shown returns at once and keeps the diary with its rows. Otherwise the
// order is detach, delete, create, attach, load, set up.
void TfrmDailyDiaryTasks::ChangeTab(int AIndex)
{
    if (AIndex == m_kind)
        return;
    // The source and the grids let go before the delete, so none of them still points at the old
    // diary's dataset.
    m_source->SetDataSet(nullptr);
    grdBookings->SetDataSource(nullptr);
    grdVOR->SetDataSource(nullptr);
    grdTasks->SetDataSource(nullptr);
    delete m_diary;
    // Null while the new diary is being made: the methods here that need a dataset test m_diary
    // first and then do nothing.
    m_diary = nullptr;
    TDailyDiaryManager* manager = TDailyDiaryManager::GetInstance();
    std::unique_ptr<TDailyDiary> diary;
    switch (AIndex) {
    case TDailyDiary::dkVOR: diary = manager->CreateVORDailyDiary(); break;
    case TDailyDiary::dkTasks: diary = manager->CreateTasksDailyDiary(); break;
    default: diary = manager->CreateDailyDiary(); break;
    }
    // The window takes over the released object, which the delete above frees at the next change.
    // CurrentGrid further down relies on m_kind being the new kind by then.
    SetDiary(diary.release());
    TGeneralClientConfigGroup* settings = QuorvelAppClientConfigManager()->GeneralClientConfigGroup();
    // The flag is down while the code sets the two boxes, then goes back to its former value
    // rather than to true, so a change made before the window is shown does not mark it as
    // showing.
    const bool showing = m_showing;
    m_showing = false;
    cbAutoRefresh->setChecked(settings->GetDailyDiaryTasksAutoRefresh());
    cbAllToDate->setChecked(settings->GetDailyDiaryTasksAllToDate());
    m_showing = showing;
    Grid = CurrentGrid();
    LoadDefaultGridLayout();
    LoadDiary(true);
    SetUpView();
}

void TfrmDailyDiaryTasks::SetUpView()
{
    const int kind = m_kind;
    // The booking and VOR views as the daily diary shows them; the tasks grid for the tasks tab.
    m_kind = kind == TDailyDiary::dkTasks ? -1 : kind;
    // For the tasks tab the base class runs with kind -1, which is no tab's number, and
    // CurrentGrid does not answer grdTasks meanwhile. The real kind is put back straight after,
    // because everything below tests it.
    TfrmDailyDiaryNew::SetUpView();
    m_kind = kind;
    const bool tasks = kind == TDailyDiary::dkTasks;
    // ChangeTab left the source without a dataset; it is joined again here. The tasks grid gets
    // the source on its own tab only, as the other diaries feed the other grids.
    m_source->SetDataSet(m_diary ? m_diary->GetDataset() : nullptr);
    grdTasks->SetDataSource(tasks ? m_source.get() : nullptr);
    grdTasks->setVisible(tasks);
    SetCaption(QStringLiteral("Tasks Daily Diary"));
    for (QAction* action : {actViewNote, actPrintNote, actViewClient, actViewInvoice})
        action->setVisible(tasks);
    for (QAction* action : {actPrintDiary, actExportToExcel, actViewTracker})
        action->setVisible(!tasks);
    cbViewSupplierTasks->setVisible(tasks && BrokerSystem());
    dtDate->setVisible(kind != TDailyDiary::dkVOR);
    cbAllToDate->setVisible(kind != TDailyDiary::dkVOR);
    actShowLegend->setVisible(!tasks);
    barActions->setVisible(kind == TDailyDiary::dkBooking);
    if (tasks) {
        grdTasks->FullExpand();
        FilterSupplierTasks();
    }
    UpdateTaskActions();
}

// In a broker system with the box unticked, a task with company "17" is hidden and one with a
// blank company stays. With the box ticked, or in any other system, the filter is off and both
// show.
void TfrmDailyDiaryTasks::FilterSupplierTasks()
{
    TDataSet* ds = m_diary ? m_diary->GetDataset() : nullptr;
    if (!ds || m_kind != TDailyDiary::dkTasks)
        return;
    // Unticked: only the tasks of this company (no target hire company).
    const bool all = !BrokerSystem() || cbViewSupplierTasks->isChecked();
    // The handler is set on each call, as ChangeTab may have brought a new dataset; SetFiltered
    // alone decides whether it is used. It captures nothing, so it does not depend on the window.
    ds->SetOnFilterRecord([](TDataSet* ADataSet, bool& AAccept) {
        AAccept = FieldText(ADataSet, "target_hire_company_id").trimmed().isEmpty();
    });
    ds->SetFiltered(!all);
    grdTasks->FullExpand();
}

void TfrmDailyDiaryTasks::ShowCounts()
{
    ShowFlashCounts(false);
    if (m_kind == TDailyDiary::dkTasks)
        ShowGroupedCounts();
}

// AKey is left as the caller passed it when there is no current row, and LocateKey skips the
// search for an empty key.
void TfrmDailyDiaryTasks::RememberKey(QString& AKey)
{
    TDataSet* ds = m_diary ? m_diary->GetDataset() : nullptr;
    if (ds && ds->Active() && !ds->IsEmpty())
        AKey = FieldText(ds, m_diary->GetKeyFieldName());
}

// The groups are opened again even when no key is searched for.
void TfrmDailyDiaryTasks::LocateKey(const QString& AKey)
{
    TDataSet* ds = m_diary ? m_diary->GetDataset() : nullptr;
    if (!AKey.isEmpty() && ds && ds->Active())
        ds->Locate(m_diary->GetKeyFieldName(), AKey);
    if (m_kind == TDailyDiary::dkTasks)
        grdTasks->FullExpand();
}

void TfrmDailyDiaryTasks::UpdateTaskActions()
{
    if (m_kind != TDailyDiary::dkTasks)
        return;
    TDataSet* ds = m_diary ? m_diary->GetDataset() : nullptr;
    const bool hasRow = ds && ds->Active() && !ds->IsEmpty();
    // Trimmed and in capitals, so "booking " counts as BOOKING.
    const QString type = hasRow ? FieldText(ds, "entity_name").trimmed().toUpper() : QString();
    // A type without a number opens nothing. For type "CREDIT" and number "55" the invoice action
    // alone of the four is enabled; the two note actions need just a row.
    const bool set = !type.isEmpty() && !FieldText(ds, "entity_no").trimmed().isEmpty();
    actViewBooking->setEnabled(set && type == u"BOOKING");
    actViewClient->setEnabled(set && type == u"CLIENT");
    actViewVehicle->setEnabled(set && type == u"VEHICLE");
    actViewInvoice->setEnabled(set && (type == u"INVOICE" || type == u"CREDIT"));
    actViewNote->setEnabled(hasRow);
    actPrintNote->setEnabled(hasRow);
}

/*
 * Runs a modal search over billing schedules and marks each row with whether the next billing run
 * would bill it. Search is the main path: a derived class loads its query text, the criteria panel
 * narrows it, the parameters are bound, and the opened query feeds the grid through m_source.
 * ViewBooking then reads the chosen row from that same query, so it does nothing until a search
 * has opened it. Derived classes supply the columns, the query text and the label that takes the
 * count.
 */
#include "Source/booking-screens/uBillingDueListForm.h"

#include "Pricing/uScheduleDates.h"
#include "Source/billing/uBillingDialogs.h"
#include "Source/billing/uSchedule.h"
#include "Source/billing/uScheduleComponentsManager.h"
#include "Source/booking/uBookingUIManager.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

// The widgets and actions are owned through their Qt parents, while the schedule, data source and
// criteria belong to unique_ptr members. BuildColumns, LoadQueryText and CountPanel are pure
// virtual, so none of them may be called from here; Execute and Search call them once the derived
// object exists.
TBillingDueListForm::TBillingDueListForm(const QString& ACaption, const QString& ACriteriaSet, bool ATestNextDate,
                                         QWidget* AParent)
    : TfrmQuorvelForm(AParent),
      m_caption(ACaption),
      m_testNextDate(ATestNextDate),
      m_schedule(TScheduleComponentsManager::NewSchedule()),
      m_source(std::make_unique<TDataSource>())
{
    SetCaption(ACaption);
    resize(1100, 620);
    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    auto* criteriaHost = new QWidget(pnlSearch);
    m_criteria.reset(QuorvelClientCriteriaManager()->CreateClientCriteria(ACriteriaSet));
    m_criteria->BuildControls(criteriaHost, 2);
    btnSearch = new QPushButton(QStringLiteral("&Search"), pnlSearch);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    auto* search = new QHBoxLayout(pnlSearch);
    search->addWidget(criteriaHost, 1);
    search->addWidget(btnSearch, 0, Qt::AlignBottom);

    // The form is the parent of each action, which is also how the context menu below finds them.
    const auto action = [this](const QString& ACaption, const char* AName) {
        auto* a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actSearch = action(QStringLiteral("&Search"), "actSearch");
    actShowHideSearch = action(QStringLiteral("Find"), "actShowHideSearch");
    actViewBooking = action(QStringLiteral("View Booking"), "actViewBooking");
    actClose = action(QStringLiteral("&Close"), "actClose");
    m_toolBar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_toolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    // actSearch gets no tool button because btnSearch in the panel triggers it.
    for (QAction* a : {actShowHideSearch, actViewBooking, actClose}) {
        auto* b = new QToolButton(m_toolBar);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
    }
    bar->addStretch(1);

    grdSchedules = new TDataGrid(this);
    grdSchedules->setObjectName(QStringLiteral("grdSchedules"));
    grdSchedules->SetEditing(false);
    grdSchedules->SetMultiSelect(true);
    grdSchedules->setContextMenuPolicy(Qt::CustomContextMenu);
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel2 = new QLabel(this);
    StatusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
    auto* status = new QHBoxLayout;
    status->addWidget(StatusPanel1, 1);
    status->addWidget(StatusPanel2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    layout->addWidget(pnlSearch);
    layout->addWidget(grdSchedules, 1);
    layout->addLayout(status);

    // The button goes through the action, so either way of starting a search runs inside the same
    // ShowingErrors wrapper.
    connect(btnSearch, &QPushButton::clicked, actSearch, &QAction::trigger);
    connect(actSearch, &QAction::triggered, this, ShowingErrors([this] { Search(); }));
    connect(actShowHideSearch, &QAction::triggered, this, [this] { pnlSearch->setVisible(!pnlSearch->isVisible()); });
    connect(actViewBooking, &QAction::triggered, this, ShowingErrors([this] { ViewBooking(); }));
    connect(grdSchedules, &TDataGrid::RecordDoubleClicked, this, ShowingErrors([this] { ViewBooking(); }));
    connect(actClose, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    connect(grdSchedules, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        QMenu menu(this);
        // Actions are looked up each time the menu opens, so one that a derived class parents to
        // the form joins the menu with no change here. Searching, toggling the panel and closing
        // are left out because they do not act on a row.
        for (QAction* a : findChildren<QAction*>())
            if (a != actSearch && a != actShowHideSearch && a != actClose)
                menu.addAction(a);
        menu.exec(grdSchedules->mapToGlobal(APos));
    });
}

TBillingDueListForm::~TBillingDueListForm()
{
    // Members are destroyed before the QWidget base deletes its children, so the grid outlives
    // m_source. Detaching it here keeps it from holding a pointer to a destroyed data source.
    grdSchedules->SetDataSource(nullptr);
}

// The columns are built before the form shows, so the grid is laid out even if no search is made.
// Search builds them again once the query's fields exist.
TModalResult TBillingDueListForm::Execute()
{
    BuildColumns();
    return ShowModal();
}

// Panel 0 is StatusPanel1; any other number gives StatusPanel2.
QString TBillingDueListForm::StatusText(int APanel) const
{
    return (APanel == 0 ? StatusPanel1 : StatusPanel2)->text();
}

QString TBillingDueListForm::WillRun(int AState, TDateTime AScheduleDate, TDateTime ANextDate,
                                     TDateTime ARequiredCheckIn, bool ATestNextDate)
{
    // The server's billing run bills by the same rule.
    return ScheduleWillRun(AState, AScheduleDate, ANextDate, ARequiredCheckIn, ATestNextDate) ? QStringLiteral("YES")
                                                                                              : QStringLiteral("NO");
}

// Needs a closed query that has been opened once, so that its stored columns are known. It must
// run once per query, which Search ensures by looking for WILL_RUN first. Size 3 is just enough
// for "YES".
void TBillingDueListForm::AddWillRunField()
{
    TMWClientQuery* q = m_schedule->GetQuery();
    q->CreateFields();
    TField* field = TField::CreateField(ftString);
    field->SetFieldName(QStringLiteral("WILL_RUN"));
    field->SetSize(3);
    field->SetFieldKind(fkCalculated);
    field->SetDataSet(q);
}

void TBillingDueListForm::Search()
{
    // This comes first because the criteria are applied to the text it leaves in the query.
    LoadQueryText();
    TMWClientQuery* q = m_schedule->GetQuery();
    QString sql = q->SQL();
    m_criteria->ApplyToSQL(sql);
    // Parameter checking is on before the text is set, so the parameters are taken from the new
    // SQL and ParamByName can find them below.
    q->SetParamCheck(true);
    // The handler looks up WILL_RUN by name, and on a first search that field does not exist until
    // after the trial open, so no handler may be attached until then.
    q->OnCalcFields = nullptr;
    q->Close();
    q->SetSQL(sql);
    const QVariantList values{QStringLiteral("BOOKING"), QStringLiteral("BILLING"), QStringLiteral("ON HIRE"),
                              QStringLiteral("RETURNED")};
    // Names and values pair by position: pRelatedItemType gets "BOOKING" and pReturned gets
    // "RETURNED". Keep both lists in the same order, and keep all four parameters in each derived
    // query.
    const QStringList names{QStringLiteral("pRelatedItemType"), QStringLiteral("pScheduleType"),
                            QStringLiteral("pOnHire"), QStringLiteral("pReturned")};
    for (int i = 0; i < names.size(); ++i)
        q->ParamByName(names[i]).Value = values[i];
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // The guard restores the cursor on every way out, including an exception from opening the
    // query.
    const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The stored columns become kept fields so the calculated one can stand beside them.
    if (!q->FindField(QStringLiteral("WILL_RUN"))) {
        // This open serves only to learn the stored columns. Later searches find WILL_RUN in place
        // and open the query once.
        q->Open();
        q->Close();
        AddWillRunField();
    }
    // Copied to a local so that the handler, which lives on in the query, holds the value and not
    // a pointer to the form.
    const bool testNext = m_testNextDate;
    q->OnCalcFields = [testNext](TDataSet* ADataSet) {
        bool isNumber = false;
        int state = ADataSet->FieldByName(QStringLiteral("SCHEDULE_STATE"))->AsString().toInt(&isNumber);
        // A state that is empty or not a number counts as closed, so a row with a blank
        // SCHEDULE_STATE shows "NO" and does not fail.
        if (!isNumber)
            state = TSchedule::ssClosed;
        ADataSet->FieldByName(QStringLiteral("WILL_RUN"))
            ->SetAsString(WillRun(state, ADataSet->FieldByName(QStringLiteral("SCHEDULE_DATE"))->AsDateTime(),
                                  ADataSet->FieldByName(QStringLiteral("NEXT_DATE"))->AsDateTime(),
                                  ADataSet->FieldByName(QStringLiteral("Required CI Date"))->AsDateTime(), testNext));
    };
    // The handler must be in place before this open, so that the rows get their WILL_RUN value.
    q->Open();
    BuildColumns();
    m_source->SetDataSet(q);
    grdSchedules->SetDataSource(m_source.get());
    grdSchedules->FullExpand();
    // With 12 records and the caption "Bookings", the label reads "  12 Bookings Found".
    CountPanel()->setText(QStringLiteral("  %1 ").arg(q->RecordCount()) + m_caption + QStringLiteral(" Found"));
    // Reached only when the search succeeded; after an error the panel keeps its visibility. The
    // Find action brings it back.
    pnlSearch->setVisible(false);
}

void TBillingDueListForm::ViewBooking()
{
    TMWClientQuery* q = m_schedule->GetQuery();
    if (!q->Active() || grdSchedules->SelectedRecords().isEmpty())
        return;
    // Several rows can be selected, but one booking is opened: the focused row's, or the first
    // selected one's when no row has focus. With rows 2, 4 and 7 selected and 4 focused, row 4 is
    // used; with a focus of -1, the first in the selection.
    const int focused = grdSchedules->FocusedRecord();
    const int record = focused >= 0 ? focused : grdSchedules->SelectedRecords().first();
    const QString bookingNo =
        q->RowValue(record, q->FieldByName(QStringLiteral("RELATED_ITEM_ID"))).toString().trimmed();
    // A schedule without a related booking number is passed over without a message.
    if (bookingNo.isEmpty())
        return;
    TBookingUIManager::GetInstance()->DisplayBooking(bookingNo);
}

/*
 * Builds the frame of a chart of vehicles against half days: panels for filters, legend and
 * buttons on top, two grids over one data source in the middle, a status bar below. The number of
 * weeks drives the layout. ShowWeeks, run by the week buttons and by a resize, shows fourteen
 * half-day columns a week, sizes them, calls DrawHeaders and then, once m_prepared is set,
 * Refresh. Both of those are empty virtuals in this class, so a derived form gives them their
 * work. Until m_prepared is set, a resize does only what the base form does.
 */
#include "AllocationChart/UfrmAllocChartView.h"

#include "AllocationChart/UdmAllocChartVehicle.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "memtable/DataSource.h"
#include "Common/quorvel.common.logging.h"
#include "ui/DataGrid.h"
#include "ui/ShowingErrors.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

TfrmAllocChartView::TfrmAllocChartView(TdmAllocChartVehicle* AData, QWidget* AParent)
    : TForm(AParent), m_data(AData), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmAllocChartVehicle"));
    SetCaption(QStringLiteral("Vehicle Allocation Chart"));
    resize(1250, 720);

    pnlInfo = new QWidget(this);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    pnlPadding = new QWidget(pnlInfo);
    pnlPadding->setObjectName(QStringLiteral("pnlPadding"));
    pnlFilter = new QWidget(pnlInfo);
    pnlFilter->setObjectName(QStringLiteral("pnlFilter"));
    pnlLegend = new QWidget(pnlInfo);
    pnlLegend->setObjectName(QStringLiteral("pnlLegend"));
    pnlControl = new QWidget(pnlInfo);
    pnlControl->setObjectName(QStringLiteral("pnlControl"));
    pnlBookingList = new QWidget(pnlInfo);
    pnlBookingList->setObjectName(QStringLiteral("pnlBookingList"));
    pnlBookingList->hide();
    auto* info = new QHBoxLayout(pnlInfo);
    info->setContentsMargins(0, 0, 0, 0);
    info->addWidget(pnlPadding);
    auto* middle = new QVBoxLayout;
    middle->addWidget(pnlFilter);
    middle->addWidget(pnlLegend);
    info->addLayout(middle, 1);
    info->addWidget(pnlBookingList, 1);
    info->addWidget(pnlControl);

    edtDate = new QDateEdit(pnlFilter);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    edtDate->setCalendarPopup(true);
    fraSite = new TframeQuorvelCriteriaSiteMultiSelector(pnlFilter);
    fraSite->setObjectName(QStringLiteral("fraSite"));

    rgWeeks = new QGroupBox(QStringLiteral("Weeks"), pnlControl);
    rgWeeks->setObjectName(QStringLiteral("rgWeeks"));
    m_weeks = new QButtonGroup(rgWeeks);
    auto* weeks = new QHBoxLayout(rgWeeks);
    // The button ids are the week counts themselves, so checkedId gives the number of weeks
    // without a lookup.
    for (int w = 1; w <= 4; ++w) {
        auto* button = new QRadioButton(QString::number(w), rgWeeks);
        m_weeks->addButton(button, w);
        weeks->addWidget(button);
    }
    m_weeks->button(4)->setChecked(true);
    // idClicked comes only from a user's click, so the setChecked calls here and in ShowWeeks do
    // not start ShowWeeks again.
    connect(m_weeks, &QButtonGroup::idClicked, this,
            [this](int AWeeks) { ShowingErrors([this, AWeeks] { ShowWeeks(AWeeks); })(); });

    grdVehicles = new TDataGrid(this);
    grdVehicles->setObjectName(QStringLiteral("grdVehicles"));
    const char* const columns[][3] = {{"RegistrationNo", "Reg No", "84"}, {"CurrentSite", "S.", "30"},
                                      {"BaseSite", "B.S.", "34"},        {"VGroup", "Group", "44"},
                                      {"VDescription", "Model", "108"}};
    for (const auto& c : columns)
        grdVehicles->AddColumn(QString::fromLatin1(c[0]), QString::fromLatin1(c[1]), QByteArray(c[2]).toInt())
            ->SetReadOnly(true);
    grdDays = new TDataGrid(this);
    grdDays->setObjectName(QStringLiteral("grdDays"));
    // The columns run A1, P1, A2, P2 and so on to A28, P28, 56 in all. ShowWeeks and DayOfColumn
    // count on two columns a day in this order.
    for (int day = 1; day <= 28; ++day)
        for (const char* half : {"A", "P"}) {
            TGridColumn* column = grdDays->AddColumn(QString::fromLatin1(half) + QString::number(day),
                                                     QString::fromLatin1(half) + QString::number(day), 20);
            column->SetReadOnly(true);
            column->SetAlignment(Qt::AlignCenter);
        }
    // Both grids need the same row height and no extra rows of their own, or a vehicle and its
    // half days would not stand side by side.
    for (TDataGrid* grid : {grdVehicles, grdDays}) {
        grid->SetEditing(false);
        grid->SetFilterRowVisible(false);
        grid->SetGroupByBoxVisible(false);
        grid->SetDefaultRowHeight(17);
        grid->SetDataSource(m_source.get());
        // The header strips above stand for the grids' own headers.
        grid->View()->horizontalHeader()->hide();
        grid->View()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    grdVehicles->setFixedWidth(300);
    grdVehicles->View()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One scroll bar moves both grids.
    connect(grdDays->View()->verticalScrollBar(), &QScrollBar::valueChanged, grdVehicles->View()->verticalScrollBar(),
            &QScrollBar::setValue);
    // The two connections do not chase each other: a scroll bar signals only when its value
    // changes, so the echo stops at once.
    connect(grdVehicles->View()->verticalScrollBar(), &QScrollBar::valueChanged,
            grdDays->View()->verticalScrollBar(), &QScrollBar::setValue);

    m_gridArea = new QGridLayout;
    m_gridArea->setSpacing(0);
    m_gridArea->addWidget(grdVehicles, 2, 0);
    m_gridArea->addWidget(grdDays, 2, 1);
    m_gridArea->setRowStretch(2, 1);

    auto* status = new QHBoxLayout;
    for (int i = 0; i < 7; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        StatusPanels[i]->setMinimumWidth(80);
        StatusPanels[i]->setFrameShape(QFrame::Panel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
        status->addWidget(StatusPanels[i]);
    }
    status->addStretch();
    pnlUnallocated = new QLabel(this);
    pnlUnallocated->setObjectName(QStringLiteral("pnlUnallocated"));
    pnlCRes = new QLabel(this);
    pnlCRes->setObjectName(QStringLiteral("pnlCRes"));
    for (QLabel* pane : {pnlUnallocated, pnlCRes}) {
        pane->setMinimumWidth(170);
        pane->setAutoFillBackground(true);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        status->addWidget(pane);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlInfo);
    layout->addLayout(m_gridArea, 1);
    layout->addLayout(status);
}

TfrmAllocChartView::~TfrmAllocChartView()
{
    // Members are destroyed before the base class deletes the child widgets, so the grids must let
    // go of m_source here, while it still exists.
    grdVehicles->SetDataSource(nullptr);
    grdDays->SetDataSource(nullptr);
    m_source->SetDataSet(nullptr);
}

// Shares the width, less 10 pixels, among 14 half days a week, rounded, and never goes below 9. A
// grid 950 wide showing four weeks gives 940 / 56 = 16.8, so 17. One 400 wide gives 7, which is
// raised to 9, and its columns then run past the edge.
int TfrmAllocChartView::DayColumnWidth(int AGridWidth, int AWeeks)
{
    if (AWeeks <= 0)
        return 9;
    return qMax(9, int(std::lround(double(AGridWidth - 10) / double(AWeeks * 14))));
}

int TfrmAllocChartView::Weeks() const
{
    // checkedId is -1 when no button is checked, which reads as one week.
    return qMax(1, m_weeks->checkedId());
}

void TfrmAllocChartView::ShowWeeks(int AWeeks)
{
    AWeeks = qBound(1, AWeeks, 4);
    if (m_weeks->checkedId() != AWeeks)
        m_weeks->button(AWeeks)->setChecked(true);
    const int width = DayColumnWidth(grdDays->width(), AWeeks);
    for (int i = 0; i < grdDays->ColumnCount(); ++i) {
        TGridColumn* column = grdDays->Column(i);
        // Two weeks show columns 0 to 27. A hidden column is not resized; it gets its new width
        // when it is shown again.
        const bool shown = i < AWeeks * 14;
        column->SetVisible(shown);
        if (shown)
            column->SetWidth(width);
    }
    DrawHeaders();
    // The padding is half of what the panel has beyond 800 pixels: 1250 wide gives 225, and 800 or
    // less gives none.
    pnlPadding->setFixedWidth(qMax(0, int(std::lround((pnlInfo->width() - 800) / 2.0))));
    if (m_prepared)
        Refresh();
}

TDateTime TfrmAllocChartView::ChartDate() const
{
    return TDateTime::FromQDate(edtDate->date());
}

void TfrmAllocChartView::SetChartDate(TDateTime ADate)
{
    // Signals are blocked so that a date set by code does not run handlers connected to the date
    // picker.
    const QSignalBlocker quiet(edtDate);
    edtDate->setDate(ADate.ToQDate());
}

TDateTime TfrmAllocChartView::DayOfColumn(int AColumn) const
{
    // Integer division puts both halves on one day: columns 4 and 5 are both the start date plus
    // 2.
    return TDateTime(std::floor(ChartDate().Value()) + AColumn / 2);
}

// Only the seven small panels are cleared; pnlUnallocated and pnlCRes keep their text.
void TfrmAllocChartView::ClearStatusPanels()
{
    for (QLabel* panel : StatusPanels)
        panel->clear();
}

void TfrmAllocChartView::resizeEvent(QResizeEvent* AEvent)
{
    TForm::resizeEvent(AEvent);
    if (!m_prepared)
        return;
    try {
        // Column widths follow the grid's width, so a resize runs the whole of ShowWeeks, Refresh
        // included.
        ShowWeeks(Weeks());
    } catch (const Exception& e) {
        // No message box in the middle of a resize.
        TQuorvelLogger::GetLogger()->Error(windowTitle() + QStringLiteral(": ") + e.Message());
    }
}

/*
 * Draws the title and day strips above the chart's grids, orders the rows, shows the counts of
 * waiting bookings, and turns a mouse drag along a vehicle's row into a new booking. Refresh
 * fetches the chart, sorts it, then asks for the counts if its last request is old enough. A drag
 * passes through DayPress, DayMove and DayRelease in that order. They share m_return, which
 * gathers the booking's details, and m_bar, the bar that exists only while a drag is being drawn.
 * Derived classes change the outcome through MoveMode, ContractHire and PauseAutoRefresh.
 */
#include "AllocationChart/UfrmAllocChartBooking.h"

#include "AllocationChart/UdmAllocChartVehicle.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "memtable/DataSet.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"

#include <QActionGroup>
#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

#include <cmath>

namespace {

// The row count at which Refresh shows lblMaxRecords. The label's tooltip has the same 500 written
// in its text, so both must change together.
constexpr int MaxRecords = 500;
constexpr qint64 CountsEveryMs = 30000;
// TReturn's site while a drawing is under way.
const QString DrawingMarker = QStringLiteral("\x01");

// Qt paints the Window colour only on a widget that fills its own background, so a pane must have
// that switched on for ABackground to show.
void SetPaneColours(QLabel* APane, TColor ABackground, TColor AText)
{
    QPalette palette = APane->palette();
    palette.setColor(QPalette::Window, TColorToQColor(ABackground));
    palette.setColor(QPalette::WindowText, TColorToQColor(AText));
    APane->setPalette(palette);
}

} // namespace

// lblMaxRecords and btnVehicle get pnlLegend as parent but no layout here, so the derived class
// has to place them. No order is checked yet either, and CheckedSort gives soGroupAsc until
// ChooseSort runs.
TfrmAllocChartBooking::TfrmAllocChartBooking(TdmAllocChartVehicle* AData, QWidget* AParent)
    : TfrmAllocChartView(AData, AParent)
{
    imgTitles = new QLabel(this);
    imgTitles->setObjectName(QStringLiteral("imgTitles"));
    imgTitles->setToolTip(QStringLiteral("Right Click For Ordering Options"));
    imgTitles->setFixedHeight(41);
    imgDays = new QLabel(this);
    imgDays->setObjectName(QStringLiteral("imgDays"));
    imgDays->setFixedHeight(24);
    imgWeekdays = new QLabel(this);
    imgWeekdays->setObjectName(QStringLiteral("imgWeekdays"));
    imgWeekdays->setFixedHeight(17);
    for (QLabel* strip : {imgTitles, imgDays, imgWeekdays})
        strip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The titles span both rows of the layout beside the two day strips: 24 + 17 = 41 pixels, the
    // fixed height of imgTitles. The three heights must stay in step.
    m_gridArea->addWidget(imgTitles, 0, 0, 2, 1);
    m_gridArea->addWidget(imgDays, 0, 1);
    m_gridArea->addWidget(imgWeekdays, 1, 1);

    lblMaxRecords = new QLabel(QStringLiteral("Max Records Reached"), pnlLegend);
    lblMaxRecords->setObjectName(QStringLiteral("lblMaxRecords"));
    lblMaxRecords->setToolTip(QStringLiteral("There is maximum of 500 vehicles. Please use filters to reduce the amount"));
    lblMaxRecords->setStyleSheet(QStringLiteral("color: red"));
    lblMaxRecords->hide();
    btnVehicle = new QPushButton(QStringLiteral("Vehicle"), pnlLegend);
    btnVehicle->setObjectName(QStringLiteral("btnVehicle"));

    popupMenuSort = new QMenu(this);
    popupMenuSort->setObjectName(QStringLiteral("popupMenuSort"));
    const struct
    {
        const char* Item;
        TSort Ascending, Descending;
    } items[] = {{"RegNo", soRegNoAsc, soRegNoDesc},
                 {"Site", soSiteAsc, soSiteDesc},
                 {"Group", soGroupAsc, soGroupDesc},
                 {"Model", soModelAsc, soModelDesc},
                 {"Priority", soPriorityAsc, soPriorityDesc}};
    auto* group = new QActionGroup(this);
    for (const auto& item : items) {
        QMenu* sub = popupMenuSort->addMenu(QString::fromLatin1(item.Item));
        for (const auto& [caption, sort] : {std::pair{"Ascending", item.Ascending}, std::pair{"Descending", item.Descending}}) {
            QAction* action = sub->addAction(QString::fromLatin1(caption));
            action->setCheckable(true);
            group->addAction(action);
            SortActions[sort] = action;
            const TSort chosen = sort;
            // Qt emits triggered when the user picks an action, not on setChecked, so ChooseSort
            // can be called from code without sorting the rows.
            connect(action, &QAction::triggered, this, [this, chosen] {
                ChooseSort(chosen);
                ApplySort();
            });
        }
    }
    imgTitles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(imgTitles, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { popupMenuSort->popup(imgTitles->mapToGlobal(APos)); });
}

TfrmAllocChartBooking::~TfrmAllocChartBooking() = default;

// RegistrationNo comes second for site, model and group so that vehicles with equal values still
// have a settled order. The default branch serves both group orders.
QString TfrmAllocChartBooking::SortFields(TSort ASort, bool& ADescending)
{
    ADescending = ASort == soRegNoDesc || ASort == soSiteDesc || ASort == soGroupDesc || ASort == soModelDesc;
    switch (ASort) {
    case soRegNoAsc:
    case soRegNoDesc: return QStringLiteral("RegistrationNo");
    case soSiteAsc:
    case soSiteDesc: return QStringLiteral("CurrentSite;RegistrationNo");
    case soModelAsc:
    case soModelDesc: return QStringLiteral("VDescription;RegistrationNo");
    // The descending priority is the ascending order of the negated value.
    case soPriorityAsc: return QStringLiteral("VGroup;prioritiser_value");
    case soPriorityDesc: return QStringLiteral("VGroup;negative_prioritisor_value");
    default: return QStringLiteral("VGroup;RegistrationNo");
    }
}

// Only marks the menu; ApplySort must follow for the rows to move. ASort indexes SortActions, so
// it must be below soCount.
void TfrmAllocChartBooking::ChooseSort(TSort ASort)
{
    for (QAction* action : SortActions)
        action->setChecked(false);
    SortActions[ASort]->setChecked(true);
}

TfrmAllocChartBooking::TSort TfrmAllocChartBooking::CheckedSort() const
{
    for (int sort = 0; sort < soCount; ++sort)
        if (SortActions[sort]->isChecked())
            return TSort(sort);
    return soGroupAsc;
}

// The menu itself holds the order, so a refresh sorts again by the user's last choice. The table
// ends on its first row, whichever row was current before.
void TfrmAllocChartBooking::ApplySort()
{
    TkbmMemTable* chart = m_data->qAllocChart();
    if (!chart->Active())
        return;
    bool descending = false;
    const QString fields = SortFields(CheckedSort(), descending);
    chart->SortOn(fields, descending ? TIndexOptions(ixDescending) : TIndexOptions());
    chart->First();
}

// Text that is no number counts as 0 for the colours but is shown as received. "3,0" gives "3
// Requested Bookings" in white on red and "0 Unallocated Bookings" in the plain colours. The
// number must stay at the front of the text, because OpenListOfPane reads it from there.
void TfrmAllocChartBooking::ApplyCounts(const QString& AReply)
{
    const QStringList counts = AReply.split(u',');
    if (counts.size() != 2)
        return;
    const int requested = counts.at(0).trimmed().toInt();
    const int unallocated = counts.at(1).trimmed().toInt();
    pnlCRes->setText(counts.at(0).trimmed() + QStringLiteral(" Requested Bookings"));
    SetPaneColours(pnlCRes, requested > 0 ? clRed : clBtnFace, requested > 0 ? clWhite : clBlack);
    pnlUnallocated->setText(counts.at(1).trimmed() + QStringLiteral(" Unallocated Bookings"));
    SetPaneColours(pnlUnallocated, unallocated > 0 ? TColor(0x008000) : clBtnFace, unallocated > 0 ? clWhite : clBlack);
}

void TfrmAllocChartBooking::AskCounts(bool AAfterChange)
{
    ApplyCounts(m_data->GetCounts(AAfterChange));
}

void TfrmAllocChartBooking::Refresh()
{
    const QString site = fraSite->Value();
    // A list of sites keeps its quotes and a single site loses them: 'A','B' is passed as it is,
    // 'A' becomes A.
    m_data->SetSiteFilter(site.contains(u',') ? site : QString(site).remove(u'\''));
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        if (m_data->RefreshChart(ChartDate()))
            DrawHeaders();
    }
    TkbmMemTable* chart = m_data->qAllocChart();
    if (chart->Active())
        chart->Refresh();
    ApplySort();
    const int rows = chart->Active() ? chart->RecordCount() : 0;
    lblMaxRecords->setVisible(rows == MaxRecords);
    // The first refresh finds the timer invalid and asks at once. The timer restarts before the
    // request, so after one that throws, Refresh also waits 30 seconds.
    if (!m_sinceCounts.isValid() || m_sinceCounts.elapsed() >= CountsEveryMs) {
        m_sinceCounts.start();
        AskCounts(false);
    }
    btnVehicle->setEnabled(rows > 0);
}

// The strips are pictures made from the grids' current column widths and dates, so this must run
// again when either changes. The width is at least 1 because QPainter can't paint on an empty
// pixmap.
void TfrmAllocChartBooking::DrawHeaders()
{
    const QColor background = TColorToQColor(clScrollBar);
    const int daysWidth = qMax(1, grdDays->width());
    QPixmap days(daysWidth, imgDays->height());
    QPixmap weekdays(daysWidth, imgWeekdays->height());
    days.fill(background);
    weekdays.fill(background);
    {
        // The painters have a block of their own so that they have finished before the labels take
        // the pixmaps.
        QPainter top(&days);
        QPainter lower(&weekdays);
        QFont small = lower.font();
        small.setPointSize(6);
        lower.setFont(small);
        static const char* const letters[] = {"S", "M", "T", "W", "T", "F", "S"};
        int x = 0;
        // A day is two grid columns, so the loop goes by pairs: columns 0 and 1 are the first day,
        // 2 and 3 the second. The first hidden pair ends the strip.
        for (int i = 0; i + 1 < grdDays->ColumnCount(); i += 2) {
            if (!grdDays->Column(i)->Visible())
                break;
            const int width = grdDays->Column(i)->Width() + grdDays->Column(i + 1)->Width();
            const TDateTime day = DayOfColumn(i);
            const QRect topCell(x, 5, width, days.height() - 5);
            top.drawText(topCell, Qt::AlignHCenter | Qt::AlignTop, QString::number(day.ToQDate().day()));
            // DayOfWeek starts at 1 for Sunday, so a Wednesday gives 4 and picks letters[3].
            lower.drawText(QRect(x, 3, width, weekdays.height() - 3), Qt::AlignHCenter | Qt::AlignTop,
                           QString::fromLatin1(letters[DayOfWeek(day) - 1]));
            top.drawLine(x + width - 1, 0, x + width - 1, days.height());
            x += width;
        }
    }
    imgDays->setPixmap(days);
    imgWeekdays->setPixmap(weekdays);
    QPixmap titles(qMax(1, grdVehicles->width()), imgTitles->height());
    titles.fill(background);
    {
        QPainter painter(&titles);
        int x = 0;
        for (int i = 0; i < grdVehicles->ColumnCount(); ++i) {
            TGridColumn* column = grdVehicles->Column(i);
            if (!column->Visible())
                continue;
            painter.drawText(QRect(x, 9, column->Width(), titles.height() - 9), Qt::AlignHCenter | Qt::AlignTop,
                             column->Caption());
            x += column->Width();
        }
    }
    imgTitles->setPixmap(titles);
}

int TfrmAllocChartBooking::ColumnAt(const QPoint& APos) const
{
    const int column = grdDays->View()->columnAt(APos.x());
    if (column < 0 || grdDays->View()->rowAt(APos.y()) < 0)
        return -1;
    TGridColumn* gridColumn = grdDays->Column(column);
    return gridColumn && gridColumn->Visible() ? gridColumn->Index() : -1;
}

int TfrmAllocChartBooking::RecordAt(const QPoint& APos) const
{
    const int row = grdDays->View()->rowAt(APos.y());
    return row < 0 ? -1 : grdDays->DisplayRowRecord(row);
}

// Even columns are mornings and odd ones afternoons: column 6 is the fourth day's morning, column
// 7 its afternoon.
TDateTime TfrmAllocChartBooking::HalfTime(int AColumn) const
{
    TSetupTableSettingsGroup* setup = QuorvelConfigManager()->SetupTableSettingsGroup();
    return AColumn % 2 == 0 ? setup->GetDefaultAM() : setup->GetDefaultPM();
}

// m_mouseBusy is set before any return, so the automatic refresh keeps away until DayRelease
// clears it. m_pressedRecord stays -1 after a press outside the cells or in move mode, and DayMove
// then draws nothing.
void TfrmAllocChartBooking::DayPress(const QPoint& APos)
{
    m_mouseBusy = true;
    const int column = ColumnAt(APos);
    const int record = RecordAt(APos);
    m_pressPoint = APos;
    m_pressedRecord = -1;
    if (column < 0 || record < 0)
        return;
    // The row pressed is the vehicle a move goes to or a drawing is for.
    grdDays->SetFocusedRecord(record);
    if (MoveMode())
        return;
    m_pressedRecord = record;
    const QRect cell = grdDays->View()->visualRect(grdDays->View()->indexAt(APos));
    m_pressedCell = cell.topLeft();
    // Marks m_return as belonging to a drawing. DayRelease checks for the marker, then puts the
    // vehicle's site in its place.
    m_return.Site = DrawingMarker;
    m_return.StartDate = DayOfColumn(column);
    m_return.StartTime = HalfTime(column);
    StatusPanels[2]->setText(FormatDateTime(QStringLiteral("ddddd"), m_return.StartDate));
    StatusPanels[3]->setText(FormatDateTime(QStringLiteral("hh:nn"), m_return.StartTime));
}

void TfrmAllocChartBooking::DayMove(const QPoint& APos, Qt::MouseButtons AButtons)
{
    if (m_pressedRecord < 0 || MoveMode())
        return;
    // A small movement still counts as a click: pressed at x = 100, the bar appears at 105 but not
    // at 104.
    if (!m_bar && APos.x() > m_pressPoint.x() + 4) {
        m_bar = new QWidget(grdDays->View()->viewport());
        m_bar->setObjectName(QStringLiteral("pnlDrawingBar"));
        m_bar->setAutoFillBackground(true);
        QPalette palette = m_bar->palette();
        palette.setColor(QPalette::Window, TColorToQColor(clBlue));
        m_bar->setPalette(palette);
        m_bar->setGeometry(m_pressedCell.x(), m_pressedCell.y(), 1, 18);
        m_bar->show();
    }
    if (!m_bar || AButtons != Qt::LeftButton)
        return;
    // Outside the cells the last end found stays in m_return, while the bar goes on following the
    // pointer.
    const int column = ColumnAt(APos);
    if (column >= 0) {
        m_return.EndDate = DayOfColumn(column);
        m_return.EndTime = HalfTime(column);
        StatusPanels[4]->setText(FormatDateTime(QStringLiteral("ddddd"), m_return.EndDate));
        StatusPanels[5]->setText(FormatDateTime(QStringLiteral("hh:nn"), m_return.EndTime));
    }
    m_bar->resize(qMax(1, APos.x() - m_pressedCell.x()), 18);
}

void TfrmAllocChartBooking::DayRelease(const QPoint& APos)
{
    m_mouseBusy = false;
    if (!m_bar) {
        m_pressedRecord = -1;
        return;
    }
    // The width has to be read before the delete. m_bar is a QPointer and turns null with it, so
    // Drawing() is false before a dialog can open.
    const int width = m_bar->width();
    delete m_bar;
    const bool marked = m_return.Site == DrawingMarker;
    const int column = ColumnAt(APos);
    m_pressedRecord = -1;
    // The bar is measured from the pressed cell's left edge. Dragging back to that edge shrinks it
    // to 1 pixel, which gives the drawing up.
    if (!marked || width <= 5 || column < 0)
        return;
    m_return.ReturnType = ContractHire() ? TReturn::rtContractHire : TReturn::rtCreateBooking;
    m_return.EndDate = DayOfColumn(column);
    m_return.EndTime = HalfTime(column);
    m_return.RegNo = m_data->GetRegNo();
    m_return.Group = m_data->GetGroup();
    m_return.Site = m_data->GetCurrentSite();
    // Only the dates are compared, so a drawing from morning to afternoon of one day passes.
    if (m_return.EndDate.Value() < m_return.StartDate.Value()) {
        MessageDlg(QStringLiteral("End Date must be after Start Date, aborting create booking!"), mtError, {mbOK});
        return;
    }
    PauseAutoRefresh(true);
    const auto resume = qScopeGuard([this] { PauseAutoRefresh(false); });
    m_data->CreateBooking(m_return);
    ClearStatusPanels();
}

// A double click is no drawing, so whatever its first press began is dropped. Deleting m_bar when
// it is null has no effect.
void TfrmAllocChartBooking::DayDoubleClick()
{
    m_pressedRecord = -1;
    delete m_bar;
}

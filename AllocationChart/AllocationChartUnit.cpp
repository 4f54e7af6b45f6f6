/*
 * Shows site and group rows against 28 days of AM and PM halves and turns a drag along a row into
 * a booking. The mouse events of the grid's viewport pass through eventFilter: a press starts the
 * selection, moves stretch a rubber band and show the end reached, and the release completes the
 * range and hands it to the booking creator. A half is counted from 0, so half / 2 is the day
 * offset from the start date and half % 2 tells AM from PM. A start half of -1 means that no drag
 * is under way.
 */
#include "AllocationChart/AllocationChartUnit.h"

#include "AllocationChart/AllocChartDM.h"
#include "AllocationChart/ColourPaletteUnit.h"
#include "AllocationChart/uDailyDiaryUIHelper.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uWEX.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/FieldAccess.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/ShowingErrors.h"
#include "vcl/DateTimeFormat.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRubberBand>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The site, group, category and description columns stand before the day halves. This must match
// the columns added in the constructor, since the styling and HalfAt subtract it to get from a
// column index to a half.
constexpr int FixedColumns = 4;
constexpr TColor SundayColour = 8454016;
constexpr TColor MonWedFriColour = 0x80FFFF;

} // namespace

TfrmAllocChart::TfrmAllocChart(TdmAlloc* AData, QWidget* AParent)
    : TForm(AParent), m_data(AData), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmAllocChart"));
    SetCaption(QStringLiteral("Allocation Chart"));
    resize(1200, 650);
    fraSite = new TframeQuorvelCriteriaSiteMultiSelector(this);
    fraSite->setObjectName(QStringLiteral("fraSite"));
    cbGroup = new QComboBox(this);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    btnRefresh = new QPushButton(QStringLiteral("Refresh"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnColours = new QPushButton(QStringLiteral("Colours"), this);
    btnColours->setObjectName(QStringLiteral("btnColours"));
    btnColours->hide();
    btnPrint = new QPushButton(QStringLiteral("Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->hide();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    grdChart = new TDataGrid(this);
    grdChart->setObjectName(QStringLiteral("grdChart"));
    grdChart->SetEditing(false);
    TGridBand* fixed = grdChart->AddBand(QString());
    const char* const columns[][2] = {
        {"Site ID", "Site"}, {"Group", "Group"}, {"CATDESC", "Category"}, {"GROUPDESC", "Description"}};
    for (const auto& c : columns)
        grdChart->AddColumn(QString::fromLatin1(c[0]), QString::fromLatin1(c[1]), 80)->SetBand(fixed);
    // Each day is one band of two columns, giving halves 0 to 55 at column indexes 4 to 59. The
    // bands are captioned 1 to 28 only until ResetDays puts in the days of the month.
    for (int day = 1; day <= 28; ++day) {
        TGridBand* band = grdChart->AddBand(QString::number(day));
        for (const char* half : {"A", "P"}) {
            TGridColumn* column = grdChart->AddColumn(QStringLiteral("F%1%2").arg(day).arg(QLatin1String(half)),
                                                      QString::fromLatin1(half), 10);
            column->SetBand(band);
            column->SetReadOnly(true);
            // The day cells carry nothing: they are what the user drags over.
            column->OnGetDisplayText = [](TGridColumn*, int, QString& AText) { AText.clear(); };
        }
    }
    grdChart->OnGetCellStyle = [this](const TGridCellInfo& ACell, TColor& ABackground, TColor&, QFont&) {
        if (!ACell.Column)
            return;
        const int index = ACell.Column->Index();
        if (index < FixedColumns) {
            ABackground = clCream;
            return;
        }
        // Two columns make one day: index 7 gives (7 - 4) / 2 = 1, the second day shown. DayOfWeek
        // counts from Sunday as 1, so the even values are Monday, Wednesday and Friday. The date
        // comes from the shown start, which keeps the colours in step with the captions.
        const int weekday = DayOfWeek(TDateTime(m_shownStart.Value() + (index - FixedColumns) / 2));
        ABackground = weekday == 1 ? SundayColour : (weekday % 2 == 0 ? MonWedFriColour : clSilver);
    };
    // A table view receives its mouse events through the viewport, so the filter has to sit there
    // and not on the view itself.
    grdChart->View()->viewport()->installEventFilter(this);
    grdChart->View()->setShowGrid(true);

    for (int i = 0; i < 6; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        StatusPanels[i]->setMinimumWidth(120);
    }
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Site"), this));
    top->addWidget(fraSite, 1);
    top->addWidget(new QLabel(QStringLiteral("Group"), this));
    top->addWidget(cbGroup, 1);
    top->addWidget(btnRefresh);
    top->addWidget(btnColours);
    top->addWidget(btnPrint);
    top->addStretch();
    top->addWidget(btnOK);
    top->addWidget(btnCancel);
    auto* status = new QHBoxLayout;
    for (QLabel* panel : StatusPanels)
        status->addWidget(panel);
    status->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdChart, 1);
    layout->addLayout(status);

    connect(btnRefresh, &QPushButton::clicked, this, [this] { ShowingErrors([this] { Refresh(); })(); });
    connect(cbGroup, &QComboBox::currentIndexChanged, this, [this] {
        // The items read "code,description", so the text before the first comma is the group code;
        // "All" has no comma and comes through whole.
        m_data->SetGroupFilter(cbGroup->currentText().section(u',', 0, 0).trimmed());
        m_data->Refilter();
    });
    connect(btnColours, &QPushButton::clicked, this, [this] {
        TfrmColourPalette palette(this);
        palette.ShowModal();
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] {
        ShowingErrors([this] {
            const QString file = TGlobalCC::GetUserFilesPath() + QStringLiteral("AllocPrint.html");
            grdChart->ExportToHtml(file, true);
            TWEXBrowser::Opener()(QUrl::fromLocalFile(file));
        })();
    });
    SetModalResultOnClick(btnOK, mrOk);
    SetModalResultOnClick(btnCancel, mrCancel);
    // The default creator hands the selection to a booking object that lives just for this call.
    // SetBookingCreator can put another function in its place.
    m_create = [](const TAllocSelection& ASelection, bool ABrokered) {
        TCSBOOKING booking(nullptr, TDailyDiaryUIHelper::Client());
        booking.CreateNewBooking(ASelection.Group, QString(), ASelection.StartDate, ASelection.StartTime,
                                 ASelection.EndDate, ASelection.EndTime, QString(), ASelection.Site, ABrokered);
    };
}

TfrmAllocChart::~TfrmAllocChart()
{
    // The chart query belongs to the data module, so the data source lets go of it before the
    // window's own members are destroyed.
    m_source->SetDataSet(nullptr);
}

TDateTime TfrmAllocChart::StartDateFor(TDateTime AToday, bool ABrokered)
{
    // The floor drops the time of day, so day offsets count from midnight. A value of 45000.6
    // gives 45000, or 44972 for a brokered booking.
    return TDateTime(std::floor(AToday.Value()) - (ABrokered ? 28 : 0));
}

void TfrmAllocChart::ResetDays()
{
    m_shownStart = m_start;
    const QList<TGridBand*> bands = grdChart->Bands();
    // Band 0 holds the fixed columns, so band n stands for the start date plus n - 1. A start on
    // 30 January captions the first three bands 30, 31 and 1.
    for (int n = 1; n < bands.size(); ++n)
        bands.at(n)->SetCaption(FormatDateTime(QStringLiteral("d"), TDateTime(m_start.Value() + n - 1)));
    // The weekday colours are worked out while painting, so a moved start date needs a repaint as
    // well as new captions.
    grdChart->View()->viewport()->update();
}

void TfrmAllocChart::FillGroups()
{
    // The list is filled once and kept for later shows, together with the group the user last
    // chose. The groups query must be open by then, which TdmAlloc::ShowChart sees to.
    if (cbGroup->count() > 0)
        return;
    cbGroup->addItem(QStringLiteral("All"));
    TDataSet* groups = m_data->qGroups();
    if (groups->Active())
        for (groups->First(); !groups->Eof(); groups->Next())
            cbGroup->addItem(FieldText(groups, "Group") + u',' + FieldText(groups, "GROUPDESC"));
    cbGroup->setCurrentIndex(0);
}

void TfrmAllocChart::ShowChart(const QString& ASiteID, bool ABrokered)
{
    m_brokered = ABrokered;
    m_start = StartDateFor(Date(), ABrokered);
    // The window outlives a single show, so the day captions are redone just when the start date
    // differs from the one on display, such as on a new day or after a switch between brokered and
    // other bookings.
    if (m_start.Value() != m_shownStart.Value())
        ResetDays();
    FillGroups();
    // Set explicitly because a combo box that keeps its index sends no change signal, as happens
    // on a later show.
    m_data->SetGroupFilter(cbGroup->currentText().section(u',', 0, 0).trimmed());
    fraSite->SetValue(ASiteID);
    m_data->SetSiteFilter(fraSite->Value());
    m_data->Refilter();
    m_source->SetDataSet(m_data->qAllocChart());
    grdChart->SetDataSource(m_source.get());
    ShowModal();
}

void TfrmAllocChart::Refresh()
{
    // A changed site choice takes effect here, while a changed group is applied at once by the
    // combo box. The rows already loaded are filtered again without a new query.
    m_data->SetSiteFilter(fraSite->Value());
    ResetDays();
    m_data->Refilter();
}

TDateTime TfrmAllocChart::HalfTime(int AHalf) const
{
    TSetupTableSettingsGroup* setup = QuorvelConfigManager()->SetupTableSettingsGroup();
    return AHalf % 2 == 0 ? setup->GetDefaultAM() : setup->GetDefaultPM();
}

void TfrmAllocChart::BeginSelection(int ARecord, int AHalf)
{
    TDataSet* chart = m_data->qAllocChart();
    // A rejected press returns before the start half is set, so it stays at -1 and eventFilter can
    // tell that no drag began.
    if (ARecord < 0 || AHalf < 0 || !chart->Active() || ARecord >= chart->RecordCount())
        return;
    // Records are counted from 0 here but record numbers from 1. The chart must stand on the
    // pressed row before its site and group are read below.
    chart->SetRecNo(ARecord + 1);
    grdChart->SetFocusedRecord(ARecord);
    m_startHalf = AHalf;
    m_selection = TAllocSelection();
    // Half 5 gives 5 / 2 = 2, two days after the start date, and being odd it takes the default PM
    // time.
    m_selection.StartDate = TDateTime(m_start.Value() + AHalf / 2);
    m_selection.StartTime = HalfTime(AHalf);
    m_selection.Site = FieldText(chart, "Site ID");
    m_selection.Group = FieldText(chart, "Group");
    StatusPanels[0]->setText(QStringLiteral("Site : ") + m_selection.Site);
    StatusPanels[1]->setText(QStringLiteral("Group  : ") + m_selection.Group);
    StatusPanels[2]->setText(QStringLiteral("Date : ") + FormatDateTime(QStringLiteral("ddddd"), m_selection.StartDate));
    StatusPanels[3]->setText(AHalf % 2 == 0 ? QStringLiteral("Time : AM") : QStringLiteral("Time : PM"));
}

void TfrmAllocChart::EndSelection(int AHalf)
{
    if (m_startHalf < 0 || AHalf < 0)
        return;
    // Whole days are compared, not halves: from half 3 to half 8 is 8 / 2 - 3 / 2 = 3 days, ending
    // in the AM. Two halves of one day give the same date and differ in time alone.
    m_selection.EndDate = TDateTime(m_selection.StartDate.Value() + (AHalf / 2 - m_startHalf / 2));
    m_selection.EndTime = HalfTime(AHalf);
    // Cleared before the creator runs, so the drag is over even if making the booking throws.
    m_startHalf = -1;
    m_create(m_selection, m_brokered);
}

// Turns a viewport position into a half: column index 9 gives half 5. The result is -1 over the
// fixed columns or where there is no column, and callers must test for it.
int TfrmAllocChart::HalfAt(const QPoint& AViewportPos) const
{
    const int column = grdChart->View()->columnAt(AViewportPos.x());
    if (column < 0)
        return -1;
    const int logical = grdChart->View()->horizontalHeader()->logicalIndex(
        grdChart->View()->horizontalHeader()->visualIndex(column));
    TGridColumn* gridColumn = grdChart->Column(logical);
    const int index = gridColumn ? gridColumn->Index() : -1;
    return index >= FixedColumns ? index - FixedColumns : -1;
}

bool TfrmAllocChart::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    QWidget* viewport = grdChart->View()->viewport();
    if (AWatched != viewport)
        return TForm::eventFilter(AWatched, AEvent);
    // The cast comes before the event type is known, so the pointer may be used only in the mouse
    // cases below.
    auto* mouse = static_cast<QMouseEvent*>(AEvent);
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
        const int half = HalfAt(mouse->position().toPoint());
        if (mouse->button() != Qt::LeftButton || half < 0)
            return false;
        const QModelIndex cell = grdChart->View()->indexAt(mouse->position().toPoint());
        const int record = grdChart->DisplayRowRecord(cell.row());
        BeginSelection(record, half);
        if (m_startHalf < 0)
            return true;
        const QRect rect = grdChart->View()->visualRect(cell);
        m_bandOrigin = rect.topLeft();
        if (!m_band)
            m_band = new QRubberBand(QRubberBand::Rectangle, viewport);
        // The band starts with no width at the left edge of the pressed cell. A click without
        // movement leaves it at 0, which the release takes as no drag.
        m_band->setGeometry(QRect(m_bandOrigin, QSize(0, rect.height())));
        m_band->show();
        // The pointer cannot be confined to the window here: the viewport keeps it while dragging.
        viewport->grabMouse();
        return true;
    }
    case QEvent::MouseMove:
        if (m_startHalf >= 0 && m_band && (mouse->buttons() & Qt::LeftButton)) {
            const QPoint at = mouse->position().toPoint();
            // The right edge never goes left of the pressed cell, so dragging backwards shrinks
            // the band to a width of 1 and the release then books nothing.
            m_band->setGeometry(QRect(m_bandOrigin, QPoint(qMax(at.x(), m_bandOrigin.x()), m_bandOrigin.y() + m_band->height())));
            const int half = HalfAt(at);
            // Outside the day cells the panels keep the last end shown.
            if (half >= 0) {
                StatusPanels[4]->setText(QStringLiteral("Date : ")
                                         + FormatDateTime(QStringLiteral("ddddd"),
                                                          TDateTime(m_start.Value() + half / 2)));
                StatusPanels[5]->setText(half % 2 == 0 ? QStringLiteral("Time : AM") : QStringLiteral("Time : PM"));
            }
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (m_startHalf >= 0) {
            // The grab ends before the booking is made; otherwise the viewport would go on taking
            // the mouse from whatever the creator opens.
            viewport->releaseMouse();
            const int width = m_band ? m_band->width() : 0;
            if (m_band)
                m_band->hide();
            const int half = HalfAt(mouse->position().toPoint());
            // A release outside the day cells, or without a drag, books nothing.
            if (width > 2 && half >= 0)
                ShowingErrors([this, half] { EndSelection(half); })();
            // Also ends a drag that booked nothing, where EndSelection was not called to do it.
            m_startHalf = -1;
            return true;
        }
        return false;
    default: return false;
    }
}

void TfrmAllocChart::closeEvent(QCloseEvent* AEvent)
{
    // The data module keeps this window for the next show, which should not open with the texts of
    // the last drag.
    for (QLabel* panel : StatusPanels)
        panel->clear();
    TForm::closeEvent(AEvent);
}

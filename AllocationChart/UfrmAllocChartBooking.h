#pragma once

#include "AllocationChart/UdmAllocChartBooking.h"
#include "AllocationChart/UfrmAllocChartView.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>

class QAction;
class QMenu;

// The grid chart's header strips, the drawing of a new booking across a vehicle's halves,
// the counts of waiting bookings and the order of the rows.
class TfrmAllocChartBooking : public TfrmAllocChartView
{
    Q_OBJECT
public:
    // In the order a checked one is looked for after a refresh.
    enum TSort { soGroupAsc, soGroupDesc, soSiteAsc, soSiteDesc, soModelAsc, soModelDesc, soPriorityDesc,
                 soPriorityAsc, soRegNoAsc, soRegNoDesc, soCount };

    explicit TfrmAllocChartBooking(TdmAllocChartVehicle* AData, QWidget* AParent = nullptr);
    ~TfrmAllocChartBooking() override;

    // The fields the rows are ordered on and whether descending.
    static QString SortFields(TSort ASort, bool& ADescending);
    void ChooseSort(TSort ASort);
    TSort CheckedSort() const;
    void ApplySort();

    // "<requested>,<unallocated>" into the two count panes; a reply of another shape is left.
    void ApplyCounts(const QString& AReply);
    void AskCounts(bool AAfterChange);
    void Refresh() override;

    // The mouse on the day grid, in its viewport's coordinates.
    void DayPress(const QPoint& APos);
    void DayMove(const QPoint& APos, Qt::MouseButtons AButtons);
    void DayRelease(const QPoint& APos);
    void DayDoubleClick();
    bool Drawing() const { return m_bar; }
    TReturn Return() const { return m_return; }

    QLabel* imgTitles = nullptr;
    QLabel* imgDays = nullptr;
    QLabel* imgWeekdays = nullptr;
    QMenu* popupMenuSort = nullptr;
    QLabel* lblMaxRecords = nullptr;
    QPushButton* btnVehicle = nullptr;
    QAction* SortActions[soCount] = {};

protected:
    void DrawHeaders() override;
    // The day grid's column and row record under a point; -1 outside the cells.
    int ColumnAt(const QPoint& APos) const;
    int RecordAt(const QPoint& APos) const;
    TDateTime HalfTime(int AColumn) const;
    virtual bool MoveMode() const { return false; }
    virtual bool ContractHire() const { return false; }
    virtual void PauseAutoRefresh(bool APause) { Q_UNUSED(APause); }

    TReturn m_return;
    bool m_mouseBusy = false;
    QElapsedTimer m_sinceCounts;

private:
    QPoint m_pressPoint;
    QPoint m_pressedCell;
    int m_pressedRecord = -1;
    QPointer<QWidget> m_bar;
};

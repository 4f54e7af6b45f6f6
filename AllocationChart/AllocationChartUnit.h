#pragma once

#include "ui/Forms.h"
#include "vcl/DateTime.h"

#include <QPointer>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QRubberBand;
class TDataGrid;
class TDataSource;
class TdmAlloc;
class TframeQuorvelCriteriaSiteMultiSelector;

// A range dragged over a site and group row: what the new booking is made of.
struct TAllocSelection
{
    TDateTime StartDate, StartTime, EndDate, EndTime;
    QString Site, Group;
};

// "Allocation Chart": every site and vehicle group over 28 days of AM and PM halves; dragging
// across a row's halves books that site and group for the range.
class TfrmAllocChart : public TForm
{
    Q_OBJECT
public:
    using TCreateBooking = std::function<void(const TAllocSelection&, bool ABrokered)>;

    explicit TfrmAllocChart(TdmAlloc* AData, QWidget* AParent = nullptr);
    ~TfrmAllocChart() override;

    void ShowChart(const QString& ASiteID, bool ABrokered);
    // Today, or four weeks back for a brokered booking.
    static TDateTime StartDateFor(TDateTime AToday, bool ABrokered);
    TDateTime StartDate() const { return m_start; }
    void Refresh();

    // Button down on a day column of a record (the half's column index from 0: AM of day 1 is 0).
    void BeginSelection(int ARecord, int AHalf);
    // Button up over a half: the booking of the range is made.
    void EndSelection(int AHalf);
    TAllocSelection Selection() const { return m_selection; }
    // The booking engine's new booking unless replaced.
    void SetBookingCreator(TCreateBooking ACreate) { m_create = std::move(ACreate); }

    TframeQuorvelCriteriaSiteMultiSelector* fraSite = nullptr;
    QComboBox* cbGroup = nullptr;
    TDataGrid* grdChart = nullptr;
    QPushButton *btnRefresh, *btnColours, *btnPrint, *btnOK, *btnCancel;
    QLabel* StatusPanels[6] = {};

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void ResetDays();
    void FillGroups();
    int HalfAt(const QPoint& AViewportPos) const;
    TDateTime HalfTime(int AHalf) const;

    TdmAlloc* m_data;
    std::unique_ptr<TDataSource> m_source;
    TDateTime m_start;
    TDateTime m_shownStart;
    bool m_brokered = false;
    TAllocSelection m_selection;
    int m_startHalf = -1;
    QPointer<QRubberBand> m_band;
    QPoint m_bandOrigin;
    TCreateBooking m_create;
};

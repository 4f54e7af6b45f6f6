#pragma once

#include "Source/security/UfrmQuorvelForm.h"
#include "vcl/Graphics.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>

class QCheckBox;
class QTimer;
class TDataGrid;
class TDataSource;
class TQuorvelButton;
class TdmCResMonitor;

// "Central Reservation Monitor": the sites with offers to watch on the left, the focused site's
// offered bookings on the right; refreshed every minute.
class TfrmCResMonitor : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    static constexpr int RefreshInterval = 60000;
    static constexpr int SiteKeyDelay = 1000;
    static constexpr int SecondClickWindow = 300;

    TfrmCResMonitor(TdmCResMonitor* AOwner, const QString& ASiteID, QWidget* AParent = nullptr);
    ~TfrmCResMonitor() override;

    // The sites again, then the focused site's bookings; an error is shown.
    void RefreshMonitor();
    void LoadFocusedSiteBookings();
    QString FocusedSite() const;
    QStringList SelectedBookings() const;
    // A click on a booking: the second click on the same booking within 300 ms opens it.
    void BookingClicked(int ARecord);
    void Reassign();
    void View();
    void RejectReason();
    // The count cell colour: red for rejected or timed-out offers, green for pending ones.
    static TColor CountColour(const QString& AField, int ACount);

    // How long since the last booking click; the tests set the clock.
    std::function<qint64()> TickCount;

    TDataGrid *grdSites, *grdBookings;
    QCheckBox* cbShowPending;
    TQuorvelButton *btnView, *btnReassign, *btnRejectReason, *btnDone;
    QTimer *tmrRefresh, *tmrSiteKey;

private:
    // Both timers stop while a command runs; the refresh timer starts again after it.
    void Paused(const std::function<void()>& ACommand);

    TdmCResMonitor* m_owner;
    std::unique_ptr<TDataSource> m_sitesSource, m_bookingsSource;
    QString m_keySite;
    int m_lastClickRecord = -1;
    qint64 m_lastClickTick = 0;
    QElapsedTimer m_clock;
};

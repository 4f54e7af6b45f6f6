#pragma once

#include "Source/booking-screens/uCheckInWindow.h"

#include <QTimer>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class TCheckInItem;
class TDataGrid;
class TDataSource;
class TkbmMemTable;
class TframeCheckIn;

// "Check In New": the check-in sheet in a vertical grid, the distances, the comparison of the
// mobile inspections and a ribbon of actions.
class TfrmCheckInNew : public TCheckInWindow
{
    Q_OBJECT
public:
    TfrmCheckInNew(TCSBOOKING* ABooking, TCheckInItem* AItem, bool AStartMobileCheck, QWidget* AParent = nullptr);
    ~TfrmCheckInNew() override;

    static TfrmCheckInNew* CreateForBooking(TCSBOOKING* ABooking, TCheckInItem* AItem, bool AStartMobileCheck);
    // What showing does first: the times, the sheet in the frame, the distance and tracker
    // figures and the comparison.
    void Prepare();
    int ShowCheckIn();

    TframeCheckIn* Frame() const { return m_frame; }
    TCheckInItem* Item() const { return m_item; }
    // The distance figures from the item and the allowance.
    void RefreshDistances();
    // A pending recalculation: the item written back, saved, re-quoted.
    void RecalcIfPending();
    void ItemChanged();
    void LoadComparison();
    void MobileJobClicked();
    void UpdateActions() override;

    QLabel *lblDistanceDriven, *lblDistanceToCharge, *lblAllowance, *lblTrackerNotFitted, *lblTrackerDistance,
        *lblTrackerCurrent, *lblCompareNotAvailable;
    QLineEdit* edLitres;
    QGroupBox* gbCompare;
    // The portal's changes between the two inspections: "Orignal", "Current", "Description".
    TDataGrid* grdCompare;
    TDataSource* dsCompare;
    TkbmMemTable* Comparison() const { return m_comparison.get(); }
    QTimer timBookingActions;

protected:
    void WriteBack(bool ARecalc) override;
    void PendingRecalcBeforeFinalise() override { RecalcIfPending(); }
    void AfterReturn() override;
    bool ValidateItem() override;
    bool CloseSteps() override;
    void RefreshWindow() override;
    void FormShow() override;

private:
    // The module's after-recalculation slot while this window holds it.
    struct TDistanceRefresh
    {
        TfrmCheckInNew* Window;
        void operator()() const { Window->RefreshDistances(); }
    };
    TCheckInItem* m_item;
    TframeCheckIn* m_frame;
    TQuorvelButton* m_recalc = nullptr;
    int m_listenerId = 0;
    std::unique_ptr<TkbmMemTable> m_comparison;
};

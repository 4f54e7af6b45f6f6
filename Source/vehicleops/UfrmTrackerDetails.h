#pragma once

#include "Source/security/UfrmToolBarForm.h"

#include <memory>

class QAction;
class QTabWidget;
class TTracker;
class TframeTracker;

// "Tracker Details": one tab per tracking device the portal knows for a vehicle.
class TfrmTrackerDetails : public TfrmToolBarForm
{
    Q_OBJECT
public:
    explicit TfrmTrackerDetails(std::unique_ptr<TTracker> ATracker, QWidget* AParent = nullptr);
    ~TfrmTrackerDetails() override;

    // The modal result, or 0 with "No Tracker Information available" when the portal has none.
    int ShowDetails(const QString& ASiteId, const QString& ARegistrationNo);
    static int ShowTrackerDetails(const QString& ASiteId, const QString& ARegistrationNo);
    // The frames of the reply's trackers, in its order; false when the reply is no tracker list.
    bool LoadDetails(const QString& ABody);
    TframeTracker* ActiveFrame() const;

    QAction *acClose, *acViewLocation;
    QTabWidget* pcTrackers;

private:
    std::unique_ptr<TTracker> m_tracker;
};

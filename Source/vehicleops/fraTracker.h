#pragma once

#include <QWidget>

class QJsonObject;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TLayoutItem;
class TTracker;

// One tracking device of a vehicle as the portal reports it.
class TframeTracker : public QWidget
{
    Q_OBJECT
public:
    TframeTracker(TTracker* ATracker, const QString& AVehicleId, const QJsonObject& ADevice,
                  QWidget* AParent = nullptr);

    QString VehicleId() const { return m_vehicleId; }
    // The portal's tracker page of the frame's vehicle.
    void ViewLocation();
    // The short date and long time of an ISO 8601 text; empty for none, "null" or unreadable.
    static QString LastPingText(const QString& AText);

    QLineEdit *edTrackerId, *edTrackerName, *edLastPing, *edTrackerOdometer, *edDistanceAway;
    QPlainTextEdit* mmAddress;
    QPushButton* pbViewLocation;
    TLayoutItem* liTrackerName;

private:
    TTracker* m_tracker;
    QString m_vehicleId;
};

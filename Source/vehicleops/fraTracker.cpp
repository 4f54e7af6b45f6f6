/*
 * Shows one tracking device as a set of read-only fields with a button that opens the tracker
 * page. The constructor fills the fields from the device's JSON object, which is not kept; later
 * only the tracker and the vehicle id are needed. The tracker is not owned and must outlive the
 * frame.
 */
#include "Source/vehicleops/fraTracker.h"

#include "Common/qmUtils.h"
#include "Source/vehicleops/uTracker.h"
#include "ui/Dialogs.h"
#include "ui/LayoutGroups.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Accepts strings and numbers, since a value such as an id may come as either. A missing value, a
// JSON null or another type gives empty text.
QString Text(const QJsonObject& AObject, const char* AName)
{
    const QJsonValue value = AObject.value(QLatin1String(AName));
    return value.isString() ? value.toString() : value.isDouble() ? QString::number(value.toDouble()) : QString();
}

} // namespace

TframeTracker::TframeTracker(TTracker* ATracker, const QString& AVehicleId, const QJsonObject& ADevice,
                             QWidget* AParent)
    : QWidget(AParent), m_tracker(ATracker), m_vehicleId(AVehicleId)
{
    setObjectName(QStringLiteral("frameTracker"));
    auto* group = new TLayoutGroup(this);
    // Returns the edit and its layout item together, because the name field needs the item to hide
    // its caption along with the edit.
    const auto edit = [group](const char* AName, const QString& ACaption, const QString& AValue) {
        auto* e = new QLineEdit(AValue, group);
        e->setObjectName(QString::fromLatin1(AName));
        e->setReadOnly(true);
        return std::pair{e, group->AddItem(e, ACaption)};
    };
    const QString name = Text(ADevice, "trackerName");
    edTrackerId = edit("edTrackerId", QStringLiteral("Tracker Id"), Text(ADevice, "id")).first;
    auto named = edit("edTrackerName", QStringLiteral("Tracker Name"), name);
    edTrackerName = named.first;
    liTrackerName = named.second;
    // The reply may carry the word "null" as text, which would otherwise be shown as a name. An
    // empty name keeps its line.
    liTrackerName->SetVisible(name != QLatin1String("null"));
    edLastPing = edit("edLastPing", QStringLiteral("Last Ping"), LastPingText(Text(ADevice, "lastPingDateTime"))).first;
    // A missing odometer reads as 0.
    edTrackerOdometer = edit("edTrackerOdometer", QStringLiteral("Tracker Odometer"),
                             QString::number(ADevice.value(QLatin1String("trackerOdometer")).toInt()))
                            .first;
    edDistanceAway =
        edit("edDistanceAway", QStringLiteral("Distance Away"), Text(ADevice, "distanceAwayDisplay")).first;
    mmAddress = new QPlainTextEdit(Text(ADevice, "lastPositionDisplay"), group);
    mmAddress->setObjectName(QStringLiteral("mmAddress"));
    mmAddress->setReadOnly(true);
    mmAddress->setMaximumHeight(70);
    group->AddItem(mmAddress, QStringLiteral("Address"));
    pbViewLocation = new QPushButton(QStringLiteral("View Location"), this);
    pbViewLocation->setObjectName(QStringLiteral("pbViewLocation"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(pbViewLocation, 0, Qt::AlignRight);
    layout->addStretch();
    // The error is shown here, as an exception must not pass through Qt's signal handling.
    connect(pbViewLocation, &QPushButton::clicked, this, [this] {
        try {
            ViewLocation();
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, {mbOK});
        }
    });
}

// Goes by the vehicle and not the device, so the tabs of one vehicle lead to the same page. Errors
// are left to the caller to show.
void TframeTracker::ViewLocation()
{
    m_tracker->ViewTracker(m_vehicleId);
}

// An unreadable time gives empty text instead of an exception, so one bad value does not stop the
// frame from being built.
QString TframeTracker::LastPingText(const QString& AText)
{
    const QString text = AText.trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return QString();
    try {
        const TDateTime at = ISO8601ToDateTime(text);
        return DateToStr(at) + u' ' + TimeToStr(at);
    } catch (const Exception&) {
        return QString();
    }
}

/*
 * Shows the tracking devices of a vehicle in a modal window, one tab for each entry of the reply.
 * The static entry point makes the tracker and the window, the tracker fetches the details as JSON
 * text, LoadDetails turns that text into tabs, and the window then runs. The window owns the
 * tracker while the tabs hold a plain pointer to it, so the tabs must not outlive it.
 */
#include "Source/vehicleops/UfrmTrackerDetails.h"

#include "Source/vehicleops/fraTracker.h"
#include "Source/vehicleops/uTracker.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "ui/Bars.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TfrmTrackerDetails::TfrmTrackerDetails(std::unique_ptr<TTracker> ATracker, QWidget* AParent)
    : TfrmToolBarForm(AParent), m_tracker(std::move(ATracker))
{
    setObjectName(QStringLiteral("frmTrackerDetails"));
    SetCaption(QStringLiteral("Tracker Details"));
    acClose = new QAction(QStringLiteral("Close"), this);
    acClose->setObjectName(QStringLiteral("acClose"));
    acViewLocation = new QAction(QStringLiteral("View Location"), this);
    acViewLocation->setObjectName(QStringLiteral("acViewLocation"));
    // A button's name swaps the "ac" of its action for "btn": "acClose" gives "btnClose".
    for (QAction* a : {acClose, acViewLocation})
        ToolBar1->AddToolButton(a)->setObjectName(QStringLiteral("btn") + a->objectName().mid(2));
    connect(acClose, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    // Acts on the tab in front and does nothing when there is none. The exception is caught here
    // because Qt does not support one leaving a slot.
    connect(acViewLocation, &QAction::triggered, this, [this] {
        if (TframeTracker* frame = ActiveFrame()) {
            try {
                frame->ViewLocation();
            } catch (const Exception& e) {
                MessageDlg(e.Message(), mtError, {mbOK});
            }
        }
    });
    pcTrackers = new QTabWidget(this);
    pcTrackers->setObjectName(QStringLiteral("pcTrackers"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 60, 9, 9);
    layout->addWidget(pcTrackers);
    resize(440, 380);
}

// Members are released right after this body, but Qt deletes child widgets later, in the base
// destructor. Without the explicit delete the tabs would still exist after m_tracker is gone.
TfrmTrackerDetails::~TfrmTrackerDetails()
{
    // The frames point at the tracker: they go first.
    delete pcTrackers;
}

bool TfrmTrackerDetails::LoadDetails(const QString& ABody)
{
    const QJsonDocument document = QJsonDocument::fromJson(ABody.toUtf8());
    const QJsonValue trackers = document.object().value(QLatin1String("trackers"));
    // The shape is checked before a tab is made, so a refused reply leaves the window as it was.
    // An empty list is accepted.
    if (!document.isObject() || !trackers.isArray())
        return false;
    const QString vehicleId = document.object().value(QLatin1String("vehicleId")).toString();
    for (const QJsonValue& device : trackers.toArray()) {
        const QJsonObject object = device.toObject();
        auto* frame = new TframeTracker(m_tracker.get(), vehicleId, object);
        pcTrackers->addTab(frame, object.value(QLatin1String("trackerName")).toString());
    }
    // A single device needs no tab bar to choose from.
    pcTrackers->tabBar()->setVisible(pcTrackers->count() != 1);
    return true;
}

TframeTracker* TfrmTrackerDetails::ActiveFrame() const
{
    return qobject_cast<TframeTracker*>(pcTrackers->currentWidget());
}

int TfrmTrackerDetails::ShowDetails(const QString& ASiteId, const QString& ARegistrationNo)
{
    const QString body = m_tracker->GetVehicleTrackerDetails(ARegistrationNo, ASiteId);
    // A blank reply means no data and is answered with 0; text that is not blank but not a tracker
    // list raises an exception instead.
    if (body.trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("No Tracker Information available"), mtWarning, {mbOK});
        return 0;
    }
    // An error text of the portal, or no tracker list, is said as it came.
    if (!LoadDetails(body))
        throw EWEXMobile(QStringLiteral("The portal's tracker information could not be read: ") + body.left(200));
    return ShowModal();
}

int TfrmTrackerDetails::ShowTrackerDetails(const QString& ASiteId, const QString& ARegistrationNo)
{
    TfrmTrackerDetails window(std::make_unique<TTracker>());
    return window.ShowDetails(ASiteId, ARegistrationNo);
}

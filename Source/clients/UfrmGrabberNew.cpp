/*
 * Shows a live camera, takes one still from it and lets the user drag out a part, which goes on
 * the clipboard as soon as the mouse is released. Choosing a camera fills its formats, and a
 * format that matches the stored one starts the preview at once. The form tracks a running preview
 * through its buttons and lists: Start and Stop switch them, and BackToCamera reads Stop's enabled
 * state. Save stores the camera and format, while Cancel undoes the clipboard change.
 */
#include "UfrmGrabberNew.h"

#include "uCapturePhoto.h"
#include "uCaptureSource.h"
#include "uCameraPreview.h"
#include "uShowErrors.h"

#include "Common/qmUtils.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "ui/Dialogs.h"

#include <QClipboard>
#include <QMimeData>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QScopeGuard>
#include <QVBoxLayout>

TfrmGrabberNew::~TfrmGrabberNew() = default;

TfrmGrabberNew::TfrmGrabberNew(QWidget* AParent) : TfrmBaseFormClass(AParent)
{
    // The clipboard owns this object and may drop it when its content changes, so each format's
    // bytes are copied before a grab can overwrite them.
    if (const QMimeData* held = QGuiApplication::clipboard()->mimeData()) {
        m_clipboardBefore = std::make_unique<QMimeData>();
        for (const QString& format : held->formats())
            m_clipboardBefore->setData(format, held->data(format));
    }
    setObjectName(QStringLiteral("frmGrabberNew"));
    SetCaption(QStringLiteral("Grabber New"));
    lbDevices = new QListWidget(this);
    lbDevices->setObjectName(QStringLiteral("lbDevices"));
    lbDevices->addItems(TCaptureSources::Cameras()->DeviceNames());
    lbFormats = new QListWidget(this);
    lbFormats->setObjectName(QStringLiteral("lbFormats"));
    btnStart = new QPushButton(QStringLiteral("Start"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStop = new QPushButton(QStringLiteral("Stop"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnGrab = new QPushButton(QStringLiteral("Grab"), this);
    btnGrab->setObjectName(QStringLiteral("btnGrab"));
    btnBack = new QPushButton(QStringLiteral("Back to Camera"), this);
    btnBack->setObjectName(QStringLiteral("btnBackToCamera"));
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Start waits for a format, or for a camera that lists none; Stop and Grab wait for Start;
    // Save waits for a cut on the clipboard.
    btnStart->setEnabled(false);
    btnStop->setEnabled(false);
    btnGrab->setEnabled(false);
    btnSave->setEnabled(false);
    imgPhoto = new TCapturePhoto(QSize(VideoWidth, VideoHeight), this);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));

    pcPages = new QStackedWidget(this);
    tsCamera = new QWidget(pcPages);
    auto* camera = new QHBoxLayout(tsCamera);
    auto* lists = new QVBoxLayout;
    lists->addWidget(new QLabel(QStringLiteral("Camera"), tsCamera));
    lists->addWidget(lbDevices);
    lists->addWidget(new QLabel(QStringLiteral("Format"), tsCamera));
    lists->addWidget(lbFormats);
    auto* cameraButtons = new QVBoxLayout;
    cameraButtons->addWidget(btnStart);
    cameraButtons->addWidget(btnStop);
    cameraButtons->addWidget(btnGrab);
    cameraButtons->addStretch();
    pnlPreview = new TCameraPreview(QSize(VideoWidth, VideoHeight), tsCamera);
    camera->addLayout(lists, 1);
    camera->addWidget(pnlPreview);
    camera->addLayout(cameraButtons);
    tsPicture = new QWidget(pcPages);
    auto* picture = new QHBoxLayout(tsPicture);
    picture->addWidget(imgPhoto);
    auto* pictureButtons = new QVBoxLayout;
    pictureButtons->addWidget(btnBack);
    pictureButtons->addStretch();
    picture->addLayout(pictureButtons);
    pcPages->addWidget(tsCamera);
    pcPages->addWidget(tsPicture);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcPages);
    layout->addLayout(buttons);

    connect(lbDevices, &QListWidget::currentRowChanged, this,
            [this](int ARow) { RunShowingErrors([&] { ChooseDevice(ARow); }); });
    // The lists are disabled while the preview runs, so a format change made then cannot enable
    // Start.
    connect(lbFormats, &QListWidget::currentRowChanged, this,
            [this](int ARow) { btnStart->setEnabled(ARow >= 0 && lbDevices->isEnabled()); });
    connect(btnStart, &QPushButton::clicked, this, &TfrmGrabberNew::Start);
    connect(btnStop, &QPushButton::clicked, this, &TfrmGrabberNew::Stop);
    connect(btnGrab, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { Grab(); }); });
    connect(btnBack, &QPushButton::clicked, this, &TfrmGrabberNew::BackToCamera);
    connect(btnSave, &QPushButton::clicked, this, &TfrmGrabberNew::SaveSelection);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmGrabberNew::CancelGrab);
    connect(imgPhoto, &TCapturePhoto::Pressed, this, &TfrmGrabberNew::Press);
    connect(imgPhoto, &TCapturePhoto::Moved, this, &TfrmGrabberNew::Move);
    connect(imgPhoto, &TCapturePhoto::Released, this, &TfrmGrabberNew::Release);
    // Comes last: selecting the stored camera fires the connections above and can start
    // pnlPreview.
    Prepare();
}

QString TfrmGrabberNew::Device() const
{
    return lbDevices->currentItem() ? lbDevices->currentItem()->text() : QString();
}

void TfrmGrabberNew::Prepare()
{
    TClientDetailsSettingsConfigGroup* settings = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup();
    const QList<QListWidgetItem*> devices =
        lbDevices->findItems(settings->GetClientDetailsNewGrabberWebcam(), Qt::MatchExactly);
    // A change of row runs ChooseDevice, so a stored camera can already be live when the window
    // appears. When it is not listed, no camera is chosen here.
    if (!devices.isEmpty())
        lbDevices->setCurrentItem(devices.first());
    pcPages->setCurrentWidget(tsCamera);
}

void TfrmGrabberNew::ChooseDevice(int ARow)
{
    // Clearing a list with a chosen format signals row -1, which turns Start off until the new
    // camera's formats are known.
    lbFormats->clear();
    if (ARow < 0)
        return;
    lbFormats->addItems(TCaptureSources::Cameras()->Formats(Device()));
    const QList<QListWidgetItem*> formats = lbFormats->findItems(
        QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientDetailsNewGrabberFormat(),
        Qt::MatchExactly);
    if (!formats.isEmpty()) {
        // Selected before Start, because Request reads the format from this list.
        lbFormats->setCurrentItem(formats.first());
        Start();
    } else if (lbFormats->count() == 0) {
        // A camera that names no formats takes its own.
        btnStart->setEnabled(true);
    }
}

void TfrmGrabberNew::Start()
{
    if (Device().isEmpty())
        return;
    // Locked until Stop, so that Request gives Grab and BackToCamera the same camera and format as
    // the preview.
    lbDevices->setEnabled(false);
    lbFormats->setEnabled(false);
    btnStart->setEnabled(false);
    btnStop->setEnabled(true);
    btnGrab->setEnabled(true);
    pnlPreview->Start(Request());
}

TCaptureRequest TfrmGrabberNew::Request() const
{
    return {Device(), lbFormats->currentItem() ? lbFormats->currentItem()->text() : QString(), false};
}

void TfrmGrabberNew::Stop()
{
    lbDevices->setEnabled(true);
    lbFormats->setEnabled(true);
    btnStart->setEnabled(true);
    btnStop->setEnabled(false);
    btnGrab->setEnabled(false);
    pnlPreview->Stop();
}

void TfrmGrabberNew::Grab()
{
    // The camera is let go for the still picture; its live picture comes back with "Back to Camera",
    // or at once when no picture came.
    pnlPreview->Stop();
    // Runs on every exit until dismissed, so an exception from Capture also brings the preview
    // back.
    auto restart = qScopeGuard([this] { pnlPreview->Start(Request()); });
    const QImage frame = TCaptureSources::Cameras()->Capture(Request());
    if (frame.isNull())
        return;
    restart.dismiss();
    // Fits the frame inside 320 by 240 without stretching: 1280 by 720 becomes 320 by 180. The
    // buttons stay as they were, so an enabled Stop still tells BackToCamera to restart the
    // preview.
    imgPhoto->SetPicture(frame.scaled(VideoWidth, VideoHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pcPages->setCurrentWidget(tsPicture);
}

void TfrmGrabberNew::Press(QPoint APoint)
{
    // A new press gives up the earlier selection. Save stays off until Release has a new cut, even
    // though the clipboard may still hold the earlier one.
    m_selection.Clear();
    imgPhoto->SetMark(QRect());
    btnSave->setEnabled(false);
    m_selection.Start(APoint);
}

void TfrmGrabberNew::Move(QPoint APoint)
{
    if (!m_selection.Selecting())
        return;
    m_selection.MoveTo(APoint, imgPhoto->size());
    imgPhoto->SetMark(m_selection.Rect());
}

void TfrmGrabberNew::Release(QPoint APoint)
{
    if (!m_selection.Selecting())
        return;
    // The last point is taken before Finish, since Move ignores points once selecting has ended.
    Move(APoint);
    m_selection.Finish();
    // A picture can be smaller than the 320 by 240 area, so the mark is cut to it: with 180 rows,
    // a mark over rows 150 to 209 keeps rows 150 to 179. An empty cut leaves the clipboard alone
    // and Save off.
    const QRect cut = m_selection.Rect().intersected(imgPhoto->Picture().rect());
    if (cut.isEmpty())
        return;
    PutPictureOnClipboard(imgPhoto->Picture().copy(cut).convertToFormat(QImage::Format_RGB888), 90);
    btnSave->setEnabled(true);
}

void TfrmGrabberNew::BackToCamera()
{
    m_selection.Clear();
    imgPhoto->SetMark(QRect());
    btnSave->setEnabled(false);
    pcPages->setCurrentWidget(tsCamera);
    // Grab stops the preview without touching this button, so it still tells whether the user had
    // the camera running.
    if (btnStop->isEnabled())
        pnlPreview->Start(Request());
}

void TfrmGrabberNew::SaveSelection()
{
    TClientDetailsSettingsConfigGroup* settings = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup();
    // The picture is already on the clipboard from Release, so only the choices for the next
    // Prepare are stored here.
    settings->SetClientDetailsNewGrabberWebcam(Device());
    settings->SetClientDetailsNewGrabberFormat(lbFormats->currentItem() ? lbFormats->currentItem()->text() : QString());
    SetModalResult(mrOk);
}

// The clipboard takes ownership of the data it is given, hence the release(). If nothing was held
// at opening, the clipboard is cleared instead.
void TfrmGrabberNew::CancelGrab()
{
    // The user's own clipboard comes back; a grab of this window leaves nothing behind.
    if (m_clipboardBefore && !m_clipboardBefore->formats().isEmpty())
        QGuiApplication::clipboard()->setMimeData(m_clipboardBefore.release());
    else
        QGuiApplication::clipboard()->clear();
    SetModalResult(mrCancel);
}

TModalResult ShowGrabberNew()
{
    // The result tells only how the form closed; after OK the caller finds the picture on the
    // clipboard.
    TfrmGrabberNew form;
    return DialogPresenter().ShowModalForm(form);
}

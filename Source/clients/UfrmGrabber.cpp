/*
 * Takes a still picture from the chosen camera and lets the user cut a part out of it with a
 * dragged box. The mode goes from idle to dragging on a press and to placed on the release; a new
 * picture or a save brings it back to idle. Saving is possible only outside idle, and puts the cut
 * on the clipboard before closing with OK. The camera choice is read from the ini file at the
 * start and written back on closing.
 */
#include "UfrmGrabber.h"

#include "uCapturePhoto.h"
#include "uCaptureSource.h"
#include "uCameraPreview.h"
#include "uShowErrors.h"

#include "Common/GlobConfig.h"
#include "Common/qmUtils.h"
#include "ui/Dialogs.h"
#include "vcl/IniFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// The constructor reads this entry and done writes it, so both must go on using the same section
// and key.
const QString Section = QStringLiteral("AppSvr");
const QString DriverKey = QStringLiteral("WebCamDriver");

} // namespace

TfrmGrabber::TfrmGrabber(const QString& AIniFileName, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_iniFileName(AIniFileName), m_box(QSize(PhotoWidth, PhotoHeight))
{
    setObjectName(QStringLiteral("frmGrabber"));
    SetCaption(QStringLiteral("Grabber"));
    lbDrivers = new QListWidget(this);
    lbDrivers->setObjectName(QStringLiteral("lbDrivers"));
    const QStringList devices = TCaptureSources::Cameras()->DeviceNames();
    QStringList items;
    // Gives texts such as "0 - Front Cam". DeviceName and PickDriver split at the first " - ", so
    // the separator must stay the same in all three places.
    for (int i = 0; i < devices.size(); ++i)
        items << QStringLiteral("%1 - %2").arg(i).arg(devices[i]);
    lbDrivers->addItems(items);
    const QString stored =
        m_iniFileName.isEmpty() ? QString() : OpenIniFile(m_iniFileName)->ReadString(Section, DriverKey, QString());
    lbDrivers->setCurrentRow(PickDriver(items, stored));
    imgPhoto = new TCapturePhoto(QSize(PhotoWidth, PhotoHeight), this);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    btnGrab = new QPushButton(QStringLiteral("Grab"), this);
    btnGrab->setObjectName(QStringLiteral("btnGrab"));
    btnGrab->setEnabled(!items.isEmpty());
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnGrab, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { Grab(); }); });
    connect(btnSave, &QPushButton::clicked, this, &TfrmGrabber::SavePhoto);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(imgPhoto, &TCapturePhoto::Pressed, this, &TfrmGrabber::Press);
    connect(imgPhoto, &TCapturePhoto::Moved, this, &TfrmGrabber::Move);
    connect(imgPhoto, &TCapturePhoto::Released, this, &TfrmGrabber::Release);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnGrab);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    pnlPreview = new TCameraPreview(QSize(PhotoWidth, PhotoHeight), this);
    auto* photo = new QHBoxLayout;
    photo->addWidget(pnlPreview);
    photo->addWidget(imgPhoto);
    photo->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbDrivers);
    layout->addLayout(photo);
    SetMode(gmIdle);
    // Connected only after the row was picked, so that choice does not start the preview by
    // itself; the call below starts it once, when the panel exists.
    connect(lbDrivers, &QListWidget::currentRowChanged, this, [this] { StartPreview(); });
    StartPreview();
}

// Takes everything after the first separator, so "1 - Cam - Rear" gives "Cam - Rear". With no row
// chosen the result is empty.
QString TfrmGrabber::DeviceName() const
{
    return DriverName().section(QStringLiteral(" - "), 1);
}

void TfrmGrabber::StartPreview()
{
    pnlPreview->Start({DeviceName(), QString(), false});
}

QString TfrmGrabber::DefaultIniFileName()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quorvel.ini"));
}

// Only the name is compared, so a camera is found again when its number has changed: with "0 - Cam
// A" and "1 - Cam B" listed, a stored "0 - Cam B" gives row 1. The loop does not stop at a match,
// so the last one wins.
int TfrmGrabber::PickDriver(const QStringList& AItems, const QString& AStored)
{
    int picked = AItems.isEmpty() ? -1 : 0;
    if (AStored.isEmpty())
        return picked;
    for (int i = 0; i < AItems.size(); ++i) {
        // The list text after its "n - " index is the driver's own text.
        const QString driver = AItems[i].section(QStringLiteral(" - "), 1);
        if (!driver.isEmpty() && AStored.contains(driver))
            picked = i;
    }
    return picked;
}

QString TfrmGrabber::DriverName() const
{
    const int row = lbDrivers->currentRow();
    return row < 0 ? QString() : lbDrivers->item(row)->text();
}

void TfrmGrabber::Grab()
{
    const QString item = DriverName();
    if (item.isEmpty())
        return;
    // The camera is let go for the still picture and shows its live picture again after it.
    pnlPreview->Stop();
    // The guard restarts the preview on every way out, including an empty frame or an exception
    // from the capture.
    const auto restart = qScopeGuard([this] { StartPreview(); });
    const QImage frame = TCaptureSources::Cameras()->Capture({DeviceName(), QString(), false});
    if (frame.isNull())
        return;
    // Keeps the proportions, so the picture may be smaller than the photo area: a 640 x 480 frame
    // becomes 245 wide and about 183 high.
    imgPhoto->SetPicture(frame.scaled(PhotoWidth, PhotoHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    SetMode(gmIdle);
}

void TfrmGrabber::SetMode(TMode AMode)
{
    m_mode = AMode;
    if (m_mode == gmIdle) {
        m_box.Reset();
        imgPhoto->SetMark(QRect());
    }
    btnSave->setEnabled(m_mode != gmIdle);
}

// A press after the box was placed starts a new drag. The mode changes first because Move does
// nothing outside a drag; the box then goes to the pressed point, so a plain click is enough to
// place it.
void TfrmGrabber::Press(QPoint APoint)
{
    if (m_mode == gmDragging || imgPhoto->Picture().isNull())
        return;
    SetMode(gmDragging);
    Move(APoint);
}

void TfrmGrabber::Move(QPoint APoint)
{
    if (m_mode == gmDragging && m_box.MoveTo(APoint.x(), APoint.y()))
        imgPhoto->SetMark(m_box.Rect());
}

// The release point is applied while still dragging, since Move would ignore it once the mode is
// placed.
void TfrmGrabber::Release(QPoint APoint)
{
    if (m_mode != gmDragging)
        return;
    Move(APoint);
    SetMode(gmPlaced);
}

// The cut must be taken before the mode goes back to idle, which resets the box. It keeps the
// box's full size even where the box reaches past the picture.
void TfrmGrabber::SavePhoto()
{
    if (m_mode == gmIdle)
        return;
    const QImage cut = imgPhoto->Picture().copy(m_box.Rect()).convertToFormat(QImage::Format_RGB32);
    imgPhoto->SetPicture(cut);
    PutPictureOnClipboard(cut, 70);
    SetMode(gmIdle);
    SetModalResult(mrOk);
}

// AResult is not looked at, so the camera choice is kept after Cancel too. The whole list text is
// stored with its number, which PickDriver allows for.
void TfrmGrabber::done(int AResult)
{
    const QString driver = DriverName();
    if (!driver.isEmpty() && !m_iniFileName.isEmpty()) {
        std::unique_ptr<TIniFile> ini = OpenIniFile(m_iniFileName);
        ini->WriteString(Section, DriverKey, driver);
        ini->UpdateFile();
    }
    TfrmBaseFormClass::done(AResult);
}

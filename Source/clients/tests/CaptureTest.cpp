#include "ClientTestSupport.h"
#include "ImageFileCapture.h"

#include "Source/clients/uDragBox.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Source/clients/UfrmGrabber.h"
#include "Source/clients/UfrmGrabberNew.h"
#include "Source/clients/UfrmScanner.h"
#include "Source/clients/uCameraPreview.h"
#include "Source/clients/uCapturePhoto.h"
#include "middleware/mwClientQuery.h"
#include "vcl/IniFiles.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

TEST(CaptureTest, TheCropBoxStaysWholeInsideThePhotoAtEveryEdge)
{
    const QSize photo(245, 220);
    TDragBox box(photo);
    EXPECT_EQ(box.Centre(), QPoint(-1, -1));
    const struct
    {
        QPoint Pressed;
        QPoint Centre;
    } cases[] = {
        {{0, 0}, {65, 73}},     {{245, 220}, {180, 147}}, {{-40, 500}, {65, 147}},
        {{300, -3}, {180, 73}}, {{120, 100}, {120, 100}},
    };
    for (const auto& c : cases) {
        box.MoveTo(c.Pressed.x(), c.Pressed.y());
        EXPECT_EQ(box.Centre(), c.Centre) << c.Pressed.x() << "," << c.Pressed.y();
        EXPECT_TRUE(QRect(QPoint(0, 0), photo).contains(box.Rect())) << c.Pressed.x() << "," << c.Pressed.y();
        EXPECT_EQ(box.Rect().size(), QSize(130, 146));
    }
    // A press that clamps to the same centre needs no redraw.
    EXPECT_FALSE(box.MoveTo(120, 100));
    box.Reset();
    EXPECT_EQ(box.Rect(), QRect(QPoint(-1, -1), QPoint(-1, -1)));
}

TEST(CaptureTest, ASelectionDrawnRightToLeftIsNormalisedAtTwelveToEleven)
{
    const QSize video(320, 240);
    const struct
    {
        QPoint Start;
        QPoint Mouse;
        QRect Selected;
    } cases[] = {
        {{100, 10}, {45, 50}, QRect(45, 10, 55, 60)},
        {{45, 10}, {100, 200}, QRect(45, 10, 55, 60)},
        {{50, 20}, {72, 20}, QRect(50, 20, 22, 24)},
    };
    for (const auto& c : cases) {
        TGrabberSelection selection;
        selection.Start(c.Start);
        selection.MoveTo(c.Mouse, video);
        EXPECT_EQ(selection.Rect(), c.Selected) << c.Mouse.x();
        EXPECT_LT(selection.Rect().left(), selection.Rect().right());
        EXPECT_LT(selection.Rect().top(), selection.Rect().bottom());
    }
    // Outside the video the selection stays as it was.
    TGrabberSelection selection;
    selection.Start({10, 10});
    selection.MoveTo({21, 10}, video);
    selection.MoveTo({400, 10}, video);
    EXPECT_EQ(selection.Rect(), QRect(10, 10, 11, 12));
}

// The capture windows over devices that are image files.
class CaptureWindowsTest : public ClientFixture
{
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        QuorvelAppClientConfigManager();
        GradientPicture(245, 220).save(m_dir.filePath(QStringLiteral("front.png")));
        GradientPicture(320, 240).save(m_dir.filePath(QStringLiteral("wide.png")));
        m_cameras.Files = {{QStringLiteral("Desk Cam 1.0"), m_dir.filePath(QStringLiteral("front.png"))},
                           {QStringLiteral("Wide Cam 2.1"), m_dir.filePath(QStringLiteral("wide.png"))}};
        m_scanners.Files = {{QStringLiteral("Acme Flatbed"), m_dir.filePath(QStringLiteral("front.png"))},
                            {QStringLiteral("Zeta Feeder"), m_dir.filePath(QStringLiteral("wide.png"))}};
        TCaptureSources::SetCameras(&m_cameras);
        TCaptureSources::SetScanners(&m_scanners);
        QGuiApplication::clipboard()->clear();
    }
    void TearDown() override
    {
        TCaptureSources::SetCameras(nullptr);
        TCaptureSources::SetScanners(nullptr);
        ClientFixture::TearDown();
    }

    static QImage ClipboardPicture()
    {
        return qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData());
    }
    static QByteArray ClipboardJpeg()
    {
        return QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("image/jpeg"));
    }

    TImageFileCapture m_cameras;
    TImageFileCapture m_scanners;
};

TEST(CaptureTest, TheGrabberSelectsTheLastDriverNamedInTheStoredTextElseTheFirst)
{
    const QStringList items = {QStringLiteral("0 - Desk Cam 1.0"), QStringLiteral("1 - Wide Cam 2.1"),
                               QStringLiteral("2 - Desk Cam 1.0")};
    const struct
    {
        const char* Stored;
        int Picked;
    } cases[] = {{"", 0}, {"1 - Wide Cam 2.1", 1}, {"0 - Desk Cam 1.0", 2}, {"7 - Other Cam", 0}, {"Wide Cam 2", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TfrmGrabber::PickDriver(items, QString::fromLatin1(c.Stored)), c.Picked) << c.Stored;
    EXPECT_EQ(TfrmGrabber::PickDriver({}, QStringLiteral("1 - Wide Cam 2.1")), -1);
}

TEST_F(CaptureWindowsTest, TheGrabberCutsTheBoxWhereItWasDroppedAndPutsItOnTheClipboard)
{
    const QString ini = m_dir.filePath(QStringLiteral("quorvel.ini"));
    {
        TIniFile file(ini);
        file.WriteString(QStringLiteral("AppSvr"), QStringLiteral("WebCamDriver"), QStringLiteral("0 - Desk Cam 1.0"));
        file.UpdateFile();
    }
    TfrmGrabber form(ini);
    ASSERT_EQ(form.lbDrivers->count(), 2);
    EXPECT_EQ(form.lbDrivers->currentItem()->text(), QStringLiteral("0 - Desk Cam 1.0"));
    EXPECT_FALSE(form.btnSave->isEnabled());
    // Without a photo a press starts nothing.
    form.Press({10, 10});
    EXPECT_EQ(form.Mode(), TfrmGrabber::gmIdle);
    form.Grab();
    ASSERT_EQ(m_cameras.Requests.size(), 1);
    EXPECT_EQ(m_cameras.Requests[0].Device, QStringLiteral("Desk Cam 1.0"));
    form.Press({0, 0});
    EXPECT_EQ(form.Mode(), TfrmGrabber::gmDragging);
    EXPECT_TRUE(form.btnSave->isEnabled());
    form.Move({400, 400});
    form.Release({240, 215});
    EXPECT_EQ(form.Mode(), TfrmGrabber::gmPlaced);
    EXPECT_EQ(form.CropRect(), QRect(115, 74, 130, 146));
    form.SavePhoto();
    EXPECT_EQ(form.ModalResult(), mrOk);
    const QImage cut = ClipboardPicture();
    ASSERT_EQ(cut.size(), QSize(130, 146));
    EXPECT_EQ(cut.pixel(0, 0), qRgb(115, 74, 128));
    EXPECT_EQ(cut.pixel(129, 145), qRgb(244, 219, 128));
    EXPECT_EQ(QImage::fromData(ClipboardJpeg()).size(), QSize(130, 146));
    EXPECT_EQ(form.Mode(), TfrmGrabber::gmIdle);
}

TEST_F(CaptureWindowsTest, GrabberNewStartsTheStoredCameraAndCopiesANormalisedSelection)
{
    TClientDetailsSettingsConfigGroup* settings = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup();
    m_cameras.FormatList = {QStringLiteral("640 x 480, 30 fps"), QStringLiteral("320 x 240, 15 fps")};
    {
        // A stored camera that is not connected starts nothing.
        settings->SetClientDetailsNewGrabberWebcam(QStringLiteral("Gone Cam"));
        TfrmGrabberNew form;
        EXPECT_EQ(form.lbDevices->currentRow(), -1);
        EXPECT_FALSE(form.btnGrab->isEnabled());
    }
    settings->SetClientDetailsNewGrabberWebcam(QStringLiteral("Wide Cam 2.1"));
    settings->SetClientDetailsNewGrabberFormat(QStringLiteral("320 x 240, 15 fps"));
    TfrmGrabberNew form;
    EXPECT_EQ(form.lbDevices->currentItem()->text(), QStringLiteral("Wide Cam 2.1"));
    EXPECT_TRUE(form.btnGrab->isEnabled());
    EXPECT_FALSE(form.lbDevices->isEnabled());
    EXPECT_EQ(form.pcPages->currentWidget(), form.tsCamera);
    form.Grab();
    ASSERT_EQ(m_cameras.Requests.size(), 1);
    EXPECT_EQ(m_cameras.Requests[0].Format, QStringLiteral("320 x 240, 15 fps"));
    EXPECT_EQ(form.pcPages->currentWidget(), form.tsPicture);
    form.Press({100, 10});
    EXPECT_FALSE(form.btnSave->isEnabled());
    form.Move({45, 50});
    form.Release({45, 50});
    EXPECT_EQ(form.Selection(), QRect(45, 10, 55, 60));
    const QImage cut = ClipboardPicture();
    ASSERT_EQ(cut.size(), QSize(55, 60));
    EXPECT_EQ(QColor(cut.pixel(0, 0)), QColor(qRgb(45, 10, 128)));
    EXPECT_FALSE(ClipboardJpeg().isEmpty());
    EXPECT_TRUE(form.btnSave->isEnabled());
    form.Stop();
    form.lbFormats->setCurrentRow(0);
    form.SaveSelection();
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(settings->GetClientDetailsNewGrabberWebcam(), QStringLiteral("Wide Cam 2.1"));
    EXPECT_EQ(settings->GetClientDetailsNewGrabberFormat(), QStringLiteral("640 x 480, 30 fps"));

    QGuiApplication::clipboard()->clear();
    TfrmGrabberNew cancelled;
    cancelled.CancelGrab();
    EXPECT_EQ(cancelled.ModalResult(), mrCancel);
    const QMimeData* left = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!left || !left->hasImage());

    // Cancel gives back what the user had on the clipboard, also after a grab.
    QGuiApplication::clipboard()->setText(QStringLiteral("a booking reference"));
    TfrmGrabberNew grabbed;
    grabbed.Grab();
    grabbed.Press({100, 10});
    grabbed.Move({45, 50});
    grabbed.Release({45, 50});
    ASSERT_FALSE(ClipboardJpeg().isEmpty());
    grabbed.CancelGrab();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a booking reference"));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasImage());
}

TEST_F(CaptureWindowsTest, TheScannerSavesThePageUnderANewNameInTheScansFolder)
{
    const QString scans = m_dir.filePath(QStringLiteral("data/Scans"));
    QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->SetPreferredScanner(QStringLiteral("Zeta Feeder"));
    {
        // OK without a page gives no file.
        TfrmScanner form(scans);
        form.RefreshScanners();
        EXPECT_EQ(form.cbScanners->currentText(), QStringLiteral("Zeta Feeder"));
        form.Accept();
        EXPECT_EQ(form.ModalResult(), mrOk);
        EXPECT_TRUE(form.FileName().isEmpty());
    }
    TfrmScanner form(scans);
    form.RefreshScanners();
    form.cbScanners->setCurrentText(QStringLiteral("Acme Flatbed"));
    form.Scan(false);
    EXPECT_EQ(QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->GetPreferredScanner(),
              QStringLiteral("Acme Flatbed"));
    EXPECT_EQ(form.Page().size(), QSize(245, 220));
    form.Accept();
    const QFileInfo saved(form.FileName());
    EXPECT_EQ(saved.absolutePath(), QDir(scans).absolutePath());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.jpg$"))
            .match(saved.fileName())
            .hasMatch())
        << saved.fileName().toStdString();
    EXPECT_EQ(QImage(form.FileName()).size(), QSize(245, 220));
}

TEST_F(CaptureWindowsTest, WithoutScanningTheScannerSaysTwainIsNotInstalled)
{
    m_scanners.Usable = false;
    TfrmScanner form(m_dir.filePath(QStringLiteral("Scans")));
    form.Scan(true);
    EXPECT_EQ(Messages(), QStringLiteral("Twain is not installed."));
    EXPECT_EQ(form.cbScanners->count(), 0);
    EXPECT_TRUE(m_scanners.Requests.isEmpty());
}

TEST_F(CaptureWindowsTest, ATakenPhotoBecomesTheClientsPhotoAndACancelledOneChangesNothing)
{
    auto dm = NewModule();
    dm->OpenClient(QStringLiteral("#C1001"));
    TDataSet* client = dm->qPersonalClient();
    const QByteArray before = client->FieldByName(QStringLiteral("Mug Shot"))->AsBytes();
    TModalResult answer = mrCancel;
    dm->ShowGrabber = [&] {
        PutPictureOnClipboard(GradientPicture(130, 146), 70);
        return answer;
    };
    EXPECT_FALSE(dm->TakePhoto(TdmClient::ckPrivate));
    EXPECT_EQ(client->FieldByName(QStringLiteral("Mug Shot"))->AsBytes(), before);
    answer = mrOk;
    EXPECT_TRUE(dm->TakePhoto(TdmClient::ckPrivate));
    EXPECT_EQ(QImage::fromData(client->FieldByName(QStringLiteral("Mug Shot"))->AsBytes()).size(), QSize(130, 146));
}

TEST_F(CaptureWindowsTest, TheLivePictureRunsWhileTheCameraIsStartedAndLetsTheCameraGoForAStill)
{
    TClientDetailsSettingsConfigGroup* settings = QuorvelConfigManager()->ClientDetailsSettingsConfigGroup();
    settings->SetClientDetailsNewGrabberWebcam(QStringLiteral("Wide Cam 2.1"));
    {
        // A source without live pictures, as on a machine without cameras: the windows say so
        // and still take pictures.
        TfrmGrabberNew form;
        form.Start();
        EXPECT_FALSE(form.pnlPreview->Running());
        EXPECT_FALSE(form.pnlPreview->lblNoPreview->isHidden());
        form.Grab();
        EXPECT_EQ(form.pcPages->currentWidget(), form.tsPicture);
    }
    m_cameras.Previews = true;
    m_cameras.Requests.clear();
    m_cameras.OpenAtCapture.clear();
    TfrmGrabberNew form;
    EXPECT_FALSE(form.pnlPreview->Running()) << "no live picture before Start";
    form.Start();
    EXPECT_TRUE(form.pnlPreview->Running());
    form.Grab();
    EXPECT_EQ(m_cameras.OpenAtCapture, QList<int>{0});
    EXPECT_FALSE(form.pnlPreview->Running()) << "the picture page shows the still";
    form.BackToCamera();
    EXPECT_TRUE(form.pnlPreview->Running());
    form.Stop();
    EXPECT_FALSE(form.pnlPreview->Running());
    form.BackToCamera();
    EXPECT_FALSE(form.pnlPreview->Running()) << "a stopped camera stays stopped";
    EXPECT_EQ(m_cameras.OpenLivePictures(), 0);

    // "Grabber" shows the chosen camera at once, and again after each still.
    const QString ini = m_dir.filePath(QStringLiteral("grabber.ini"));
    TfrmGrabber grabber(ini);
    EXPECT_TRUE(grabber.pnlPreview->Running());
    grabber.Grab();
    EXPECT_EQ(m_cameras.OpenAtCapture, (QList<int>{0, 0}));
    EXPECT_TRUE(grabber.pnlPreview->Running());
    EXPECT_EQ(m_cameras.OpenLivePictures(), 1);
}

#ifdef QUORVEL_HAVE_SANE
// The scanner library is loaded on first use and every call it needs binds.
TEST(CaptureTest, TheScannerLibraryLoadsOnFirstUse)
{
    EXPECT_TRUE(TCaptureSources::Scanners()->Available());
}
#endif

} // namespace

/*
 * Checks the picture helpers: bilinear and Lanczos resizing, loading JPEG files, thumbnails and
 * fitting into a box. Source pictures are painted in code, mostly as two flat halves, and passed
 * through real JPEG files in a temporary folder where loading is the subject. Sizes are compared
 * exactly, but colours that went through JPEG or Lanczos only within a tolerance, at points away
 * from the edge between the halves. Failure cases also check that the target keeps its earlier
 * picture.
 */
#include "Source/uimanagers/uQuorvelUIHelper.h"

#include "ui/JPEGImage.h"
#include "ui/Picture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A picture with a left half of one colour and a right half of another.
QImage TwoColours(int width, int height, QColor left = QColor(200, 40, 40), QColor right = QColor(30, 60, 220))
{
    // For an odd width the middle column belongs to the right half, as width / 2 rounds down.
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, x < width / 2 ? left : right);
    return image;
}

QString WriteJpeg(const QTemporaryDir& dir, const QString& name, const QImage& image)
{
    TJPEGImage jpeg;
    jpeg.Assign(image);
    const QString path = dir.filePath(name);
    jpeg.SaveToFile(path);
    return path;
}

// ASSERT needs a function returning void, and it leaves only this helper: a file that cannot be
// opened is reported, but the calling test runs on.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The tolerance applies to each channel by itself, so 0 demands an exact match.
bool Near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(PictureRoutines, BilinearResize)
{
    // Same size: a copy.
    QImage source = TwoColours(8, 4);
    // ResizeBilinear takes the wanted size from the target, which must therefore be allocated
    // before the call.
    QImage same(8, 4, QImage::Format_RGB888);
    TQuorvelUIHelper::ResizeBilinear(source, same);
    EXPECT_EQ(same, source);

    // The 16.16 arithmetic: 2 x 1 pixels of 0 and 255 to 3 x 1, in steps of MulDiv(1, 65536, 3)
    // = 21845: the right pixel weighs 0, 21845 (+0 below) and 43690 (+1 below), so 84 and 170 (255 x 21845 >> 16 and 255 x 43691 >> 16).
    QImage ramp(2, 1, QImage::Format_RGB888);
    // Black and white pixels make each result equal to the weight of the right pixel, scaled to
    // 255.
    ramp.setPixelColor(0, 0, QColor(0, 0, 0));
    ramp.setPixelColor(1, 0, QColor(255, 255, 255));
    QImage wider(3, 1, QImage::Format_RGB888);
    TQuorvelUIHelper::ResizeBilinear(ramp, wider);
    EXPECT_EQ(wider.pixelColor(0, 0).red(), 0);
    EXPECT_EQ(wider.pixelColor(1, 0).red(), 84);
    EXPECT_EQ(wider.pixelColor(2, 0).red(), 170);

    // A source one pixel wide or high is read inside its bounds.
    QImage column(1, 5, QImage::Format_RGB888);
    column.fill(QColor(10, 20, 30));
    QImage grown(4, 9, QImage::Format_RGB888);
    TQuorvelUIHelper::ResizeBilinear(column, grown);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_TRUE(Near(grown.pixelColor(x, y), QColor(10, 20, 30), 0)) << x << "," << y;

    // Made 24 bits per pixel first, whatever they were; an empty target stays empty.
    QImage argb(4, 4, QImage::Format_ARGB32);
    argb.fill(Qt::white);
    QImage small(2, 2, QImage::Format_ARGB32);
    TQuorvelUIHelper::ResizeBilinear(argb, small);
    // The source is converted in place as well, so a caller's picture can change its format
    // through this call.
    EXPECT_EQ(argb.format(), QImage::Format_RGB888);
    EXPECT_EQ(small.format(), QImage::Format_RGB888);
    EXPECT_EQ(small.pixelColor(1, 1), QColor(Qt::white));
    QImage empty;
    TQuorvelUIHelper::ResizeBilinear(argb, empty);
    EXPECT_TRUE(empty.isNull());
}

TEST(PictureRoutines, JpegFilesLoadOrFailCleanly)
{
    QTemporaryDir dir;
    // The trailing slash matters, because folder and file name are joined below without a
    // separator.
    const QString folder = dir.path() + QLatin1Char('/');
    WriteJpeg(dir, QStringLiteral("car.jpg"), TwoColours(64, 32));
    QImage bitmap;
    ASSERT_TRUE(TQuorvelUIHelper::LoadJpegFile(bitmap, folder, QStringLiteral("car.jpg")));
    EXPECT_EQ(bitmap.size(), QSize(64, 32));
    // Samples the middle of each half, x = 8 and x = 56 of 64. JPEG is lossy, so the colours are
    // only near.
    EXPECT_TRUE(Near(bitmap.pixelColor(8, 16), QColor(200, 40, 40), 12));
    EXPECT_TRUE(Near(bitmap.pixelColor(56, 16), QColor(30, 60, 220), 12));

    QFile whole(dir.filePath(QStringLiteral("car.jpg")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray data = whole.readAll();
    WriteBytes(dir.filePath(QStringLiteral("empty.jpg")), QByteArray());
    WriteBytes(dir.filePath(QStringLiteral("text.jpg")), QByteArray("this is not a picture"));
    // FF DA is the JPEG marker that starts the scan data. Cutting halfway through that data leaves
    // a valid header with part of the picture; cutting at the marker leaves no picture data at
    // all.
    const qsizetype scan = data.indexOf(QByteArray("\xFF\xDA"));
    ASSERT_GT(scan, 0);
    WriteBytes(dir.filePath(QStringLiteral("cut.jpg")), data.left(scan + (data.size() - scan) / 2));
    WriteBytes(dir.filePath(QStringLiteral("headless.jpg")), data.left(scan));

    const struct
    {
        const char* Name;
        const char* Reason;
    } failures[] = {
        {"", nullptr},
        {"missing.jpg", "Cannot open file"},
        {"empty.jpg", "The JPEG data is empty"},
        {"text.jpg", "Invalid JPEG data"},
        {"cut.jpg", "Premature end of JPEG file"},
        {"headless.jpg", "Invalid JPEG data"},
    };
    const QImage kept = TwoColours(3, 3);
    for (const auto& f : failures) {
        SCOPED_TRACE(f.Name);
        QImage target = kept;
        EXPECT_FALSE(TQuorvelUIHelper::LoadJpegFile(target, folder, QString::fromLatin1(f.Name)));
        EXPECT_EQ(target, kept) << "a failed load leaves the bitmap as it was";
        if (!f.Reason)
            continue;
        // LoadJpegFile answers only false, so the same file is loaded directly to see which error
        // lies behind it.
        TJPEGImage jpeg;
        try {
            jpeg.LoadFromFile(folder + QString::fromLatin1(f.Name));
            ADD_FAILURE() << "loads";
        } catch (const EJPEG& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(f.Reason))) << e.Message().toStdString();
        }
    }
}

TEST(PictureRoutines, ThumbnailsKeepTheAspectRatioUnderTheWidth)
{
    QTemporaryDir dir;
    const QString wide = WriteJpeg(dir, QStringLiteral("wide.jpg"), TwoColours(300, 200));
    const QString narrow = WriteJpeg(dir, QStringLiteral("narrow.jpg"), TwoColours(80, 60));

    TPicture picture;
    ASSERT_TRUE(TQuorvelUIHelper::LoadJpegThumbnail(picture, wide, 120));
    EXPECT_EQ(picture.GraphicKind(), gkBitmap);
    // 120 x 200 / 300 = 80, so the height follows the width's scale.
    EXPECT_EQ(picture.Image().size(), QSize(120, 80)) << "height MulDiv(120, 200, 300)";
    EXPECT_TRUE(Near(picture.Image().pixelColor(10, 40), QColor(200, 40, 40), 12));
    EXPECT_TRUE(Near(picture.Image().pixelColor(110, 40), QColor(30, 60, 220), 12));

    // The same picture object is reused, so the change of kind shows that the earlier bitmap was
    // replaced.
    ASSERT_TRUE(TQuorvelUIHelper::LoadJpegThumbnail(picture, narrow, 120));
    EXPECT_EQ(picture.GraphicKind(), gkJPEG) << "a narrower picture is taken as it is";
    EXPECT_EQ(picture.Image().size(), QSize(80, 60));

    EXPECT_FALSE(TQuorvelUIHelper::LoadJpegThumbnail(picture, dir.filePath(QStringLiteral("missing.jpg")), 120));
    EXPECT_EQ(picture.Image().size(), QSize(80, 60)) << "left unchanged";

    // From 80 x 60 the height becomes 60 x 40 / 80 = 30. The next call asks for 100, more than the
    // present 40, and changes nothing.
    TQuorvelUIHelper::ShrinkPictureToWidth(picture, 40);
    EXPECT_EQ(picture.Image().size(), QSize(40, 30));
    TQuorvelUIHelper::ShrinkPictureToWidth(picture, 100);
    EXPECT_EQ(picture.Image().size(), QSize(40, 30)) << "never enlarged";

    // A strip far wider than high keeps a row.
    TPicture strip;
    // 2 x 100 / 1000 is 0.2 and would round to no rows, so the height is held at 1.
    strip.AssignBitmap(TwoColours(1000, 2));
    TQuorvelUIHelper::ShrinkPictureToWidth(strip, 100);
    EXPECT_EQ(strip.Image().size(), QSize(100, 1));
}

TEST(PictureRoutines, FittingIntoABox)
{
    const struct
    {
        QSize Picture;
        QSize Box;
        QSize Result;
    } cases[] = {
        {{400, 200}, {100, 100}, {100, 50}}, {{200, 400}, {100, 100}, {50, 100}}, {{300, 300}, {100, 60}, {60, 60}},
        {{150, 90}, {100, 100}, {100, 60}},  {{50, 40}, {100, 100}, {50, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Picture.width() << "x" << c.Picture.height());
        // Starts as a JPEG each time, so the kind checked below shows a conversion even where the
        // size stays the same.
        TJPEGImage jpeg;
        jpeg.Assign(TwoColours(c.Picture.width(), c.Picture.height()));
        TPicture picture;
        picture.AssignJPEG(jpeg);
        TQuorvelUIHelper::FitPictureInBox(picture, c.Box.width(), c.Box.height());
        EXPECT_EQ(picture.Image().size(), c.Result);
        EXPECT_EQ(picture.GraphicKind(), gkBitmap) << "always a bitmap afterwards";
    }
}

TEST(PictureRoutines, LanczosResizeKeepsAspectWithinTheSize)
{
    // Both halves have the same grey, so filter weights that did not add up to one would show as a
    // shift in brightness.
    const QImage source = TwoColours(400, 300, QColor(90, 90, 90), QColor(90, 90, 90));
    const struct
    {
        int Width;
        bool KeepAspect;
        int Height;
        QSize Result;
    } cases[] = {
        {200, true, 200, {200, 150}},
        {200, true, 100, {133, 100}},
        {200, false, 100, {200, 100}},
        {800, true, 900, {800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Width << "x" << c.Height << (c.KeepAspect ? " keep" : ""));
        QImage target;
        TQuorvelUIHelper::ResizeLanczos(source, target, c.Width, c.KeepAspect, c.Height);
        EXPECT_EQ(target.size(), c.Result);
        EXPECT_LE(target.width(), c.Width);
        EXPECT_LE(target.height(), c.Height);
        EXPECT_TRUE(Near(target.pixelColor(target.width() / 2, target.height() / 2), QColor(90, 90, 90), 1))
            << "a flat picture stays flat";
    }
    // The two halves stay apart, with no ringing beyond the range of the picture near the edge.
    QImage halves;
    // The result is 100 x 75, so row 37 is the middle one and x = 5 and x = 95 lie far from the
    // edge at 50.
    TQuorvelUIHelper::ResizeLanczos(TwoColours(400, 300), halves, 100, true, 100);
    EXPECT_TRUE(Near(halves.pixelColor(5, 37), QColor(200, 40, 40), 3));
    EXPECT_TRUE(Near(halves.pixelColor(95, 37), QColor(30, 60, 220), 3));
    QImage none;
    // A null source gives a null target and raises no error.
    TQuorvelUIHelper::ResizeLanczos(QImage(), none, 100, true, 100);
    EXPECT_TRUE(none.isNull());
}

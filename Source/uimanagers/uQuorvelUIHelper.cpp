/*
 * Provides static routines for building grid columns and footers, exporting grids to files, and
 * loading and scaling pictures. The grid routines report a bad argument by null, -1 or no action,
 * while the export routines throw EQuorvelUIHelper. Both exports share one path that checks the
 * grid, names the file, writes it and then opens or announces it. The replaceable file opener is
 * the shared mutable state and is reached under a lock. JPEG loading turns load exceptions into a
 * log entry and a false result, and the shrinking routines share one fixed-point bilinear
 * resampler.
 */
#include "Source/uimanagers/uQuorvelUIHelper.h"

#include "Common/qmUtils.h"
#include "Common/quorvel.common.logging.h"
#include "ui/Dialogs.h"
#include "ui/JPEGImage.h"
#include "ui/Picture.h"
#include "ui/Resampler.h"
#include "vcl/Rounding.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QMutex>
#include <QPainter>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The properties classes a column may name, and the kind of column each gives.
struct TPropertiesClass
{
    const char* Name;
    TGridColumnKind Kind;
};

// AddGridColumn accepts only the names listed here and refuses others rather than falling back to
// text. A new entry needs plain Latin-1 characters, as the lookup reads the name that way.
const TPropertiesClass kPropertiesClasses[] = {
    {"TcxTextEditProperties", gckText},      {"TcxLabelProperties", gckText},
    {"TcxMaskEditProperties", gckText},      {"TcxMemoProperties", gckText},
    {"TcxBlobEditProperties", gckText},      {"TcxCurrencyEditProperties", gckText},
    {"TcxCalcEditProperties", gckText},      {"TcxSpinEditProperties", gckText},
    {"TcxSpinFloatEditProperties", gckText}, {"TcxDateEditProperties", gckText},
    {"TcxTimeEditProperties", gckText},      {"TcxComboBoxProperties", gckText},
    {"TcxImageComboBoxProperties", gckText}, {"TcxLookupComboBoxProperties", gckText},
    {"TcxButtonEditProperties", gckText},    {"TcxHyperLinkEditProperties", gckText},
    {"TcxCheckBoxProperties", gckCheckBox},
};

// Ignores case and returns a pointer into the static table, which stays valid for the whole run;
// null means the name is not listed.
const TPropertiesClass* FindPropertiesClass(const QString& name)
{
    for (const TPropertiesClass& p : kPropertiesClasses)
        if (name.compare(QLatin1String(p.Name), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// A function-local static is built on first use and only once, even when several threads arrive
// together, so the lock does not depend on the order in which globals are initialised.
QMutex& OpenerLock()
{
    static QMutex lock;
    return lock;
}

// Hands out a reference so that SetFileOpener can replace the stored function. Callers must hold
// OpenerLock while they read or write through it.
TQuorvelUIHelper::TFileOpener& Opener()
{
    static TQuorvelUIHelper::TFileOpener opener = [](const QString& fileName) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    };
    return opener;
}

void LogPictureFailure(const QString& path, const QString& reason)
{
    TQuorvelLogger::GetLogger()->Error(QStringLiteral("Cannot load the picture \"%1\": %2").arg(path, reason));
}

// Catches only exceptions derived from Exception; anything else passes through to the caller.
bool LoadJpeg(TJPEGImage& jpeg, const QString& path)
{
    try {
        jpeg.LoadFromFile(path);
        return true;
    } catch (const Exception& e) {
        LogPictureFailure(path, e.Message());
        return false;
    }
}

// The bilinear shrink to maxWidth, the height in proportion (at least one row).
QImage ShrunkToWidth(const QImage& image, int maxWidth)
{
    // ResizeBilinear may convert its source in place, so it gets a copy of the handle. QImage
    // shares the pixels until one side changes, which keeps this cheap.
    QImage source = image;
    // A 4000 x 3000 image shrunk to width 200 gets 200 * 3000 / 4000 = 150 rows; a 2000 x 3 image
    // shrunk to 100 would round to 0 and gets 1. Callers ensure that the image is wider than
    // maxWidth, so the divisor is not zero.
    const int height = std::max(1, MulDiv(maxWidth, source.height(), source.width()));
    QImage target(maxWidth, height, QImage::Format_RGB888);
    TQuorvelUIHelper::ResizeBilinear(source, target);
    return target;
}

} // namespace

// --- grid routines ------------------------------------------------------------------

TGridColumn* TQuorvelUIHelper::AddGridColumn(TDataGrid* view, const QString& caption, const QString& fieldName,
                                             const QString& propertiesClassName, bool visible, bool filtering, int sort,
                                             int width, const QString& componentName)
{
    // Every check that can refuse the request comes before AddColumn, so a null result means the
    // view was left as it was.
    if (!view || fieldName.trimmed().isEmpty())
        return nullptr;
    const TPropertiesClass* properties = nullptr;
    if (!propertiesClassName.isEmpty()) {
        properties = FindPropertiesClass(propertiesClassName);
        if (!properties)
            return nullptr;
    }
    const QString name = componentName.isEmpty() ? ColumnNameForField(fieldName) : componentName;
    if (view->ColumnByName(name))
        return nullptr; // component names are unique within their owner
    TGridColumn* column = view->AddColumn(fieldName, caption, width > 0 ? width : 0, visible, name);
    if (properties)
        column->SetKind(properties->Kind);
    column->SetFiltering(filtering);
    // Any value other than 1 or 2 leaves the sort order as AddColumn set it.
    if (sort == 1)
        column->SetSortOrder(soAscending);
    else if (sort == 2)
        column->SetSortOrder(soDescending);
    // Asks the column for its kind instead of looking at the class name, so a check box column
    // that came about without one is set up alike.
    if (column->Kind() == gckCheckBox) {
        column->SetReadOnly(true);
        column->SetCheckedValue(-1);
        column->SetUncheckedValue(0);
    }
    return column;
}

// Replaces the column's existing summary or appends one if there is none, so repeated calls do not
// pile up items. A null view or an unknown column is ignored.
void TQuorvelUIHelper::SetColumnFooterSummary(TDataGrid* view, const QString& columnName, TSummaryKind kind,
                                              const QString& format)
{
    if (!view)
        return;
    const TGridColumn* column = view->ColumnByName(columnName);
    if (!column)
        return;
    // A column has one footer summary: the first item under it.
    const QList<TGridSummaryItem>& items = view->FooterSummaries();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].ColumnName.compare(column->Name(), Qt::CaseInsensitive) == 0) {
            // Returning right after the change means the list is not walked further once it has
            // been altered.
            view->SetFooterSummary(i, {column->Name(), column->FieldName(), kind, format});
            return;
        }
    view->AddFooterSummary(column->Name(), column->FieldName(), kind, format);
}

QString TQuorvelUIHelper::ColumnNameForField(const QString& fieldName)
{
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    return ::ColumnNameForField(fieldName);
}

int TQuorvelUIHelper::GetColumnIndex(TDataGrid* view, const QString& columnName)
{
    const TGridColumn* column = view ? view->ColumnByName(columnName) : nullptr;
    return column ? column->Index() : -1;
}

// Finds a column by the name derived from the field, so one added under an explicit componentName
// that differs is not found here.
TGridColumn* TQuorvelUIHelper::GetColumnForField(TDataGrid* view, const QString& fieldName)
{
    return view ? view->ColumnByName(ColumnNameForField(fieldName)) : nullptr;
}

// Tries the documents folder, then the local application data folder, then the temporary one.
// mkpath also succeeds when the folder already exists. The result ends in a slash, so a file name
// can be appended directly.
QString TQuorvelUIHelper::ExportFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    folder = QDir(folder).filePath(QStringLiteral("Quorvel Exports"));
    if (!QDir().mkpath(folder))
        throw EQuorvelUIHelper(QStringLiteral("The export folder %1 could not be made").arg(folder));
    return QDir::fromNativeSeparators(folder) + u'/';
}

// The extension must bring its own dot, as nothing is put between it and the time stamp. The
// checks run before write is called, so the writers may use the grid without testing it for null.
QString TQuorvelUIHelper::ExportGrid(TDataGrid* grid, const QString& filePrefix, const QString& extension,
                                     const std::function<void(const QString&)>& write, bool openAfterwards)
{
    if (!grid)
        throw EQuorvelUIHelper(QStringLiteral("There is no grid to export"));
    if (grid->VisibleColumns().isEmpty())
        throw EQuorvelUIHelper(QStringLiteral("The grid has no columns to export"));
    const QString fileName = ExportFolder() + filePrefix + QLatin1Char('_')
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + extension;
    // Comes before the opening and the message, so an exception from the writer skips both.
    write(fileName);
    if (openAfterwards) {
        // The opener is copied under the lock and called after its release. A slow opener then
        // holds nobody up, and one that calls SetFileOpener does not block on a mutex its own
        // thread already holds.
        TFileOpener opener;
        {
            QMutexLocker lock(&OpenerLock());
            opener = Opener();
        }
        opener(fileName);
    } else {
        ShowMessage(QStringLiteral("Exported to ") + fileName);
    }
    return fileName;
}

QString TQuorvelUIHelper::ExportGridToExcel(TDataGrid* grid, const QString& filePrefix, bool allRows,
                                            bool openAfterwards)
{
    // Capturing by reference is sound because ExportGrid calls the writer before it returns and
    // does not keep it.
    return ExportGrid(
        grid, filePrefix, QStringLiteral(".xlsx"),
        [&](const QString& fileName) { grid->ExportToXlsx(fileName, allRows); }, openAfterwards);
}

QString TQuorvelUIHelper::ExportGridToCsv(TDataGrid* grid, const QString& filePrefix, bool allRows, bool openAfterwards)
{
    return ExportGrid(
        grid, filePrefix, QStringLiteral(".csv"),
        [&](const QString& fileName) { grid->ExportToCsv(fileName, allRows); }, openAfterwards);
}

// Returns the replaced opener so that a caller can put it back later. Reading and replacing happen
// under one lock, so no other change can slip in between.
TQuorvelUIHelper::TFileOpener TQuorvelUIHelper::SetFileOpener(TFileOpener opener)
{
    QMutexLocker lock(&OpenerLock());
    TFileOpener previous = Opener();
    Opener() = std::move(opener);
    return previous;
}

// --- picture routines ---------------------------------------------------------------

void TQuorvelUIHelper::ResizeBilinear(QImage& source, QImage& target)
{
    // The loops below step 3 bytes per pixel, so both images must be RGB888. The conversion is
    // done in place, which means the caller's own images may change format.
    if (source.format() != QImage::Format_RGB888)
        source = source.convertToFormat(QImage::Format_RGB888);
    if (target.format() != QImage::Format_RGB888)
        target = target.convertToFormat(QImage::Format_RGB888);
    const int sw = source.width();
    const int sh = source.height();
    const int tw = target.width();
    const int th = target.height();
    if (sw < 1 || sh < 1 || tw < 1 || th < 1)
        return;
    if (sw == tw && sh == th) {
        target = source.copy();
        return;
    }
    // Positions are 16.16 fixed point: the high bits give the source pixel, the low 16 the
    // fraction towards the next. With 5 source and 2 target columns the step is 4 * 65536 / 2 =
    // 131072, which is 2.0, so the columns sample source pixels 0 and 2.
    const int xStep = MulDiv(sw - 1, 65536, tw);
    const int yStep = MulDiv(sh - 1, 65536, th);
    int y = 0;
    for (int row = 0; row < th; ++row, y += yStep) {
        const int upper = std::min(y >> 16, sh - 1);
        // The last row is its own lower neighbour, so the read stays inside a source that is one
        // row high as well.
        const int lower = upper == sh - 1 ? upper : upper + 1;
        const int f = y & 0xFFFF;
        // The two row weights add up to 65537, one more than the 65536 divided out by the shift.
        // Four neighbours of 255 still give 255 * 65537 >> 16 = 255, so white stays white.
        const int lowerWeight = f + 1;
        const int upperWeight = 65536 - f;
        const uchar* up = source.constScanLine(upper);
        const uchar* down = source.constScanLine(lower);
        uchar* out = target.scanLine(row);
        int x = 0;
        for (int col = 0; col < tw; ++col, x += xStep) {
            // The right pixel stays inside a one-pixel-wide source and at the last column.
            const int left = std::min(x >> 16, sw - 1);
            const int right = left == sw - 1 ? left : left + 1;
            const int g = x & 0xFFFF;
            // Only the right share is computed and the left takes the remainder, so rounding
            // cannot change a row's total. With f = 32768 and g = 16384 the upper row splits 32768
            // into 8192 right and 24576 left, the lower 32769 into 8192 and 24577.
            const qint64 upperRight = MulDiv(g, upperWeight, 65536);
            const qint64 upperLeft = upperWeight - upperRight;
            const qint64 lowerRight = MulDiv(g, lowerWeight, 65536);
            const qint64 lowerLeft = lowerWeight - lowerRight;
            for (int c = 0; c < 3; ++c) {
                const qint64 sum = up[left * 3 + c] * upperLeft + up[right * 3 + c] * upperRight
                                   + down[left * 3 + c] * lowerLeft + down[right * 3 + c] * lowerRight;
                out[col * 3 + c] = uchar(std::min<qint64>(sum >> 16, 255));
            }
        }
    }
}

bool TQuorvelUIHelper::LoadJpegFile(QImage& bitmap, const QString& folder, const QString& fileName)
{
    // An empty name is simply no picture and is not logged, unlike a file that fails to load.
    if (fileName.isEmpty())
        return false;
    TJPEGImage jpeg;
    // Folder and name are joined as they are, so the folder must end in a separator. On failure
    // the bitmap keeps its former content.
    if (!LoadJpeg(jpeg, folder + fileName))
        return false;
    bitmap = jpeg.Bitmap();
    return true;
}

bool TQuorvelUIHelper::LoadJpegThumbnail(TPicture& picture, const QString& filePath, int maxWidth)
{
    TJPEGImage jpeg;
    if (!LoadJpeg(jpeg, filePath))
        return false;
    // Only a picture wider than a positive maxWidth is resampled; otherwise the JPEG itself is
    // assigned. A failed load returned earlier and left the picture untouched.
    if (maxWidth > 0 && jpeg.Width() > maxWidth)
        picture.AssignBitmap(ShrunkToWidth(jpeg.Bitmap(), maxWidth));
    else
        picture.AssignJPEG(jpeg);
    return true;
}

// Never enlarges: an empty picture, a maxWidth of 0 or less, or a picture already narrow enough is
// left alone.
void TQuorvelUIHelper::ShrinkPictureToWidth(TPicture& picture, int maxWidth)
{
    if (!picture.Empty() && maxWidth > 0 && picture.Width() > maxWidth)
        picture.AssignBitmap(ShrunkToWidth(picture.Image(), maxWidth));
}

void TQuorvelUIHelper::FitPictureInBox(TPicture& picture, int boxWidth, int boxHeight)
{
    if (picture.Empty())
        return;
    const int w = picture.Width();
    const int h = picture.Height();
    int newWidth = w;
    int newHeight = h;
    if (w > boxWidth || h > boxHeight) {
        const double widthRatio = double(boxWidth) / w;
        const double heightRatio = double(boxHeight) / h;
        // The smaller ratio wins so that both sides fit. An 800 x 600 picture in a 200 x 200 box
        // has ratios 0.25 and 0.33, and 0.25 gives 200 x 150.
        const double scale = widthRatio >= heightRatio ? heightRatio : widthRatio;
        newWidth = int(Round(w * scale));
        newHeight = int(Round(h * scale));
    }
    QImage bitmap(std::max(newWidth, 0), std::max(newHeight, 0), QImage::Format_RGB888);
    // An image with a zero side is null and cannot be painted on.
    if (!bitmap.isNull()) {
        // A picture that already fits is redrawn at its own size too, so transparent parts end up
        // white in either case.
        bitmap.fill(Qt::white);
        // The painter is destroyed at the end of this block, which finishes the drawing before the
        // bitmap is handed over.
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(bitmap.rect(), picture.Image());
    }
    picture.AssignBitmap(bitmap);
}

void TQuorvelUIHelper::ResizeLanczos(const QImage& source, QImage& target, int width, bool keepAspect, int height)
{
    int targetWidth = width;
    int targetHeight = height;
    if (keepAspect && source.width() > 0 && source.height() > 0 && width > 0 && height > 0) {
        // Fits the width first and falls back to the height if the result is not below the limit.
        // For a 100 x 100 target, a 400 x 200 source gives 200 / 4 = 50 rows, so 100 x 50; a 200 x
        // 400 source gives 200 rows, so the width becomes 200 / 4 = 50. Smaller sources are
        // enlarged by the same rule.
        const int scaledHeight = int(Round(source.height() / (double(source.width()) / width)));
        if (scaledHeight < height) {
            targetHeight = scaledHeight;
        } else {
            targetWidth = int(Round(source.width() / (double(source.height()) / height)));
        }
    }
    target = ResampleKernel(source, targetWidth, targetHeight, rkLanczos);
}

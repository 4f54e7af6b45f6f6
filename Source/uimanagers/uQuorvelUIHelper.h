#pragma once

#include "Common/uQVExceptions.h"
#include "ui/DataGrid.h"

#include <QImage>
#include <QString>

#include <functional>

class TPicture;

VCL_DECLARE_EXCEPTION(EQuorvelUIHelper, EQVException)

// Class-level routines of the windows: grid columns, footer summaries and exports, and
// the picture routines (resizing, JPEG loading, thumbnails, fitting into a box).
class TQuorvelUIHelper
{
public:
    // --- grid routines
    // A column of the view bound to the field; sort 0 none, 1 ascending, 2 descending; the
    // width only when above 0; named componentName or ColumnNameForField of the field. A
    // check-box column is read-only and stores -1 and 0. nullptr, with no column left
    // behind, when the column cannot be made (an unknown properties class, no field name).
    static TGridColumn* AddGridColumn(TDataGrid* view, const QString& caption, const QString& fieldName,
                                      const QString& propertiesClassName, bool visible, bool filtering, int sort,
                                      int width, const QString& componentName = QString());
    // Sets the footer summary of the column of that name, when the view has one.
    static void SetColumnFooterSummary(TDataGrid* view, const QString& columnName, TSummaryKind kind,
                                       const QString& format);
    static QString ColumnNameForField(const QString& fieldName);           // "col" + the name without blanks
    static int GetColumnIndex(TDataGrid* view, const QString& columnName); // -1 when none
    static TGridColumn* GetColumnForField(TDataGrid* view, const QString& fieldName);

    // Writes the grid as a spreadsheet into ExportFolder() as
    // <prefix>_<YYYYMMDD_HHMMSS>.xlsx (grouped rows expanded; allRows ignores the filter
    // row), then opens the file or says "Exported to <path>". The path is returned.
    // The user's own folder that exports are written into (created when missing), with a
    // trailing "/": the program folder may not be writable.
    static QString ExportFolder();
    static QString ExportGridToExcel(TDataGrid* grid, const QString& filePrefix, bool allRows, bool openAfterwards);
    // The same as comma-separated text: <prefix>_<YYYYMMDD_HHMMSS>.csv.
    static QString ExportGridToCsv(TDataGrid* grid, const QString& filePrefix, bool allRows, bool openAfterwards);

    // How a file is opened afterwards (the desktop's "open"); returns the one it replaces.
    using TFileOpener = std::function<bool(const QString& fileName)>;
    static TFileOpener SetFileOpener(TFileOpener opener);

    // --- picture routines (bitmaps are QImages, made 24 bits per pixel where they are resized)
    // The source scaled into the target at the target's size, bilinear in 16.16 fixed point.
    static void ResizeBilinear(QImage& source, QImage& target);
    // Loads folder + fileName as a JPEG; false for an empty name or any error.
    static bool LoadJpegFile(QImage& bitmap, const QString& folder, const QString& fileName);
    // Loads the JPEG, shrunk to maxWidth when it is wider (bilinear, aspect kept). A picture
    // that fails to load is left unchanged and false is returned.
    static bool LoadJpegThumbnail(TPicture& picture, const QString& filePath, int maxWidth);
    static void ShrinkPictureToWidth(TPicture& picture, int maxWidth);
    // Scales a picture that is wider or higher than the box to fit it, aspect kept; the
    // picture is a bitmap afterwards in every case.
    static void FitPictureInBox(TPicture& picture, int boxWidth, int boxHeight);
    // Lanczos resampling to width x height, or with keepAspect to the largest size of that
    // aspect within width x height.
    static void ResizeLanczos(const QImage& source, QImage& target, int width, bool keepAspect, int height);

private:
    static QString ExportGrid(TDataGrid* grid, const QString& filePrefix, const QString& extension,
                              const std::function<void(const QString&)>& write, bool openAfterwards);
};

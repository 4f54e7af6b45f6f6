/*
 * Keeps JPEG pictures and thumbnails as rows tied to another record by its id and type. The loads
 * replace the dataset's content by running a named query, and the setters write into the current
 * row. ResizeImages walks the loaded rows, shrinks what is too large through FitJPEG and
 * FitPicture, and saves once at the end.
 */
#include "Source/catalogue/uQuorvelImage.h"

#include "Common/uQuorvelDataProvider.h"
#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "memtable/DataSet.h"
#include "ui/JPEGImage.h"
#include "ui/Picture.h"

void TQuorvelImage::LoadImageByRelatedItemID(const QString& ARelatedItemID, const QString& ARelatedItemType)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TQuorvelImage.LoadImageByRelatedItemID"), QString(), false);
        // The values are given by position, id before type, and must match the order of the
        // query's parameters.
        p->OpenWithParams(ds, {ARelatedItemID, ARelatedItemType});
    } catch (const Exception& e) {
        // Any load failure reaches the caller as this one exception type, with the id and the
        // original message in its text.
        throw EQuorvelImageManager(
            QStringLiteral("Unable to load Image by Related Item ID \"%1\": %2").arg(ARelatedItemID, e.Message()));
    }
}

void TQuorvelImage::LoadImagesByRelatedItemType(const QString& ARelatedItemType)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TQuorvelImage.LoadImagesByRelatedItemType"), QString(), false);
        p->OpenWithParams(ds, {ARelatedItemType});
    } catch (const Exception& e) {
        throw EQuorvelImageManager(
            QStringLiteral("Unable to load Images by Related Item Type \"%1\": %2").arg(ARelatedItemType, e.Message()));
    }
}

void TQuorvelImage::SetImageID(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("IMAGE_ID"), AValue);
}
void TQuorvelImage::SetRelatedItemID(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("RELATED_ITEM_ID"), AValue);
}
void TQuorvelImage::SetRelatedItemType(const QString& AValue)
{
    SetFieldAsString(QStringLiteral("RELATED_ITEM_TYPE"), AValue);
}
QByteArray TQuorvelImage::GetImage()
{
    return GetFieldValue(QStringLiteral("IMAGE")).toByteArray();
}
QByteArray TQuorvelImage::GetImageThumbnail()
{
    return GetFieldValue(QStringLiteral("IMAGE_THUMBNAIL")).toByteArray();
}

void TQuorvelImage::SetImage(const QByteArray& AValue)
{
    // Empty bytes become null, so the IsNull tests in ResizeImages skip such a row and do not try
    // to decode it.
    SetFieldValue(QStringLiteral("IMAGE"), AValue.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(AValue));
}

void TQuorvelImage::SetImageThumbnail(const QByteArray& AValue)
{
    SetFieldValue(QStringLiteral("IMAGE_THUMBNAIL"),
                  AValue.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(AValue));
}

QByteArray TQuorvelImage::FitJPEG(const QByteArray& APicture, int ABoxWidth, int ABoxHeight)
{
    // Decodes the bytes and leaves scaling and encoding to FitPicture, so both entry points give
    // the same result.
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(APicture);
    return FitPicture(jpeg.Bitmap(), ABoxWidth, ABoxHeight);
}

QByteArray TQuorvelImage::FitPicture(const QImage& APicture, int ABoxWidth, int ABoxHeight)
{
    // The picture is fitted in a TPicture first, and the fitted result is then encoded as a new
    // JPEG.
    TPicture picture;
    picture.AssignBitmap(APicture);
    TQuorvelUIHelper::FitPictureInBox(picture, ABoxWidth, ABoxHeight);
    TJPEGImage jpeg;
    jpeg.Assign(picture.Image());
    return jpeg.SaveToBytes();
}

void TQuorvelImage::ResizeImages(int AThumbnailWidth, int AThumbnailHeight, int AImageWidth, int AImageHeight)
{
    TDataSet* ds = GetDataset();
    if (!ds->Active())
        return;
    // A picture that already fits its box is left as stored: re-encoding it only loses quality.
    auto fits = [](const QByteArray& APicture, int AWidth, int AHeight) {
        // Both sides must be within the box, and equal counts as fitting: for a box of 100 by 100,
        // a picture of 100 by 80 stays and one of 120 by 80 is fitted again.
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(APicture);
        return jpeg.Width() <= AWidth && jpeg.Height() <= AHeight;
    };
    // The walk moves the dataset's own cursor and does not put it back, so a caller must not count
    // on its current row afterwards.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // The null test has to come first, as fits would otherwise decode empty bytes. Thumbnail
        // and picture are each edited and posted on their own, so a row may have just one of them
        // changed.
        if (!ds->FieldByName(QStringLiteral("IMAGE_THUMBNAIL"))->IsNull()
            && !fits(GetImageThumbnail(), AThumbnailWidth, AThumbnailHeight)) {
            Edit();
            SetImageThumbnail(FitJPEG(GetImageThumbnail(), AThumbnailWidth, AThumbnailHeight));
            Post();
        }
        if (!ds->FieldByName(QStringLiteral("IMAGE"))->IsNull() && !fits(GetImage(), AImageWidth, AImageHeight)) {
            Edit();
            SetImage(FitJPEG(GetImage(), AImageWidth, AImageHeight));
            Post();
        }
    }
    // Saving waits until the loop is done, so the rows are sent together and not one by one.
    Save();
}

TQuorvelImageManager* TQuorvelImageManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TQuorvelImageManager>();
}

void TQuorvelImage::DoAfterAppend()
{
    // The base class runs first; then the new row gets its generated key in IMAGE_ID, the key
    // field.
    TQuorvelBusinessObject::DoAfterAppend();
    QString key;
    GeneratePkey(key);
    SetImageID(key);
}

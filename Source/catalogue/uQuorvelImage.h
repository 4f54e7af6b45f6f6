#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <QByteArray>
#include <QImage>

#include <memory>

VCL_DECLARE_EXCEPTION(EQuorvelImageManager, EQuorvelBusinessObject)

// JPEG pictures with a thumbnail (IMAGES), attached to another record by its key and kind
// ("MODEL" for a make and model).
class TQuorvelImage : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("IMAGE_ID"); }

    // EQuorvelImageManager "Unable to load Image by Related Item ID "%s": %s".
    void LoadImageByRelatedItemID(const QString& ARelatedItemID, const QString& ARelatedItemType);
    // EQuorvelImageManager "Unable to load Images by Related Item Type "%s": %s".
    void LoadImagesByRelatedItemType(const QString& ARelatedItemType);

    void SetImageID(const QString& AValue);
    void SetRelatedItemID(const QString& AValue);
    void SetRelatedItemType(const QString& AValue);
    QByteArray GetImage();
    QByteArray GetImageThumbnail();
    // An empty array stores null.
    void SetImage(const QByteArray& AValue);
    void SetImageThumbnail(const QByteArray& AValue);

    // Fits every loaded picture and thumbnail larger than its box into it (as JPEG), then
    // saves; one that already fits is left as stored. A null picture stays null.
    void ResizeImages(int AThumbnailWidth, int AThumbnailHeight, int AImageWidth, int AImageHeight);
    // A JPEG fitted into the box and written as JPEG. EJPEG when the bytes are no JPEG.
    static QByteArray FitJPEG(const QByteArray& APicture, int ABoxWidth, int ABoxHeight);
    static QByteArray FitPicture(const QImage& APicture, int ABoxWidth, int ABoxHeight);

protected:
    void DoAfterAppend() override;
};

class TQuorvelImageManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TQuorvelImageManager(TComponent* AOwner = nullptr)
        : TQuorvelBusinessObjectManager(AOwner, staticMetaObject)
    {}

    static TQuorvelImageManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TQuorvelImage(); }
    std::unique_ptr<TQuorvelImage> NewImage() { return std::make_unique<TQuorvelImage>(); }
};

/*
 * Shows the photo stored in a dataset's current row in a modal window, scaled to a fixed square.
 * ShowPhoto builds the window, lets LoadPhoto fill the label and waits for it to close; LoadPhoto
 * can also be used alone to learn whether there is a picture.
 */
#include "fViewMugshot.h"

#include "memtable/DataSet.h"
#include "memtable/Field.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int PhotoSide = 480;
}

TfrmViewMugshot::TfrmViewMugshot(QWidget* AParent) : TfrmBaseFormClass(AParent)
{
    setObjectName(QStringLiteral("frmViewMugshot"));
    SetCaption(QStringLiteral("View Mugshot"));
    imgPhoto = new QLabel(this);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setAlignment(Qt::AlignCenter);
    imgPhoto->setMinimumSize(PhotoSide, PhotoSide);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(imgPhoto, 1);
    layout->addLayout(buttons);
    resize(PhotoSide + 40, PhotoSide + 70);
}

bool TfrmViewMugshot::LoadPhoto(TDataSet* ADataSet)
{
    // A null, closed or empty dataset and one without the field all end as a null image, the same
    // as bytes that Qt cannot decode, so a single test covers every case.
    TField* field = ADataSet && ADataSet->Active() && !ADataSet->IsEmpty()
                        ? ADataSet->FindField(QStringLiteral("Mug Shot"))
                        : nullptr;
    const QImage image = field ? QImage::fromData(field->AsBytes()) : QImage();
    if (image.isNull()) {
        imgPhoto->setPixmap(QPixmap());
        imgPhoto->setText(QStringLiteral("No photo"));
        return false;
    }
    // The aspect ratio is kept and smaller pictures are enlarged: 960 x 480 and 240 x 120 both
    // become 480 x 240, centred in the label.
    imgPhoto->setPixmap(
        QPixmap::fromImage(image.scaled(PhotoSide, PhotoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return true;
}

void TfrmViewMugshot::ShowPhoto(TDataSet* ADataSet)
{
    TfrmViewMugshot form;
    form.LoadPhoto(ADataSet);
    form.ShowModal();
}

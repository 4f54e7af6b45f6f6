/*
 * Edits the make and model on which the caller has placed the TMakeModel, with its picture beside
 * the fields. The edits write straight into the model's dataset through one data source, while the
 * licence tick and the picture go through the model's own methods. OK hands everything to
 * SaveWithImage, and Cancel undoes an open edit or insert. For a new record the caller appends the
 * row first and passes ANew as true.
 */
#include "Source/catalogue/UfrmMakeNModel.h"

#include "Source/catalogue/IMakeModelInspectableItems.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uVehicleSalesConfigGroup.h"
#include "Source/catalogue/uMakeModel.h"
#include "Source/catalogue/uQuorvelImage.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"
#include "vcl/Graphics.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct TBoxes
{
    // These sizes hold when the configuration manager or its vehicle sales group is absent.
    int ImageWidth = 640, ImageHeight = 480, ThumbnailWidth = 640, ThumbnailHeight = 480;
};

TBoxes PictureBoxes()
{
    TBoxes boxes;
    if (TQuorvelConfigManager* config = QuorvelConfigManager())
        if (TVehicleSalesConfigGroup* group = config->VehicleSalesConfigGroup()) {
            boxes.ImageWidth = group->GetVehicleSalesImageWidth();
            boxes.ImageHeight = group->GetVehicleSalesImageHeight();
            boxes.ThumbnailWidth = group->GetVehicleSalesThumbnailImageWidth();
            boxes.ThumbnailHeight = group->GetVehicleSalesThumbnailImageHeight();
        }
    return boxes;
}

} // namespace

TfrmMakeNModel::TfrmMakeNModel(TMakeModel* AMakeModel, bool ANew, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_makeModel(AMakeModel), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmMakeNModel"));
    SetCaption(QStringLiteral("Make/Model"));
    m_source->SetDataSet(m_makeModel->GetDataset());
    // Builds an edit bound to one field of the current record. The object name and the field name
    // are separate, as with edtCategory, which shows CATEGORY_DESCRIPTION.
    auto edit = [this](const char* AName, const char* AField) {
        auto* e = new TDBEdit(this);
        e->setObjectName(QLatin1String(AName));
        e->SetDataSource(m_source.get());
        e->SetDataField(QLatin1String(AField));
        e->SetCharCase(ecUpperCase);
        return e;
    };
    edtMake = edit("edtMake", "Make");
    edtModel = edit("edtModel", "Model");
    for (TDBEdit* e : {edtMake, edtModel}) {
        e->SetColor(clYellow);
        e->SetReadOnly(!ANew);
    }
    edtFuelType = edit("edtFuelType", "FUEL_TYPE");
    edtTransmission = edit("edtTransmission", "TRANSMISSION");
    edtBodyStyle = edit("edtBodyStyle", "BODY_STYLE");
    edtEngineSize = edit("edtEngineSize", "ENGINE_SIZE");
    edtNumberOfDoors = edit("edtNumberOfDoors", "NUMBER_OF_DOORS");
    edtDriveType = edit("edtDriveType", "DRIVE_TYPE");
    edtCategory = edit("edtCategory", "CATEGORY_DESCRIPTION");
    chkOperatorsLicence = new QCheckBox(QStringLiteral("Operators Licence Required"), this);
    chkOperatorsLicence->setObjectName(QStringLiteral("chkOperatorsLicence"));
    // Set before the signal is connected, so showing the stored value does not write it back to
    // the record.
    chkOperatorsLicence->setChecked(m_makeModel->GetOperatorsLicenceRequired());
    connect(chkOperatorsLicence, &QCheckBox::toggled, this,
            [this](bool AOn) { m_makeModel->SetOperatorsLicenceRequired(AOn); });

    // Has to come before ShowPicture at the end of the constructor, which reads the image record
    // prepared here. An image row already stored for this model is found again rather than added
    // twice.
    m_makeModel->PrepareImage();
    imgPicture = new QLabel(this);
    imgPicture->setObjectName(QStringLiteral("imgPicture"));
    imgPicture->setMinimumSize(320, 240);
    imgPicture->setAlignment(Qt::AlignCenter);
    btnSelectImage = new QPushButton(QStringLiteral("Select Image"), this);
    btnSelectImage->setObjectName(QStringLiteral("btnSelectImage"));
    btnRemoveImage = new QPushButton(QStringLiteral("Remove Image"), this);
    btnRemoveImage->setObjectName(QStringLiteral("btnRemoveImage"));
    connect(btnSelectImage, &QPushButton::clicked, this, [this] {
        TFileDialogRequest request;
        request.Title = QStringLiteral("Select Image");
        request.Filter = QStringLiteral("Pictures (*.jpg *.jpeg *.png *.bmp)");
        const QString file = PromptForFileName(request);
        // An empty name means no file was chosen, and the present picture stays.
        if (!file.isEmpty())
            SelectImage(file);
    });
    connect(btnRemoveImage, &QPushButton::clicked, this, &TfrmMakeNModel::RemoveImage);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("   Cancel   "), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmMakeNModel::OK);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMakeNModel::CancelEdit);
    btnInspectableItems = new QPushButton(QStringLiteral("View Inspectable Items"), this);
    btnInspectableItems->setObjectName(QStringLiteral("btnInspectableItems"));
    // A new record is not stored yet, so there is nothing to list items for. The provider is
    // looked up again on each click rather than kept from here.
    btnInspectableItems->setEnabled(TUIManagerRegistry::Find<IMakeModelInspectableItems>() != nullptr && !ANew);
    connect(btnInspectableItems, &QPushButton::clicked, this, [this] {
        TUIManagerRegistry::Require<IMakeModelInspectableItems>()->ShowInspectableItems(m_makeModel->GetPkey());
    });

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Make"), edtMake);
    fields->addRow(QStringLiteral("Model"), edtModel);
    fields->addRow(QStringLiteral("Fuel Type"), edtFuelType);
    fields->addRow(QStringLiteral("Transmission"), edtTransmission);
    fields->addRow(QStringLiteral("Body Style"), edtBodyStyle);
    fields->addRow(QStringLiteral("Engine Size"), edtEngineSize);
    fields->addRow(QStringLiteral("No. of Doors"), edtNumberOfDoors);
    fields->addRow(QStringLiteral("Drive Type"), edtDriveType);
    fields->addRow(QStringLiteral("Category"), edtCategory);
    fields->addRow(chkOperatorsLicence);
    auto* picture = new QGroupBox(QStringLiteral("Image"), this);
    auto* pictureLayout = new QVBoxLayout(picture);
    pictureLayout->addWidget(imgPicture, 1);
    auto* pictureButtons = new QHBoxLayout;
    pictureButtons->addWidget(btnSelectImage);
    pictureButtons->addWidget(btnRemoveImage);
    pictureLayout->addLayout(pictureButtons);
    auto* body = new QHBoxLayout;
    body->addLayout(fields);
    body->addWidget(picture, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnInspectableItems);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    ShowPicture();
}

TfrmMakeNModel::~TfrmMakeNModel()
{
    // The edits are child widgets, destroyed by the base class after m_source has gone, so they
    // are detached from it first.
    for (TDBEdit* e : findChildren<TDBEdit*>())
        e->SetDataSource(nullptr);
}

void TfrmMakeNModel::ShowPicture()
{
    QPixmap pixmap;
    // Bytes that are empty or cannot be decoded leave the pixmap null, which clears the label. Any
    // other picture is scaled in proportion, up or down: 400 x 400 in a 320 x 240 label becomes
    // 240 x 240.
    pixmap.loadFromData(m_makeModel->GetImage()->GetImage());
    imgPicture->setPixmap(
        pixmap.isNull() ? QPixmap() : pixmap.scaled(imgPicture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfrmMakeNModel::SelectImage(const QString& AFileName)
{
    QImage picture;
    // Raised before the image record is touched, so an unreadable file leaves the earlier picture
    // in place.
    if (!picture.load(AFileName))
        throw Exception(QStringLiteral("Unable to read the picture %1").arg(AFileName));
    const TBoxes boxes = PictureBoxes();
    TQuorvelImage* image = m_makeModel->GetImage();
    image->Edit();
    // Both sizes are made from the picture as loaded; the thumbnail is not cut down from the
    // already fitted image, which would lose quality twice.
    image->SetImage(TQuorvelImage::FitPicture(picture, boxes.ImageWidth, boxes.ImageHeight));
    image->SetImageThumbnail(TQuorvelImage::FitPicture(picture, boxes.ThumbnailWidth, boxes.ThumbnailHeight));
    image->Post();
    ShowPicture();
}

void TfrmMakeNModel::RemoveImage()
{
    TQuorvelImage* image = m_makeModel->GetImage();
    // With no picture there is nothing to confirm, so the question is not asked.
    if (image->GetImage().isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Are you sure you want to remove this image?"), mtConfirmation, {mbYes, mbNo})
        != mrYes)
        return;
    image->Edit();
    // Removing empties both the picture and its thumbnail but keeps the image record, which a
    // later SelectImage fills again.
    image->SetImage(QByteArray());
    image->SetImageThumbnail(QByteArray());
    image->Post();
    ShowPicture();
}

void TfrmMakeNModel::OK()
{
    // A refused save keeps the window open with its edits.
    try {
        // There are two ways to be refused: a false result leaves the window open without a
        // message, while an exception also shows its text. In both cases no modal result is set.
        if (m_makeModel->SaveWithImage())
            SetModalResult(mrOk);
    } catch (const Exception& e) {
        ShowMessage(e.Message());
    }
}

void TfrmMakeNModel::CancelEdit()
{
    TDataSet* ds = m_makeModel->GetDataset();
    // Cancelling an insert drops the appended row, and cancelling an edit restores the old values.
    // In any other state there is no open change to undo.
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        ds->Cancel();
    SetModalResult(mrCancel);
}

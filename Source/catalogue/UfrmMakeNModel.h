#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class TDBEdit;
class TDataSource;
class TMakeModel;

// "Make/Model": one make and model with its picture. Make and model are typed only for a new
// record; "OK" saves the row and its picture in one transaction.
class TfrmMakeNModel : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    TfrmMakeNModel(TMakeModel* AMakeModel, bool ANew, QWidget* AOwner = nullptr);
    ~TfrmMakeNModel() override;

    // Fits the file's picture into the sales picture box and the thumbnail box.
    void SelectImage(const QString& AFileName);
    void RemoveImage();
    void OK();
    void CancelEdit();

    TDBEdit* edtMake;
    TDBEdit* edtModel;
    TDBEdit* edtFuelType;
    TDBEdit* edtTransmission;
    TDBEdit* edtBodyStyle;
    TDBEdit* edtEngineSize;
    TDBEdit* edtNumberOfDoors;
    TDBEdit* edtDriveType;
    TDBEdit* edtCategory;
    QCheckBox* chkOperatorsLicence;
    QLabel* imgPicture;
    QPushButton* btnSelectImage;
    QPushButton* btnRemoveImage;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    // Enabled when the inspectable items are there and the make and model is stored.
    QPushButton* btnInspectableItems;

private:
    void ShowPicture();

    TMakeModel* m_makeModel;
    std::unique_ptr<TDataSource> m_source;
};

#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QLineEdit;
class QPushButton;
class TdmTariffs;

// "Tariff Item Details": one item category's code and description.
class TfrmTariffItemDet : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // AFromCurrent: the fields start from the current category row.
    TfrmTariffItemDet(TdmTariffs* AModule, bool AFromCurrent, QWidget* AParent = nullptr);

    QString Category() const;
    QString Description() const;
    // Closes with OK when the fields are valid; otherwise says why and stays open.
    void Ok();

    QLineEdit* edtCategory = nullptr;
    QLineEdit* edtDescription = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TdmTariffs* m_module;
    QString m_shownCategory;
};

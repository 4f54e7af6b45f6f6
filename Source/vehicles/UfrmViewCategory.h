#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QPushButton;
class TDBEdit;
class TDBLookupComboBox;
class TDataSet;
class TDataSource;
class TFrogList;
class TVehicleFrogs;

// "Category": one vehicle category of the set-up's category dataset; saving is the host's.
class TfrmViewCategory : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    TfrmViewCategory(TDataSet* ACategories, TFrogList* AExteriorFrogs, TFrogList* AInteriorFrogs,
                     QWidget* AOwner = nullptr);
    ~TfrmViewCategory() override;

    // False, with the warning shown and the description focused, while it is empty.
    bool Accept();

    TDBEdit* edtCategoryID;
    TDBEdit* edtDescription;
    TDBLookupComboBox* cbType;
    TDBEdit* edtMinDailyRevenue;
    TDBEdit* edtExteriorFrog;
    TDBEdit* edtInteriorFrog;
    QPushButton* btnExteriorFrog;
    QPushButton* btnInteriorFrog;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    std::unique_ptr<TDataSource> m_source, m_types;
    std::unique_ptr<TVehicleFrogs> m_frogs;
};

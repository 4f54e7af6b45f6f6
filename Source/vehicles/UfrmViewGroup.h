#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QCheckBox;
class QPushButton;
class TDBCheckBox;
class TDBEdit;
class TDBLookupComboBox;
class TDBSpinEdit;
class TDataSource;
class TFrogList;
class TMWClientQuery;
class TVehicleFrogs;
class TVehicleGroup;

// "View Group": one group of the host's group object with its insurance ages, average
// mileages, tariff, category and archive state.
class TfrmViewGroup : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmViewGroup(TVehicleGroup* AGroup, TFrogList* AExteriorFrogs, TFrogList* AInteriorFrogs,
                  QWidget* AOwner = nullptr);
    ~TfrmViewGroup() override;

    // Mandatory fields, the group's rules, then (asked) the save; false with the refusal
    // shown, the window staying open.
    bool Accept();
    void Archive();
    void Unarchive();
    // "Archive Group" while the group is live, "Unarchive Group" otherwise.
    void UpdateArchiveButtons();

    TDBEdit* edtGroup;
    TDBEdit* edtDescription;
    TDBLookupComboBox* cbCategory;
    TDBLookupComboBox* cbDefaultTariff;
    TDBEdit* edtDeposit;
    TDBEdit* edtEstimatedDailyCost;
    TDBSpinEdit* seGroupIndex;
    TDBEdit* edtExteriorFrog;
    TDBEdit* edtInteriorFrog;
    QPushButton* btnExteriorFrog;
    QPushButton* btnInteriorFrog;
    TDBCheckBox* chkArchived;
    QPushButton* btnArchive;
    QPushButton* btnUnarchive;
    TDBSpinEdit* seHOIMinAge;
    TDBSpinEdit* seHOIMaxAge;
    TDBSpinEdit* seCOIMinAge;
    TDBSpinEdit* seCOIMaxAge;
    TDBSpinEdit* seMilesPerDay;
    TDBSpinEdit* seMilesPerWeek;
    TDBSpinEdit* seMilesPerWeekend;
    QPushButton* btnGroupQuestions;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    TVehicleGroup* m_group;
    std::unique_ptr<TVehicleFrogs> m_frogs;
    std::unique_ptr<TDataSource> m_groupSource, m_categories, m_rateSource;
    std::unique_ptr<TMWClientQuery> m_rates;
};

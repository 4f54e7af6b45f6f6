#pragma once

#include "Common/uValidationResult.h"

#include <QFrame>

#include <memory>

class QCheckBox;
class QPushButton;
class TDataGrid;
class TDataSource;
class TFrogList;
class TVehicleGroup;

// The groups of the set-up: a read-only grid of every group with New, View, Save and Copy,
// and the broker-network publishing rule the set-up runs before it saves.
class TframeVehicleGroups : public QFrame
{
    Q_OBJECT
public:
    explicit TframeVehicleGroups(QWidget* AParent = nullptr);
    ~TframeVehicleGroups() override;

    // Binds the frame to the host's group object and frog lists (not owned).
    void Init(TVehicleGroup* AGroup, TFrogList* AExteriorFrogs, TFrogList* AInteriorFrogs);
    // Outside broker set-up, a broker-network status below 3 or above 6 passes unchecked.
    void Validate(TValidationResult& AResult);
    void Save();
    // Every published group needs a broker-network group code, and one group at least is published.
    void CheckKTNPublishing(TValidationResult& AResult);

    // The group window on the current group; its modal result.
    int ShowGroup();
    // Appends a group and opens it; a group the window does not end with OK is removed.
    bool NewGroup();

    bool KTNSetupMode() const { return m_ktnSetup; }
    void SetKTNSetupMode(bool AValue);

    TDataGrid* grdGroups;
    QPushButton* btnNew;
    QPushButton* btnView;
    QPushButton* btnSave;
    QPushButton* btnCopy;
    QPushButton* btnExport;
    // Hidden; the host handles it.
    QPushButton* btnGroupQuestions;
    QCheckBox* chkKTNSetup;

private:
    TVehicleGroup* m_group = nullptr;
    TFrogList* m_exteriorFrogs = nullptr;
    TFrogList* m_interiorFrogs = nullptr;
    bool m_ktnSetup = false;
    std::unique_ptr<TDataSource> m_source;
};

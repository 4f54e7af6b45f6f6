#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QPushButton;
class QTabWidget;
class TDataGrid;
class TDataSource;
class TVehicleGroup;
class TdmSetup;
class TframeVehicleGroups;

// The set-up of the vehicle catalogue: the groups frame, the vehicle categories and the
// maintenance job types, each kept through its own window and saved here.
class TfrmVehicleSetup : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmVehicleSetup(QWidget* AOwner = nullptr);
    ~TfrmVehicleSetup() override;

    static void Execute();

    // The category window on a new or the current category; OK saves it, anything else
    // drops its edits. The window's result.
    int NewCategory();
    int ViewCategory();
    void DeleteCategory();
    // The job type window with its lines; OK saves header and lines together.
    int NewJobType();
    int ViewJobType();
    void DeleteJobType();

    TdmSetup* Setup() const { return m_setup.get(); }
    TVehicleGroup* Groups() const { return m_group.get(); }

    QTabWidget* pcSetup;
    TframeVehicleGroups* frameVehicleGroups;
    TDataGrid* grdCategories;
    QPushButton *btnNewCategory, *btnViewCategory, *btnDeleteCategory;
    TDataGrid* grdJobTypes;
    QPushButton *btnNewJobType, *btnViewJobType, *btnDeleteJobType;

private:
    int EditCategory();
    int EditJobType();

    std::unique_ptr<TdmSetup> m_setup;
    std::unique_ptr<TVehicleGroup> m_group;
    std::unique_ptr<TDataSource> m_categories, m_jobTypes;
};

#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <functional>
#include <memory>

class QPushButton;
class TDataSet;
class TDataSource;
class TDBEdit;

// What the dialog uses of the set-up module: its recharge category rows and the cancel and
// save of their pending change.
struct TRechargeCategorySetup
{
    TDataSet* Categories = nullptr;
    std::function<void()> Cancel;
    std::function<void()> Save;
};

// "Recharge Category": the name and description of the set-up module's current recharge category.
class TfrmRechargeCategory : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmRechargeCategory(TRechargeCategorySetup ASetup, QWidget* AOwner = nullptr);
    ~TfrmRechargeCategory() override;

    TModalResult Execute() { return ShowModal(); }
    // A missing name keeps the dialog open; otherwise the change is saved.
    void btnOKClick();
    void btnCancelClick();

    TDBEdit *edtName, *edtDescription;
    QPushButton *btnOK, *btnCancel;

private:
    TRechargeCategorySetup m_setup;
    std::unique_ptr<TDataSource> m_source;
};

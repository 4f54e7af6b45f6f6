#pragma once

#include "Source/security/UfrmQuorvelForm.h"
#include "vcl/Exceptions.h"

#include <memory>

class QLabel;
class QPushButton;
class QSpinBox;
class TCheckBox;
class TComboBox;
class TEdit;
class TVehicle;

VCL_DECLARE_EXCEPTION(EfrmVehicleTransferDialog, Exception)

// "Transfer Vehicle": the target site, driver, time and whether the base site moves too;
// "&Transfer" makes the transfer through the registered transfer manager.
class TfrmVehicleTransferDialog : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmVehicleTransferDialog(QWidget* AOwner = nullptr);
    ~TfrmVehicleTransferDialog() override;

    // EfrmVehicleTransferDialog "Vehicle "%s" not found." before it shows. ATargetSite empty:
    // nothing chosen; AMinutes -1: the default 30.
    TModalResult ShowTransfer(const QString& AStockCode, const QString& ARegistrationNo, const QString& ATargetSite,
                              int AMinutes, const QString& ATransferStatus);
    // The "&Transfer" step; raises what refuses it, the dialog staying open.
    void Transfer();
    // The site the list stands on: the one chosen, else the one preset.
    QString TargetSite() const;

    QLabel* lblFromSite;
    TComboBox* cbToSite;
    TCheckBox* chkUpdateBaseSite;
    TEdit* edtDriverName;
    QSpinBox* seTransferTime;
    QPushButton* btnTransfer;
    QPushButton* btnCancel;

    // The user who authorises the transfer; the security module's prompt unless a caller sets it.
    std::function<QString()> AuthorisedUserName;

private:
    std::unique_ptr<TVehicle> m_vehicle;
    QString m_stockCode, m_registration, m_status, m_standingSite;
};

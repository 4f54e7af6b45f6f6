#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <functional>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;
class TDataGrid;
class TDataSet;
class TDataSource;

// What a sent claim was about: the reference and the chosen rental agreement and vehicle row.
struct TMakeClaimData
{
    QString ClaimReferenceNo;
    QString RentalAgreementFileName;
    QString BKVeh;
    QString RegistrationNo;
};

// "<product> Claim": a claim reference and the vehicle row and rental agreement it is about;
// OK sends the claim documents to the scheme and stays open when they were not recorded.
class TfrmMakeVISClaim : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    TfrmMakeVISClaim(const QString& ABookingNo, const QString& ARentalNo, TDataSet* ABookVehicles,
                     TDataSet* ARentalAgreements, int ADriverCount, QWidget* AOwner = nullptr);
    ~TfrmMakeVISClaim() override;

    // The window shown modally; AData is filled when the claim was sent.
    static bool ShowMakeVISClaim(const QString& ABookingNo, const QString& ARentalNo, TDataSet* ABookVehicles,
                                 TDataSet* ARentalAgreements, int ADriverCount, TMakeClaimData& AData);
    void OK();
    TMakeClaimData ClaimData() const;

    QLineEdit* edtClaimReference;
    TDataGrid* grdVehicles;
    QGroupBox* grpRentalAgreements;
    TDataGrid* grdRentalAgreements;
    QPushButton *btnOK, *btnCancel;

private:
    QString m_bookingNo, m_rentalNo;
    TDataSet* m_vehicles;
    TDataSet* m_agreements;
    int m_driverCount;
    std::unique_ptr<TDataSource> m_vehicleSource, m_agreementSource;
};

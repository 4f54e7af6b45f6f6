#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/Graphics.h"

#include <memory>

class QAction;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TDataGrid;
class TDataSource;
class TDBEdit;
class TDBLookupComboBox;
class TDBSpinEdit;
class TkbmMemTable;
class TVISRiskCheck;
class TVISValidateInsuranceResult;

// "<product> Insurance Validation": runs the risk check, shows its result and starts what
// follows (referral, decline, green card, proceeding). OK means the booking may go on.
class TfrmVISRiskCheck : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // The check is not owned.
    explicit TfrmVISRiskCheck(TVISRiskCheck* ARiskCheck, QWidget* AOwner = nullptr);
    ~TfrmVISRiskCheck() override;

    // AShowLastResult: the check's result is shown quietly 500 ms after the window opens.
    int ShowDialog(bool AShowLastResult);
    void ShowResult(TVISValidateInsuranceResult* AResult, bool AQuiet);
    void RefreshDrivers();
    void ShowDriverDetails(const QString& AClientNo);
    // The booking question's answer, as a click on its radio item chooses it.
    void ChooseAnswer(int ARecord, int AValue);

    void PerformRiskCheck();
    void DeclineRiskCheck();
    void ApplyForGreenCard();

    // The outcome box's colour as the user sees it.
    TColor ResultColor() const;
    TkbmMemTable* Drivers() const { return m_drivers.get(); }
    TkbmMemTable* PaymentMethods() const { return m_paymentMethods.get(); }

    TDBEdit* edtBookingNo;
    QLineEdit* edtStart;
    QLineEdit* edtEnd;
    TDBLookupComboBox* cbVehicleType;
    TDBLookupComboBox* cbPaymentMethod;
    TDBSpinEdit* edtNumberOfSeats;
    QWidget* lblNumberOfSeats;
    TDataGrid* grdBookingQuestions;
    TDataGrid* grdDrivers;
    QLineEdit* edtResult;
    QLineEdit* edtPolicyNo;
    QPlainTextEdit* memErrors;
    QLineEdit* edtBaseCost;
    QLineEdit* edtAdjustedCost;
    QLineEdit* edtExcessTotal;
    QToolButton* btnPerformRiskCheck;
    QAction* actDeclineRiskCheck;
    QPushButton* btnProceed;
    QPushButton* btnBackToBooking;
    QPushButton* btnGreenCard;
    QPushButton* btnCompleteReferral;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    bool RunCheck(qint16 AOverride, bool AClearFirst);
    void SetGreenCardCaption();
    void ClearResult();

    TVISRiskCheck* m_check;
    std::unique_ptr<TkbmMemTable> m_drivers;
    std::unique_ptr<TkbmMemTable> m_paymentMethods;
    std::unique_ptr<TDataSource> m_details;
    std::unique_ptr<TDataSource> m_vehicleTypes;
    std::unique_ptr<TDataSource> m_payments;
    std::unique_ptr<TDataSource> m_questions;
    std::unique_ptr<TDataSource> m_driverSource;
    bool m_showLastResult = false;
};

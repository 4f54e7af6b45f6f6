#pragma once

#include "uClientFields.h"

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QFormLayout;
class QGroupBox;
class QLabel;
class TClientRiskButton;
class TDBComboBox;
class TframeClientDocuments;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDBDateTimeEdit;
class TDBEdit;
class TDBImage;
class TDataSource;
class TdmClient;

// "Additional Driver": the driver of a booking in the data module's qAddDriver, with its
// booking row in qAddDriverDets. The data module stores the driver after the window closes
// with OK.
class TfrmAddDriver : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmAddDriver(TdmClient* ADataModule, bool ANewDriver, const QString& ABookingNo, QWidget* AParent = nullptr);
    ~TfrmAddDriver() override;

    void SetDriverRowKey(const QString& AKey) { m_driverRowKey = AKey; }
    void SetValidation(int AMinimumAge, bool AValidationMode);

    // The save checks in order; the first that fails shows its message (or raises) and
    // leaves the window open with nothing stored.
    void Save();
    bool CanCloseWithOk();
    // Saves the driver and puts it on the booking.
    void Declare();
    // Whether the driver is on the booking already.
    bool Declared() const;
    // "Questions": the insurance questions of the driver's slot on the booking.
    void AskQuestions();

    TDBEdit* edtSurname = nullptr;
    TDBEdit* edtForename = nullptr;
    TDBEdit* edtLicenceNo = nullptr;
    TDBDateTimeEdit* deDOB = nullptr;
    TDBEdit* edtEmail = nullptr;
    TDBEdit* edtOccupation = nullptr;
    QToolButton* btnPickOccupation = nullptr;
    TDBImage* imgPhoto = nullptr;
    QPushButton* btnTakePhoto = nullptr;
    QTabWidget* pcDriver = nullptr;
    QWidget* tsAttachments = nullptr;
    TframeClientDocuments* frameDocuments = nullptr;
    QGroupBox* gbLicenceAddress = nullptr;
    QGroupBox* gbLicenceDetails = nullptr;
    TDBComboBox* cbSex = nullptr;
    QLabel* lblAge = nullptr;
    QLabel* lblLicenceChecked = nullptr;
    QPushButton* btnRiskCheck = nullptr;
    QPushButton* btnDeclare = nullptr;
    // The driver's slot on the booking, shown once the driver is on it.
    QGroupBox* gbDetails = nullptr;
    TDBEdit* edtBookingNo = nullptr;
    QPushButton* btnQuestions = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    const TClientFields& Fields() const { return m_fields; }
    QString DriverClientNo() const;
    void UpdateAge();
    TDataSet* Driver() const;
    QString DriverName() const;

    TdmClient* m_dm;
    bool m_newDriver;
    QString m_bookingNo;
    QString m_driverRowKey;
    int m_minimumAge = 0;
    bool m_validationMode = false;
    void ShowDeclared();

    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TDataSource> m_details;
    TClientFields m_fields;
    std::unique_ptr<TDataSource> m_licenceTypes;
    std::unique_ptr<TDataSource> m_employmentStatuses;
    std::unique_ptr<TDataSource> m_sources;
    std::unique_ptr<TDataSource> m_points;
    std::unique_ptr<TClientRiskButton> m_risk;
    QFormLayout* m_personalForm = nullptr;
};

#pragma once

#include "fClient.h"

#include <memory>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TframeClientDocuments;
class TDBCheckBox;
class TDBComboBox;
class TDBDateTimeEdit;
class TDBEdit;
class TDBImage;
class TDataGrid;
class TDataSource;

// "Client Private": one private client of the data module's qPersonalClient. The data module
// stores the record after the window closes with OK; the window itself stores nothing of the
// client before that, so a stopped or cancelled save leaves the server as it was.
class TfrmClientPersonal : public TfrmClient
{
    Q_OBJECT
public:
    explicit TfrmClientPersonal(TdmClient* ADataModule, QWidget* AParent = nullptr);
    ~TfrmClientPersonal() override;

    void SetNewClient(bool ANewClient) { m_newClient = ANewClient; }
    // A minimum age for a booking being validated; the window then also demands the photo
    // (CLIENT_PHOTO_MANDATORY) and the documents of the client.
    void SetValidation(int AMinimumAge);
    int MinimumAge() const { return m_minimumAge; }
    bool ValidationMode() const { return m_validationMode; }

    // A new private client starts with its schedule active where CLIENT_DEFAULT_BILLING_SCHEDULE_FOR_PRIVATE says so.
    void LoadBillingScheduleFrame() override;
    void LoadBillingFrame() override { LoadBillingConfigurationPage(); }
    void SaveBillingSchedule() override { SaveBillingPage(); }
    QString GetChangeAuditText() override;
    bool HasTrackedChanges() override;

    // The save checks in order; the first that fails shows its message (or raises) and
    // leaves the window open with nothing stored.
    void Save() override;
    // Whether closing with OK may happen: the mandatory fields and, when validating with
    // CLIENT_PHOTO_MANDATORY, the photo.
    bool CanCloseWithOk() override;
    int ClientKind() const override { return 0; }
    // The message of a licence number check code; empty for 0.
    static QString LicenceCheckMessage(int ACode);
    // Runs the licence number check; false (after its message) when it fails.
    bool CheckLicenceNumber();
    // "Check": records the licence check for the user who gives a password.
    void CheckLicence();
    // Yellow once CLIENT_DETAILS_LICENCE_CHECK_LASTS_FOR_WEEKS weeks have passed since the check.
    void PaintLicenceCheck();
    void UpdateAge();

    QTabWidget* pcClient = nullptr;
    QWidget* tsContact = nullptr;
    QWidget* tsUserDefined = nullptr;
    QWidget* tsEmployer = nullptr;
    QWidget* tsAttachments = nullptr;
    TDBEdit* edtSurname = nullptr;
    TDBEdit* edtForename = nullptr;
    TDBEdit* edtLicenceNo = nullptr;
    TDBDateTimeEdit* deDOB = nullptr;
    QLabel* lblAge = nullptr;
    TDBComboBox* cbTitle = nullptr;
    TDBComboBox* cbSex = nullptr;
    TDBEdit* edtOccupation = nullptr;
    QToolButton* btnPickOccupation = nullptr;
    TDBEdit* edtEmail = nullptr;
    TDBImage* imgPhoto = nullptr;
    QPushButton* btnTakePhoto = nullptr;
    TDBEdit* edtIssuedBy = nullptr;
    TDBDateTimeEdit* deDateOfTest = nullptr;
    TDBDateTimeEdit* deExpiryDate = nullptr;
    // The check's date; a label, as its yellow warns and does not ask for input.
    QLabel* lblLicenceChecked = nullptr;
    QPushButton* btnCheckLicence = nullptr;
    TDataGrid* grdPoints = nullptr;
    TframeClientDocuments* frameDocuments = nullptr;
    QPushButton* btnBookingHistory = nullptr;

protected:
    void AddClientToSave(TResolveBatch& ABatch) override;
    // Steps 1 to 7 of the save: GDPR tags, e-mail, licence number, minimum age, DVLA test age,
    // occupation and documents.
    bool PassesSaveChecks() override;

private:
    bool m_newClient = false;
    int m_minimumAge = 0;
    bool m_validationMode = false;
    std::unique_ptr<TDataSource> m_sources;
    std::unique_ptr<TDataSource> m_licenceTypes;
    std::unique_ptr<TDataSource> m_employmentStatuses;
    std::unique_ptr<TDataSource> m_points;
};

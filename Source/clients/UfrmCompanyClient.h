#pragma once

#include "fClient.h"

#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDBEdit;
class TDataGrid;
class TDataSource;

// "Company Details": one company client of the data module's qCompanyClient, stored by the
// data module after the window closes with OK.
class TfrmCompanyClient : public TfrmClient
{
    Q_OBJECT
public:
    explicit TfrmCompanyClient(TdmClient* ADataModule, QWidget* AParent = nullptr);
    ~TfrmCompanyClient() override;

    void SetNewClient(bool ANewClient) { m_newClient = ANewClient; }

    void LoadBillingScheduleFrame() override { LoadBillingSchedulePage(); }
    void LoadBillingFrame() override { LoadBillingConfigurationPage(); }
    void SaveBillingSchedule() override { SaveBillingPage(); }
    QString GetChangeAuditText() override;
    bool HasTrackedChanges() override;

    // E-mail, the audit note, grace minutes and discount; then OK once the mandatory check passes.
    void Save() override;
    // The vehicle-transfer pseudo client "#VT1" can only be looked at.
    bool ReadOnlyClient() const;
    int ClientKind() const override { return 1; }

    void OpenContacts();
    void AddContact();
    void DeleteContact();

    QTabWidget* pcCompany = nullptr;
    QWidget* tsContacts = nullptr;
    TDBEdit* edtName = nullptr;
    TDBEdit* edtEmail = nullptr;
    QPushButton* btnCopyToHeadOffice = nullptr;
    TDataGrid* grdContacts = nullptr;

protected:
    void AddClientToSave(TResolveBatch& ABatch) override;

private:
    bool m_newClient = false;
    std::unique_ptr<TDataSource> m_sources;
    std::unique_ptr<TDataSource> m_contacts;
};

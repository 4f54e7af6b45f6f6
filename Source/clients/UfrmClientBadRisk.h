#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QPushButton;
class TDataSource;
class TDBEdit;
class TDBMemo;
class TdmClient;

// "Bad Risk": the bad-risk record of a driving licence in the client module's qBadRisk. The
// module opens it (TdmClient::CheckBadRisk) and stores the record on OK.
// Mode 1 (a record just made) edits everything, mode 2 only the reason, mode 0 nothing and
// offers no Cancel.
class TfrmBadRisk : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmBadRisk(TdmClient* ADataModule, int AMode, QWidget* AParent = nullptr);
    ~TfrmBadRisk() override;

    // Asks, then deletes the record and closes with Cancel.
    void RemoveBadRisk();

    TDBEdit* edtSurname = nullptr;
    TDBEdit* edtForenames = nullptr;
    TDBEdit* edtTitle = nullptr;
    TDBEdit* edtSex = nullptr;
    TDBEdit* edtLicenceNo = nullptr;
    TDBEdit* edtDOB = nullptr;
    TDBMemo* memReason = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnRemove = nullptr;

private:
    TdmClient* m_dm;
    TDataSource* m_source;
};

#pragma once

#include "AccountingInterface/uTemplateExportAccountPostingController.h"

VCL_DECLARE_EXCEPTION(EMNQAccountPostingController, ETemplateExportAccountPostingControllerException)

// The customer's balances and credit limits, read from a CSV file the user chooses (account,
// balance, credit limit a line) and sent with UPDATEACCOUNTLIMITS. Clients are not exported.
class TMNQAccountPostingController : public TTemplateExportAccountPostingController
{
    Q_OBJECT
public:
    using TTemplateExportAccountPostingController::TTemplateExportAccountPostingController;

    // EMNQAccountPostingController "Client Export not yet supported by MNQ Export".
    bool ExportAccount(TAccountDetails* AAccount) override;
    // EMNQAccountPostingController "No File Selected" when the user chose none.
    void ImportAccounts(bool AImportAll) override;
    void SendImportTable(TDataSet* ATable, int& AChanged, int& ACreated, int& AUnchanged, int& AErrors,
                         QString& AErrorText) override;
    // False for a line without exactly three values or without an account reference.
    bool ParseImportLine(TAccountDetails* AAccount, const QString& ALine) override;

    // The accounts of the file's lines.
    void ImportFile(const QString& AFileName);
};

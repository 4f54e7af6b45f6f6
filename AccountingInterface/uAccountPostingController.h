#pragma once

#include "AccountingInterface/uFinancialComponentPostingController.h"
#include "Common/uQVExceptions.h"

#include <QString>

#include <memory>

VCL_DECLARE_EXCEPTION(EAccountPostingController, EQVException)

class TAccountDetails;
struct TAccountsImportReply;
class TAccountsPostingServiceHelper;
class TClientDetails;
class TDataSet;
class TkbmMemTable;
class TMWClientQuery;

// The base of the account controllers: the client export over "UAccountExport.qryCustomers"
// and the client import, which gathers the accounts in the import table (kind 4) and sends it
// to the server in one call. Main thread only; one import or export at a time.
class TAccountPostingController : public TFinancialComponentPostingController
{
    Q_OBJECT
public:
    TAccountPostingController(TComponent* AOwner, TPostingConfiguration* AConfiguration);
    ~TAccountPostingController() override;

    // --- what the targets supply
    // False when the record was not exported.
    virtual bool ExportAccount(TAccountDetails* AAccount) = 0;
    virtual void ImportAccounts(bool AImportAll) = 0;
    virtual void BeginExport() {}
    virtual void EndExport() {}
    virtual void SendImportTable(TDataSet* ATable, int& AChanged, int& ACreated, int& AUnchanged, int& AErrors,
                                 QString& AErrorText);
    virtual void ValidateAccount(TAccountDetails* AAccount);
    // EAccountPostingController "Nothing to import." without rows; else sends and reports.
    virtual void FinishImport();

    // --- the runs
    // False when the user did not confirm.
    bool ImportClients(bool AImportAll);
    void ExportClients();
    void ExportAccounts(TMWClientQuery* AQuery);

    void AddImportedAccount(TAccountDetails* AAccount);
    std::unique_ptr<TClientDetails> NewAccountDetails();
    void ReadClientRow(TAccountDetails* AAccount, TDataSet* AQuery);
    // The information dialog with the configuration's header lines; true only for OK.
    bool ConfirmAction(const QString& AQuestion);

    // The rows gathered by the current import; none before the first accepted account.
    TkbmMemTable* ImportTable() const { return m_importTable.get(); }
    TAccountsPostingServiceHelper* ServiceHelper();

protected:
    // The reply's figures into SendImportTable's out values.
    static void TakeReply(const TAccountsImportReply& AReply, int& AChanged, int& ACreated, int& AUnchanged,
                          int& AErrors, QString& AErrorText);

private:
    std::unique_ptr<TAccountsPostingServiceHelper> m_serviceHelper;
    std::unique_ptr<TkbmMemTable> m_importTable;
};

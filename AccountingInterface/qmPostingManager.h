#pragma once

#include "Common/uQVExceptions.h"
#include "vcl/Classes.h"
#include "vcl/Registration.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <typeindex>

VCL_DECLARE_EXCEPTION(EqmPostingManager, EQVException)

class QProgressBar;
class TDaySheet;
class TAccountPostingController;
class TInvoiceDetails;
class TInvoicePostingController;
class TMWClientQuery;
class TPaymentsPostingController;
class TPostingConfiguration;
class TQuorvelServiceHelper;

// The controllers of one configuration class, each made with the configuration it posts under.
struct TPostingControllerRow
{
    std::function<std::unique_ptr<TInvoicePostingController>(TPostingConfiguration*)> Invoice;
    std::function<std::unique_ptr<TPaymentsPostingController>(TPostingConfiguration*)> Payments;
    std::function<std::unique_ptr<TAccountPostingController>(TPostingConfiguration*)> Account;
};

// The one entry point of posting to the accounts: the controllers of the loaded configuration,
// one site's accounting details read from the server, the accounts form of invoice numbers and
// the posting of day sheets. Main thread only.
class TqmPostingManager : public TComponent
{
    Q_OBJECT
public:
    // EqmPostingManager "Singleton violation for PostingManager" for a second one.
    explicit TqmPostingManager(TComponent* AOwner = nullptr);
    ~TqmPostingManager() override;

    static TqmPostingManager* GetInstance();
    static void FreeInstance();

    // The controllers a configuration of that exact class gets; the controller libraries
    // register theirs, since this library cannot reach them.
    static TRegistration RegisterControllers(std::type_index AConfigurationClass, TPostingControllerRow ARow);
    template <class TConfiguration>
    static TRegistration RegisterControllers(TPostingControllerRow ARow)
    {
        return RegisterControllers(std::type_index(typeid(TConfiguration)), std::move(ARow));
    }

    // The next run is a dry run; copied into the invoice controller when it is handed out.
    bool Verify = false;

    // --- the site cache: one site, read again after ClearSiteDetails or for another site.
    // Exception "Site not defined in list .. call Oberlaun Support." for an unknown site.
    void LoadSiteDetails(const QString& ASiteID);
    void ClearSiteDetails();
    QString GetAccountsDataPath(const QString& ASiteID);
    QString GetCashAccountNomCode(const QString& ASiteID);
    QString GetDeptCode(const QString& ASiteID);
    // AIndex 1 to 6.
    QString GetAnalysis(int AIndex, const QString& ASiteID);

    // The number for the accounts package under the site loaded last; EqmPostingManager
    // "Invalid Invoice Number" when a non-digit is left after the prefixes.
    QString GetAccountsInvoiceNo(const QString& AInvoiceNo);

    // --- configuration and controllers
    std::unique_ptr<TPostingConfiguration> LoadConfiguration();
    // Replaces the controllers by those of the configuration's class; the manager keeps the
    // configuration as long as they live.
    void SetConfiguration(std::unique_ptr<TPostingConfiguration> AConfiguration);
    TPostingConfiguration* Configuration() const { return m_configuration.get(); }
    TInvoicePostingController* GetInvoicePostingController();
    TPaymentsPostingController* GetPaymentsPostingController();
    // EqmPostingManager "Posting Configuration has not been initialized." when there is none.
    TAccountPostingController* GetAccountPostingController();
    // The account controller's client export; true.
    bool ExportClients();
    // The account controller's client import; false when the user did not confirm it.
    bool ImportClients(bool AImportAll);

    // --- posting
    bool PostInvoice(TInvoiceDetails* AExportInvoice, bool APostCashClientsAddress, bool AIgnoreAuditDuplicates);
    // Always a real run. EqmPostingManager "Payments posting controller has not been
    // initialized." before anything is posted when the configuration has none.
    bool PostDaySheet(TDaySheet* ADaySheet, QProgressBar* AProgress, int& AInvoicesPosted, int& AInvoicesFailed,
                      int& APaymentsPosted, int& APaymentsFailed);
    void MarkDaySheetPosted(const QString& ADaySheetKey);
    bool OpenQueryWithParams(TMWClientQuery* AQuery, const QVariantList& AParams);

private:
    struct TSite
    {
        QString AccountsDataPath, CashAccountNomCode, DeptCode, SiteRAPrefix, InvPrefix,
            AccInvoicePrefixReplacement;
        QString Analysis[6];
    };

    TMWClientQuery* FqrySiteDetails = nullptr; // a child
    QString m_loadedSiteID;
    TSite m_site;
    std::unique_ptr<TPostingConfiguration> m_configuration;
    std::unique_ptr<TInvoicePostingController> m_invoiceController;
    std::unique_ptr<TPaymentsPostingController> m_paymentsController;
    std::unique_ptr<TAccountPostingController> m_accountController;
    TQuorvelServiceHelper* m_services = nullptr; // a child
};

TqmPostingManager* PostingManager();
// The manager with the installation's configuration applied when none is yet.
TqmPostingManager* ConfiguredPostingManager();

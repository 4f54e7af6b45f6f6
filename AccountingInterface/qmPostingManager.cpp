/*
 * Keeps the single posting manager through which invoices, day sheets, payments and client data go
 * to the accounts. A configuration is loaded and then set; setting it looks up its class in a
 * registration table and builds the controllers that the posting calls use. Beside that the
 * manager caches the accounting details of one site, which the invoice number conversion reads
 * without loading them itself, so a site must be loaded first. Posting a day sheet ties the parts
 * together: it gathers the sheet's unposted invoices, posts them, then the payments, and marks the
 * sheet when neither step counts a failure.
 */
#include "AccountingInterface/qmPostingManager.h"

#include "AccountingInterface/uAccountPostingController.h"
#include "AccountingInterface/uInvoicePostingController.h"
#include "AccountingInterface/uPaymentsPostingController.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Source/billing/uDaySheet.h"
#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceManager.h"
#include "contracts/BookingInvoiceContract.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <map>

namespace {
// Points to the live manager whoever owns it, while s_owned holds one only when GetInstance had to
// create it.
TqmPostingManager* s_instance = nullptr;
std::unique_ptr<TqmPostingManager> s_owned;

// The table is built on first use, so a registration made during static initialisation finds it
// ready whatever the order of the libraries.
std::map<std::type_index, TPostingControllerRow>& ControllerTable()
{
    static std::map<std::type_index, TPostingControllerRow> table;
    return table;
}

// Accepts ASCII digits only, where QChar::isDigit would also take other Unicode digits. An empty
// text passes.
bool AllDigits(const QString& AText)
{
    for (QChar c : AText)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}
} // namespace

TqmPostingManager::TqmPostingManager(TComponent* AOwner) : TComponent(AOwner)
{
    if (s_instance)
        throw EqmPostingManager(QStringLiteral("Singleton violation for PostingManager"));
    setObjectName(QStringLiteral("PostingManager"));
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    FqrySiteDetails = dl->CreateQuery(this, QStringLiteral("qmPostingManager.FqrySiteDetails"));
    m_services = new TQuorvelServiceHelper(this);
    // Set last, so an exception earlier in the constructor leaves no pointer to a half-built
    // manager.
    s_instance = this;
}

TqmPostingManager::~TqmPostingManager()
{
    // The controllers refer to the configuration: they go first.
    m_invoiceController.reset();
    m_paymentsController.reset();
    m_accountController.reset();
    m_configuration.reset();
    if (s_instance == this)
        s_instance = nullptr;
}

TqmPostingManager* TqmPostingManager::GetInstance()
{
    if (!s_instance)
        s_owned = std::make_unique<TqmPostingManager>();
    return s_instance;
}

// Frees only a manager that GetInstance created; its destructor clears s_instance, so the next
// GetInstance builds a new one without a configuration.
void TqmPostingManager::FreeInstance()
{
    s_owned.reset();
}

TqmPostingManager* PostingManager()
{
    return TqmPostingManager::GetInstance();
}

TqmPostingManager* ConfiguredPostingManager()
{
    TqmPostingManager* manager = PostingManager();
    // The file is read only while no configuration is set. If loading throws, SetConfiguration is
    // not reached and the manager stays as it was.
    if (!manager->Configuration())
        manager->SetConfiguration(manager->LoadConfiguration());
    return manager;
}

TRegistration TqmPostingManager::RegisterControllers(std::type_index AConfigurationClass, TPostingControllerRow ARow)
{
    // A second registration for the same class replaces the first. Controllers already built are
    // not touched, because the table is read only in SetConfiguration.
    ControllerTable().insert_or_assign(AConfigurationClass, std::move(ARow));
    return TRegistration([AConfigurationClass] { ControllerTable().erase(AConfigurationClass); });
}

// ------------------------------------------------------------------ the site cache

void TqmPostingManager::LoadSiteDetails(const QString& ASiteID)
{
    // Trimming makes "12 " and "12" the same cache entry. An empty id never counts as cached,
    // since an empty m_loadedSiteID means that nothing is loaded.
    const QString siteID = ASiteID.trimmed();
    if (!m_loadedSiteID.isEmpty() && siteID == m_loadedSiteID)
        return;
    TMWClientQuery* q = FqrySiteDetails;
    q->Close();
    QuorvelDataLayer()->OpenQuery(q, {siteID}, true, rlkFromComment);
    // Closes the query on every way out, including the throw for an unknown site.
    const auto close = qScopeGuard([q] { q->Close(); });
    if (q->IsEmpty())
        throw Exception(QStringLiteral("Site not defined in list .. call Oberlaun Support."));
    // A column that the result lacks reads as an empty text, so the defaults below cover it as
    // well.
    auto text = [q](const char* AField) {
        TField* f = q->FindField(QString::fromLatin1(AField));
        return f ? f->AsString() : QString();
    };
    // Filled as a local and copied to m_site at the end, so a failure on the way keeps the
    // previous site's details and id together.
    TSite site;
    site.AccountsDataPath = text("AccountsDataPath");
    site.CashAccountNomCode = text("CashAccount_Nom_Code").trimmed();
    if (site.CashAccountNomCode.isEmpty())
        site.CashAccountNomCode = QStringLiteral("CAS001");
    TField* dept = q->FindField(QStringLiteral("DeptCode"));
    // Only a missing column or a database null gives "1"; an empty text is kept, unlike the cash
    // account code above, where blank also means the default.
    site.DeptCode = !dept || dept->IsNull() ? QStringLiteral("1") : dept->AsString();
    site.SiteRAPrefix = text("SiteRAPrefix");
    if (site.SiteRAPrefix.isEmpty())
        site.SiteRAPrefix = text("Site ID");
    site.InvPrefix = text("INVPREFIX");
    site.AccInvoicePrefixReplacement = text("ACC_INVOICE_PREFIX_REPLACEMENT");
    // Columns analysis1 to analysis6 go to indexes 0 to 5. Only the first has a default, applied
    // when it is blank.
    for (int i = 0; i < 6; ++i)
        site.Analysis[i] = text(QStringLiteral("analysis%1").arg(i + 1).toLatin1().constData());
    if (site.Analysis[0].trimmed().isEmpty())
        site.Analysis[0] = QStringLiteral("QUORVEL");
    m_site = site;
    m_loadedSiteID = siteID;
}

void TqmPostingManager::ClearSiteDetails()
{
    // Emptying the id is what makes the next LoadSiteDetails query again, even for the same site.
    m_loadedSiteID.clear();
    m_site.CashAccountNomCode.clear();
    m_site.DeptCode.clear();
    m_site.SiteRAPrefix.clear();
    m_site.AccInvoicePrefixReplacement.clear();
}

// Like the other getters that take a site, this may switch the cached site, and
// GetAccountsInvoiceNo then works with the new site's prefixes.
QString TqmPostingManager::GetAccountsDataPath(const QString& ASiteID)
{
    LoadSiteDetails(ASiteID);
    return m_site.AccountsDataPath;
}

QString TqmPostingManager::GetCashAccountNomCode(const QString& ASiteID)
{
    LoadSiteDetails(ASiteID);
    return m_site.CashAccountNomCode;
}

QString TqmPostingManager::GetDeptCode(const QString& ASiteID)
{
    LoadSiteDetails(ASiteID);
    return m_site.DeptCode;
}

QString TqmPostingManager::GetAnalysis(int AIndex, const QString& ASiteID)
{
    LoadSiteDetails(ASiteID);
    // An index outside 1 to 6 gives an empty text, though the site has been loaded by then.
    return AIndex >= 1 && AIndex <= 6 ? m_site.Analysis[AIndex - 1] : QString();
}

// With a site prefix of "RA" and a replacement of "X", "RA1042" leaves "1042" and becomes "X1042"
// when replacement is switched on; otherwise "RA1042" comes back unchanged. The digits are checked
// in both cases. When the site has neither prefix, the number is returned without a check.
QString TqmPostingManager::GetAccountsInvoiceNo(const QString& AInvoiceNo)
{
    const QString& raPrefix = m_site.SiteRAPrefix;
    const QString& invPrefix = m_site.InvPrefix;
    if (raPrefix.isEmpty() && invPrefix.isEmpty())
        return AInvoiceNo;
    QString rest = AInvoiceNo;
    if (!raPrefix.isEmpty() && AInvoiceNo.startsWith(raPrefix))
        rest = AInvoiceNo.mid(raPrefix.size());
    // Tested against the full number, not the rest from above, so this prefix wins when both
    // match: with "R" and "RI", "RI77" first leaves "I77" and then "77".
    if (!invPrefix.isEmpty() && AInvoiceNo.startsWith(invPrefix))
        rest = AInvoiceNo.mid(invPrefix.size());
    if (!AllDigits(rest))
        throw EqmPostingManager(QStringLiteral("Invalid Invoice Number"));
    if (QuorvelAppClientConfigManager()->PostingConfigGroup()->GetReplaceInvoicePrefix())
        return m_site.AccInvoicePrefixReplacement + rest;
    return AInvoiceNo;
}

// ------------------------------------------------------------------ configuration

std::unique_ptr<TPostingConfiguration> TqmPostingManager::LoadConfiguration()
{
    // Reads the file and gives the result to the caller; nothing is applied until
    // SetConfiguration. isFile also rejects a directory.
    const QString fileName =
        QuorvelAppClientConfigManager()->PostingConfigGroup()->GetAccountsDefaultPostingConfigFileName();
    if (!QFileInfo(fileName).isFile())
        throw EqmPostingManager(QStringLiteral("Posting Configuration \"%1\" not found").arg(fileName));
    return OpenPostingConfiguration(fileName);
}

void TqmPostingManager::SetConfiguration(std::unique_ptr<TPostingConfiguration> AConfiguration)
{
    // The old controllers hold a bare pointer to the old configuration, so they must go before it
    // is replaced. Passing null stops here and leaves the manager without a configuration, after
    // which the controller getters throw.
    m_invoiceController.reset();
    m_paymentsController.reset();
    m_accountController.reset();
    m_configuration = std::move(AConfiguration);
    if (!m_configuration)
        return;
    // The lookup uses the object's actual class, so a class derived from a registered one finds no
    // row. The configuration is then still kept, but without controllers.
    const auto row = ControllerTable().find(std::type_index(typeid(*m_configuration)));
    if (row == ControllerTable().end())
        return;
    // A row may leave out a factory; that controller stays null and its getter throws.
    if (row->second.Invoice)
        m_invoiceController = row->second.Invoice(m_configuration.get());
    if (row->second.Payments)
        m_paymentsController = row->second.Payments(m_configuration.get());
    if (row->second.Account)
        m_accountController = row->second.Account(m_configuration.get());
}

TInvoicePostingController* TqmPostingManager::GetInvoicePostingController()
{
    if (!m_invoiceController)
        throw EqmPostingManager(QStringLiteral("Posting Configuration has not been initialized."));
    // Copied at each call, so a later change of the manager's Verify reaches the controller only
    // when it is fetched again.
    m_invoiceController->Verify = Verify;
    return m_invoiceController.get();
}

TPaymentsPostingController* TqmPostingManager::GetPaymentsPostingController()
{
    if (!m_paymentsController)
        throw EqmPostingManager(QStringLiteral("Payments posting controller has not been initialized."));
    // The manager keeps ownership, and SetConfiguration destroys the controller, so callers should
    // fetch it anew and not store the pointer.
    return m_paymentsController.get();
}

TAccountPostingController* TqmPostingManager::GetAccountPostingController()
{
    if (!m_accountController)
        throw EqmPostingManager(QStringLiteral("Posting Configuration has not been initialized."));
    return m_accountController.get();
}

bool TqmPostingManager::ExportClients()
{
    GetAccountPostingController()->ExportClients();
    return true;
}

bool TqmPostingManager::ImportClients(bool AImportAll)
{
    return GetAccountPostingController()->ImportClients(AImportAll);
}

// ------------------------------------------------------------------ posting

bool TqmPostingManager::PostInvoice(TInvoiceDetails* AExportInvoice, bool APostCashClientsAddress,
                                    bool AIgnoreAuditDuplicates)
{
    // Runs with Verify as it stands, so this can be a dry run, unlike PostDaySheet.
    TInvoicePostingController* controller = GetInvoicePostingController();
    return controller->PostExportInvoice(AExportInvoice, APostCashClientsAddress, AIgnoreAuditDuplicates);
}

bool TqmPostingManager::PostDaySheet(TDaySheet* ADaySheet, QProgressBar* AProgress, int& AInvoicesPosted,
                                     int& AInvoicesFailed, int& APaymentsPosted, int& APaymentsFailed)
{
    // Cleared before anything can throw, so the caller never reads old counts.
    AInvoicesPosted = AInvoicesFailed = APaymentsPosted = APaymentsFailed = 0;
    // Both controllers first: a sheet whose payments cannot be posted is not posted at all, so
    // a retry never posts its invoices twice.
    TPaymentsPostingController* payments = GetPaymentsPostingController();
    // A day sheet is always posted for real, whatever a verify run left behind.
    Verify = false;
    // Must follow the reset of Verify, because the getter copies the flag into the controller at
    // this moment. The manager's flag stays false afterwards.
    TInvoicePostingController* invoices = GetInvoicePostingController();
    const QString key = ADaySheet->GetKeyValue().toString();

    std::unique_ptr<TInvoice> list = InvoiceManager()->NewInvoice();
    // The sheet's unposted invoices only: those a screen posted already are not sent again.
    list->LoadUnpostedInvoicesByBankingHeaderID(key, false);
    auto* q = qobject_cast<TMWClientQuery*>(list->GetDataset());
    // Narrows the query to the postable invoice types, then opens it with the sheet's key as its
    // one parameter.
    q->SetSQL(TQuorvelDataLayer::AddWhereClause(q->SQL(), TInvoiceManager::GetPostableTypesFilter(), true));
    OpenQueryWithParams(q, {key});
    list->First();

    invoices->PostInvoices(list.get(), AProgress, AInvoicesPosted, AInvoicesFailed);
    payments->PostPaymentsFromDaySheet(ADaySheet, AProgress, APaymentsPosted, APaymentsFailed);
    // Payments are posted even when invoices failed. With five invoices posted, one failed and no
    // failed payment, the result is false and the sheet stays unmarked.
    const bool ok = AInvoicesFailed == 0 && APaymentsFailed == 0;
    if (ok)
        MarkDaySheetPosted(key);
    return ok;
}

void TqmPostingManager::MarkDaySheetPosted(const QString& ADaySheetKey)
{
    // Makes the service call without looking at any posting result; PostDaySheet decides
    // beforehand whether the sheet may be marked.
    m_services->Call(BookingInvoiceContract::MarkDaySheetPosted::Call,
                     BookingInvoiceContract::MarkDaySheetPosted::Args(ADaySheetKey));
}

bool TqmPostingManager::OpenQueryWithParams(TMWClientQuery* AQuery, const QVariantList& AParams)
{
    // Opens with rlkTenMillion where the site query uses rlkFromComment, so the two calls are not
    // interchangeable.
    return QuorvelDataLayer()->OpenQuery(AQuery, AParams, true, rlkTenMillion);
}

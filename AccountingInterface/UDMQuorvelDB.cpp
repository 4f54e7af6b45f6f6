/*
 * Writes the site names to a text file and builds the query for the invoices to post. The
 * constructor opens the site query once and publishes the object through s_instance.
 * WriteSitesFile walks that open dataset, while PrepareInvoicesQuery is static and needs no
 * instance.
 */
#include "AccountingInterface/UDMQuorvelDB.h"

#include "AccountingInterface/GlobExport.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uInvoiceManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Exceptions.h"

namespace {
TDMQuorvelDB* s_instance = nullptr;
} // namespace

TDMQuorvelDB::TDMQuorvelDB(TComponent* AOwner) : TComponent(AOwner)
{
    if (s_instance)
        throw Exception(QStringLiteral("Singleton violation for TDMQuorvelDB"));
    setObjectName(QStringLiteral("DMQuorvelDB"));
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    adoqry_SiteList = dl->CreateQuery(this, QStringLiteral("UDMQuorvelDB.adoqry_SiteList"));
    dl->OpenQuery(adoqry_SiteList, {}, true, rlkTenMillion);
    // Set last, so a failed query open leaves no pointer to a half-built object.
    s_instance = this;
}

TDMQuorvelDB::~TDMQuorvelDB()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void TDMQuorvelDB::WriteSitesFile(const QString& AFolder)
{
    QString folder = AFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    TExportFile file(folder + QStringLiteral("Sites.txt"), false, false);
    for (adoqry_SiteList->First(); !adoqry_SiteList->Eof(); adoqry_SiteList->Next()) {
        QString name = adoqry_SiteList->FieldByName(QStringLiteral("Site Name"))->AsString();
        // Blanks go before the cut, so "North West Depot" becomes "NorthWes".
        name.remove(QLatin1Char(' '));
        file.OutputField(name.left(8));
    }
}

void TDMQuorvelDB::PrepareInvoicesQuery(TMWClientQuery* AQuery)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    dl->PrepareQuery(AQuery, QStringLiteral("UDMQuorvelDB.adoqry_Invoices"), QString());
    // The filter is merged into the SQL that PrepareQuery has just set, so this must come after
    // it.
    AQuery->SetSQL(
        TQuorvelDataLayer::ApplyCriteriaToUnionParts(AQuery->SQL(), TInvoiceManager::GetPostableTypesFilter()));
    dl->ConfigureClientQuery(AQuery);
}

TDMQuorvelDB* DMQuorvelDB()
{
    return s_instance;
}

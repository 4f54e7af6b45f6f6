/*
 * Holds the queries behind the system setup and writes their changes back through the data layer.
 * The constructor defines the fixed queries, while the recharge category query is made when first
 * asked for. A save posts the row being edited, sends the changes in a resolve, and calls
 * CheckPoint after it. The look-up lists open their query once and hand it to a window, so they
 * show the same rows for as long as the query stays open.
 */
#include "UdmSetup.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "Source/tariffs/UfrmTariffLookupList.h"

TdmSetup::TdmSetup(TComponent* AOwner, TMWPooledSimpleClient* AClient) : TdmBaseDataClass(AOwner, AClient)
{
    m_source = NewQuery(QStringLiteral("qSource"),
                        QStringLiteral("select \"SourcePKey\", \"Source Abrev\", \"Description\" from \"Source\""),
                        QStringLiteral("Source"), QStringLiteral("SourcePKey"));
    m_referrer = NewQuery(QStringLiteral("qReferrer"),
                          QStringLiteral("select REFERRER_ID, REFERRER_NAME from REFERRER order by REFERRER_NAME"),
                          QStringLiteral("REFERRER"), QStringLiteral("REFERRER_ID"));
    m_category = NewQuery(QStringLiteral("qCategory"), QStringLiteral("select * from VEH_CATEGORY"),
                          QStringLiteral("VEH_CATEGORY"), QStringLiteral("VEH_CATEGORY_PKEY"));
    m_mainHdr = NewQuery(QStringLiteral("qMainHdr"), QStringLiteral("select * from \"Maintenace_Type_Hdr\""),
                         QStringLiteral("Maintenace_Type_Hdr"), QStringLiteral("Job Type No"));
    m_mainDets = NewQuery(QStringLiteral("qMainDets"),
                          QStringLiteral("select * from \"Maintenence_Type_Line\" where \"Job Type No\" = :iJobTypeNo"),
                          QStringLiteral("Maintenence_Type_Line"), QStringLiteral("Job Type Line No"));
    m_descItem = NewQuery(QStringLiteral("DescItem"), QStringLiteral("select * from DESCITEM"),
                          QStringLiteral("DESCITEM"), QStringLiteral("Item_Ref"));
    m_tmplHdr = NewQuery(QStringLiteral("TmplHdr"), QStringLiteral("select * from TMPLHDR"), QStringLiteral("TMPLHDR"),
                         QStringLiteral("TARIFF_TEMPLATE_PKEY"));
    m_tariff = NewQuery(QStringLiteral("Tariff"), QStringLiteral("select * from TARIFF"), QStringLiteral("TARIFF"),
                        QStringLiteral("Tariff_No"));
    if (kbmmwPlClient())
        BindToConnection();
    // The key is set as the row is inserted, so a new source has one before it is posted.
    m_source->AfterInsert = [this](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("SourcePKey"))->SetAsString(GetNextID());
    };
    m_referrer->AfterInsert = [this](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("REFERRER_ID"))->SetAsString(GetNextID());
    };
    m_mainDets->AfterInsert = [this](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("Job Type Line No"))->SetAsString(GetNextID());
        // A new line joins the job type on which the header query stands. With that query closed
        // or empty, the line gets its own key but no job type number here.
        if (m_mainHdr->Active() && !m_mainHdr->IsEmpty())
            ADataSet->FieldByName(QStringLiteral("Job Type No"))
                ->SetValue(m_mainHdr->FieldByName(QStringLiteral("Job Type No"))->Value());
    };
}

TMWClientQuery* TdmSetup::NewQuery(const QString& AName, const QString& ASql, const QString& ATable,
                                   const QString& AKeys)
{
    TMWClientQuery* query = QuorvelDataLayer()->CreateQuery(this, QString());
    query->setObjectName(AName);
    query->SetSQL(ASql);
    query->SetTableName(ATable);
    query->SetKeyFields(AKeys);
    return query;
}

void TdmSetup::OpenJobLines(const QString& AJobTypeNo)
{
    // Closed first, so that the query is read again for the new job type. The one value in the
    // list fills :iJobTypeNo: "12" brings the lines of job type 12.
    m_mainDets->Close();
    QuorvelDataLayer()->OpenQuery(m_mainDets, {AJobTypeNo}, true, 0);
}

void TdmSetup::AddJobLine()
{
    // The AfterInsert handler from the constructor fills in the line's key and job type number.
    m_mainDets->Append();
}

void TdmSetup::DeleteJobLine()
{
    if (m_mainDets->Active() && !m_mainDets->IsEmpty())
        m_mainDets->Delete();
}

void TdmSetup::SaveJobTypes()
{
    // Both rows in edit are posted before the changes are collected, or the last typed values
    // would be left out.
    PostDataset(m_mainHdr);
    PostDataset(m_mainDets);
    TResolveArray resolve;
    QuorvelDataLayer()->AddChangedToResolveArray(m_mainHdr, resolve, false);
    QuorvelDataLayer()->AddChangedToResolveArray(m_mainDets, resolve, false);
    // One array carries header and lines, so they go to the server together. With nothing changed
    // there is no server call. CheckPoint is not reached when the resolve throws.
    if (!resolve.isEmpty()) {
        QuorvelDataLayer()->ResolveDatasetArray(resolve);
        m_mainHdr->CheckPoint();
        m_mainDets->CheckPoint();
    }
}

void TdmSetup::SaveReferrers()
{
    PostDataset(m_referrer);
    if (m_referrer->Active() && m_referrer->HasChanges()) {
        QuorvelDataLayer()->ResolveDatasets({m_referrer});
        m_referrer->CheckPoint();
    }
    // The cache is refreshed even when nothing was changed here, and skipped when there is none.
    if (TGlobalCC* cache = GlobalCC())
        cache->RefreshReferrers();
}

void TdmSetup::SaveSources()
{
    PostDataset(m_source);
    if (m_source->Active() && m_source->HasChanges()) {
        QuorvelDataLayer()->ResolveDatasets({m_source});
        m_source->CheckPoint();
    }
}

namespace {

void OpenOnce(TMWClientQuery* AQuery)
{
    // An open query is not read again: a second call leaves its rows as they are.
    if (!AQuery->Active())
        QuorvelDataLayer()->OpenQuery(AQuery, {}, true, 0);
}

} // namespace

void TdmSetup::OpenChargeableItems()
{
    OpenOnce(m_descItem);
}

void TdmSetup::OpenTariffTemplates()
{
    OpenOnce(m_tmplHdr);
}

void TdmSetup::OpenTariffs()
{
    OpenOnce(m_tariff);
}

int TdmSetup::ShowChargeableItems()
{
    OpenChargeableItems();
    TfrmViewItemsDesc window;
    return window.Execute(m_descItem);
}

int TdmSetup::ShowTariffTemplates()
{
    OpenTariffTemplates();
    TfrmTemplateDef window;
    return window.Execute(m_tmplHdr);
}

int TdmSetup::ShowTariffs()
{
    OpenTariffs();
    TfrmViewRates window;
    return window.Execute(m_tariff);
}

void TdmSetup::SaveCategories()
{
    PostDataset(m_category);
    if (m_category->Active() && m_category->HasChanges()) {
        QuorvelDataLayer()->ResolveDatasets({m_category});
        m_category->CheckPoint();
    }
}

TMWClientQuery* TdmSetup::RechargeCategory()
{
    // The query is found by its object name among this module's direct children, so the name given
    // to NewQuery below must stay the same as the one searched for.
    auto* query = findChild<TMWClientQuery*>(QStringLiteral("qRechargeCategory"), Qt::FindDirectChildrenOnly);
    if (!query)
        query = NewQuery(QStringLiteral("qRechargeCategory"), QStringLiteral("select * from recharge_category rc"),
                         QStringLiteral("recharge_category"), QStringLiteral("RECHARGE_CATEGORY_ID"));
    OpenOnce(query);
    return query;
}

void TdmSetup::NewRechargeCategory()
{
    TMWClientQuery* query = RechargeCategory();
    QString key;
    TQuorvelDataLayer::NewGuidKey(key);
    query->Append();
    // The row is left in insert state: SaveRechargeCategories posts it, CancelRechargeCategory
    // drops it.
    query->FieldByName(QStringLiteral("RECHARGE_CATEGORY_ID"))->SetAsString(key);
}

void TdmSetup::CancelRechargeCategory()
{
    TMWClientQuery* query = RechargeCategory();
    // Cancel applies to a row being edited or inserted; in any other state there is nothing to
    // drop.
    if (query->State() == dsEdit || query->State() == dsInsert)
        query->Cancel();
}

void TdmSetup::SaveRechargeCategories()
{
    TMWClientQuery* query = RechargeCategory();
    PostDataset(query);
    if (query->HasChanges()) {
        QuorvelDataLayer()->ResolveDatasets({query});
        query->CheckPoint();
    }
}

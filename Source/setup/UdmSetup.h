#pragma once

#include "ClientCommon/UdmBaseDataClass.h"

class TMWClientQuery;
class TMWPooledSimpleClient;

// The system set-up's data module: the source and referrer lists, the vehicle categories and
// the maintenance job types with their description lines.
class TdmSetup : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmSetup(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);

    TMWClientQuery* qSource() const { return m_source; }
    TMWClientQuery* qReferrer() const { return m_referrer; }
    TMWClientQuery* qCategory() const { return m_category; }
    TMWClientQuery* qMainHdr() const { return m_mainHdr; }
    TMWClientQuery* qMainDets() const { return m_mainDets; }
    TMWClientQuery* DescItem() const { return m_descItem; }
    TMWClientQuery* TmplHdr() const { return m_tmplHdr; }
    TMWClientQuery* Tariff() const { return m_tariff; }

    // Each opens its query when it is not open.
    void OpenChargeableItems();
    void OpenTariffTemplates();
    void OpenTariffs();
    // The read-only look-up lists over those queries.
    int ShowChargeableItems();
    int ShowTariffTemplates();
    int ShowTariffs();

    // Opens the description lines of one job type.
    void OpenJobLines(const QString& AJobTypeNo);
    void AddJobLine();
    void DeleteJobLine();
    // The job type header and its lines in one server transaction.
    void SaveJobTypes();
    // The referrer changes, then the lookup cache's referrer list again.
    void SaveReferrers();
    void SaveSources();
    // The category changes in one transaction.
    void SaveCategories();

    // The recharge categories of purchase lines ("select * from recharge_category rc"),
    // opened on first use.
    TMWClientQuery* RechargeCategory();
    // Appends a recharge category under a new key, for the recharge category window to fill.
    void NewRechargeCategory();
    // Drops the pending change: an inserted row is removed, an edit cancelled.
    void CancelRechargeCategory();
    // Posts and applies the recharge category changes.
    void SaveRechargeCategories();

private:
    TMWClientQuery* NewQuery(const QString& AName, const QString& ASql, const QString& ATable, const QString& AKeys);

    TMWClientQuery *m_source, *m_referrer, *m_category, *m_mainHdr, *m_mainDets;
    TMWClientQuery *m_descItem, *m_tmplHdr, *m_tariff;
};

#pragma once

#include "ClientCommon/UdmBaseDataClass.h"

#include <QString>

#include <memory>

class QComboBox;
class TMWClientQuery;

// The grid chart's sites: the site list and the site filter.
class TdmAllocChartView : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmAllocChartView(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmAllocChartView() override;

    // "All", one site id or a list of quoted site ids; "^" is the signed-in site.
    void SetSiteFilter(const QString& AValue);
    QString SiteFilter() const { return m_siteFilter; }
    QString PreviousSiteFilter() const { return m_previousSiteFilter; }
    // "All" and one "<name>, <id>" item per site when the combo is empty; then "All" removed, or
    // put first when it is missing and AKeepAll.
    void FillSiteCombo(QComboBox* ACombo, bool AKeepAll);
    TMWClientQuery* qSites() const { return m_sites.get(); }

protected:
    // A client statement with named parameters, not yet opened.
    static std::unique_ptr<TMWClientQuery> Statement(const char* AName, const QString& ASql);
    static QString ThisSite();

    QString m_siteFilter = QStringLiteral("All");
    QString m_previousSiteFilter = QStringLiteral("All");

private:
    std::unique_ptr<TMWClientQuery> m_sites;
};

#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "vcl/DateTime.h"

#include <QString>

#include <memory>

class TMWClientQuery;
class TfrmAllocChart;

// The "Allocation Chart" by site and group: one row per site and active vehicle group, filtered
// by a list of sites and a group, over which the user drags a range to book.
class TdmAlloc : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmAlloc(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmAlloc() override;

    void OpenChart();
    // Shows the chart window modally for the site; the booking is made inside it.
    void ShowChart(const QString& ASiteID, bool ABrokered);

    TMWClientQuery* qAllocChart() const { return m_chart.get(); }
    TMWClientQuery* qGroups() const { return m_groups.get(); }
    TfrmAllocChart* Window() const { return m_window.get(); }
    // A list of quoted site ids; empty for every site.
    void SetSiteFilter(const QString& ASites);
    // A group code, or "All".
    void SetGroupFilter(const QString& AGroup);
    QString SiteFilter() const { return m_siteFilter; }
    QString GroupFilter() const { return m_groupFilter; }
    void Refilter();

    static bool Accepts(const QString& ASite, const QString& AGroup, const QString& ASiteFilter,
                        const QString& AGroupFilter);

private:
    std::unique_ptr<TMWClientQuery> m_chart;
    std::unique_ptr<TMWClientQuery> m_groups;
    std::unique_ptr<TfrmAllocChart> m_window;
    QString m_siteFilter;
    QString m_groupFilter = QStringLiteral("All");
};

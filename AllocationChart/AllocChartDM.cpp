/*
 * Loads the rows of the allocation chart and owns the window that shows them. OpenChart pairs the
 * sites with the vehicle groups of status 0 and attaches a filter that reads the stored site and
 * group choice. The setters just store a choice, so Refilter has to follow before the rows change.
 */
#include "AllocationChart/AllocChartDM.h"

#include "AllocationChart/AllocationChartUnit.h"
#include "AllocationChart/uDailyDiary.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/DataSet.h"
#include "memtable/FieldAccess.h"
#include "middleware/mwClientQuery.h"

TdmAlloc::TdmAlloc(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient), m_chart(QuorvelDataLayer()->CreateRawQuery(true)),
      m_groups(QuorvelDataLayer()->CreateRawQuery(true))
{
    setObjectName(QStringLiteral("dmAlloc"));
    m_chart->setObjectName(QStringLiteral("qAllocChart"));
    m_groups->setObjectName(QStringLiteral("qGroups"));
    // Built last, once both queries exist, and destroyed before them because it is declared after
    // them; its destructor can still detach from a live chart query.
    m_window = std::make_unique<TfrmAllocChart>(this);
}

TdmAlloc::~TdmAlloc() = default;

void TdmAlloc::OpenChart()
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    // No condition ties sites to groups, so the result is their cross product: 3 sites and 5
    // matching groups give 15 rows.
    layer->SetSQL(m_chart.get(),
                  QStringLiteral("SELECT \"Site Details\".\"Site ID\", \"Group\".\"Group\", VEH_CATEGORY.CATEGORY AS "
                                 "CATDESC, \"Group\".DESCRIPTION AS GROUPDESC FROM \"Site Details\", \"Group\" INNER JOIN "
                                 "VEH_CATEGORY ON (\"Group\".\"Category ID\" = VEH_CATEGORY.VEH_CATEGORY_PKEY) WHERE "
                                 "\"Group\".GROUP_STATUS = 0 ORDER BY \"Site Details\".\"Site ID\", \"Group\".\"Group\""));
    layer->SetSQL(m_groups.get(),
                  QStringLiteral("SELECT \"Group\".\"Group\", VEH_CATEGORY.CATEGORY AS CATDESC, \"Group\".DESCRIPTION "
                                 "AS GROUPDESC FROM \"Group\" INNER JOIN VEH_CATEGORY ON (\"Group\".\"Category ID\" = "
                                 "VEH_CATEGORY.VEH_CATEGORY_PKEY) ORDER BY \"Group\".\"Group\""));
    layer->OpenQueries({m_chart.get(), m_groups.get()}, true, rlkFromComment);
    m_chart->SetOnFilterRecord([this](TDataSet* ADataSet, bool& AAccept) {
        AAccept = Accepts(FieldText(ADataSet, "Site ID"), FieldText(ADataSet, "Group"), m_siteFilter, m_groupFilter);
    });
    m_chart->First();
}

void TdmAlloc::ShowChart(const QString& ASiteID, bool ABrokered)
{
    // The queries are opened on the first show; later shows reuse the rows while the chart query
    // stays active.
    if (!m_chart->Active())
        OpenChart();
    m_window->ShowChart(ASiteID, ABrokered);
}

bool TdmAlloc::Accepts(const QString& ASite, const QString& AGroup, const QString& ASiteFilter,
                       const QString& AGroupFilter)
{
    // An empty site list accepts every site, just as the group "All" accepts every group; a row
    // must pass both tests.
    const QStringList sites = TDailyDiary::SiteIds(ASiteFilter);
    const bool site = sites.isEmpty() || sites.contains(ASite.trimmed());
    const bool group = AGroupFilter == u"All" || AGroup.trimmed() == AGroupFilter.trimmed();
    return site && group;
}

void TdmAlloc::SetSiteFilter(const QString& ASites)
{
    m_siteFilter = ASites;
}

void TdmAlloc::SetGroupFilter(const QString& AGroup)
{
    m_groupFilter = AGroup.isEmpty() ? QStringLiteral("All") : AGroup;
}

void TdmAlloc::Refilter()
{
    if (!m_chart->Active())
        return;
    // Switching the filter off first makes switching it on a real change, so the rows are tested
    // against the new choice. With no sites and "All" it stays off, as it would accept everything.
    m_chart->SetFiltered(false);
    m_chart->SetFiltered(!TDailyDiary::SiteIds(m_siteFilter).isEmpty() || m_groupFilter != u"All");
}

/*
 * Supplies raw statements, an ordered site list and a site filter that remembers its previous
 * value. The site query is built with the object but opened when a combo first needs it, and it
 * then stays open for the combos filled later.
 */
#include "AllocationChart/UdmAllocChartView.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/DataSet.h"
#include "memtable/FieldAccess.h"
#include "middleware/mwClientQuery.h"

#include <QComboBox>

TdmAllocChartView::TdmAllocChartView(TComponent* AOwner, TMWPooledSimpleClient* AClient)
    : TdmBaseDataClass(AOwner, AClient),
      m_sites(Statement("qSites", QStringLiteral("select \"Site ID\", \"Site Name\" from \"Site Details\" order by "
                                                  "\"Site Name\"")))
{
}

TdmAllocChartView::~TdmAllocChartView() = default;

std::unique_ptr<TMWClientQuery> TdmAllocChartView::Statement(const char* AName, const QString& ASql)
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> query(layer->CreateRawQuery(true));
    query->setObjectName(QString::fromLatin1(AName));
    query->SetParamCheck(true);
    layer->SetSQL(query.get(), ASql);
    return query;
}

QString TdmAllocChartView::ThisSite()
{
    return GlobalCC() ? GlobalCC()->GetThisSiteID() : QString();
}

void TdmAllocChartView::SetSiteFilter(const QString& AValue)
{
    m_previousSiteFilter = m_siteFilter;
    // The marker is resolved here, so SiteFilter() returns a real id. From "All", setting "^" at
    // site LON leaves the filter at LON and the previous one at "All"; without GlobalCC the filter
    // becomes empty.
    m_siteFilter = AValue == u"^" ? ThisSite() : AValue;
}

void TdmAllocChartView::FillSiteCombo(QComboBox* ACombo, bool AKeepAll)
{
    if (ACombo->count() == 0) {
        ACombo->addItem(QStringLiteral("All"));
        if (!m_sites->Active())
            QuorvelDataLayer()->OpenQuery(m_sites.get(), {}, true, rlkFromComment);
        // The query may still stand at its end from filling another combo, so the walk has to
        // start with First.
        for (m_sites->First(); !m_sites->Eof(); m_sites->Next())
            ACombo->addItem(FieldText(m_sites.get(), "Site Name") + QStringLiteral(", ")
                            + FieldText(m_sites.get(), "Site ID"));
        ACombo->setCurrentIndex(0);
    }
    const int all = ACombo->findText(QStringLiteral("All"));
    if (!AKeepAll && all >= 0)
        ACombo->removeItem(all);
    else if (AKeepAll && all < 0)
        ACombo->insertItem(0, QStringLiteral("All"));
}

/*
 * Runs the sales enquiry search: BuildControls lays out the criteria, and Search puts them into
 * the SQL of a new list query and opens it.
 */
#include "Source/vehicleops-screens/uSalesEnquiriesUIHelper.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/vehicleops-screens/uSalesEnquiryManager.h"
#include "middleware/mwClientQuery.h"

TSalesEnquiriesUIHelper::TSalesEnquiriesUIHelper()
    : m_criteria(QuorvelClientCriteriaManager()->CreateClientCriteria(QStringLiteral("SalesEnquiriesSearch")))
{}

TSalesEnquiriesUIHelper::~TSalesEnquiriesUIHelper() = default;

void TSalesEnquiriesUIHelper::BuildControls(QWidget* AParent)
{
    m_criteria->BuildControls(AParent, 4);
}

void TSalesEnquiriesUIHelper::Search(const std::function<void()>& AAfterScroll)
{
    // Frees the previous query, so a pointer taken from Query() before this call is dead.
    m_query.reset(TSalesEnquiryManager::GetInstance()->CreateSalesEnquiryListQuery());
    m_criteria->CheckMandatoryItems();
    QString sql = m_query->SQL();
    m_criteria->ApplyToSQL(sql);
    m_query->SetSQL(sql);
    QuorvelDataLayer()->OpenQuery(m_query.get(), {}, true, 0);
    // Bound after the open, so scrolling during the open does not reach the callback.
    if (AAfterScroll)
        m_query->AfterScroll = [AAfterScroll](TDataSet*) { AAfterScroll(); };
}

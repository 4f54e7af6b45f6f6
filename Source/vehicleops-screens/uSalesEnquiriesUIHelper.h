#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QWidget;
class TMWClientQuery;
class TQuorvelClientCriteria;

// The sales enquiry search: its criteria set and the list query each search makes anew.
class TSalesEnquiriesUIHelper
{
public:
    TSalesEnquiriesUIHelper();
    ~TSalesEnquiriesUIHelper();

    TQuorvelClientCriteria* Criteria() const { return m_criteria.get(); }
    TMWClientQuery* Query() const { return m_query.get(); }
    void BuildControls(QWidget* AParent);
    // A new list query under the criteria, opened; AAfterScroll is bound to it.
    void Search(const std::function<void()>& AAfterScroll);

private:
    std::unique_ptr<TQuorvelClientCriteria> m_criteria;
    std::unique_ptr<TMWClientQuery> m_query;
};

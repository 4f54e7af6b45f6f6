#pragma once

#include <QString>

#include <memory>

class QLabel;
class QTabWidget;
class QWidget;
class TAttributeDefinition;
class TClient;
class TDataGrid;
class TDataSource;
class TframeEntityAttributeSearch;
class TQuorvelClientCriteria;

// The search of the client list window: the "ClientSearch" criteria, the client attributes,
// the query of a TClient and the found count.
class TClientListUIHelper
{
public:
    static constexpr int RecordLimit = 3000;

    TClientListUIHelper(TDataGrid* AGrid, TDataSource* ASource, QLabel* AStatus);
    ~TClientListUIHelper();

    // Builds the search panel: the criteria in 6 columns on "Client Fields", the attribute
    // search on "Client Attributes" (hidden without searchable client attributes).
    void Initialise(QTabWidget* ATabs);
    void RunSearch();
    // "P", "C" or "Both" fixes the client type and disables its control; anything else changes nothing.
    void SetClientTypeFilter(const QString& AFilter);
    void SearchByAccountNo(const QString& AAccountNo);
    void SearchByLicenceNo(const QString& ALicenceNo);
    void SearchByName(const QString& AName);
    void SearchByNameAndForename(const QString& AName, const QString& AForename);
    // By its first character: "#" an account number, "'" a licence number, a "!" parts name
    // and forenames, anything else a name.
    void SearchByText(const QString& AText);
    void ShowFoundCount(int ACount);
    static QString FoundCountText(int ACount);

    TQuorvelClientCriteria* Criteria() const { return m_criteria.get(); }
    TClient* Client() const { return m_client.get(); }
    TframeEntityAttributeSearch* AttributeSearch() const { return m_attributeSearch; }

private:
    void BuildColumns();

    TDataGrid* m_grid;
    TDataSource* m_source;
    QLabel* m_status;
    std::unique_ptr<TClient> m_client;
    std::unique_ptr<TQuorvelClientCriteria> m_criteria;
    std::unique_ptr<TAttributeDefinition> m_definitions;
    TframeEntityAttributeSearch* m_attributeSearch = nullptr;
};

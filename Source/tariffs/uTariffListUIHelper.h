#pragma once

#include "Source/uimanagers/uQuorvelUIHelper.h"

#include <memory>

class TfrmTariffList;
class TQuorvelClientCriteria;

// What the tariff list does in its mode: its criteria set, its commands and the base query
// of a search.
class TTariffListUIHelper : public TQuorvelUIHelper
{
public:
    explicit TTariffListUIHelper(TfrmTariffList* AWindow) : m_window(AWindow) {}
    virtual ~TTariffListUIHelper();

    // Registers the mode's set, then makes the helper's own criteria from it.
    void Initialise();
    virtual QString GetCriteriaSetName() = 0;
    virtual void ConfigureActions() = 0;
    virtual void RegisterCriteria() = 0;
    // Makes the tariff object's dataset the mode's base query, not opened.
    virtual void PrepareTariffQuery() = 0;
    virtual void UpdateActions() {}
    // Base query, criteria, open; the count in the status bar.
    void Search();

    TQuorvelClientCriteria* Criteria() const { return m_criteria.get(); }

protected:
    TfrmTariffList* Window() const { return m_window; }

private:
    TfrmTariffList* m_window;
    std::unique_ptr<TQuorvelClientCriteria> m_criteria;
};

class TTariffEditListUIHelper : public TTariffListUIHelper
{
public:
    using TTariffListUIHelper::TTariffListUIHelper;
    QString GetCriteriaSetName() override { return QStringLiteral("TariffEditSearch"); }
    void ConfigureActions() override;
    void RegisterCriteria() override;
    void PrepareTariffQuery() override;
    void UpdateActions() override;
};

class TTariffSelectionListUIHelper : public TTariffListUIHelper
{
public:
    using TTariffListUIHelper::TTariffListUIHelper;
    QString GetCriteriaSetName() override { return QStringLiteral("TariffSelectionSearch"); }
    void ConfigureActions() override;
    void RegisterCriteria() override;
    void PrepareTariffQuery() override;
};

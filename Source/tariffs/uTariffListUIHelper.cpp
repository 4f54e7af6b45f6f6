/*
 * Drives the tariff list window in two modes, one for maintaining tariffs and one for picking one.
 * Initialise registers the mode's criteria set and creates the criteria object from it, so it has
 * to run before Search. Search takes the mode's base query from the window's tariff object, works
 * the criteria into its SQL, opens it and binds the grid to the result.
 */
#include "Source/tariffs/uTariffListUIHelper.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uKTNSettingsConfigGroup.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/tariffs/fTariffList.h"
#include "Source/tariffs/uTariff.h"
#include "Source/tariffs/uTariffUIManager.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

#include <QAction>

TTariffListUIHelper::~TTariffListUIHelper() = default;

void TTariffListUIHelper::Initialise()
{
    RegisterCriteria();
    m_criteria.reset(QuorvelClientCriteriaManager()->CreateClientCriteria(GetCriteriaSetName()));
}

void TTariffListUIHelper::Search()
{
    // Prepared anew for each search, so that the criteria are added to the mode's base statement
    // and not to the SQL left by the search before.
    PrepareTariffQuery();
    m_criteria->CheckMandatoryItems();
    TMWClientQuery* q = m_window->Tariffs()->GetQuery();
    QString sql = q->SQL();
    m_criteria->ApplyToSQL(sql);
    // Set before SetSQL, so that the parameters are read from the new text.
    q->SetParamCheck(true);
    q->Close();
    q->SetSQL(sql);
    QuorvelDataLayer()->OpenQuery(q, {}, true, rlkFromComment);
    m_window->BindGrid(q->RecordCount());
}

void TTariffEditListUIHelper::ConfigureActions()
{
    TfrmTariffList* w = Window();
    w->grdTariffs->SetMultiSelect(true);
    for (QAction* shown : {w->actNewTariff, w->actCopyTariff, w->actEditTariff, w->actDeleteTariff, w->actClose})
        shown->setVisible(true);
    for (QAction* hidden : {w->actOK, w->actCancel})
        hidden->setVisible(false);
    w->actConvertRateCard->setVisible(QuorvelConfigManager()->KTNSettingsConfigGroup()->GetKTNEnabled());
}

void TTariffEditListUIHelper::RegisterCriteria()
{
    TTariffUIManager::RegisterTariffEditSearch();
}

void TTariffEditListUIHelper::PrepareTariffQuery()
{
    Window()->Tariffs()->LoadAllTariffs(false, true);
}

void TTariffEditListUIHelper::UpdateActions()
{
    TfrmTariffList* w = Window();
    const int selected = w->grdTariffs->SelectedRecords().size();
    // With one row selected all four commands are enabled, with three rows only the rate card
    // conversion, with none nothing.
    for (QAction* single : {w->actEditTariff, w->actDeleteTariff, w->actCopyTariff})
        single->setEnabled(selected == 1);
    w->actConvertRateCard->setEnabled(selected > 0);
}

void TTariffSelectionListUIHelper::ConfigureActions()
{
    TfrmTariffList* w = Window();
    w->grdTariffs->SetMultiSelect(false);
    for (QAction* hidden : {w->actNewTariff, w->actCopyTariff, w->actEditTariff, w->actDeleteTariff, w->actClose,
                            w->actConvertRateCard, w->actDeactivate})
        hidden->setVisible(false);
    for (QAction* shown : {w->actOK, w->actCancel})
        shown->setVisible(true);
}

void TTariffSelectionListUIHelper::RegisterCriteria()
{
    TTariffUIManager::RegisterTariffSelectionSearch();
}

void TTariffSelectionListUIHelper::PrepareTariffQuery()
{
    TfrmTariffList* w = Window();
    // A base tariff narrows the choice to the tariffs that depend on it, found by its key and its
    // template.
    if (TTariff* base = w->BaseTariff())
        w->Tariffs()->LoadDependentTariffs(base->GetPkey(), base->GetTemplateRef(), true, false);
    else
        w->Tariffs()->LoadAllTariffs(false, true);
}

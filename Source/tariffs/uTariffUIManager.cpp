/*
 * Opens the tariff windows, hands back their modal results and registers the search criteria of
 * the tariff list. Dialogs are made on the stack for one call, while the data module and the
 * conversion popup are held by the manager and made when first needed. Browsing or picking tariffs
 * starts from a new tariff object loaded empty, which the list dialog works on and from which the
 * chosen key is read. The two criteria sets share one builder and differ in name and in whether
 * they offer a template choice.
 */
#include "Source/tariffs/uTariffUIManager.h"

#include "Common/qmLookupStringList.h"
#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/criteria/uQuorvelClientCriteria.h"
#include "Source/criteria/uQuorvelCriteriaControlManager.h"
#include "Source/tariffs/UdmTariffs.h"
#include "Source/tariffs/UfrmEditTariffTemplatePeriod.h"
#include "Source/tariffs/UfrmSelectTariffTemplate.h"
#include "Source/tariffs/UfrmTariffConversionPopupDialog.h"
#include "Source/tariffs/UfrmTariffCopyTariffItemsIncrease.h"
#include "Source/tariffs/UfrmTariffTemplate.h"
#include "Source/tariffs/UfrmTariffTemplateList.h"
#include "Source/tariffs/fTariff.h"
#include "Source/tariffs/fTariffList.h"
#include "Source/tariffs/uTariff.h"
#include "Source/tariffs/uTariffManager.h"
#include "Source/tariffs/uTariffTemplate.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"

#include <QCoreApplication>

TTariffUIManager::TTariffUIManager(TComponent* AOwner) : TQuorvelUIManagerOf(AOwner) {}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
TTariffUIManager::~TTariffUIManager() = default;

TdmTariffs* TTariffUIManager::GetTariffsModule()
{
    // Made on first use and kept as long as the manager; callers borrow the pointer and must not
    // delete it.
    if (!m_tariffs)
        m_tariffs = std::make_unique<TdmTariffs>();
    return m_tariffs.get();
}

int TTariffUIManager::EditTariffPeriod(TTariffPeriod* APeriod)
{
    TfrmEditTariffTemplatePeriod form;
    return form.Execute(APeriod);
}

int TTariffUIManager::EditTariffTemplate(TTariffTemplate* ATemplate)
{
    TfrmTariffTemplate form;
    return form.Execute(ATemplate);
}

int TTariffUIManager::ShowTariffTemplateList()
{
    TfrmTariffTemplateList form;
    return form.Execute();
}

int TTariffUIManager::SelectTariffTemplate(TTariffTemplate* ATemplate)
{
    TfrmSelectTariffTemplate form;
    return form.Execute(ATemplate);
}

int TTariffUIManager::EditTariff(TTariff* ATariff)
{
    TfrmTariff form;
    return form.Execute(ATariff);
}

int TTariffUIManager::ShowTariffList(bool AEditMode, TTariff* ATariff, TTariff* ACurrentTariff)
{
    TfrmTariffList form(AEditMode);
    return form.Execute(ATariff, ACurrentTariff);
}

int TTariffUIManager::ShowTariffs()
{
    std::unique_ptr<TTariff> tariffs = TTariffManager::GetInstance()->NewTariff();
    tariffs->LoadEmptyTariff();
    return ShowTariffList(true, tariffs.get(), nullptr);
}

int TTariffUIManager::SelectTariff(TTariff* ACurrentTariff, QString& ATariffNo)
{
    // Cleared first, so a cancelled dialog or an empty list cannot leave the caller's previous
    // number in place.
    ATariffNo.clear();
    std::unique_ptr<TTariff> tariffs = TTariffManager::GetInstance()->NewTariff();
    tariffs->LoadEmptyTariff();
    const int result = ShowTariffList(false, tariffs.get(), ACurrentTariff);
    // The list ran on this same object, so its current row after OK is the choice. OK with no rows
    // still returns mrOk, with ATariffNo empty.
    if (result == mrOk && !tariffs->IsEmpty())
        ATariffNo = tariffs->GetPkey();
    return result;
}

int TTariffUIManager::ShowChargeableItems()
{
    // This call yields no modal result, so the method answers mrOk each time.
    GetTariffsModule()->ShowChargeableItemsWindow();
    return mrOk;
}

int TTariffUIManager::ShowCopyIncreases(const QString& ARateCode, TkbmMemTable* ATable)
{
    TfrmTariffCopyTariffItemsIncrease form;
    return form.Execute(ARateCode, ATable);
}

void TTariffUIManager::ShowTariffConversionPopup()
{
    // A second call while the window is up shows the same window again.
    if (!m_conversionPopup)
        m_conversionPopup = std::make_unique<TfrmTariffConversionPopupDialog>();
    m_conversionPopup->show();
    // show() only queues the painting. Without this call the window would stay blank while the
    // caller keeps this thread busy.
    QCoreApplication::processEvents();
}

void TTariffUIManager::HideTariffConversionPopup()
{
    // Destroys the window, so ConversionPopup() is null until the next show; calling it with no
    // window does nothing.
    m_conversionPopup.reset();
}

namespace {

namespace T = CriteriaControlType;

// Builds one criteria set under the given name. The lookup lists are filled from the database at
// this moment, so a template or group added later is offered only after the set is registered
// again.
void RegisterTariffSet(const QString& ASet, bool AWithTemplate)
{
    TQuorvelClientCriteriaManager* manager = QuorvelClientCriteriaManager();
    manager->UnregisterCriteria(ASet);
    if (AWithTemplate) {
        TqmLookupStringList templates;
        // An empty pair comes first, so the list has an entry that names no template.
        templates.AddLookup(QString(), QString());
        std::unique_ptr<TTariffTemplate> all = TTariffManager::GetInstance()->NewTariffTemplate();
        all->LoadAllTariffTemplates();
        // Each entry pairs the template's reference text with its key.
        for (all->First(); !all->Eof(); all->Next())
            templates.AddLookup(all->GetTemplateRef(), all->GetPkey());
        manager->RegisterItem(ASet, QStringLiteral("TariffTemplate"), QStringLiteral("\"Tmpl_Ref\""),
                              QStringLiteral("Tariff Template"), T::ComboBox, QVariant(), false, false, &templates);
    }
    TqmLookupStringList groups;
    groups.AddLookup(QString(), QString());
    // The plain base class is enough here: it lends its data provider and walks the rows, and no
    // vehicle group class is needed.
    TQuorvelBusinessObject vehicleGroups;
    TQuorvelDataProvider* p = vehicleGroups.GetDataProvider();
    p->OpenWithParams(p->SelectDataset(QStringLiteral("TVehicleGroup.LoadAllVehicleGroups"), QString(), false), {});
    for (vehicleGroups.First(); !vehicleGroups.Eof(); vehicleGroups.Next()) {
        const QString group = vehicleGroups.GetFieldAsString(QStringLiteral("Group"));
        groups.AddLookup(group, group);
    }
    manager->RegisterItem(ASet, QStringLiteral("VehicleGroup"), QStringLiteral("\"Group\""),
                          QStringLiteral("Vehicle Group"), T::ComboBox, QVariant(), false, false, &groups);
    // The rate name matches from its start.
    manager->RegisterItem(ASet, QStringLiteral("RATE"), QStringLiteral("\"Rate\""), QStringLiteral("Rate Name"),
                          T::Edit, QVariant(), false, false, nullptr, true);
    // The caption speaks of inactive tariffs while the field is TARIFF_ACTIVE, hence the inverted
    // kind of check box.
    manager->RegisterItem(ASet, QStringLiteral("ShowInactive"), QStringLiteral("TARIFF_ACTIVE"),
                          QStringLiteral("Show Inactive"), T::InvertedCheckBox, false);
    manager->RegisterItem(ASet, QStringLiteral("Promotional"), QStringLiteral("PROMOTIONAL_TARIFF"),
                          QStringLiteral("Promotional"), T::CheckBox, false);
}

} // namespace

void TTariffUIManager::RegisterTariffEditSearch()
{
    RegisterTariffSet(QStringLiteral("TariffEditSearch"), true);
}

void TTariffUIManager::RegisterTariffSelectionSearch()
{
    RegisterTariffSet(QStringLiteral("TariffSelectionSearch"), false);
}

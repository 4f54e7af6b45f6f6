#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"

#include <memory>

class TdmTariffs;
class TfrmTariffConversionPopupDialog;
class TkbmMemTable;
class TTariff;
class TTariffPeriod;
class TTariffTemplate;

VCL_DECLARE_EXCEPTION(ETariffUIManager, EQuorvelUIManager)

// The way into every tariff window: each is made for the call, shown modally and freed, and
// its modal result returned. It owns the tariffs data module and the conversion wait window.
class TTariffUIManager : public TQuorvelUIManagerOf<TTariffUIManager, ETariffUIManager>
{
    Q_OBJECT
public:
    explicit TTariffUIManager(TComponent* AOwner = nullptr);
    ~TTariffUIManager() override;

    TdmTariffs* GetTariffsModule();

    int EditTariffPeriod(TTariffPeriod* APeriod);
    int EditTariffTemplate(TTariffTemplate* ATemplate);
    int ShowTariffTemplateList();
    int SelectTariffTemplate(TTariffTemplate* ATemplate);
    int EditTariff(TTariff* ATariff);
    int ShowTariffList(bool AEditMode, TTariff* ATariff, TTariff* ACurrentTariff);
    int ShowTariffs();
    // On OK ATariffNo is the chosen tariff's key, else empty.
    int SelectTariff(TTariff* ACurrentTariff, QString& ATariffNo);
    int ShowChargeableItems();
    int ShowCopyIncreases(const QString& ARateCode, TkbmMemTable* ATable);

    // Shown without waiting and painted once; one window at a time.
    void ShowTariffConversionPopup();
    void HideTariffConversionPopup();
    TfrmTariffConversionPopupDialog* ConversionPopup() const { return m_conversionPopup.get(); }

    // The tariff list's criteria sets, registered anew (a set of the name is removed first).
    static void RegisterTariffEditSearch();
    static void RegisterTariffSelectionSearch();

private:
    std::unique_ptr<TdmTariffs> m_tariffs;
    std::unique_ptr<TfrmTariffConversionPopupDialog> m_conversionPopup;
};

#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/qmExceptions.h"
#include "vcl/DateTime.h"

#include <memory>

class TkbmMemTable;
class TTariff;
class TTariffPeriod;
class TTariffTemplate;

VCL_DECLARE_EXCEPTION(ETariffManager, EqmBusinessComponentManager)

// The tariffs' factory and their shared services: the period look-up tables, the
// TARIFF_CACHE revision, tariff look-ups by rate and the count of chargeable days.
class TTariffManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    // Indexes of the period unit table.
    enum TUnitIndex { utSpecific = 0, utHours = 1, utDays = 2, utMonths = 3, utExtraDays = 4 };

    explicit TTariffManager(TComponent* AOwner = nullptr);
    ~TTariffManager() override;

    static TTariffManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override;

    std::unique_ptr<TTariffTemplate> NewTariffTemplate();
    std::unique_ptr<TTariffPeriod> NewTariffPeriod();
    std::unique_ptr<TTariff> NewTariff();

    // UnitID / UnitDescription: D Specific, B Hours, C Days, M Months, X Extra Days.
    TkbmMemTable* GetPeriodUnitTable();
    // DayID / Day: 0 None, 1 Sun .. 7 Sat.
    TkbmMemTable* GetPeriodDayTable();
    // The unit code's index in the unit table, -1 when it is not there.
    static int UnitIndexOf(const QString& ACode);
    static QString UnitCodeAt(int AIndex);

    // A new revision key for the collection TARIFF_CACHE.
    void UpdateTariffCacheRevision();

    // False when there is no such tariff, else whether it names a supplier's tariff number.
    bool HasSupplierTariff(const QString& ATariffNo);
    // No tariff has the rate yet.
    bool IsNewRate(const QString& ARate);
    // The chargeable days from AStart to AEnd, with the client's grace days when a client is given.
    int CalculateChargeableDays(int AGraceMinutes, const QString& AClientID, TDateTime AStart, TDateTime AEnd);

    // Copies the stored template ASourceKey, with its items and periods, under ANewName and
    // saves the copy in one transaction.
    void CopyTemplate(const QString& ANewName, const QString& ASourceKey, QString& ANewKey);
    // Copies a loaded template into ATarget and saves it; ATarget stays on the copy, with its
    // periods, for a following CopyTariff. ETariffManager "Template not found" without a source row.
    void CopyTemplateTo(const QString& ANewName, TTariffTemplate* ASource, QString& ANewKey, TTariffTemplate* ATarget);
    // Appends to ATarget a copy of ASource's current tariff and its cells, nothing saved. With
    // ATargetTemplate the copy uses it and each cell the period copied from its old one;
    // AIncreases (ITEM_REF, PERCENT_INCREASE) scales the prices of the items it names.
    void CopyTariff(TkbmMemTable* AIncreases, TTariff* ASource, TTariffTemplate* ATargetTemplate, TTariff* ATarget);
    // A unit or fixed rate (not U) raised by APercent per cent: four decimals, ties to even,
    // shortest text; any other rate unchanged.
    static QString ScaleRate(const QString& ARate, double APercent);

private:
    std::unique_ptr<TkbmMemTable> m_unitTable;
    std::unique_ptr<TkbmMemTable> m_dayTable;
};

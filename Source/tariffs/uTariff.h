#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"
#include "vcl/Currency.h"

#include <memory>

class TkbmMemTable;
class TRateInterpreter;
class TTariffItem;
class TTariffTemplate;

VCL_DECLARE_EXCEPTION(ETariff, EQuorvelBusinessObject)

// Rows of TARIFF: one vehicle group under one rate code for a validity period, with its
// price cells, its template and the tariff its %T: rates depend on.
class TTariff : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TTariff(TqmBusinessComponent* AParent = nullptr);
    ~TTariff() override;

    QString GetKeyFieldName() override { return QStringLiteral("Tariff_No"); }

    // Load failures raise ETariffTemplate "Unable to load Tariff: %s".
    void LoadAllTariffs(bool AOpen, bool ARecreate);
    // With AOpenTogether the tariff, its cells (and the chargeable items when not held yet)
    // come in one request, then the template with its items and periods in a second.
    void LoadTariffByTariffID(const QString& AID, bool AOpenTogether);
    void LoadTariffsByDependentTariffID(const QString& AID);
    // Without AOpen the parameters are only set; the caller opens the query.
    void LoadDependentTariffs(const QString& ATariffNo, const QString& ATemplateKey, bool ARecreate, bool AOpen);
    void LoadTariffByRate(const QString& ARate, bool AFirstOnly);
    void LoadEmptyTariff();

    // More than one other tariff of the rate and group covers these dates.
    bool IsOverlapping();
    // The minimum age a new tariff starts with: 18 without a row; read once per object.
    int GetDefaultMinimumAge();

    // The cells of the tariff (the current one when AID is empty).
    void LoadTariffItems(const QString& AID, bool AOpen);
    TTariffItem* GetItems();
    // ETariff when there is no template key or no such template.
    void LoadTariffTemplate(bool AOpenTogether);
    TTariffTemplate* GetTariffTemplate();
    // Null without a DEPENDENT_TARIFF_ID; ETariff "Unable to find dependent tariff" when missing.
    TTariff* GetDependentTariff();
    bool HasDependentTariffs();
    bool IsUsedByBookings();
    bool IsModified();
    // The template's name, then ", " and the group, then ", " and the rate, each when given.
    QString BuildDisplayName();
    void ClearSupplierTariffNo() { SetFieldValue(QStringLiteral("SUPPLIER_TARIFF_NO"), QVariant::fromValue(nullptr)); }
    void SetTariffActive(bool AValue) { SetFieldValue(QStringLiteral("TARIFF_ACTIVE"), AValue ? -1 : 0); }
    TRateInterpreter* GetRateInterpreter();
    // Appends a copy of the stored tariff that has the current key, with its cells, and
    // rebuilds the price grid; nothing saved. ETariff when that tariff is not stored.
    void CopyFrom(TkbmMemTable* AIncreases);

    QString GetTemplateRef() { return GetFieldAsString(QStringLiteral("Tmpl_Ref")); }
    void SetTemplateRef(const QString& AValue) { SetFieldAsString(QStringLiteral("Tmpl_Ref"), AValue); }
    QString GetGroup() { return GetFieldAsString(QStringLiteral("Group")); }
    void SetGroup(const QString& AValue) { SetFieldAsString(QStringLiteral("Group"), AValue); }
    QString GetRate() { return GetFieldAsString(QStringLiteral("Rate")); }
    void SetRate(const QString& AValue) { SetFieldAsString(QStringLiteral("Rate"), AValue); }
    TDateTime GetValidFrom() { return GetFieldAsDateTime(QStringLiteral("Valid_From")); }
    void SetValidFrom(TDateTime AValue) { SetDate(QStringLiteral("Valid_From"), AValue); }
    TDateTime GetValidUntil() { return GetFieldAsDateTime(QStringLiteral("Valid_Until")); }
    void SetValidUntil(TDateTime AValue) { SetDate(QStringLiteral("Valid_Until"), AValue); }
    int GetMinimumAge() { return GetFieldAsInteger(QStringLiteral("Minimum_Age")); }
    void SetMinimumAge(int AValue) { SetFieldValue(QStringLiteral("Minimum_Age"), AValue); }
    Currency GetInsXsNoCdw() { return Currency(GetFieldAsFloat(QStringLiteral("INS_XS_NOCDW"))); }
    void SetInsXsNoCdw(Currency AValue) { SetFieldValue(QStringLiteral("INS_XS_NOCDW"), AValue.ToDouble()); }
    Currency GetInsXsWithCdw() { return Currency(GetFieldAsFloat(QStringLiteral("INS_XS_WITHCDW"))); }
    void SetInsXsWithCdw(Currency AValue) { SetFieldValue(QStringLiteral("INS_XS_WITHCDW"), AValue.ToDouble()); }
    QString GetExcessMileageRate() { return GetFieldAsString(QStringLiteral("EXCESS_MILEAGE_RATE")); }
    void SetExcessMileageRate(const QString& AValue)
    {
        SetFieldAsString(QStringLiteral("EXCESS_MILEAGE_RATE"), AValue);
    }
    QString GetDependentTariffID() { return GetFieldAsString(QStringLiteral("DEPENDENT_TARIFF_ID")); }
    void SetDependentTariffID(const QString& AValue)
    {
        SetFieldAsString(QStringLiteral("DEPENDENT_TARIFF_ID"), AValue, nullptr, true);
    }
    bool GetComboTariff() { return GetFieldAsInteger(QStringLiteral("COMBO_TARIFF")) != 0; }
    void SetComboTariff(bool AValue) { SetFieldValue(QStringLiteral("COMBO_TARIFF"), AValue ? -1 : 0); }
    bool GetPromotionalTariff() { return GetFieldAsInteger(QStringLiteral("PROMOTIONAL_TARIFF")) != 0; }
    void SetPromotionalTariff(bool AValue) { SetFieldValue(QStringLiteral("PROMOTIONAL_TARIFF"), AValue ? -1 : 0); }
    bool GetIsSupplierTariff() { return GetFieldAsInteger(QStringLiteral("IS_SUPPLIER_TARIFF")) != 0; }
    void SetIsSupplierTariff(bool AValue) { SetFieldValue(QStringLiteral("IS_SUPPLIER_TARIFF"), AValue ? -1 : 0); }
    QString GetSupplierTariffNo() { return GetFieldAsString(QStringLiteral("SUPPLIER_TARIFF_NO")); }
    void SetSupplierTariffNo(const QString& AValue) { SetFieldAsString(QStringLiteral("SUPPLIER_TARIFF_NO"), AValue); }
    QString GetTariffDisplayName() { return GetFieldAsString(QStringLiteral("TARIFF_DISPLAY_NAME")); }
    void SetTariffDisplayName(const QString& AValue)
    {
        SetFieldAsString(QStringLiteral("TARIFF_DISPLAY_NAME"), AValue);
    }
    bool GetTariffActive() { return GetFieldAsInteger(QStringLiteral("TARIFF_ACTIVE")) == -1; }

protected:
    // ETariff when more than two tariffs would span the same dates; the row stays in edit.
    void DoPost() override;
    // Dependents first, then bookings; else the cells and the row (sent with the next save).
    void DoDelete() override;
    // The tariff and its cells, each only when changed, in one transaction; then the
    // TARIFF_CACHE revision. ETariffTemplate "Unable to commit Tariff and Tariff Items".
    void DoApplyUpdates() override;
    void DoAfterAppend() override;

private:
    void Load(const QString& AQueryName, const QString& ADatasetName, bool ARecreate, const QVariantList& AParams,
              bool AOpen);
    void SetDate(const QString& AField, TDateTime AValue);
    TTariffItem* ItemObject();

    std::unique_ptr<TTariffItem> m_items;
    std::unique_ptr<TTariffTemplate> m_template;
    std::unique_ptr<TTariff> m_dependent;
    std::unique_ptr<TRateInterpreter> m_rateInterpreter;
    QString m_itemsKey;
    QString m_templateKey;
    int m_defaultMinimumAge = -1;
};

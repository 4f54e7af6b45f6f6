#pragma once

#include "vcl/Currency.h"

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"

#include <memory>

VCL_DECLARE_EXCEPTION(EVatRateManager, EqmBusinessComponentManager)

// Rows of VAT_RATE: the percentage of one tax code in one VAT period.
class TVatRate : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("VAT_RATE_ID"); }

    // Every load clears the period filter first. Failures raise EVatRateManager.
    void LoadAllVatRates(bool AOpen);
    void LoadVatRatesByVatPeriodID(const QString& AVatPeriodID);
    void LoadVatRatesByVatPeriodIDAndTaxCode(const QString& AVatPeriodID, const QString& ATaxCode);
    void LoadVatRatesForDate(TDateTime ADate);

    // Shows only the rows of the period.
    void FilterByVatPeriod(const QString& AVatPeriodID);
    void ClearPeriodFilter();
    // Moves to the row of the tax code (case-insensitive); false when there is none.
    bool LocateTaxCode(const QString& ATaxCode);

    double GetVatRateValue() { return GetFieldAsFloat(QStringLiteral("VAT_RATE_VALUE")); }
    QString GetVatPeriodID() { return GetFieldAsString(QStringLiteral("VAT_PERIOD_ID")); }
    void SetTaxCode(const QString& AValue) { SetFieldAsString(QStringLiteral("TAX_CODE"), AValue); }
    void SetVatPeriodID(const QString& AValue) { SetFieldAsString(QStringLiteral("VAT_PERIOD_ID"), AValue); }
    void SetVatRateValue(double AValue) { SetFieldValue(QStringLiteral("VAT_RATE_VALUE"), AValue); }

protected:
    // A row that carries VAT_PERIOD_START_DATE without one takes today's date.
    void DoPost() override;
    void DoAfterAppend() override;

private:
    void Load(const QString& AQueryName, const QVariantList& AParams, const QString& AMessage, bool AOpen = true);
    QString m_filterPeriodID;
};

class TVatRateManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TVatRateManager(TComponent* AOwner = nullptr);

    static TVatRateManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TVatRate(); }
    std::unique_ptr<TVatRate> NewVatRate();

    // True for no client or an unknown one; else unless the client is flagged NoVATClient.
    bool ClientPaysVat(const QString& AClientNo);
    // The rate in percent and the VAT period of the tax code at the date; 0 and '' when the
    // client pays no VAT; TVatCalculator::MissingPercent and '' when no rate is found, which
    // the VAT calculator and TVatCalculator::CheckPercent refuse. A stored 0 is 0.
    void GetVatRateAndPeriod(Currency& ARate, QString& AVatPeriodID, const QString& AClientNo, const QString& ATaxCode,
                             TDateTime ADate);
    // The rate of the code in the period, MissingPercent when none; the client is not consulted.
    Currency GetVatRateForPeriodAndTaxCode(const QString& AVatPeriodID, const QString& ATaxCode);
    Currency GetVatRateForTaxCode(const QString& ATaxCode, const QString& AClientNo, TDateTime ADate);
};

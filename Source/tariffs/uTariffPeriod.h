#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"

class TTariffTemplate;

VCL_DECLARE_EXCEPTION(ETariffPeriod, EQuorvelBusinessObject)

// Rows of TMPLPERD: the periods (price-grid columns) of a tariff template. Times are day
// fractions, -1 for none; days 1 Sunday .. 7 Saturday, 0 for none.
class TTariffPeriod : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TTariffPeriod(TTariffTemplate* ATemplate = nullptr);

    QString GetKeyFieldName() override { return QStringLiteral("Period_Rec_ID"); }
    TTariffTemplate* GetTemplate() const { return m_template; }

    // ETariffPeriod "Unable to load Tariff Period: %s"; opened only when AOpen.
    void LoadTariffPeriodsByTariffTemplateID(const QString& AID, bool AOpen);

    // The row's Unit_Type as its index in the unit table; an unknown code counts as Days (2).
    int GetUnitType();
    // A record filter that lets through only the rows of the unit code at that index.
    void SetUnitTypeFilterIndex(int AIndex) { m_filterIndex = AIndex; }
    void SetUnitTypeFilter(bool AActive);

    QString GetTemplateRef() { return GetFieldAsString(QStringLiteral("Tmpl_Ref")); }
    QString GetDescription() { return GetFieldAsString(QStringLiteral("Description")); }
    void SetDescription(const QString& AValue) { SetFieldAsString(QStringLiteral("Description"), AValue); }
    QString GetUnitTypeCode() { return GetFieldAsString(QStringLiteral("Unit_Type")); }
    void SetUnitTypeCode(const QString& AValue) { SetFieldAsString(QStringLiteral("Unit_Type"), AValue); }
    int GetUptoNoUnits() { return GetFieldAsInteger(QStringLiteral("Upto_No_Units")); }
    void SetUptoNoUnits(int AValue) { SetFieldValue(QStringLiteral("Upto_No_Units"), AValue); }
    int GetFromDay() { return GetFieldAsInteger(QStringLiteral("From_Day")); }
    void SetFromDay(int AValue) { SetDay(QStringLiteral("From_Day"), AValue); }
    int GetToDay() { return GetFieldAsInteger(QStringLiteral("To_Day")); }
    void SetToDay(int AValue) { SetDay(QStringLiteral("To_Day"), AValue); }
    double GetFromTime() { return GetTime(QStringLiteral("From_Time")); }
    void SetFromTime(double AValue) { SetTime(QStringLiteral("From_Time"), AValue); }
    double GetFromTimeEndOfPeriod() { return GetTime(QStringLiteral("FROM_TIME_END_OF_PERIOD")); }
    void SetFromTimeEndOfPeriod(double AValue) { SetTime(QStringLiteral("FROM_TIME_END_OF_PERIOD"), AValue); }
    double GetToTime() { return GetTime(QStringLiteral("To_Time")); }
    void SetToTime(double AValue) { SetTime(QStringLiteral("To_Time"), AValue); }
    double GetToTimeEndOfPeriod() { return GetTime(QStringLiteral("TO_TIME_END_OF_PERIOD")); }
    void SetToTimeEndOfPeriod(double AValue) { SetTime(QStringLiteral("TO_TIME_END_OF_PERIOD"), AValue); }
    QString GetConvertedPeriodID() { return GetFieldAsString(QStringLiteral("CONVERTED_PERIOD_ID")); }
    void SetConvertedPeriodID(const QString& AValue)
    {
        SetFieldAsString(QStringLiteral("CONVERTED_PERIOD_ID"), AValue, nullptr, true);
    }
    QString GetCopiedFromTariffPeriodID() { return GetFieldAsString(QStringLiteral("COPIED_FROM_TARIFF_PERIOD_ID")); }
    void SetCopiedFromTariffPeriodID(const QString& AValue)
    {
        SetFieldAsString(QStringLiteral("COPIED_FROM_TARIFF_PERIOD_ID"), AValue, nullptr, true);
    }

    // "hh:nn" as a day fraction; empty or unreadable text is -1.
    static double TimeFromText(const QString& AText);
    // A day fraction as "hh:nn"; a negative time is Null.
    static QVariant TimeToValue(double ATime);

protected:
    // ETariffPeriod when a booked tariff uses the template.
    void DoDelete() override;
    void DoAfterAppend() override;

private:
    double GetTime(const QString& AField) { return TimeFromText(GetFieldAsString(AField)); }
    void SetTime(const QString& AField, double AValue) { SetFieldValue(AField, TimeToValue(AValue)); }
    void SetDay(const QString& AField, int AValue);

    TTariffTemplate* m_template;
    int m_filterIndex = 0;
    QString m_filterCode;
};

#pragma once

#include "vcl/Classes.h"
#include "vcl/Exceptions.h"

#include <QString>

#include <memory>

class QRegularExpression;

VCL_DECLARE_EXCEPTION(ERateInterpreter, Exception)

// Validates and reads rate strings: an optional G (gross), then an amount per unit with an
// optional dependency (%, %I:item, %T:, %P:period), a fixed amount (F) or a fixed total
// (FT); U is an unlimited quantity. The validators are case-sensitive, the queries upper-
// case the letters they test.
class TRateInterpreter : public TComponent
{
    Q_OBJECT
public:
    explicit TRateInterpreter(TComponent* AOwner = nullptr);
    ~TRateInterpreter() override;

    static const QString FullRatePattern;
    static const QString SimpleRatePattern;
    static const QString UnitsPattern;

    // Each validator leaves in AValue the leftmost text the pattern matched (empty when
    // none), and answers whether that text is the whole string.
    bool IsValidRate(QString& AValue);
    bool IsValidSimpleRate(QString& AValue);
    bool IsValidUnits(QString& AValue);

    static bool IsGrossRate(const QString& AValue);
    static bool IsFixedRate(const QString& AValue);
    static bool IsFixedTotal(const QString& AValue);
    static bool IsDependentRate(const QString& AValue);
    static bool IsUnitRate(const QString& AValue);
    static bool IsUnlimited(const QString& AValue);
    // 0 another charge, 1 the parent tariff's charge, 2 another period. ERateInterpreter
    // "Rate Value String is not a Dependent Rate" for a string without "%".
    static int GetDependencyType(const QString& AValue);
    // The item reference or period key; "RENT" without a ":". Raises as GetDependencyType.
    static QString GetDependentItemRef(const QString& AValue);
    // The amount; U gives -1, an empty amount 0. EConvertError for text that is no number.
    static double GetRateValue(const QString& AValue);

private:
    bool MatchWhole(const QString& APattern, QString& AValue);

    std::unique_ptr<QRegularExpression> m_engine;
};

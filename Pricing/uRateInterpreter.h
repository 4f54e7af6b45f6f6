#pragma once

#include "vcl/Classes.h"
#include "vcl/Currency.h"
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
    // What a user typed, made ready for a validator: the grammar's letters (before any ":")
    // in capitals, so "f30" stays a fixed 30 and "g45" gross, and an amount of more than four
    // places read to four as GetRateValue reads it, so "10.12345%" stays a percentage. Item
    // references and period keys after the ":" keep their case.
    static QString Normalised(const QString& ATyped);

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
    // The amount to four places; U gives -1, an empty amount 0. EConvertError for text that
    // is no number.
    static Currency GetRateValue(const QString& AValue);

private:
    bool MatchWhole(const QString& APattern, QString& AValue);

    std::unique_ptr<QRegularExpression> m_engine;
};

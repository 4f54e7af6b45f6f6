#pragma once

#include "vcl/Classes.h"
#include "vcl/Currency.h"

#include <QString>

#include <memory>

class QRegularExpression;

// Reads and writes the broker network's price texts: an amount ("F" in front for a fixed
// charge for the whole hire), a percentage (the adjustment item) and a plain amount
// (specific periods, always fixed). The validators are case-sensitive; callers upper-case.
class TKTNTariffPriceAmountInterpreter : public TComponent
{
    Q_OBJECT
public:
    explicit TKTNTariffPriceAmountInterpreter(TComponent* AOwner = nullptr);
    ~TKTNTariffPriceAmountInterpreter() override;

    // The process-wide instance of the user-interface thread; other threads make their own.
    static TKTNTariffPriceAmountInterpreter* GetInstance();

    static const QString AmountPattern;
    static const QString PercentagePattern;
    static const QString PlainPattern;

    // Each validator leaves in AValue the leftmost text its pattern matched (empty when
    // none) and answers whether that text is the whole string.
    bool IsValidFixedAmount(QString& AValue);
    bool IsValidAmount(QString& AValue);
    // Appends "%" to a non-empty text without one and then answers false.
    bool IsValidPercentage(QString& AValue);

    static bool IsFixed(const QString& AValue);
    // Empty text is 0; a trailing "%" and a leading "F" are dropped; the rest is read exactly
    // to the four places the patterns allow (an amount, or the adjustment's percentage).
    // EConvertError for text that is no number.
    static Currency GetValue(const QString& AValue);
    // Shortest text of the value (no trailing zeros), "F" in front when fixed.
    static QString FormatAmount(bool AFixed, Currency AValue);
    // "(3 x Days @ £25.00)", "(1 x Weekend @ £40.00)", "(1 x £40.00)": the currency of the
    // process-wide format settings, 2 decimals.
    static QString Describe(const QString& AAmount, int AUnits, const QString& ALabel);

private:
    bool MatchWhole(QString& AValue, const QString& APattern);

    std::unique_ptr<QRegularExpression> m_engine;
};

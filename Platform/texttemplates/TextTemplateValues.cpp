/*
 * Turns booking data into the texts that stand in for template tags. The single-value functions
 * format one date, time, amount or allowance; the two list functions build one line per entry and
 * pass their amounts through MoneyValue, so a list shows money as a single tag does.
 */
#include "texttemplates/TextTemplateValues.h"

#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"

#include <cmath>

namespace TextTemplateValues {

QString DateValue(TDateTime AValue)
{
    // The whole part of a TDateTime is the day and the fraction the time, so 45000.75 is cut to
    // 45000.
    return DateToStr(TDateTime(std::trunc(AValue.Value())));
}

QString TimeValue(const QString& ATimeText)
{
    return TimeToStr(StrToTime(ATimeText));
}

QString MoneyValue(Currency AValue)
{
    return CurrToStrF(AValue, ffCurrency, 2);
}

QString MileageValue(int AAllowance)
{
    return AAllowance == -1 ? QStringLiteral("Unlimited") : QString::number(AAllowance);
}

QString ChargeLinesValue(const QList<TChargeLine>& ALines)
{
    QString text;
    for (const TChargeLine& line : ALines) {
        // The space belongs to the description, so a line without one starts directly with its
        // rate text.
        if (!line.ItemDescription.isEmpty())
            text += line.ItemDescription + QLatin1Char(' ');
        text += line.RateCalcDescription + QStringLiteral(" - ") + MoneyValue(line.Net) + QStringLiteral(" net, ")
                + MoneyValue(line.VAT) + QStringLiteral(" vat\r\n");
    }
    return text;
}

QString PaymentsValue(const QList<TPayment>& APayments)
{
    QString text;
    for (const TPayment& payment : APayments) {
        if (payment.Kind == TPaymentKind::Payment)
            text += QStringLiteral("Payment");
        else if (payment.Kind == TPaymentKind::Deposit)
            text += payment.Status == TPaymentStatus::Held       ? QStringLiteral("Held Deposit")
                    : payment.Status == TPaymentStatus::Returned ? QStringLiteral("Returned Held Deposit")
                                                                 : QStringLiteral("Deposit");
        text += QStringLiteral(" - ") + payment.Method + QStringLiteral(" - ") + MoneyValue(payment.Amount)
                + QStringLiteral("\r\n");
    }
    return text;
}

} // namespace TextTemplateValues

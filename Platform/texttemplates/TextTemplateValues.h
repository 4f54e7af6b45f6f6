#pragma once

#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QList>
#include <QString>

// The value texts of the template tags, in the process-wide regional formats, made the same
// way by the client's providers and the server's mail composer.
namespace TextTemplateValues {

// The date part in the short date format.
QString DateValue(TDateTime AValue);
// A time text read as a time, in the long time format; EConvertError "'%s' is not a valid time".
QString TimeValue(const QString& ATimeText);
// Currency with 2 decimals in the currency format.
QString MoneyValue(Currency AValue);
// -1 (no allowance) is "Unlimited".
QString MileageValue(int AAllowance);

struct TChargeLine
{
    // The chargeable item's description; empty when the line's item is unknown.
    QString ItemDescription;
    QString RateCalcDescription;
    Currency Net;
    Currency VAT;
};
// One line per charge line, each followed by CR LF.
QString ChargeLinesValue(const QList<TChargeLine>& ALines);

enum class TPaymentKind { Unknown, Payment, Deposit, Refund, RefundedDeposit };
enum class TPaymentStatus { Unknown, Held, Returned };
struct TPayment
{
    TPaymentKind Kind = TPaymentKind::Unknown;
    TPaymentStatus Status = TPaymentStatus::Unknown;
    QString Method;
    Currency Amount;
};
// The label of the kind, " - ", the method, " - ", the amount and CR LF, per payment.
QString PaymentsValue(const QList<TPayment>& APayments);

} // namespace TextTemplateValues

/*
 * Maintains the rental discount line, brings a booking to a fixed gross total and adds charge
 * lines up into the booking's totals. SetGrossTotalTo works out what the other lines come to with
 * VAT and hands the difference from the target to SetRentalDiscount, which writes the RENTDISC
 * line and requotes. The methods share one cursor on qryCHRGLINE: ForEachChargeLineButDiscount
 * puts it back afterwards, while the plain loops leave it at the end.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"

#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Pricing/uMoneyRounding.h"
#include "Pricing/uRateInterpreter.h"
#include "Source/billing/uVatCalculator.h"
#include "Source/billing/uVatRate.h"
#include "Source/tariffs/uDescItems.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/ScopeExit.h"

namespace {

bool IsEditing(TDataSet* ADataSet)
{
    return ADataSet->State() == dsEdit || ADataSet->State() == dsInsert;
}

} // namespace

// AAmount is given as a positive discount and stored negated in the line's rate; 0 removes the
// line. An existing RENTDISC line is edited rather than joined by a second one. An AVatRate of -1
// means the rate is looked up from the booking's VAT period. Returns whether a line was written or
// removed.
bool TCSBOOKING::SetRentalDiscount(bool APercentage, bool AGross, Currency AAmount, Currency AVatRate)
{
    CheckBookingOpen();
    OpenChargeLines();
    TMWClientQuery* lines = qryCHRGLINE();
    const QString discount = QStringLiteral("RENTDISC");
    bool changed = false;
    if (AAmount == 0) {
        // A filter could hide the discount line from Locate, so it is switched off before the
        // search.
        lines->SetFiltered(false);
        if (lines->Locate(QStringLiteral("Item_Ref"), discount)) {
            lines->Delete();
            changed = true;
        }
    } else {
        // RENTCINS is tried only when there is no RENT line. With neither, the text stays empty.
        // Only a percentage discount uses it, to follow the rental's gross or net basis.
        QString rentalRate;
        if (lines->Locate(QStringLiteral("Item_Ref"), QStringLiteral("RENT"))
            || lines->Locate(QStringLiteral("Item_Ref"), QStringLiteral("RENTCINS")))
            rentalRate = lines->FieldByName(QStringLiteral("Rate1"))->AsString();
        // Stays up until the end of this branch, so it is down again before RecalcQuote runs.
        UpdatingChargeLines = true;
        auto done = ScopeExit([this] { UpdatingChargeLines = false; });
        if (lines->Locate(QStringLiteral("Item_Ref"), discount)) {
            lines->Edit();
        } else {
            lines->Append();
            lines->FieldByName(QStringLiteral("Booking_No"))->SetAsString(GetBookingNo());
            lines->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))
                ->SetAsString(QuorvelApplication()->GetNextID(QStringLiteral("#")));
            lines->FieldByName(QStringLiteral("Item_Ref"))->SetAsString(discount);
        }
        // A refused discount leaves no half-built line behind.
        auto cancel = ScopeExit([lines] {
            // After a successful Post the dataset is no longer editing, so this acts only when an
            // exception cut the work short.
            if (IsEditing(lines))
                lines->Cancel();
        });
        Currency vatRating;
        if (m_chargeVATFlag) {
            vatRating = AVatRate == Currency(-1) ? TVatRateManager::GetInstance()->GetVatRateForPeriodAndTaxCode(
                            BookingText(QStringLiteral("VAT_PERIOD_ID")),
                            TDescItemManager::GetInstance()->GetDescItemTaxCode(discount))
                                                 : AVatRate;
            // A missing rate is refused, not charged at 0 %.
            TVatCalculator::CheckPercent(vatRating);
        }
        lines->FieldByName(QStringLiteral("VAT_Rating"))->SetAsCurrency(vatRating);
        QString rate;
        if (APercentage) {
            // Ten per cent off a gross rental rate becomes G, then minus ten, then the percent
            // sign.
            rate = (TRateInterpreter::IsGrossRate(rentalRate) ? QStringLiteral("G") : QString()) + (-AAmount).ToString()
                   + u'%';
        } else {
            // System 0 keeps the caller's basis: GF for gross, F for net. System 1 writes F with a
            // gross amount, so a net discount of 100 at 20 % VAT is stored as minus 120.
            const int system = GetTariffSystem();
            if (system == 0)
                rate = (AGross ? QStringLiteral("GF") : QStringLiteral("F")) + (-AAmount).ToString();
            else if (system == 1)
                rate = QStringLiteral("F") + (AGross ? -AAmount : GrossUpToPennies(-AAmount, vatRating)).ToString();
            else
                throw EQVException(QStringLiteral("Tariff system not supported"));
        }
        auto set = [lines](const char* AField, const QVariant& AValue) {
            lines->FieldByName(QString::fromLatin1(AField))->SetValue(AValue);
        };
        set("Rate1", rate);
        set("RateIsPercentOfRental", APercentage ? -1 : 0);
        set("No_Units", 1);
        set("No_Items", 1);
        set("RateIsAltered", -1);
        set("RATE_CALC_DESCRIPTION_MODIFIED", -1);
        set("RATE_CALC_DESCRIPTION", QStringLiteral("Rental Discount"));
        set("NO_UNITS_MODIFIED", APercentage ? 0 : -1);
        const QString key = lines->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString();
        lines->Post();
        m_quotedValues[key].UnitCount = 1;
        changed = true;
    }
    // Removing a discount that was not there changes nothing and costs no requote.
    if (changed)
        RecalcQuote(false, false, false, 0);
    return changed;
}

// ACurrent serves only to skip the work when the target is already met. With lines of 100 net at
// 20 % and 50 zero-rated, the gross is 170; a target of 150 gives a discount of 20. A target of
// 180 gives -10, which raises the total, and a target of 170 removes the discount line.
void TCSBOOKING::SetGrossTotalTo(Currency ACurrent, Currency ATarget)
{
    if (ACurrent == ATarget)
        return;
    CheckBookingOpen();
    const Currency rate = m_chargeVATFlag ? TVatRateManager::GetInstance()->GetVatRateForPeriodAndTaxCode(
                              BookingText(QStringLiteral("VAT_PERIOD_ID")),
                              TDescItemManager::GetInstance()->GetDescItemTaxCode(QStringLiteral("RENT")))
                                          : Currency(0);
    // A missing rate is refused before the booking is changed.
    TVatCalculator::CheckPercent(rate);
    SetFixedGrossTotal(true);
    // An edit the caller already had open is left open for the caller to post.
    const bool wasEditing = IsEditing(qryBooking());
    EditDataset(qryBooking());
    qryBooking()->FieldByName(QStringLiteral("FIXED_GROSS_TOTAL_VALUE"))->SetAsCurrency(ATarget);
    if (!wasEditing)
        qryBooking()->Post();
    // Zero-rated lines have no VAT to add, so their net is also their gross.
    const Currency zeroRated = SumChargeLineNet(false, true);
    // Each VAT-rated line grossed up at its own rate, as the server prices it; the discount
    // then takes the difference to the target, gross at the rental rate.
    Currency vatRatedGross;
    ForEachChargeLineButDiscount([&] {
        const Currency lineRate = qryCHRGLINE()->FieldByName(QStringLiteral("VAT_Rating"))->AsCurrency();
        if (lineRate != Currency(0))
            vatRatedGross +=
                GrossUpToPennies(qryCHRGLINE()->FieldByName(QStringLiteral("Net"))->AsCurrency(), lineRate);
    });
    // The rental's rate is passed in, because -1 would look up the discount's own tax code
    // instead.
    SetRentalDiscount(false, true, vatRatedGross + zeroRated - ATarget, rate);
}

Currency TCSBOOKING::SumChargeLineNet(bool AVatRated, bool AZeroRated)
{
    Currency sum;
    ForEachChargeLineButDiscount([&] {
        const bool rated = qryCHRGLINE()->FieldByName(QStringLiteral("VAT_Rating"))->AsCurrency() != Currency(0);
        if ((AVatRated && rated) || (AZeroRated && !rated))
            sum += qryCHRGLINE()->FieldByName(QStringLiteral("Net"))->AsCurrency();
    });
    return sum;
}

// Calls AVisit with the cursor on each line other than RENTDISC. AVisit may read the line but must
// not move the cursor, or Next would carry on from the wrong place.
void TCSBOOKING::ForEachChargeLineButDiscount(const std::function<void()>& AVisit)
{
    OpenChargeLines();
    UpdatingChargeLines = true;
    ++ChargeLineUpdatesSuspended;
    const TBookmark here = qryCHRGLINE()->GetBookmark();
    // Runs even when AVisit throws. The counter nests but the flag is simply cleared, so do not
    // call this inside a stretch that relies on UpdatingChargeLines staying up.
    auto done = ScopeExit([&] {
        if (!here.IsNull() && qryCHRGLINE()->BookmarkValid(here))
            qryCHRGLINE()->GotoBookmark(here);
        --ChargeLineUpdatesSuspended;
        UpdatingChargeLines = false;
    });
    for (qryCHRGLINE()->First(); !qryCHRGLINE()->Eof(); qryCHRGLINE()->Next()) {
        if (qryCHRGLINE()->FieldByName(QStringLiteral("Item_Ref"))->AsString() == QLatin1String("RENTDISC"))
            continue;
        AVisit();
    }
}

// Rental 200 plus 40 VAT, a discount of -20 and -4, and other items of 50 and 10 give a Sub Total
// of 230, a Vat Amount of 46 and a Gross Total of 276. The rental totals stay at 200, before the
// discount. With no lines every total becomes zero.
void TCSBOOKING::RecalcTotalsFromChargeLines()
{
    CheckBookingOpen();
    OpenChargeLines();
    // Sums of Currency, so that the totals are the lines' sums to the last place and the
    // save's check of lines against totals holds.
    Currency rentalNet, rentalVat, discountNet, discountVat, otherNet, otherVat;
    for (qryCHRGLINE()->First(); !qryCHRGLINE()->Eof(); qryCHRGLINE()->Next()) {
        const QString item = qryCHRGLINE()->FieldByName(QStringLiteral("Item_Ref"))->AsString();
        const Currency net = qryCHRGLINE()->FieldByName(QStringLiteral("Net"))->AsCurrency();
        const Currency vat = qryCHRGLINE()->FieldByName(QStringLiteral("VAT"))->AsCurrency();
        if (TDescItemManager::IsRentalItem(item, false)) {
            rentalNet += net;
            rentalVat += vat;
        } else if (item == QLatin1String("RENTDISC") || item == QLatin1String("VOUCHER")) {
            discountNet += net;
            discountVat += vat;
        } else {
            otherNet += net;
            otherVat += vat;
        }
    }
    EditDataset(qryBooking());
    auto set = [this](const char* AField, Currency AValue) {
        qryBooking()->FieldByName(QString::fromLatin1(AField))->SetAsCurrency(AValue);
    };
    set("Sub Rental Total", rentalNet);
    set("Rental_VAT", rentalVat);
    set("Rental Total", rentalNet);
    set("Sub Total", otherNet + rentalNet + discountNet);
    set("Vat Amount", otherVat + rentalVat + discountVat);
    set("Gross Total", otherNet + rentalNet + discountNet + otherVat + rentalVat + discountVat);
    qryBooking()->Post();
}

// Compares exactly, so a penny's difference fails. Under tariff system 2 it returns true without
// setting ANet or AVat, so callers must not read them as sums then.
bool TCSBOOKING::CheckChargeTotals(Currency& ANet, Currency& AVat)
{
    if (GetTariffSystem() == 2)
        return true;
    OpenChargeLines();
    ANet = Currency(0);
    AVat = Currency(0);
    for (qryCHRGLINE()->First(); !qryCHRGLINE()->Eof(); qryCHRGLINE()->Next()) {
        ANet += qryCHRGLINE()->FieldByName(QStringLiteral("Net"))->AsCurrency();
        AVat += qryCHRGLINE()->FieldByName(QStringLiteral("VAT"))->AsCurrency();
    }
    return qryBooking()->FieldByName(QStringLiteral("Sub Total"))->AsCurrency() == ANet
           && qryBooking()->FieldByName(QStringLiteral("Vat Amount"))->AsCurrency() == AVat;
}

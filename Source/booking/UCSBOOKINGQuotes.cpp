/*
 * Prices a booking and carries the result into its row and charge lines. DoRecalcQuote picks
 * between a fresh quote and a repricing of the existing lines; tariff systems 0 and 1 each have a
 * pricing service that fills MTQTHDR and mtChargeLine, while system 2 takes its totals from the
 * web portal. After a successful pricing the header is applied, the lines are merged by Item_Ref,
 * and the period, group and line values are remembered. Later calls compare the booking with that
 * remembered state to see whether it must be priced again. QuoteNetTotalForPeriod uses the same
 * services and tables but merges nothing.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"

#include "ClientCommon/uWEX.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/booking/uBooking.h"
#include "Source/booking/uBookingQuoteServiceHelper.h"
#include "Source/booking/uBookingQuoteUIServiceHelper.h"
#include "Source/tariffs/uKTNBookingQuoteServiceHelper.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/ScopeExit.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <memory>

namespace {

const QString NotSupported = QStringLiteral("Tariff system not supported");

// A TDateTime counts days, with the time as the fraction: 45000.75 splits into the day 45000 and
// 0.75, which is 18:00.
TDateTime DatePart(TDateTime AValue)
{
    return TDateTime(std::floor(AValue.Value()));
}
TDateTime TimePart(TDateTime AValue)
{
    return TDateTime(AValue.Value() - std::floor(AValue.Value()));
}

bool IsEditing(TDataSet* ADataSet)
{
    return ADataSet->State() == dsEdit || ADataSet->State() == dsInsert;
}

// Nothing for a closed table.
std::unique_ptr<TkbmMemTable> CopyOfTable(TkbmMemTable* ASource)
{
    // Callers have to test the pointer before they use the copy.
    if (!ASource->Active())
        return nullptr;
    // The copy is independent of the source, which the next pricing refills.
    auto copy = std::make_unique<TkbmMemTable>();
    copy->LoadFromDataSet(ASource, mtcpoStructure);
    return copy;
}

} // namespace

void TCSBOOKING::RecalcQuote(bool AReRate, bool AForce, bool AExtension, TDateTime AExtensionStart)
{
    DoRecalcQuote(AReRate, AForce, AExtension, AExtensionStart);
}

// Brings the price up to date and settles whether a recalculation is still due. A forced call or a
// changed group gets a fresh quote; otherwise the present lines are repriced. A pricing that
// returns false is not thrown: it leaves the booking marked as pending, so callers who need to
// know must look at that mark.
void TCSBOOKING::DoRecalcQuote(bool AReRate, bool AForce, bool AExtension, TDateTime AExtensionStart)
{
    CheckBookingOpen();
    if (OnBeforeRecalcQuote)
        OnBeforeRecalcQuote();
    // Set up after the first hook has returned, so the closing hook runs on every later exit,
    // exceptions included.
    auto after = ScopeExit([this] {
        if (OnAfterRecalcQuote)
            OnAfterRecalcQuote();
    });
    const QString invoiceSite = BookingText(QStringLiteral("InvoiceSite"));
    const QString group = BookingText(QStringLiteral("Required Group"));
    const QString rate = BookingText(QStringLiteral("Required Rate"));
    bool priced = false;
    // The group is compared with the one last priced or loaded. Lines made for another group
    // cannot just be repriced.
    if (AForce || m_loadedRequiredGroup != group) {
        priced = CreateBookingQuote(m_bookingNo, invoiceSite, group, rate, GetRequiredCODate(), GetRequiredCOTime(),
                                    GetRequiredCIDate(), GetRequiredCITime());
        if (priced)
            FollowDriversAfterNewQuote();
    } else {
        // The caller's wish for new rates is not enough by itself: it is granted before the hire
        // starts, or when recreation has been forced. Otherwise the lines keep their rates.
        const bool reRate = AReRate && (m_forceRecreateQuote || GetStatusIsPreHire());
        auto recreate = [&] {
            const TDateTime coDate = GetRequiredCODate(), coTime = GetRequiredCOTime(), ciDate = GetRequiredCIDate(),
                            ciTime = GetRequiredCITime();
            // Must be asked before the pricing, which stores the new period as the loaded one and
            // would make the dates look unchanged.
            const bool datesChanged = IsQuotedPeriodChanged();
            const bool ok = RecreateBookingQuote(m_bookingNo, BookingText(QStringLiteral("Tariff No Used")), rate,
                                                 invoiceSite, group, coDate, coTime, ciDate, ciTime, reRate,
                                                 datesChanged, AExtension, AExtensionStart);
            // Makes this period the new yardstick, so a second pass straight afterwards sees the
            // dates as unchanged.
            StoreQuotedPeriod(coDate, coTime, ciDate, ciTime);
            return ok;
        };
        priced = recreate();
        // If the first pass altered the mileage units, the price is worked out once more with the
        // fixed total cleared. There is no third pass, so the two cannot chase each other.
        if (priced && GetTariffSystem() != 2 && MileageUnitsChanged())
            priced = recreate();
    }
    // A failed pricing leaves the charges stale: the recalculation stays pending and forced.
    if (priced)
        m_forceRecreateQuote = false;
    SetPendingRecalc(!priced);
    // The outstanding balance follows the new gross total.
    TPaymentSummary summary;
    GetPaymentSummary(summary);
    CalculateSplitTotals();
}

// Prices the booking from scratch and replaces its charge lines. Returns false when the service
// gives no quote, and throws for an unknown tariff system.
bool TCSBOOKING::CreateBookingQuote(const QString& ABookingNo, const QString& AInvoiceSite, const QString& AGroup,
                                    const QString& ARate, TDateTime ACODate, TDateTime ACOTime, TDateTime ACIDate,
                                    TDateTime ACITime)
{
    const int system = GetTariffSystem();
    if (system == 2) {
        UpdatePortalQuote();
        return true;
    }
    if (system != 0 && system != 1)
        throw EQVException(NotSupported);
    // A booking that is both of these keeps the price it came with. True is returned so that the
    // caller does not mark it as pending.
    if (GetIsCResBooking() && GetIsKtnBooking())
        return true;
    m_bookingNo = ABookingNo;
    OpenChargeLines();
    // The template items belong to the tariff used so far; OpenTariffTemplateItems loads them
    // again when they are next wanted.
    qryTMPLITEMS()->Close();
    // Remembered as the value this quote was made with, for RecalcIfGraceMinutesChanged to compare
    // against.
    m_quotedGraceMinutes = BookingInt(QStringLiteral("GRACE_MINUTES"));
    // Day and time come from separate values and any surplus part is cut off: day 45000 with time
    // 0.375 gives 45000.375, which is 09:00.
    const TDateTime from = DatePart(ACODate) + TimePart(ACOTime).Value();
    const TDateTime to = DatePart(ACIDate) + TimePart(ACITime).Value();
    const bool ok =
        system == 0 ? TBookingQuoteServiceHelper::GetInstance()->CreateBookingQuote(
            AInvoiceSite, AGroup, ARate, from, to, MTQTHDR(), mtChargeLine(), m_quotedGraceMinutes, m_chargeVATFlag)
                    : TKTNBookingQuoteServiceHelper::GetInstance()->CreateBookingQuote(
                        AInvoiceSite, AGroup, ARate, from, to, m_quotedGraceMinutes, m_chargeVATFlag, 0, QString(),
                        MTQTHDR(), mtChargeLine());
    // Leaves before the merge, so a failed quote does not replace the present header values or
    // charge lines.
    if (!ok)
        return false;
    ApplyQuoteHeaderToBooking(false);
    // There is no keep list and missing lines are deleted, so lines the new quote does not contain
    // go.
    MergeQuotedChargeLines(mtChargeLine(), nullptr, true);
    SetQuotedValuesFromCurrent();
    StampChargeLineBookingNo();
    // Has to follow the merge, because it looks for the CDW item among the charge lines.
    UpdateInsuranceExcess();
    StoreLoadedQuoteState(ACODate, ACOTime, ACIDate, ACITime);
    // A fresh quote sets its own total, so an earlier fixed one no longer holds.
    SetFixedGrossTotal(false);
    WarnZeroUnitChargeLines();
    ApplySplitBillingToChargeLines();
    CalculateSplitTotals();
    return true;
}

// Reprices the lines the booking already has. On a split bill the third party's items are priced
// first and the client's second, and nothing is merged until both have succeeded; the headers are
// then added together. The unnamed rate and site parameters have no effect on the result.
bool TCSBOOKING::RecreateBookingQuote(const QString& ABookingNo, const QString& ATariffNo, const QString&,
                                      const QString&, const QString& AGroup, TDateTime ACODate, TDateTime ACOTime,
                                      TDateTime ACIDate, TDateTime ACITime, bool AReRate, bool ADatesChanged,
                                      bool AExtension, TDateTime AExtensionStart)
{
    const int system = GetTariffSystem();
    if (system == 2) {
        UpdatePortalQuote();
        return true;
    }
    if (system != 0 && system != 1)
        throw EQVException(NotSupported);
    TDateTime extensionStart = AExtensionStart;
    // Zero means that no start was given; the end of the period is used instead. Just the service
    // for tariff system 0 receives this value.
    if (extensionStart.Value() == 0)
        extensionStart = DatePart(ACIDate) + TimePart(ACITime).Value();

    OpenChargeLines();
    // The requests are built from the lines as they are now, before any merge changes them.
    std::unique_ptr<TkbmMemTable> clientItems(TBookingManager::BuildQuoteRequestItems(qryCHRGLINE(), false));
    const bool split = GetSplitBillBooking();
    std::unique_ptr<TkbmMemTable> thirdPartyItems(split ? TBookingManager::BuildQuoteRequestItems(qryCHRGLINE(), true)
                                                        : nullptr);

    const TDateTime chargeFrom = GetChargeFromDateTime(), chargeTo = GetChargeToDateTime();
    // A fixed gross total holds for the charge period it was set with; once either end moves, the
    // booking goes back to a calculated total.
    if (chargeFrom.Value() != m_loadedChargeFrom.Value() || chargeTo.Value() != m_loadedChargeTo.Value())
        SetFixedGrossTotal(false);
    m_quotedGraceMinutes = BookingInt(QStringLiteral("GRACE_MINUTES"));
    TField* fixedValue = qryBooking()->FieldByName(QStringLiteral("FIXED_GROSS_TOTAL_VALUE"));
    // The total was fixed without storing an amount, so the present gross total becomes that
    // amount. It must be captured here, before the new header overwrites it.
    if (GetFixedGrossTotal() && fixedValue->IsNull()) {
        EditDataset(qryBooking());
        fixedValue->SetValue(qryBooking()->FieldByName(QStringLiteral("Gross Total"))->Value());
        qryBooking()->Post();
    }
    Currency target = fixedValue->AsCurrency();

    TBookingQuoteRecreateArgs args;
    args.TariffNo = ATariffNo;
    args.ChargeFrom = DatePart(ACODate) + TimePart(ACOTime).Value();
    args.ChargeTo = DatePart(ACIDate) + TimePart(ACITime).Value();
    args.GraceMinutes = m_quotedGraceMinutes;
    args.ChargeVat = m_chargeVATFlag;
    args.MilesDriven = TBookingManager::GetMilesDriven(qryBookVehicle());
    args.ReRate = AReRate;
    args.ClientNo = GetUseGraceDays() ? GetTrimmedClientNo() : QString();
    args.ForceVatPeriodId = BookingText(QStringLiteral("FORCE_VAT_PERIOD_ID"));
    args.BookingNo = ABookingNo;
    args.Extension = AExtension;
    // Prices one party's items with either service. Both write to the same MTQTHDR and
    // mtChargeLine, so a second call replaces the result of the first.
    auto price = [&](TkbmMemTable* AItems, bool AFixed, Currency AValue, bool ADates) {
        args.Items = AItems;
        args.FixedGross = AFixed;
        args.FixedGrossValue = AValue;
        if (system == 0)
            return TBookingQuoteUIServiceHelper::GetInstance()->RecreateBookingQuote(args, extensionStart, MTQTHDR(),
                                                                                     mtChargeLine());
        TKTNBookingQuoteServiceHelper::TRecreateArgs ktn;
        ktn.Items = AItems;
        ktn.TariffNo = ATariffNo;
        ktn.Group = AGroup;
        ktn.CheckOut = args.ChargeFrom;
        ktn.CheckIn = args.ChargeTo;
        ktn.GraceMinutes = args.GraceMinutes;
        ktn.ChargeVat = args.ChargeVat;
        ktn.ExcessMileage = args.MilesDriven;
        ktn.FixedGrossTotal = AFixed;
        ktn.FixedGrossValue = AValue;
        ktn.ClientNo = args.ClientNo;
        ktn.ForceVatPeriodId = args.ForceVatPeriodId;
        ktn.KtnResRef = BookingText(QStringLiteral("KTN_RES_REF"));
        ktn.DatesChanged = ADates;
        ktn.KtnSchemePkey = BookingText(QStringLiteral("KTN_SCHEME_PKEY"));
        return TKTNBookingQuoteServiceHelper::GetInstance()->RecreateBookingQuote(ktn, MTQTHDR(), mtChargeLine());
    };

    // The third party's quote is held aside until the client's pass succeeds too: a failed
    // pass of either ends the recalculation with nothing changed.
    QStringList keep;
    std::unique_ptr<TkbmMemTable> thirdPartyHeader, thirdPartyLines;
    if (split) {
        // The third party's share is priced freely, with no fixed total, whatever the booking
        // says; the fixed amount is balanced on the client's side.
        if (!price(thirdPartyItems.get(), false, Currency(0), false))
            return false;
        thirdPartyHeader = CopyOfTable(MTQTHDR());
        thirdPartyLines = CopyOfTable(mtChargeLine());
        if (thirdPartyHeader && !thirdPartyHeader->IsEmpty()) {
            thirdPartyHeader->First();
            // The client's pass has to hit what is left: with a total fixed at 500 and a third
            // party share of 120, the target is 380.
            target -= thirdPartyHeader->FieldByName(QStringLiteral("Gross Total"))->AsCurrency();
        }
        // These references shield the third party's lines from the deletion in the client's merge
        // further down.
        if (thirdPartyLines)
            for (thirdPartyLines->First(); !thirdPartyLines->Eof(); thirdPartyLines->Next())
                keep << thirdPartyLines->FieldByName(QStringLiteral("Item_Ref"))->AsString();
    }
    if (!price(clientItems.get(), GetFixedGrossTotal(), target, ADatesChanged))
        return false;
    if (split) {
        if (thirdPartyHeader && !thirdPartyHeader->IsEmpty()) {
            thirdPartyHeader->First();
            EditDataset(qryBooking());
            // Applied without accumulating, so it replaces the old totals. The client's header is
            // added afterwards; the reverse order would lose the client's part.
            TBookingManager::ApplyQuoteHeader(thirdPartyHeader.get(), qryBooking(), false);
        }
        OpenChargeLines();
        // Missing lines are not deleted in this merge, since the client's lines are absent from
        // the third party's quote.
        if (thirdPartyLines)
            MergeQuotedChargeLines(thirdPartyLines.get(), nullptr, false);
    }
    // Accumulates on a split bill, because the third party's totals are already in the row.
    ApplyQuoteHeaderToBooking(split);
    OpenChargeLines();
    // Deletes lines that neither quote contains: the client's quote is the yardstick, and the keep
    // list spares the third party's items.
    MergeQuotedChargeLines(mtChargeLine(), &keep, true);
    // Taken after both merges, so the snapshot shows the lines as finally priced.
    SetQuotedValuesFromCurrent();
    StampChargeLineBookingNo();
    StoreLoadedQuoteState(ACODate, ACOTime, ACIDate, ACITime);
    WarnZeroUnitChargeLines();
    ApplySplitBillingToChargeLines();
    CalculateSplitTotals();
    return true;
}

// Works out the net amount the client would pay for a given period, for the credit check. The
// booking's charge lines stay as they are, but MTQTHDR and mtChargeLine hold this trial quote
// afterwards. The portal's tariff system is refused here, unlike in the two quote methods above.
Currency TCSBOOKING::QuoteNetTotalForPeriod(const QString& ATariffNo, const QString&, const QString&,
                                            const QString& AGroup, TDateTime AFrom, TDateTime ATo, bool AReRate,
                                            bool ADatesChanged)
{
    const int system = GetTariffSystem();
    if (system != 0 && system != 1)
        throw EQVException(NotSupported);
    OpenChargeLines();
    // The client's own items: on a split bill the third party's share is not the client's to pay.
    const bool split = GetSplitBillBooking();
    std::unique_ptr<TkbmMemTable> items(TBookingManager::BuildQuoteRequestItems(qryCHRGLINE(), false));
    if (AFrom.Value() != m_loadedChargeFrom.Value() || ATo.Value() != m_loadedChargeTo.Value())
        SetFixedGrossTotal(false);
    m_quotedGraceMinutes = BookingInt(QStringLiteral("GRACE_MINUTES"));
    // On a split bill the fixed total covers both parties' shares, so it cannot be used as the
    // target for the client's items alone.
    const bool fixed = !split && GetFixedGrossTotal();
    const Currency value =
        split ? Currency(0) : qryBooking()->FieldByName(QStringLiteral("FIXED_GROSS_TOTAL_VALUE"))->AsCurrency();
    const QString clientNo = GetUseGraceDays() ? GetTrimmedClientNo() : QString();
    bool ok;
    if (system == 0) {
        TBookingQuoteRecreateArgs args;
        args.Items = items.get();
        args.TariffNo = ATariffNo;
        args.ChargeFrom = AFrom;
        args.ChargeTo = ATo;
        args.GraceMinutes = m_quotedGraceMinutes;
        args.ChargeVat = m_chargeVATFlag;
        args.MilesDriven = TBookingManager::GetMilesDriven(qryBookVehicle());
        args.ReRate = AReRate;
        args.FixedGross = fixed;
        args.FixedGrossValue = value;
        args.ClientNo = clientNo;
        args.ForceVatPeriodId = BookingText(QStringLiteral("FORCE_VAT_PERIOD_ID"));
        ok = TBookingQuoteServiceHelper::GetInstance()->RecreateBookingQuote(args, MTQTHDR(), mtChargeLine());
    } else {
        TKTNBookingQuoteServiceHelper::TRecreateArgs ktn;
        ktn.Items = items.get();
        ktn.TariffNo = ATariffNo;
        ktn.Group = AGroup;
        ktn.CheckOut = AFrom;
        ktn.CheckIn = ATo;
        ktn.GraceMinutes = m_quotedGraceMinutes;
        ktn.ChargeVat = m_chargeVATFlag;
        ktn.ExcessMileage = TBookingManager::GetMilesDriven(qryBookVehicle());
        ktn.FixedGrossTotal = fixed;
        ktn.FixedGrossValue = value;
        ktn.ClientNo = clientNo;
        ktn.ForceVatPeriodId = BookingText(QStringLiteral("FORCE_VAT_PERIOD_ID"));
        ktn.KtnResRef = BookingText(QStringLiteral("KTN_RES_REF"));
        ktn.DatesChanged = ADatesChanged;
        ktn.KtnSchemePkey = BookingText(QStringLiteral("KTN_SCHEME_PKEY"));
        ok = TKTNBookingQuoteServiceHelper::GetInstance()->RecreateBookingQuote(ktn, MTQTHDR(), mtChargeLine());
    }
    // A quote that failed is no amount: taken as 0 it would pass any credit check.
    if (!ok)
        throw EQVException(
            QStringLiteral("The booking could not be priced for the period; the credit check cannot be made."));
    Currency net;
    // Adds the Net column, so VAT is left out: lines of 100.00 and 25.50 give 125.50.
    for (mtChargeLine()->First(); !mtChargeLine()->Eof(); mtChargeLine()->Next())
        net += mtChargeLine()->FieldByName(QStringLiteral("Net"))->AsCurrency();
    return net;
}

void TCSBOOKING::OpenTariffTemplateItems(const QString& ATariffNo)
{
    const int system = GetTariffSystem();
    if (system != 0 && system != 1)
        throw EQVException(NotSupported);
    if (qryTMPLITEMS()->Active()) {
        // For system 1 an open table is kept whatever the tariff number. For system 0 it is kept
        // just for the same tariff and is otherwise closed and loaded again.
        if (system != 0)
            return;
        if (qryTMPLITEMS()->Params().size() > 0 && qryTMPLITEMS()->Params()[0].Value.toString() == ATariffNo)
            return;
        qryTMPLITEMS()->Close();
    }
    QuorvelDataLayer()->PrepareQuery(qryTMPLITEMS(),
                                     system == 0 ? QStringLiteral("TCSBOOKING.OpenTariffTemplateItems")
                                                 : QStringLiteral("TCSBOOKING.OpenKTNTariffItems"),
                                     QString());
    // Set by position, and skipped when the stored statement takes no parameter.
    if (qryTMPLITEMS()->Params().size() > 0)
        qryTMPLITEMS()->Params()[0].Value = ATariffNo;
    qryTMPLITEMS()->Open();
}

void TCSBOOKING::qryGroupRatesBeforeOpen()
{
    const int system = GetTariffSystem();
    if (system == 0) {
        // The statement is chosen at opening time, because the tariff system of the booking
        // decides which rates apply.
        QuorvelDataLayer()->PrepareQuery(qryGroupRates(), QStringLiteral("TCSBOOKING.qryGroupRates"), QString());
        // Parameters are filled by position, the tariff first and the booking second, so the
        // stored statement has to keep that order.
        if (qryGroupRates()->Params().size() > 1) {
            qryGroupRates()->Params()[0].Value = BookingText(QStringLiteral("Tariff No Used"));
            qryGroupRates()->Params()[1].Value = m_bookingNo;
        }
    } else if (system == 1) {
        QuorvelDataLayer()->PrepareQuery(qryGroupRates(), QStringLiteral("TCSBOOKING.qryKTNRates"), QString());
    } else {
        throw EQVException(NotSupported);
    }
}

void TCSBOOKING::RecalcIfGraceMinutesChanged()
{
    // The comparison is with the minutes used for the last quote or found at loading, so calling
    // this again without a change costs nothing.
    if (BookingInt(QStringLiteral("GRACE_MINUTES")) != m_quotedGraceMinutes)
        RecalcQuote(true, false, false, 0);
}

void TCSBOOKING::LogBookingMessage(int ALevel, const QString& AText)
{
    TQuorvelLogger::GetLogger()->Log(ALevel, m_bookingNo + QStringLiteral(" : ") + AText);
}

bool TCSBOOKING::IsQuotedPeriodChanged()
{
    // The yardstick is the period last quoted since loading, or the loaded period if there has
    // been no quote yet.
    const TDateTime coDate = m_quotedPeriodStored ? m_quotedCODate : m_loadedCODate;
    const TDateTime coTime = m_quotedPeriodStored ? m_quotedCOTime : m_loadedCOTime;
    const TDateTime ciDate = m_quotedPeriodStored ? m_quotedCIDate : m_loadedCIDate;
    const TDateTime ciTime = m_quotedPeriodStored ? m_quotedCITime : m_loadedCITime;
    // The values are compared exactly, so a shift of a single minute counts as a change.
    return GetRequiredCODate().Value() != coDate.Value() || GetRequiredCOTime().Value() != coTime.Value()
           || GetRequiredCIDate().Value() != ciDate.Value() || GetRequiredCITime().Value() != ciTime.Value();
}

void TCSBOOKING::StoreQuotedPeriod(TDateTime ACODate, TDateTime ACOTime, TDateTime ACIDate, TDateTime ACITime)
{
    m_quotedCODate = ACODate;
    m_quotedCOTime = ACOTime;
    m_quotedCIDate = ACIDate;
    m_quotedCITime = ACITime;
    // From now on IsQuotedPeriodChanged ignores the loaded period, until AfterQuoteStateLoaded
    // clears this mark.
    m_quotedPeriodStored = true;
}

// Call it after the quote header has been applied: tariff, tariff period and group are read from
// the booking row, while the dates are taken from the arguments.
void TCSBOOKING::StoreLoadedQuoteState(TDateTime ACODate, TDateTime ACOTime, TDateTime ACIDate, TDateTime ACITime)
{
    m_loadedCODate = ACODate;
    m_loadedCOTime = ACOTime;
    m_loadedCIDate = ACIDate;
    m_loadedCITime = ACITime;
    m_loadedTariffNo = BookingText(QStringLiteral("Tariff No Used"));
    m_loadedTariffPeriodId = BookingText(QStringLiteral("TARIFF_PERIOD_ID"));
    // The value DoRecalcQuote compares to decide between a fresh quote and a repricing.
    m_loadedRequiredGroup = BookingText(QStringLiteral("Required Group"));
    m_loadedChargeFrom = DatePart(ACODate) + TimePart(ACOTime).Value();
    m_loadedChargeTo = DatePart(ACIDate) + TimePart(ACITime).Value();
}

void TCSBOOKING::ApplyQuoteHeaderToBooking(bool AAccumulate)
{
    // Without a header row the booking keeps its present totals.
    if (!MTQTHDR()->Active() || MTQTHDR()->IsEmpty())
        return;
    MTQTHDR()->First();
    EditDataset(qryBooking());
    TBookingManager::ApplyQuoteHeader(MTQTHDR(), qryBooking(), AAccumulate);
}

// Merges quoted lines into the booking's charge lines, matched by Item_Ref. With ADeleteMissing,
// lines absent from the quote are removed unless AKeepList names them.
void TCSBOOKING::MergeQuotedChargeLines(TDataSet* AQuoteLines, const QStringList* AKeepList, bool ADeleteMissing)
{
    m_mergingQuoteLines = true;
    auto done = ScopeExit([this] { m_mergingQuoteLines = false; });
    if (!qryCHRGLINE()->Active()) {
        // Filled from the quote alone.
        qryCHRGLINE()->SetAutoPopulateOnOpen(false);
        qryCHRGLINE()->ParamByName(QStringLiteral("BOOKNO")).Value = m_bookingNo;
    }
    // Automatic filling is restored on every exit; otherwise a later opening would not show the
    // stored lines.
    auto populate = ScopeExit([this] { qryCHRGLINE()->SetAutoPopulateOnOpen(true); });
    TBookingManager::MergeChargeLines(AQuoteLines, qryCHRGLINE(), AKeepList, ADeleteMissing,
                                      QStringLiteral("Item_Ref"));
}

void TCSBOOKING::StampChargeLineBookingNo()
{
    UpdatingChargeLines = true;
    auto done = ScopeExit([this] { UpdatingChargeLines = false; });
    for (qryCHRGLINE()->First(); !qryCHRGLINE()->Eof(); qryCHRGLINE()->Next()) {
        TField* no = qryCHRGLINE()->FieldByName(QStringLiteral("Booking_No"));
        // Lines that already carry the number are passed over, so they are not edited needlessly.
        if (no->AsString() == m_bookingNo)
            continue;
        qryCHRGLINE()->Edit();
        no->SetAsString(m_bookingNo);
        qryCHRGLINE()->Post();
    }
}

// Takes a snapshot of rate, items, units and calculation text for each charge line, stored under
// its record id. The snapshot before it is thrown away.
void TCSBOOKING::SetQuotedValuesFromCurrent()
{
    if (!qryCHRGLINE()->Active())
        return;
    UpdatingChargeLines = true;
    // This is a counter and not a flag, so an outer suspension stays in force after this one ends.
    ++ChargeLineUpdatesSuspended;
    const TBookmark here = qryCHRGLINE()->GetBookmark();
    auto done = ScopeExit([&] {
        // The bookmark is tested first, because it can be empty or no longer valid.
        if (!here.IsNull() && qryCHRGLINE()->BookmarkValid(here))
            qryCHRGLINE()->GotoBookmark(here);
        --ChargeLineUpdatesSuspended;
        UpdatingChargeLines = false;
    });
    m_quotedValues.clear();
    auto value = [this](const char* AName) {
        TField* f = qryCHRGLINE()->FindField(QString::fromLatin1(AName));
        // A column the table does not have gives an empty value instead of an error.
        return f ? f->Value() : QVariant();
    };
    for (qryCHRGLINE()->First(); !qryCHRGLINE()->Eof(); qryCHRGLINE()->Next())
        m_quotedValues.insert(qryCHRGLINE()->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString(),
                              {value("Rate1"), value("No_Items"), value("No_Units"), value("RATE_CALC_DESCRIPTION")});
}

// Compares the units of the MLS line with those last seen. It is not a pure question: a change is
// remembered and clears the fixed gross total. Going from 0 to 120 units returns true, and asking
// again returns false.
bool TCSBOOKING::MileageUnitsChanged()
{
    OpenChargeLines();
    if (!qryCHRGLINE()->Locate(QStringLiteral("Item_Ref"), QStringLiteral("MLS"))) {
        // A missing line counts as 0 units, so removing a line that had units is a change as well.
        if (m_quotedMileageUnits == 0)
            return false;
        m_quotedMileageUnits = 0;
        SetFixedGrossTotal(false);
        return true;
    }
    const int units = qryCHRGLINE()->FieldByName(QStringLiteral("No_Units"))->AsInteger();
    if (units == m_quotedMileageUnits)
        return false;
    m_quotedMileageUnits = units;
    SetFixedGrossTotal(false);
    return true;
}

// Shows a single warning however many lines are affected, and puts the cursor back where it was.
void TCSBOOKING::WarnZeroUnitChargeLines()
{
    if (!qryCHRGLINE()->Active())
        return;
    const TBookmark here = qryCHRGLINE()->GetBookmark();
    auto back = ScopeExit([&] {
        if (!here.IsNull() && qryCHRGLINE()->BookmarkValid(here))
            qryCHRGLINE()->GotoBookmark(here);
    });
    for (qryCHRGLINE()->First(); !qryCHRGLINE()->Eof(); qryCHRGLINE()->Next()) {
        // The mileage line may have zero units without a warning.
        if (qryCHRGLINE()->FieldByName(QStringLiteral("Item_Ref"))->AsString() == QLatin1String("MLS"))
            continue;
        // A line whose NO_UNITS_MODIFIED is not 0 is accepted with zero units.
        if (qryCHRGLINE()->FieldByName(QStringLiteral("No_Units"))->AsInteger() == 0
            && qryCHRGLINE()->FieldByName(QStringLiteral("NO_UNITS_MODIFIED"))->AsInteger() == 0) {
            MessageDlg(QStringLiteral("Warning: One or more booking charge lines have a unit count of zero."),
                       mtWarning, {mbOK});
            return;
        }
    }
}

void TCSBOOKING::SetFixedGrossTotal(bool AOn)
{
    CheckBookingOpen();
    // Must be read before the row is put into edit. It tells below whether the edit was begun here
    // and has to be posted, or belongs to someone else and stays open.
    const bool wasEditing = IsEditing(qryBooking());
    TField* flag = qryBooking()->FieldByName(QStringLiteral("FIXED_GROSS_TOTAL"));
    const int value = AOn ? -1 : 0;
    // Null is not taken as off: the first call writes an explicit 0.
    if (!flag->IsNull() && flag->AsInteger() == value)
        return;
    EditDataset(qryBooking());
    flag->SetAsInteger(value);
    if (!wasEditing)
        qryBooking()->Post();
}

bool TCSBOOKING::GetFixedGrossTotal()
{
    return BookingFlag(QStringLiteral("FIXED_GROSS_TOTAL"));
}

// Picks the excess that applies and writes it if it differs. Clients with their own insurance get
// zero; for the others a CDW charge line decides which of the two amounts is used.
void TCSBOOKING::UpdateInsuranceExcess()
{
    CheckBookingOpen();
    Currency excess;
    if (BookingInt(QStringLiteral("Use_Client_INS")) == 0) {
        OpenChargeLines();
        const bool cdw = qryCHRGLINE()->Locate(QStringLiteral("Item_Ref"), QStringLiteral("CDW"));
        qryCHRGLINE()->First();
        excess =
            qryBooking()
                ->FieldByName(cdw ? QStringLiteral("Excess Payment With CDW") : QStringLiteral("Excess Payment No CDW"))
                ->AsCurrency();
    }
    TField* xs = qryBooking()->FieldByName(QStringLiteral("Insurance_XS"));
    if (!xs->IsNull() && xs->AsCurrency() == excess)
        return;
    // Separates an edit begun here from one already open. Cancelling the latter would throw away
    // changes that have nothing to do with the excess.
    const bool wasEditing = IsEditing(qryBooking());
    try {
        EditDataset(qryBooking());
        xs->SetAsCurrency(excess);
        if (!wasEditing)
            qryBooking()->Post();
    } catch (const std::exception&) {
        // The excess is for display; a refused write leaves the booking as it was.
        if (!wasEditing)
            qryBooking()->Cancel();
    }
}

int TCSBOOKING::GetDriverCount()
{
    CheckBookingOpen();
    // Read again on each call, so drivers added since the last one are counted.
    qryAddDrvList()->Close();
    if (qryAddDrvList()->Params().size() > 0)
        qryAddDrvList()->Params()[0].Value = m_bookingNo;
    qryAddDrvList()->Open();
    // The client counts as a driver unless marked otherwise: two additional drivers give 3, or 2
    // when the client does not drive.
    return qryAddDrvList()->RecordCount() + (BookingFlag(QStringLiteral("Client Not Driver")) ? 0 : 1);
}

bool TCSBOOKING::GetIsKtnBooking()
{
    return BookingFlag(QStringLiteral("KTN_BOOKING"));
}

// The portal does the pricing; its reply brings booking totals and no charge lines, so nothing is
// merged.
void TCSBOOKING::UpdatePortalQuote()
{
    TWEX portal;
    QString reply;
    portal.UpdateBookingQuote(m_bookingNo, GetRequiredGroup(), GetChargeFromDateTime(), GetChargeToDateTime(),
                              GetDriverCount(), reply);
    ApplyPortalQuoteTotals(reply);
}

// Copies the totals in the portal's reply to the booking row and then refreshes the outstanding
// balance.
void TCSBOOKING::ApplyPortalQuoteTotals(const QString& AJson)
{
    const QJsonObject totals = QJsonDocument::fromJson(AJson.toUtf8()).object();
    CheckBookingOpen();
    // Text that is not valid JSON yields an empty object, whose booking number reads as empty and
    // does not match. Such a reply, like one for another booking, changes nothing.
    if (totals.value(QStringLiteral("bookingNo")).toVariant().toString() != GetBookingNo())
        return;
    auto set = [this](const char* AField, const QVariant& AValue) {
        // Each field is posted as it is written, unless the row was already being edited; then
        // posting is left to the owner of that edit.
        TQuorvelDataLayer::SetFieldValue(qryBooking(), QString::fromLatin1(AField), AValue, !IsEditing(qryBooking()));
    };
    // An amount the reply leaves out keeps its value in the booking. The mileage allowance below
    // is treated differently: if absent, it is cleared.
    auto money = [&](const char* AMember, const char* AField) {
        if (totals.contains(QLatin1String(AMember)))
            set(AField, totals.value(QLatin1String(AMember)).toDouble());
    };
    // Read back from the row, so each sum uses what is now stored. A net of 100 and VAT of 20 give
    // 120; if the reply lacked the VAT, the value already in the booking is added.
    auto amount = [this](const char* AField) {
        return qryBooking()->FieldByName(QString::fromLatin1(AField))->AsCurrency();
    };
    money("rentalNet", "Sub Rental Total");
    money("rentalVAT", "Rental_VAT");
    set("Rental Total", (amount("Sub Rental Total") + amount("Rental_VAT")).ToDouble());
    money("netTotal", "Sub Total");
    money("vatTotal", "Vat Amount");
    set("Gross Total", (amount("Sub Total") + amount("Vat Amount")).ToDouble());
    set("MILEAGE_ALLOWANCE", totals.contains(QStringLiteral("mileageAllowance"))
                                 ? totals.value(QStringLiteral("mileageAllowance")).toVariant()
                                 : QVariant());
    money("insuranceXS", "Insurance_XS");
    // Must follow the gross total, against which the balance is worked out. The summary itself is
    // not used.
    TPaymentSummary summary;
    GetPaymentSummary(summary);
}

// Starts the quote state afresh after a load and runs a recalculation that was left pending.
// Without a pending one the stored price stands.
void TCSBOOKING::AfterQuoteStateLoaded()
{
    // Forgets the period quoted before, so that date changes are measured from what was just
    // loaded.
    m_quotedPeriodStored = false;
    m_quotedGraceMinutes = BookingInt(QStringLiteral("GRACE_MINUTES"));
    if (!GetIsRecalcPending())
        return;
    // A failure is shown and not passed on, so the booking can still be opened. The exception
    // skips the clearing of the pending mark, and the next load tries again.
    try {
        RecalcQuote(true, false, false, 0);
        LogBookingMessage(1, QStringLiteral("ReCreateThisQuote"));
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        // Depends on the wording of the service's message: if that text changes, a broker booking
        // gets the general message instead.
        if (!BookingText(QStringLiteral("BROKER_BOOKING_ID")).isEmpty()
            && message.contains(QStringLiteral("Unable to find tariff")))
            MessageDlg(QStringLiteral("There is not a pre-agreed rate setup with the Broker. You will need to agree "
                                      "and create a Tariff with the Broker"),
                       mtError, {mbOK});
        else
            MessageDlg(
                QStringLiteral("Booking recalc is pending. The following error has occured while attempting recalc: ")
                    + message,
                mtError, {mbOK});
    }
}

/*
 * Keeps a booking's charge lines in step with what the user edits, the template items switched on,
 * the additional drivers and the invoice lines. The before-post and after-post handlers work as a
 * pair around each charge line post: the first checks and marks the line and disables the bound
 * controls, the second enables them again. Switching a template item's Include adds or deletes its
 * charge line and recalculates the quote, and the driver methods work through that same switch.
 * Flags on the booking, such as ChargeEditorOpen and UpdatingChargeLines, tell the handlers which
 * kind of edit is under way, so they are reset by scope guards even when a step throws.
 */
#include "Source/booking/uBookingCharges.h"

#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"

#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uWEX.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Pricing/uKTNTariffPriceAmountInterpreter.h"
#include "Pricing/uRateInterpreter.h"
#include "Source/billing/uInvoiceLine.h"
#include "Source/booking/IBookingScreens.h"
#include "Source/booking/IBookingClientTags.h"
#include "Source/booking/uDatasetSnapshot.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/FieldAccess.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/ScopeExit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace {

const QString ItemRef = QStringLiteral("Item_Ref");
const QString AdditionalDriver = QStringLiteral("ADDRV");

// The booking's additional drivers, read afresh.
int ReopenDrivers(TCSBOOKING& ADm)
{
    TMWClientQuery* drivers = ADm.qryAddDrvList();
    drivers->Close();
    // The number goes in while the query is closed, so that Open reads the drivers of the current
    // booking and not those of one loaded before.
    if (drivers->Params().size() > 0)
        drivers->Params()[0].Value = ADm.BookingNo();
    drivers->Open();
    return drivers->RecordCount();
}

} // namespace

TBookingCharges::TBookingCharges(TCSBOOKING& ABooking, TBookingRows& ARows) : m_booking(ABooking), m_rows(ARows) {}

// The values captured here are the baseline that the before-post handler compares against to
// decide what the user has altered, so they must be taken before any line is edited.
void TBookingCharges::qryCHRGLINEAfterOpen(TDataSet*)
{
    AttachChargeLineDisplayHandlers();
    m_booking.SetQuotedValuesFromCurrent();
}

void TBookingCharges::AttachChargeLineDisplayHandlers()
{
    // FindField gives null for a column that the query doesn't return, and that column is then
    // left without a handler.
    for (const char* name : {"RateIsAltered", "NO_UNITS_MODIFIED", "RATE_CALC_DESCRIPTION_MODIFIED"})
        if (TField* f = m_rows.qryCHRGLINE()->FindField(QString::fromLatin1(name)))
            f->OnGetText = &TBookingCharges::qryCHRGLINEModifiedFlagGetText;
}

// Shows the stored flag as a mark: -1 or any other non-zero value gives "*", while 0 and null give
// an empty text.
void TBookingCharges::qryCHRGLINEModifiedFlagGetText(TField* ASender, QString& AText, bool)
{
    AText = !ASender->IsNull() && ASender->AsInteger() != 0 ? QStringLiteral("*") : QString();
}

// Outside the charges window this only disables the controls. With the window open it first checks
// the rate, then marks what differs from the last quote, then brings the percentage flag in line
// with the rate. The order matters, because the later steps use the rate as the first one rewrote
// it. While updates are suspended, both this and the after-post handler return at once, so
// disabling and enabling stay balanced.
void TBookingCharges::qryCHRGLINEBeforePost(TDataSet* ADataSet)
{
    if (m_booking.ChargeLineUpdatesSuspended > 0)
        return;
    // The after-post handler enables them again.
    if (!m_booking.ChargeEditorOpen) {
        ADataSet->DisableControls();
        return;
    }

    TField* rateField = ADataSet->FieldByName(QStringLiteral("Rate1"));
    QString rate = rateField->IsNull() ? QString() : rateField->AsString();
    TField* unitsField = ADataSet->FieldByName(QStringLiteral("No_Units"));
    // A null unit count is compared as 1, so a line quoted at 1 unit isn't marked as modified just
    // because the field is empty.
    const int units = unitsField->IsNull() ? 1 : unitsField->AsInteger();
    const QString lineId = ADataSet->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString();
    const QString item = ADataSet->FieldByName(ItemRef)->AsString();
    const TCSBOOKING::TQuotedValues quoted = m_booking.QuotedValues(lineId);

    // Only a rate that differs from the quoted one is checked, so a line keeping its quoted rate
    // can be posted under any tariff system.
    if (rate != quoted.Rate.toString()) {
        // MLS goes through the rate interpreter whatever the tariff system is, and is held to the
        // simple form of a rate.
        if (item == QLatin1String("MLS") || m_booking.GetTariffSystem() == 0) {
            rate = TRateInterpreter::Normalised(rate);
            if (item == QLatin1String("MLS"))
                m_booking.RateInterpreter()->IsValidSimpleRate(rate);
            else
                m_booking.RateInterpreter()->IsValidRate(rate);
            if (rate != rateField->AsString())
                rateField->SetAsString(rate);
        } else if (m_booking.GetTariffSystem() == 1) {
            rate = rate.toUpper();
            TKTNTariffPriceAmountInterpreter* amounts = TKTNTariffPriceAmountInterpreter::GetInstance();
            if (item == QLatin1String("KTN_ADJ"))
                amounts->IsValidPercentage(rate);
            else
                amounts->IsValidFixedAmount(rate);
            // The local rate keeps the rewritten text for the comparison further down. Under
            // system 1 a typed "f20" becomes "F20", and if the quoted rate is "F20" as well, the
            // line isn't marked as altered.
            if (rate != rateField->AsString())
                rateField->SetAsString(rate);
        } else {
            throw EQVException(QStringLiteral("Tariff system not supported"));
        }
    }

    // A line added since the last quote has no quoted values to differ from; marking it would
    // make the next quote keep its empty units.
    if (!m_booking.MergingQuoteLines() && m_booking.HasQuotedValues(lineId)) {
        // A fixed gross total survives changes to RENTDISC and VOUCHER lines and to lines quoted
        // without a rate. Those lines still get their modified flags below.
        const bool mayDropFixed = item != QLatin1String("RENTDISC") && item != QLatin1String("VOUCHER")
                                  && quoted.Rate.isValid() && !quoted.Rate.isNull();
        auto dropFixedGross = [&] {
            if (mayDropFixed)
                m_booking.SetFixedGrossTotal(false);
        };
        auto flag = [ADataSet](const char* AField) {
            ADataSet->FieldByName(QString::fromLatin1(AField))->SetAsInteger(-1);
        };
        // The item count has no modified flag of its own; a change to it only releases the fixed
        // gross total.
        if (quoted.ItemCount.toString() != ADataSet->FieldByName(QStringLiteral("No_Items"))->AsString())
            dropFixedGross();
        if (quoted.RateCalcDescription.toString()
            != ADataSet->FieldByName(QStringLiteral("RATE_CALC_DESCRIPTION"))->AsString()) {
            flag("RATE_CALC_DESCRIPTION_MODIFIED");
            dropFixedGross();
        }
        // With 3 units quoted and 5 entered, the line is flagged and the fixed gross total is
        // released, unless the item is one of the exceptions above.
        if (quoted.UnitCount.toString() != QString::number(units)) {
            flag("NO_UNITS_MODIFIED");
            dropFixedGross();
        }
        if (quoted.Rate.toString() != rate) {
            flag("RateIsAltered");
            dropFixedGross();
        }
    }

    TField* percent = ADataSet->FieldByName(QStringLiteral("RateIsPercentOfRental"));
    // For a line marked as a percentage of the rental, "10" is stored as "10%", while "F25" clears
    // the mark because a fixed amount can't be a percentage. In the other branch the mark follows
    // the text: "10%" sets it to -1 and "10" sets it to 0.
    if (!percent->IsNull() && percent->AsInteger() == -1) {
        if (rate.contains(u'F'))
            percent->SetAsInteger(0);
        else if (!rate.isEmpty() && !rate.contains(u'%'))
            // An emptied rate stays empty rather than becoming a bare "%".
            rateField->SetAsString(rate + u'%');
    } else {
        percent->SetAsInteger(rate.contains(u'%') ? -1 : 0);
    }
    // The after-post handler looks this value up in Charge_Line_Rec_ID, so that column has to stay
    // the first field of the dataset.
    m_booking.LastPostedChargeLineId = ADataSet->Fields()[0]->AsString();
    ADataSet->DisableControls();
}

// Refuses a new row when the focused charge grid stands at the end of the data, so that moving
// past the last line doesn't create an empty charge. Inserts made while the grid lacks focus pass.
void TBookingCharges::qryCHRGLINEBeforeInsert(TDataSet* ADataSet)
{
    if (ADataSet->Eof() && m_booking.ChargeGridFocused)
        throw EQVException(QStringLiteral("Can't scroll past the end of the grid"));
}

void TBookingCharges::AttachTemplateItemHandlers()
{
    if (TField* f = m_rows.qryTMPLITEMS()->FindField(QStringLiteral("Include")))
        f->OnChange = [this](TField* AField) { qryTMPLITEMSIncludeChange(AField); };
}

// Turns the switch into a charge line: on appends one with a single item, off deletes the one
// found. Both recalculate the quote. If a step throws, the snapshot puts the four datasets back,
// the switch is flipped back and the user sees the message.
void TBookingCharges::qryTMPLITEMSIncludeChange(TField* AField)
{
    // RefreshTemplateItemIncludes and the rollback below also write to Include. Without this guard
    // those writes would add or delete charge lines themselves.
    if (m_refreshingTemplateItems)
        return;
    // Stays empty until the charge lines are open, so a failure before that point only flips the
    // switch back and restores no datasets.
    std::optional<TDatasetSnapshot> before;
    try {
        const QString item = m_rows.qryTMPLITEMS()->FieldByName(ItemRef)->AsString();
        m_booking.OpenChargeLines();
        before.emplace(std::initializer_list<TkbmMemTable*>{m_rows.qryBooking(), m_rows.qryCHRGLINE(), m_rows.MTQTHDR(),
                                                            m_rows.mtChargeLine()});
        if (AField->AsBoolean()) {
            m_rows.qryCHRGLINE()->Append();
            m_rows.qryCHRGLINE()->FieldByName(QStringLiteral("Booking_No"))->SetAsString(m_booking.GetBookingNo());
            m_rows.qryCHRGLINE()
                ->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))
                ->SetAsString(QuorvelApplication()->GetNextID(QStringLiteral("#")));
            m_rows.qryCHRGLINE()->FieldByName(ItemRef)->SetAsString(item);
            m_rows.qryCHRGLINE()->FieldByName(QStringLiteral("No_Items"))->SetAsInteger(1);
            m_rows.qryCHRGLINE()->Post();
            const Currency subTotal = m_rows.qryBooking()->FieldByName(QStringLiteral("Sub Total"))->AsCurrency();
            // The driver charge takes its item count from the driver list. Passing false for the
            // item adjustment keeps RefreshDriverCharges from setting Include again and coming
            // back here.
            if (item == AdditionalDriver)
                RefreshDriverCharges(true, false);
            else
                m_booking.RecalcQuote(false, false, false, 0);
            // An item that costs something can't fit under a fixed gross total. If the sub total
            // moves from 100 to 112, the fixed total is released and the quote is calculated again
            // without it; a free item leaves it in place.
            if (m_rows.qryBooking()->FieldByName(QStringLiteral("Sub Total"))->AsCurrency() != subTotal) {
                m_booking.SetFixedGrossTotal(false);
                m_booking.RecalcQuote(false, false, false, 0);
            }
            m_booking.ApplySplitBillingToChargeLines();
        } else if (m_rows.qryCHRGLINE()->Locate(ItemRef, item)) {
            // Deleting a line with an empty rate leaves a fixed gross total alone.
            if (!m_rows.qryCHRGLINE()->FieldByName(QStringLiteral("Rate1"))->AsString().isEmpty())
                m_booking.SetFixedGrossTotal(false);
            m_rows.qryCHRGLINE()->Delete();
            m_booking.RecalcQuote(false, false, false, 0);
        }
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        // The line added or removed goes back, and so does the switch.
        if (before)
            before->Restore();
        m_refreshingTemplateItems = true;
        const auto resume = ScopeExit([this] { m_refreshingTemplateItems = false; });
        // This write fires the change handler once more, which returns at once because the flag is
        // set. The flag stays set until the message has been closed.
        AField->SetAsBoolean(!AField->AsBoolean());
        ShowMessage(message);
    }
}

// Works in the opposite direction to the change handler: each template item's Include is set from
// whether a charge line for it exists, with the handler muted so that no line is added or deleted.
void TBookingCharges::RefreshTemplateItemIncludes()
{
    m_booking.OpenTariffTemplateItems(m_rows.BookingText(QStringLiteral("Tariff No Used")));
    m_booking.OpenChargeLines();
    m_refreshingTemplateItems = true;
    auto done = ScopeExit([this] { m_refreshingTemplateItems = false; });
    for (; !m_rows.qryTMPLITEMS()->Eof(); m_rows.qryTMPLITEMS()->Next()) {
        const QString item = m_rows.qryTMPLITEMS()->FieldByName(ItemRef)->AsString();
        m_rows.qryTMPLITEMS()->Edit();
        m_rows.qryTMPLITEMS()
            ->FieldByName(QStringLiteral("Include"))
            ->SetAsBoolean(m_rows.qryCHRGLINE()->Locate(ItemRef, item));
        m_rows.qryTMPLITEMS()->Post();
    }
}

// Returns true only when a new count was posted. A missing line, an unchanged count and a refused
// post all give false, and the refused post is also logged.
bool TBookingCharges::SetChargeLineItemCount(const QString& AItemRef, int ACount)
{
    m_booking.OpenChargeLines();
    if (!m_rows.qryCHRGLINE()->Locate(ItemRef, AItemRef))
        return false;
    TField* items = m_rows.qryCHRGLINE()->FieldByName(QStringLiteral("No_Items"));
    // A null count isn't taken as 0, so setting 0 on an empty field still writes it.
    if (!items->IsNull() && items->AsInteger() == ACount)
        return false;
    m_booking.UpdatingChargeLines = true;
    auto done = ScopeExit([this] { m_booking.UpdatingChargeLines = false; });
    try {
        m_rows.qryCHRGLINE()->Edit();
        items->SetAsInteger(ACount);
        m_rows.qryCHRGLINE()->Post();
    } catch (const std::exception& e) {
        // A refused count is not a changed one.
        m_rows.qryCHRGLINE()->Cancel();
        m_booking.LogBookingMessage(
            3, QStringLiteral("Unable to set the item count of %1: %2").arg(AItemRef, QString::fromUtf8(e.what())));
        return false;
    }
    return true;
}

// Leaves the found row current, which the callers rely on when they go on to edit it.
bool TBookingCharges::LocateItemIgnoringCase(TDataSet* ADataSet, const QString& AItemRef)
{
    return ADataSet->Locate(ItemRef, AItemRef, loCaseInsensitive);
}

// Adds the charge by setting Include on the template item and leaves the rest to the change
// handler. Nothing happens if the line is already there or the tariff's template has no such item.
void TBookingCharges::IncludeAdditionalDriverItem()
{
    m_booking.OpenChargeLines();
    if (LocateItemIgnoringCase(m_rows.qryCHRGLINE(), AdditionalDriver))
        return;
    m_booking.OpenTariffTemplateItems(m_rows.BookingText(QStringLiteral("Tariff No Used")));
    if (!LocateItemIgnoringCase(m_rows.qryTMPLITEMS(), AdditionalDriver))
        return;
    m_rows.qryTMPLITEMS()->Edit();
    m_rows.qryTMPLITEMS()->FieldByName(QStringLiteral("Include"))->SetAsBoolean(true);
}

// The counterpart of IncludeAdditionalDriverItem: clearing Include makes the change handler delete
// the line. It does nothing when there is no such line, or when the template doesn't hold the
// item.
void TBookingCharges::ExcludeAdditionalDriverItem()
{
    m_booking.OpenChargeLines();
    if (!LocateItemIgnoringCase(m_rows.qryCHRGLINE(), AdditionalDriver))
        return;
    m_booking.OpenTariffTemplateItems(m_rows.BookingText(QStringLiteral("Tariff No Used")));
    if (!LocateItemIgnoringCase(m_rows.qryTMPLITEMS(), AdditionalDriver))
        return;
    m_rows.qryTMPLITEMS()->Edit();
    m_rows.qryTMPLITEMS()->FieldByName(QStringLiteral("Include"))->SetAsBoolean(false);
}

// Without ARecalc only the driver list is read again. AAdjustItem also adds or removes the charge
// itself, and must be false when the call comes from the Include handler, or the two would call
// each other.
void TBookingCharges::RefreshDriverCharges(bool ARecalc, bool AAdjustItem)
{
    m_rows.CheckBookingOpen();
    const int drivers = ReopenDrivers(m_booking);
    if (!ARecalc)
        return;
    // Under tariff system 2 the charge lines aren't touched here and only the quote is
    // recalculated.
    if (m_booking.GetTariffSystem() != 2) {
        m_booking.OpenChargeLines();
        if (AAdjustItem) {
            if (drivers == 0)
                ExcludeAdditionalDriverItem();
            else
                IncludeAdditionalDriverItem();
        }
        const bool company = FieldText(m_rows.qryBKClient(), "Client Type") == QLatin1String("C");
        // One driver of a company client isn't charged: 3 drivers give a count of 2, while any
        // other client type gives 3. Testing for more than 0 keeps a company without drivers at 0
        // instead of -1.
        SetChargeLineItemCount(AdditionalDriver, company && drivers > 0 ? drivers - 1 : drivers);
    }
    m_booking.RecalcQuote(false, false, false, 0);
}

// A booking without drivers keeps the new quote as it is, which saves a second recalculation.
void TBookingCharges::FollowDriversAfterNewQuote()
{
    if (m_booking.GetTariffSystem() != 2 && ReopenDrivers(m_booking) > 0)
        RefreshDriverCharges(true, true);
}

void TBookingCharges::WarnAdditionalDriverChargeWithoutDriver()
{
    m_booking.OpenChargeLines();
    if (ReopenDrivers(m_booking) > 0)
        return;
    if (LocateItemIgnoringCase(m_rows.qryCHRGLINE(), AdditionalDriver))
        MessageDlg(
            QStringLiteral("There is an \"Additional Driver\" charge, but no Additional Driver has been assigned!"),
            mtWarning, {mbOK});
}

// An empty reply skips the check. Otherwise a missing operatorCount reads as 0, so it matches only
// a booking whose driver count is 0 too.
void TBookingCharges::CheckPortalDriverCount()
{
    TWEX portal;
    QString reply;
    portal.GetQuoteSummary(m_booking.GetBookingNo(), reply);
    if (reply.trimmed().isEmpty())
        return;
    const QJsonObject summary = QJsonDocument::fromJson(reply.toUtf8()).object();
    if (summary.value(QStringLiteral("operatorCount")).toInt() != m_booking.GetDriverCount())
        throw EQVAddDriverNotAssignedException(QStringLiteral(
            "You are charging for a different number of drivers than you have details for.  Aborting Checkout"));
}

// Warns only when the RENT rate is fixed and also marked as altered, such as an altered "F250".
// The charge lines aren't opened for this, so a closed dataset gives no warning.
void TBookingCharges::WarnFixedRentalCharge()
{
    if (!m_rows.qryCHRGLINE()->Active() || !m_rows.qryCHRGLINE()->Locate(ItemRef, QStringLiteral("RENT")))
        return;
    if (m_rows.qryCHRGLINE()->FieldByName(QStringLiteral("Rate1"))->AsString().contains(u'F')
        && FieldInt(m_rows.qryCHRGLINE(), "RateIsAltered") != 0)
        MessageDlg(
            QStringLiteral(
                "The Rental Charge for this Booking is Fixed, you will need to check that the charge is correct."),
            mtWarning, {mbOK});
}

// Tariff system 2 shows the charges on a portal page and ends there. The others prepare the undo
// copies and the Include switches, show the charges window, and update and save the booking only
// after OK.
void TBookingCharges::DisplayCharges()
{
    m_rows.CheckBookingOpen();
    if (m_booking.GetTariffSystem() == 2) {
        // The page is given just the encoded site and booking number, so the booking is saved
        // before the page opens.
        m_booking.SaveBooking();
        TDisplayWEXUI* portal = TDisplayWEXUI::GetInstance();
        portal->DisplayPage(QStringLiteral("BOOKING_CHARGES"), QStringLiteral("Display Charges"), QString(), {},
                            {QStringLiteral("locationId"), portal->EncodePkey(QuorvelApplication()->GetCurrentSiteID()),
                             QStringLiteral("BOOKING_ID"), portal->EncodePkey(m_booking.GetBookingNo())});
        return;
    }
    IBookingScreens* screens = TUIManagerRegistry::Require<IBookingScreens>();
    m_booking.OpenChargeLines();
    // Runs on every way out, including a cancelled window or an exception, so the working datasets
    // never stay open after the call.
    auto finish = ScopeExit([this] {
        m_rows.qryTMPLITEMS()->Close();
        m_rows.qryGroupRates()->Close();
        m_rows.qBookingCopy()->Close();
        m_rows.qChrglineCopy()->Close();
    });
    // The window's material for undoing its changes.
    m_rows.qBookingCopy()->Close();
    m_rows.qBookingCopy()->LoadFromDataSet(m_rows.qryBooking(), mtcpoStructure);
    m_rows.qChrglineCopy()->Close();
    m_rows.qChrglineCopy()->LoadFromDataSet(m_rows.qryCHRGLINE(), mtcpoStructure);

    // Remembered so that the insurance excess is updated after OK only if the CDW line was added
    // or removed, not when it was merely edited.
    const bool hadCdw = m_rows.qryCHRGLINE()->Locate(ItemRef, QStringLiteral("CDW"));
    m_rows.qryGroupRates()->Close();
    RefreshTemplateItemIncludes();
    // From here on, posting a charge line goes through the full check in the before-post handler.
    // It is set after the Include switches have been refreshed.
    m_booking.ChargeEditorOpen = true;
    auto closed = ScopeExit([this] { m_booking.ChargeEditorOpen = false; });

    IBookingScreens::TChargesWindowMode mode = IBookingScreens::TChargesWindowMode::Editable;
    TGlobalCC* global = GlobalCC();
    // Without a global object the site counts as not being CRes, so a CRes booking opens
    // read-only.
    if (!(global && global->ThisSiteIsCRes()) && m_booking.GetIsCResBooking())
        mode = IBookingScreens::TChargesWindowMode::ReadOnly;
    // Decided last, so for a checked-in booking it replaces the mode chosen above: read-only once
    // final invoiced, otherwise read-only with editing.
    if (m_booking.GetStatus() == QLatin1String("CHECKED IN"))
        mode = m_rows.BookingFlag(QStringLiteral("FINALINVOICED"))
                   ? IBookingScreens::TChargesWindowMode::ReadOnly
                   : IBookingScreens::TChargesWindowMode::ReadOnlyWithEdit;
    if (screens->ShowChargesWindow(&m_booking, mode) != IBookingScreens::ChargesWindowOk)
        return;
    // Cleared ahead of the scope guard, so that any charge line posted by the steps below isn't
    // treated as a user's edit.
    m_booking.ChargeEditorOpen = false;
    if (m_rows.qryCHRGLINE()->Locate(ItemRef, QStringLiteral("CDW")) != hadCdw)
        m_booking.UpdateInsuranceExcess();
    m_booking.SetPendingRecalc(false);
    TCSBOOKING::TPaymentSummary summary;
    m_booking.GetPaymentSummary(summary);
    // A booking that has no client yet isn't saved here.
    if (!m_booking.GetClientNo().trimmed().isEmpty())
        m_booking.SaveBooking();
}

// Checks the client first and then each additional driver, and throws AMessage at the first one
// refused. The client is passed with an empty name, a driver with Name2 and Name joined by a
// space.
void TBookingCharges::CheckClientAndDriverTags(const QString& AMessage, int AStage)
{
    m_rows.CheckBookingOpen();
    IBookingClientTags* tags = TUIManagerRegistry::Require<IBookingClientTags>();
    if (!tags->CheckClientTagsForStage(m_booking.GetClientNo(), QString(), AStage))
        throw EQVException(AMessage);
    ReopenDrivers(m_booking);
    for (m_rows.qryAddDrvList()->First(); !m_rows.qryAddDrvList()->Eof(); m_rows.qryAddDrvList()->Next()) {
        const QString name =
            FieldText(m_rows.qryAddDrvList(), "Name2") + u' ' + FieldText(m_rows.qryAddDrvList(), "Name");
        if (!tags->CheckClientTagsForStage(FieldText(m_rows.qryAddDrvList(), "Client No"), name, AStage))
            throw EQVException(AMessage);
    }
}

// Adds each invoice line's net and VAT to the charge line of the same item, creating that line
// where there is none. Two invoice lines of 40 and 25 for one item leave its net 65 higher.
void TBookingCharges::AddInvoiceLinesToChargeLines(TInvoiceLine* AInvoiceLines)
{
    m_booking.OpenChargeLines();
    m_booking.UpdatingChargeLines = true;
    auto done = ScopeExit([this] { m_booking.UpdatingChargeLines = false; });
    for (AInvoiceLines->First(); !AInvoiceLines->Eof(); AInvoiceLines->Next()) {
        const QString item = AInvoiceLines->GetItemRef();
        // Locate also moves to the row it finds, and the Edit below depends on that. RENTCINS is
        // added to the RENT line when it has no charge line of its own.
        if (!m_rows.qryCHRGLINE()->Locate(ItemRef, item)
            && !(item == QLatin1String("RENTCINS") && m_rows.qryCHRGLINE()->Locate(ItemRef, QStringLiteral("RENT")))) {
            // A billed item without a charge line of its own still belongs to the booking's charges.
            const Currency billed = AInvoiceLines->GetNetTotal();
            m_rows.qryCHRGLINE()->Append();
            m_rows.qryCHRGLINE()->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->SetAsString(m_booking.GetNextID());
            m_rows.qryCHRGLINE()->FieldByName(QStringLiteral("Booking_No"))->SetAsString(m_booking.GetBookingNo());
            m_rows.qryCHRGLINE()->FieldByName(QStringLiteral("Item_Ref"))->SetAsString(item);
            m_rows.qryCHRGLINE()->FieldByName(QStringLiteral("No_Items"))->SetAsInteger(1);
            m_rows.qryCHRGLINE()->FieldByName(QStringLiteral("No_Units"))->SetAsFloat(1);
            m_rows.qryCHRGLINE()
                ->FieldByName(QStringLiteral("TariffRate1"))
                ->SetAsString(QStringLiteral("F") + billed.ToString());
            // The leading F marks the billed amount as a fixed rate, the same mark that
            // WarnFixedRentalCharge looks for.
            m_rows.qryCHRGLINE()
                ->FieldByName(QStringLiteral("Rate1"))
                ->SetAsString(QStringLiteral("F") + billed.ToString());
            m_rows.qryCHRGLINE()->FieldByName(QStringLiteral("RateIsAltered"))->SetAsInteger(-1);
            // Starts from zero because the shared step below adds the invoice amounts: a billed
            // net of 40 becomes 0 + 40, not 80.
            m_rows.qryCHRGLINE()->FieldByName(QStringLiteral("Net"))->SetAsCurrency(Currency());
            m_rows.qryCHRGLINE()->FieldByName(QStringLiteral("VAT"))->SetAsCurrency(Currency());
        } else {
            m_rows.qryCHRGLINE()->Edit();
        }
        TField* net = m_rows.qryCHRGLINE()->FieldByName(QStringLiteral("Net"));
        TField* vat = m_rows.qryCHRGLINE()->FieldByName(QStringLiteral("VAT"));
        net->SetAsCurrency(net->AsCurrency() + AInvoiceLines->GetNetTotal());
        vat->SetAsCurrency(vat->AsCurrency() + AInvoiceLines->GetVatAmount());
        m_rows.qryCHRGLINE()->Post();
    }
}

void TBookingCharges::qryCHRGLINEAfterPost(TDataSet* ADataSet)
{
    if (m_booking.ChargeLineUpdatesSuspended > 0)
        return;
    // Returns to the line just posted, in case the post moved the cursor. The id is recorded only
    // while the charges window is open, so outside it an old id must not be followed.
    if (m_booking.ChargeEditorOpen && !m_booking.LastPostedChargeLineId.isEmpty())
        ADataSet->Locate(QStringLiteral("Charge_Line_Rec_ID"), m_booking.LastPostedChargeLineId);
    // The before-post handler disabled them.
    if (ADataSet->ControlsDisabled())
        ADataSet->EnableControls();
}

#include "Source/booking/UCSBOOKING.h"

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
    if (drivers->Params().size() > 0) drivers->Params()[0].Value = ADm.BookingNo();
    drivers->Open();
    return drivers->RecordCount();
}

}  // namespace

void TCSBOOKING::qryCHRGLINEAfterOpen(TDataSet*)
{
    AttachChargeLineDisplayHandlers();
    SetQuotedValuesFromCurrent();
}

void TCSBOOKING::AttachChargeLineDisplayHandlers()
{
    for (const char* name : {"RateIsAltered", "NO_UNITS_MODIFIED", "RATE_CALC_DESCRIPTION_MODIFIED"})
        if (TField* f = m_chargeLines->FindField(QString::fromLatin1(name))) f->OnGetText = &TCSBOOKING::qryCHRGLINEModifiedFlagGetText;
}

void TCSBOOKING::qryCHRGLINEModifiedFlagGetText(TField* ASender, QString& AText, bool)
{
    AText = !ASender->IsNull() && ASender->AsInteger() != 0 ? QStringLiteral("*") : QString();
}

void TCSBOOKING::qryCHRGLINEBeforePost(TDataSet* ADataSet)
{
    if (ChargeLineUpdatesSuspended > 0) return;
    // The after-post handler enables them again.
    if (!ChargeEditorOpen) {
        ADataSet->DisableControls();
        return;
    }

    TField* rateField = ADataSet->FieldByName(QStringLiteral("Rate1"));
    QString rate = rateField->IsNull() ? QString() : rateField->AsString();
    TField* unitsField = ADataSet->FieldByName(QStringLiteral("No_Units"));
    const int units = unitsField->IsNull() ? 1 : unitsField->AsInteger();
    const QString lineId = ADataSet->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString();
    const QString item = ADataSet->FieldByName(ItemRef)->AsString();
    const TQuotedValues quoted = m_quotedValues.value(lineId);

    if (rate != quoted.Rate.toString()) {
        if (item == QLatin1String("MLS") || GetTariffSystem() == 0) {
            rate = TRateInterpreter::Normalised(rate);
            if (item == QLatin1String("MLS"))
                m_rateInterpreter->IsValidSimpleRate(rate);
            else
                m_rateInterpreter->IsValidRate(rate);
            if (rate != rateField->AsString()) rateField->SetAsString(rate);
        } else if (GetTariffSystem() == 1) {
            rate = rate.toUpper();
            TKTNTariffPriceAmountInterpreter* amounts = TKTNTariffPriceAmountInterpreter::GetInstance();
            if (item == QLatin1String("KTN_ADJ"))
                amounts->IsValidPercentage(rate);
            else
                amounts->IsValidFixedAmount(rate);
            if (rate != rateField->AsString()) rateField->SetAsString(rate);
        } else {
            throw EQVException(QStringLiteral("Tariff system not supported"));
        }
    }

    // A line added since the last quote has no quoted values to differ from; marking it would
    // make the next quote keep its empty units.
    if (!m_mergingQuoteLines && m_quotedValues.contains(lineId)) {
        const bool mayDropFixed = item != QLatin1String("RENTDISC") && item != QLatin1String("VOUCHER") && quoted.Rate.isValid()
                                  && !quoted.Rate.isNull();
        auto dropFixedGross = [&] {
            if (mayDropFixed) SetFixedGrossTotal(false);
        };
        auto flag = [ADataSet](const char* AField) { ADataSet->FieldByName(QString::fromLatin1(AField))->SetAsInteger(-1); };
        if (quoted.ItemCount.toString() != ADataSet->FieldByName(QStringLiteral("No_Items"))->AsString()) dropFixedGross();
        if (quoted.RateCalcDescription.toString() != ADataSet->FieldByName(QStringLiteral("RATE_CALC_DESCRIPTION"))->AsString()) {
            flag("RATE_CALC_DESCRIPTION_MODIFIED");
            dropFixedGross();
        }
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
    if (!percent->IsNull() && percent->AsInteger() == -1) {
        if (rate.contains(u'F'))
            percent->SetAsInteger(0);
        else if (!rate.isEmpty() && !rate.contains(u'%'))
            // An emptied rate stays empty rather than becoming a bare "%".
            rateField->SetAsString(rate + u'%');
    } else {
        percent->SetAsInteger(rate.contains(u'%') ? -1 : 0);
    }
    LastPostedChargeLineId = ADataSet->Fields()[0]->AsString();
    ADataSet->DisableControls();
}

void TCSBOOKING::qryCHRGLINEBeforeInsert(TDataSet* ADataSet)
{
    if (ADataSet->Eof() && ChargeGridFocused) throw EQVException(QStringLiteral("Can't scroll past the end of the grid"));
}

void TCSBOOKING::AttachTemplateItemHandlers()
{
    if (TField* f = m_templateItems->FindField(QStringLiteral("Include")))
        f->OnChange = [this](TField* AField) { qryTMPLITEMSIncludeChange(AField); };
}

void TCSBOOKING::qryTMPLITEMSIncludeChange(TField* AField)
{
    if (m_refreshingTemplateItems) return;
    std::optional<TDatasetSnapshot> before;
    try {
        const QString item = m_templateItems->FieldByName(ItemRef)->AsString();
        OpenChargeLines();
        before.emplace(std::initializer_list<TkbmMemTable*>{m_booking, m_chargeLines, MTQTHDR(), mtChargeLine()});
        if (AField->AsBoolean()) {
            m_chargeLines->Append();
            m_chargeLines->FieldByName(QStringLiteral("Booking_No"))->SetAsString(GetBookingNo());
            m_chargeLines->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->SetAsString(QuorvelApplication()->GetNextID(QStringLiteral("#")));
            m_chargeLines->FieldByName(ItemRef)->SetAsString(item);
            m_chargeLines->FieldByName(QStringLiteral("No_Items"))->SetAsInteger(1);
            m_chargeLines->Post();
            const Currency subTotal = m_booking->FieldByName(QStringLiteral("Sub Total"))->AsCurrency();
            if (item == AdditionalDriver)
                RefreshDriverCharges(true, false);
            else
                RecalcQuote(false, false, false, 0);
            if (m_booking->FieldByName(QStringLiteral("Sub Total"))->AsCurrency() != subTotal) {
                SetFixedGrossTotal(false);
                RecalcQuote(false, false, false, 0);
            }
            ApplySplitBillingToChargeLines();
        } else if (m_chargeLines->Locate(ItemRef, item)) {
            if (!m_chargeLines->FieldByName(QStringLiteral("Rate1"))->AsString().isEmpty()) SetFixedGrossTotal(false);
            m_chargeLines->Delete();
            RecalcQuote(false, false, false, 0);
        }
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        // The line added or removed goes back, and so does the switch.
        if (before) before->Restore();
        m_refreshingTemplateItems = true;
        const auto resume = ScopeExit([this] { m_refreshingTemplateItems = false; });
        AField->SetAsBoolean(!AField->AsBoolean());
        ShowMessage(message);
    }
}

void TCSBOOKING::RefreshTemplateItemIncludes()
{
    OpenTariffTemplateItems(BookingText(QStringLiteral("Tariff No Used")));
    OpenChargeLines();
    m_refreshingTemplateItems = true;
    auto done = ScopeExit([this] { m_refreshingTemplateItems = false; });
    for (; !m_templateItems->Eof(); m_templateItems->Next()) {
        const QString item = m_templateItems->FieldByName(ItemRef)->AsString();
        m_templateItems->Edit();
        m_templateItems->FieldByName(QStringLiteral("Include"))->SetAsBoolean(m_chargeLines->Locate(ItemRef, item));
        m_templateItems->Post();
    }
}

bool TCSBOOKING::SetChargeLineItemCount(const QString& AItemRef, int ACount)
{
    OpenChargeLines();
    if (!m_chargeLines->Locate(ItemRef, AItemRef)) return false;
    TField* items = m_chargeLines->FieldByName(QStringLiteral("No_Items"));
    if (!items->IsNull() && items->AsInteger() == ACount) return false;
    UpdatingChargeLines = true;
    auto done = ScopeExit([this] { UpdatingChargeLines = false; });
    try {
        m_chargeLines->Edit();
        items->SetAsInteger(ACount);
        m_chargeLines->Post();
    } catch (const std::exception& e) {
        // A refused count is not a changed one.
        m_chargeLines->Cancel();
        LogBookingMessage(3, QStringLiteral("Unable to set the item count of %1: %2").arg(AItemRef, QString::fromUtf8(e.what())));
        return false;
    }
    return true;
}

bool TCSBOOKING::LocateItemIgnoringCase(TDataSet* ADataSet, const QString& AItemRef)
{
    return ADataSet->Locate(ItemRef, AItemRef, loCaseInsensitive);
}

void TCSBOOKING::IncludeAdditionalDriverItem()
{
    OpenChargeLines();
    if (LocateItemIgnoringCase(m_chargeLines, AdditionalDriver)) return;
    OpenTariffTemplateItems(BookingText(QStringLiteral("Tariff No Used")));
    if (!LocateItemIgnoringCase(m_templateItems, AdditionalDriver)) return;
    m_templateItems->Edit();
    m_templateItems->FieldByName(QStringLiteral("Include"))->SetAsBoolean(true);
}

void TCSBOOKING::ExcludeAdditionalDriverItem()
{
    OpenChargeLines();
    if (!LocateItemIgnoringCase(m_chargeLines, AdditionalDriver)) return;
    OpenTariffTemplateItems(BookingText(QStringLiteral("Tariff No Used")));
    if (!LocateItemIgnoringCase(m_templateItems, AdditionalDriver)) return;
    m_templateItems->Edit();
    m_templateItems->FieldByName(QStringLiteral("Include"))->SetAsBoolean(false);
}

void TCSBOOKING::RefreshDriverCharges(bool ARecalc, bool AAdjustItem)
{
    CheckBookingOpen();
    const int drivers = ReopenDrivers(*this);
    if (!ARecalc) return;
    if (GetTariffSystem() != 2) {
        OpenChargeLines();
        if (AAdjustItem) {
            if (drivers == 0)
                ExcludeAdditionalDriverItem();
            else
                IncludeAdditionalDriverItem();
        }
        const bool company = FieldText(m_client, "Client Type") == QLatin1String("C");
        SetChargeLineItemCount(AdditionalDriver, company && drivers > 0 ? drivers - 1 : drivers);
    }
    RecalcQuote(false, false, false, 0);
}

void TCSBOOKING::FollowDriversAfterNewQuote()
{
    if (GetTariffSystem() != 2 && ReopenDrivers(*this) > 0) RefreshDriverCharges(true, true);
}

void TCSBOOKING::WarnAdditionalDriverChargeWithoutDriver()
{
    OpenChargeLines();
    if (ReopenDrivers(*this) > 0) return;
    if (LocateItemIgnoringCase(m_chargeLines, AdditionalDriver))
        MessageDlg(QStringLiteral("There is an \"Additional Driver\" charge, but no Additional Driver has been assigned!"), mtWarning, {mbOK});
}

void TCSBOOKING::CheckPortalDriverCount()
{
    TWEX portal;
    QString reply;
    portal.GetQuoteSummary(GetBookingNo(), reply);
    if (reply.trimmed().isEmpty()) return;
    const QJsonObject summary = QJsonDocument::fromJson(reply.toUtf8()).object();
    if (summary.value(QStringLiteral("operatorCount")).toInt() != GetDriverCount())
        throw EQVAddDriverNotAssignedException(
            QStringLiteral("You are charging for a different number of drivers than you have details for.  Aborting Checkout"));
}

void TCSBOOKING::WarnFixedRentalCharge()
{
    if (!m_chargeLines->Active() || !m_chargeLines->Locate(ItemRef, QStringLiteral("RENT"))) return;
    if (m_chargeLines->FieldByName(QStringLiteral("Rate1"))->AsString().contains(u'F') && FieldInt(m_chargeLines, "RateIsAltered") != 0)
        MessageDlg(QStringLiteral("The Rental Charge for this Booking is Fixed, you will need to check that the charge is correct."), mtWarning,
                   {mbOK});
}

void TCSBOOKING::DisplayCharges()
{
    CheckBookingOpen();
    if (GetTariffSystem() == 2) {
        SaveBooking();
        TDisplayWEXUI* portal = TDisplayWEXUI::GetInstance();
        portal->DisplayPage(QStringLiteral("BOOKING_CHARGES"), QStringLiteral("Display Charges"), QString(), {},
                            {QStringLiteral("locationId"), portal->EncodePkey(QuorvelApplication()->GetCurrentSiteID()),
                             QStringLiteral("BOOKING_ID"), portal->EncodePkey(GetBookingNo())});
        return;
    }
    IBookingScreens* screens = TUIManagerRegistry::Require<IBookingScreens>();
    OpenChargeLines();
    auto finish = ScopeExit([this] {
        m_templateItems->Close();
        m_groupRates->Close();
        m_bookingCopy->Close();
        m_chargeLineCopy->Close();
    });
    // The window's material for undoing its changes.
    m_bookingCopy->Close();
    m_bookingCopy->LoadFromDataSet(m_booking, mtcpoStructure);
    m_chargeLineCopy->Close();
    m_chargeLineCopy->LoadFromDataSet(m_chargeLines, mtcpoStructure);

    const bool hadCdw = m_chargeLines->Locate(ItemRef, QStringLiteral("CDW"));
    m_groupRates->Close();
    RefreshTemplateItemIncludes();
    ChargeEditorOpen = true;
    auto closed = ScopeExit([this] { ChargeEditorOpen = false; });

    IBookingScreens::TChargesWindowMode mode = IBookingScreens::TChargesWindowMode::Editable;
    TGlobalCC* global = GlobalCC();
    if (!(global && global->ThisSiteIsCRes()) && GetIsCResBooking()) mode = IBookingScreens::TChargesWindowMode::ReadOnly;
    if (GetStatus() == QLatin1String("CHECKED IN"))
        mode = BookingInt(QStringLiteral("FINALINVOICED")) == -1 ? IBookingScreens::TChargesWindowMode::ReadOnly
                                                                  : IBookingScreens::TChargesWindowMode::ReadOnlyWithEdit;
    if (screens->ShowChargesWindow(this, mode) != IBookingScreens::ChargesWindowOk) return;
    ChargeEditorOpen = false;
    if (m_chargeLines->Locate(ItemRef, QStringLiteral("CDW")) != hadCdw) UpdateInsuranceExcess();
    SetPendingRecalc(false);
    TPaymentSummary summary;
    GetPaymentSummary(summary);
    if (!GetClientNo().trimmed().isEmpty()) SaveBooking();
}

void TCSBOOKING::CheckClientAndDriverTags(const QString& AMessage, int AStage)
{
    CheckBookingOpen();
    IBookingClientTags* tags = TUIManagerRegistry::Require<IBookingClientTags>();
    if (!tags->CheckClientTagsForStage(GetClientNo(), QString(), AStage)) throw EQVException(AMessage);
    ReopenDrivers(*this);
    for (m_addDrvList->First(); !m_addDrvList->Eof(); m_addDrvList->Next()) {
        const QString name = FieldText(m_addDrvList, "Name2") + u' ' + FieldText(m_addDrvList, "Name");
        if (!tags->CheckClientTagsForStage(FieldText(m_addDrvList, "Client No"), name, AStage)) throw EQVException(AMessage);
    }
}

void TCSBOOKING::AddInvoiceLinesToChargeLines(TInvoiceLine* AInvoiceLines)
{
    OpenChargeLines();
    UpdatingChargeLines = true;
    auto done = ScopeExit([this] { UpdatingChargeLines = false; });
    for (AInvoiceLines->First(); !AInvoiceLines->Eof(); AInvoiceLines->Next()) {
        const QString item = AInvoiceLines->GetItemRef();
        if (!m_chargeLines->Locate(ItemRef, item)
            && !(item == QLatin1String("RENTCINS") && m_chargeLines->Locate(ItemRef, QStringLiteral("RENT")))) {
            // A billed item without a charge line of its own still belongs to the booking's charges.
            const Currency billed = AInvoiceLines->GetNetTotal();
            m_chargeLines->Append();
            m_chargeLines->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->SetAsString(GetNextID());
            m_chargeLines->FieldByName(QStringLiteral("Booking_No"))->SetAsString(GetBookingNo());
            m_chargeLines->FieldByName(QStringLiteral("Item_Ref"))->SetAsString(item);
            m_chargeLines->FieldByName(QStringLiteral("No_Items"))->SetAsInteger(1);
            m_chargeLines->FieldByName(QStringLiteral("No_Units"))->SetAsFloat(1);
            m_chargeLines->FieldByName(QStringLiteral("TariffRate1"))->SetAsString(QStringLiteral("F") + billed.ToString());
            m_chargeLines->FieldByName(QStringLiteral("Rate1"))->SetAsString(QStringLiteral("F") + billed.ToString());
            m_chargeLines->FieldByName(QStringLiteral("RateIsAltered"))->SetAsInteger(-1);
            m_chargeLines->FieldByName(QStringLiteral("Net"))->SetAsCurrency(Currency());
            m_chargeLines->FieldByName(QStringLiteral("VAT"))->SetAsCurrency(Currency());
        } else {
            m_chargeLines->Edit();
        }
        TField* net = m_chargeLines->FieldByName(QStringLiteral("Net"));
        TField* vat = m_chargeLines->FieldByName(QStringLiteral("VAT"));
        net->SetAsCurrency(net->AsCurrency() + AInvoiceLines->GetNetTotal());
        vat->SetAsCurrency(vat->AsCurrency() + AInvoiceLines->GetVatAmount());
        m_chargeLines->Post();
    }
}

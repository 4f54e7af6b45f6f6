/*
 * Keeps the fuel charge of a booking consistent between its fuel fields, its FUEL charge line and
 * the quote. A changed total, price or quantity goes through a TFuelCharge, ApplyFuelCharge writes
 * the result to the booking, and SyncFuelChargeLine then carries it to the charge line and
 * reprices. The sync reads the booking fields, so it has to come after the apply. The price lookup
 * for a vehicle and the VAT switch also live here, both writing to the same booking row.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"

#include "ClientCommon/uWEX.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/tariffs/uDescItems.h"
#include "Source/tariffs/uFuelCharge.h"
#include "Source/tariffs/uFuelPrice.h"
#include "Source/tariffs/uKTNTariff.h"
#include "Source/tariffs/uKTNTariffManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/ScopeExit.h"

#include <QString>

#include <cmath>

namespace {

bool FuelRateIsNet()
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    // Without a configuration the rate counts as gross.
    return config && config->BookingConfigGroup()->GetBookingFuelRateIsNet();
}

} // namespace

bool TCSBOOKING::IsBookingEditing()
{
    return qryBooking()->State() == dsEdit || qryBooking()->State() == dsInsert;
}

Currency TCSBOOKING::GetFuelLitres()
{
    return qryBooking()->FieldByName(QStringLiteral("Fuel_No_Litres"))->AsCurrency();
}

Currency TCSBOOKING::GetFuelPricePerLitre()
{
    return qryBooking()->FieldByName(QStringLiteral("Fuel_Rate_Per_Litre"))->AsCurrency();
}

// Works back from a gross total typed into the booking. With litres present the price is left to
// follow: 60.00 for 40 litres means 1.50 a litre. With zero litres no price could be derived, so
// the stored price is passed instead and the litres follow.
void TCSBOOKING::FuelGrossChanged()
{
    CheckBookingOpen();
    TFuelCharge charge(m_chargeVATFlag, Clock());
    const Currency gross = qryBooking()->FieldByName(QStringLiteral("Fuel_Gross"))->AsCurrency();
    if (GetFuelLitres() != Currency(0))
        charge.SetGrossTotal(GetFuelLitres(), gross);
    else
        charge.SetGrossTotalAndPrice(GetFuelPricePerLitre(), gross);
    ApplyFuelCharge(charge);
    SyncFuelChargeLine();
}

// Same choice as in FuelGrossChanged, but starting from the net total.
void TCSBOOKING::FuelNetChanged()
{
    CheckBookingOpen();
    TFuelCharge charge(m_chargeVATFlag, Clock());
    const Currency net = qryBooking()->FieldByName(QStringLiteral("Fuel_Net"))->AsCurrency();
    if (GetFuelLitres() != Currency(0))
        charge.SetNetTotal(GetFuelLitres(), net);
    else
        charge.SetNetTotalAndPrice(GetFuelPricePerLitre(), net);
    ApplyFuelCharge(charge);
    SyncFuelChargeLine();
}

// Goes the other way: litres and price are the inputs, and the net, VAT and gross totals on the
// booking are overwritten with the result.
void TCSBOOKING::RecalcFuelCharge()
{
    if (!qryBooking()->Active())
        throw EAssertionFailed(QStringLiteral("qryBooking.Active is false"));
    TFuelCharge charge(m_chargeVATFlag, Clock());
    charge.SetPricePerLitre(GetFuelLitres(), GetFuelPricePerLitre());
    ApplyFuelCharge(charge);
    SyncFuelChargeLine();
}

void TCSBOOKING::AddFuelLitres(Currency ALitres)
{
    CheckBookingOpen();
    // Under tariff system 2 the litres go to the portal alone; the booking's fuel fields and
    // charge line are left as they are.
    if (GetTariffSystem() == 2) {
        // The portal takes whole litres only.
        TWEX portal;
        // The fraction is cut off, not rounded: 12.75 litres are sent as 12.
        portal.AddFuelCharge(portal.PortalKey(m_bookingNo), int(ALitres.Raw() / Currency::Scale),
                             GetFuelPricePerLitre());
        return;
    }
    EditDataset(qryBooking());
    // Adds to what is there: 40 litres plus 12.5 gives 52.5, and the whole charge is then worked
    // out again at the stored price.
    qryBooking()->FieldByName(QStringLiteral("Fuel_No_Litres"))->SetAsCurrency(GetFuelLitres() + ALitres);
    RecalcFuelCharge();
}

void TCSBOOKING::ApplyFuelCharge(TFuelCharge& ACharge)
{
    CheckBookingOpen();
    // A caller's own edit stays open for it to post.
    const bool startedEdit = !IsBookingEditing();
    EditDataset(qryBooking());
    // Each result is written back, including the inputs, so the row holds one matching set of
    // figures. A blank VAT period is stored as null, which SyncFuelChargeLine tests for.
    auto set = [this](const char* AField, const QVariant& AValue) {
        qryBooking()->FieldByName(QString::fromLatin1(AField))->SetValue(AValue);
    };
    set("Fuel_VATRATE", QVariant::fromValue(ACharge.VatRate()));
    set("FUEL_VAT_PERIOD_ID", ACharge.VatPeriodId().isEmpty() ? QVariant() : QVariant(ACharge.VatPeriodId()));
    set("Fuel_VAT", QVariant::fromValue(ACharge.VatTotal()));
    set("Fuel_Net", QVariant::fromValue(ACharge.NetTotal()));
    set("Fuel_Gross", QVariant::fromValue(ACharge.GrossTotal()));
    set("Fuel_Rate_Per_Litre", QVariant::fromValue(ACharge.PricePerLitre()));
    set("Fuel_No_Litres", QVariant::fromValue(ACharge.Litres()));
    if (startedEdit)
        qryBooking()->Post();
}

// The booking's tariff card decides; when no card is loaded for it, the configured fuel setting
// does.
bool TCSBOOKING::KTNRateCardIsGross()
{
    std::unique_ptr<TKTNTariff> card = TKTNTariffManager::GetInstance()->NewTariff();
    card->LoadKTNTariffsByTariffID(BookingText(QStringLiteral("Tariff No Used")), true);
    return card->IsEmpty() ? !FuelRateIsNet() : card->GetGrossTariff();
}

// Makes the charge lines hold one FUEL line for the current amount, or none when the amount is
// zero, and reprices the quote after a change.
void TCSBOOKING::SyncFuelChargeLine()
{
    CheckBookingOpen();
    const int system = GetTariffSystem();
    // A broker-network card prices a fixed amount net or gross as the card is.
    const bool net = system == 1 ? !KTNRateCardIsGross() : FuelRateIsNet();
    const Currency amount =
        qryBooking()->FieldByName(net ? QStringLiteral("Fuel_Net") : QStringLiteral("Fuel_Gross"))->AsCurrency();
    OpenChargeLines();
    TMWClientQuery* lines = qryCHRGLINE();
    // Checked before the tariff system, so a zero amount can clear the line under a system that
    // would be refused below.
    if (amount == Currency(0)) {
        // A filter could hide the FUEL line from Locate, so it is switched off first. The quote is
        // recalculated only if a line was really removed.
        lines->SetFiltered(false);
        if (lines->Locate(QStringLiteral("Item_Ref"), QStringLiteral("FUEL"))) {
            lines->Delete();
            RecalcQuote(false, false, false, 0);
        }
        return;
    }
    if (system != 0 && system != 1)
        throw EQVException(QStringLiteral("Tariff system not supported"));
    UpdatingChargeLines = true;
    // Lowers the flag if an exception leaves the method while the line is being written.
    auto done = ScopeExit([this] { UpdatingChargeLines = false; });
    // An existing FUEL line is reused, so repeated calls update it and do not add another; only a
    // new line gets a record ID.
    if (lines->Locate(QStringLiteral("Item_Ref"), QStringLiteral("FUEL"))) {
        lines->Edit();
    } else {
        lines->Append();
        lines->FieldByName(QStringLiteral("Booking_No"))->SetAsString(GetBookingNo());
        lines->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))
            ->SetAsString(QuorvelApplication()->GetNextID(QStringLiteral("#")));
        lines->FieldByName(QStringLiteral("Item_Ref"))->SetAsString(QStringLiteral("FUEL"));
    }
    // Rate1 is text with the amount behind a prefix: "GF" for a gross amount under tariff system
    // 0, "F" for a net one and for either kind under system 1. Units and items are both 1, because
    // the amount already covers all litres.
    auto set = [lines](const char* AField, const QVariant& AValue) {
        lines->FieldByName(QString::fromLatin1(AField))->SetValue(AValue);
    };
    set("Rate1", (system == 0 && !net ? QStringLiteral("GF") : QStringLiteral("F")) + amount.ToString());
    set("No_Units", 1);
    set("No_Items", 1);
    set("RateIsAltered", -1);
    set("RATE_CALC_DESCRIPTION_MODIFIED", -1);
    set("NO_UNITS_MODIFIED", -1);
    set("RATE_CALC_DESCRIPTION", TDescItemManager::GetInstance()->GetFuelChargeDescription(
                                     GetFuelLitres(), GetFuelPricePerLitre(),
                                     qryBooking()->FieldByName(QStringLiteral("Fuel_VATRATE"))->AsCurrency()));
    TField* period = qryBooking()->FieldByName(QStringLiteral("FUEL_VAT_PERIOD_ID"));
    if (!period->IsNull())
        set("OVERRIDE_VAT_PERIOD_ID", period->AsString());
    // Remembered because recalculating the quote can move the cursor; the final Locate uses it to
    // return to the fuel line.
    const QString key = lines->FieldByName(QStringLiteral("Charge_Line_Rec_ID"))->AsString();
    lines->Post();
    done.Dismiss();
    // The flag must be down before RecalcQuote runs, so it is lowered by hand here and not left to
    // the end of the method.
    UpdatingChargeLines = false;
    SetFixedGrossTotal(false);
    RecalcQuote(false, false, false, 0);
    lines->Locate(QStringLiteral("Charge_Line_Rec_ID"), key);
}

// Stores the price per litre for the vehicle's fuel type: first the price by client and site, if
// configured, then the general one from the setup table. Only the price is written; the totals and
// the FUEL line stay unchanged until RecalcFuelCharge or another fuel change runs.
void TCSBOOKING::SetFuelPriceForVehicle(const QString& ARegistrationNo)
{
    CheckBookingOpen();
    m_vehicle->LoadVehicle(ARegistrationNo);
    TField* fuelField = m_vehicle->qVehicleDets()->FindField(QStringLiteral("Fuel Type"));
    // Trimmed and lower-cased so that " Diesel " matches "diesel". A missing field or empty value
    // leaves the price at zero.
    const QString fuel = fuelField ? fuelField->AsString().trimmed().toLower() : QString();
    Currency price;
    if (!fuel.isEmpty()) {
        TQuorvelConfigManager* config = QuorvelConfigManager();
        if (config && config->BookingConfigGroup()->GetBookingFuelPricesBySite()) {
            // The lookup runs with the last vehicle row current, and the scope exit selects the
            // first row again even if it throws.
            GotoLastBookVehicle();
            auto back = ScopeExit([this] { GotoFirstBookVehicle(); });
            price = TFuelPriceManager::GetInstance()->GetFuelPricePerLitre(
                GetTrimmedClientNo(), BookingText(QStringLiteral("InvoiceSite")), fuel);
        }
        // A zero site price counts as not found. A fuel type outside the four names below then
        // ends with zero, which replaces the price stored before.
        if (price == Currency(0) && config) {
            TSetupTableSettingsGroup* setup = config->SetupTableSettingsGroup();
            if (fuel == QLatin1String("unleaded") || fuel == QLatin1String("petrol"))
                price = setup->GetUnleadedPencePerLitre();
            else if (fuel == QLatin1String("diesel"))
                price = setup->GetDieselPencePerLitre();
            else if (fuel == QLatin1String("leaded"))
                price = setup->GetLeadedPencePerLitre();
        }
    }
    EditDataset(qryBooking());
    qryBooking()->FieldByName(QStringLiteral("Fuel_Rate_Per_Litre"))->SetAsCurrency(price);
    qryBooking()->Post();
}

// Does nothing when the setting is unchanged, which avoids a needless edit and repricing.
void TCSBOOKING::SetChargeVAT(bool AChargeVat)
{
    if (AChargeVat == m_chargeVATFlag)
        return;
    CheckBookingOpen();
    // Set ahead of RecalcQuote so the member and the booking field agree by then; later fuel
    // charges take the flag from here too.
    m_chargeVATFlag = AChargeVat;
    EditDataset(qryBooking());
    // True is stored as -1 and false as 0.
    qryBooking()->FieldByName(QStringLiteral("Charge VAT"))->SetAsInteger(AChargeVat ? -1 : 0);
    qryBooking()->Post();
    RecalcQuote(true, false, false, 0);
}

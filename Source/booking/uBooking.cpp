/*
 * Loads bookings with their charge lines, saves both together and carries the booking-wide rules
 * on charges, payments and vehicle use. A TBooking owns one TChargeLine object, whose dataset is
 * filled from the booking numbers currently loaded, so bookings must be loaded before lines.
 * TBookingManager is the singleton that creates bookings, copies quotes into them, merges charge
 * lines and answers queries across bookings. Its merge and quote methods work on datasets passed
 * in and leave saving to the caller, while UpdateBookingPaymentTotals loads and saves a booking
 * itself.
 */
#include "Source/booking/uBooking.h"

#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uPaymentsSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Pricing/uRateInterpreter.h"
#include "Source/billing/uPaymentTotals.h"
#include "Source/billing/uPayments.h"
#include "Source/booking/IBookingClients.h"
#include "Source/tariffs/uTariffManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "vcl/DateTimeFormat.h"

#include <QScopeGuard>

#include <cmath>
#include <set>

// ---------------------------------------------------------------- TChargeLine

TChargeLine::TChargeLine(TqmBusinessComponent* AParent)
    : TQuorvelBusinessObject(AParent), m_rateInterpreter(std::make_unique<TRateInterpreter>())
{}

// Defined here, where TRateInterpreter is a complete type, as the unique_ptr member needs that to
// delete it.
TChargeLine::~TChargeLine() = default;

// The numbers must already be quoted SQL literals, because they are joined straight into the
// statement: 'A1' and 'A2' give Booking_No IN ('A1','A2'). An empty list would leave the brackets
// empty, which is not valid SQL; TBooking::LoadChargeLines rules that out by refusing an empty
// booking set.
void TChargeLine::LoadChargeLines(const QStringList& AQuotedBookingNos)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        auto* q = qobject_cast<TMWClientQuery*>(
            p->SelectDataset(QStringLiteral("TChargeLineDataProvider.LoadChargeLines"), QString(), false));
        // Unquoted: the column is made without quotes, and PostgreSQL folds such names.
        const QString condition =
            QStringLiteral("Booking_No IN (") + AQuotedBookingNos.join(u',') + QStringLiteral(")");
        TQuorvelDataLayer* dl = QuorvelDataLayer();
        // The dataset may still be open from an earlier load; it is closed before its statement is
        // replaced.
        if (q->Active())
            q->Close();
        dl->PrepareQuery(q, QStringLiteral("TChargeLineDataProvider.LoadChargeLines"), condition);
        // No parameters to bind, as the condition is already part of the statement.
        p->OpenWithParams(q, {});
    } catch (const Exception& e) {
        throw EChargeLine(QStringLiteral("Unable to load charge lines: %1").arg(e.Message()));
    }
}

// ---------------------------------------------------------------- TBooking

TBooking::TBooking(TqmBusinessComponent* AParent)
    : TQuorvelBusinessObject(AParent), m_chargeLines(std::make_unique<TChargeLine>(this))
{}

TBooking::~TBooking() = default;

// Returns an empty string for a query that does not select the column, instead of failing on the
// missing field.
QString TBooking::GetPkey()
{
    return FieldExists(QStringLiteral("Booking No")) ? GetFieldAsString(QStringLiteral("Booking No")) : QString();
}

// Without AOpen the query is only selected. Errors pass through, so each public load can wrap them
// in its own message.
void TBooking::Load(const QString& AQueryName, const QVariantList& AParams, bool AOpen)
{
    TQuorvelDataProvider* p = GetDataProvider();
    TDataSet* ds = p->SelectDataset(AQueryName, QString(), false);
    if (AOpen)
        p->OpenWithParams(ds, AParams);
}

// With lines requested, a number that finds no booking raises, because LoadChargeLines refuses an
// empty set. Without lines the same number just leaves an empty dataset.
void TBooking::LoadBooking(const QString& ABookingNo, bool AWithLines)
{
    try {
        Load(QStringLiteral("TBookingDataProvider.LoadBookingByID"), {ABookingNo}, true);
        if (AWithLines)
            LoadChargeLines();
    } catch (const Exception& e) {
        throw EBookingManager(QStringLiteral("Unable to load Booking \"%1\": %2").arg(ABookingNo, e.Message()));
    }
}

// An unused tariff is no error: the dataset is then empty, which IsTariffUsedByBookings relies on.
void TBooking::LoadFirstBookingByTariffID(const QString& ATariffNo)
{
    try {
        Load(QStringLiteral("TBookingDataProvider.LoadFirstBookingByTariffID"), {ATariffNo}, true);
        First();
    } catch (const Exception& e) {
        throw EBookingManager(QStringLiteral("Unable to load Bookings: %1").arg(e.Message()));
    }
}

void TBooking::LoadEmptyBooking(bool AOpen)
{
    try {
        Load(QStringLiteral("TBooking.LoadEmptyBooking"), {}, AOpen);
    } catch (const Exception& e) {
        throw EBookingManager(QStringLiteral("Unable to load Bookings: %1").arg(e.Message()));
    }
}

void TBooking::LoadBookingsLinkedToDaySheet(const QString& ADaySheetID)
{
    try {
        Load(QStringLiteral("TBooking.LoadBookingsLinkedToDaySheet"), {ADaySheetID}, true);
    } catch (const Exception& e) {
        throw EBookingManager(QStringLiteral("Unable to load Bookings: %1").arg(e.Message()));
    }
}

void TBooking::LoadChargeLines()
{
    // Tested outside the try block, so this message reaches the caller without the prefix added
    // below.
    TDataSet* ds = GetDataset();
    if (!ds || !ds->Active() || ds->IsEmpty())
        throw EBooking(QStringLiteral("Unable to load Charge Lines for Bookings, no bookings loaded."));
    try {
        // A set, so a booking number that occurs in several rows enters the condition once.
        std::set<QString> numbers;
        {
            // The inner block ends before the lines are loaded, so by then the booking dataset is
            // back on its old row.
            const TBookmark position = ds->GetBookmark();
            ds->DisableControls();
            // Runs on an exception too. Without it a failed scan would leave the attached controls
            // disabled and the cursor on another row.
            const auto restore = qScopeGuard([ds, position] {
                if (ds->BookmarkValid(position))
                    ds->GotoBookmark(position);
                ds->EnableControls();
            });
            for (ds->First(); !ds->Eof(); ds->Next())
                // Quoted as SQL literals, inner quotes doubled, so no number changes the statement.
                numbers.insert(
                    TQuorvelDataLayer::SQLQuotedValue(ds->FieldByName(QStringLiteral("Booking No"))->AsString()));
        }
        m_chargeLines->LoadChargeLines(QStringList(numbers.begin(), numbers.end()));
        m_chargeLines->First();
    } catch (const Exception& e) {
        throw EBooking(QStringLiteral("Unable to load Charge Lines for Bookings: %1").arg(e.Message()));
    }
}

// False both before any line load and after the line dataset was closed; DoApplyUpdates uses it to
// decide whether there are lines to save.
bool TBooking::GetChargeLinesActive()
{
    TDataSet* ds = m_chargeLines->GetDataset();
    return ds && ds->Active();
}

// An unreadable time counts as midnight here, whereas TBookVehicle raises on one.
TDateTime TBooking::TimeOf(const QString& AField)
{
    TDateTime value;
    return TryStrToTime(GetFieldAsString(AField), value) ? value : TDateTime(0);
}

TDateTime TBooking::GetRequiredCOTime()
{
    return TimeOf(QStringLiteral("Required CO Time"));
}
TDateTime TBooking::GetRequiredCITime()
{
    return TimeOf(QStringLiteral("Required CI Time"));
}

// Takes the day from the date column and only the fraction from the time, so a time stored in the
// date or a day stored in the time does not shift the result. Day 45000.75 with time 0.375 gives
// 45000.375, which is 09:00 on that day.
TDateTime TBooking::GetChargeFromDateTime()
{
    return TDateTime(std::trunc(GetRequiredCODate().Value())
                     + (GetRequiredCOTime().Value() - std::trunc(GetRequiredCOTime().Value())));
}

TDateTime TBooking::GetChargeToDateTime()
{
    return TDateTime(std::trunc(GetRequiredCIDate().Value())
                     + (GetRequiredCITime().Value() - std::trunc(GetRequiredCITime().Value())));
}

// -1 stands for "not set" and differs from a stored 0, which is a real allowance of no minutes.
int TBooking::GetGraceMinutes()
{
    return GetFieldValue(QStringLiteral("GRACE_MINUTES")).isNull() ? -1
                                                                   : GetFieldAsInteger(QStringLiteral("GRACE_MINUTES"));
}

// Same convention as GetGraceMinutes: Null gives -1, a stored 0 stays 0.
int TBooking::GetMileageAllowance()
{
    return GetFieldValue(QStringLiteral("MILEAGE_ALLOWANCE")).isNull()
               ? -1
               : GetFieldAsInteger(QStringLiteral("MILEAGE_ALLOWANCE"));
}

// True only when a broker booking is recorded and the supplier column is still empty.
bool TBooking::GetIsBrokeredWithoutSupplier()
{
    return !GetFieldAsString(QStringLiteral("BROKER_BOOKING_ID")).isEmpty()
           && GetFieldAsString(QStringLiteral("SUPPLIER_ID")).isEmpty();
}

// The client number is handed over only when the booking uses grace days; the tariff manager does
// the counting from the two charge moments.
int TBooking::GetChargeableDays()
{
    return TTariffManager::GetInstance()->CalculateChargeableDays(GetGraceMinutes(),
                                                                  GetUseGraceDays() ? GetClientNo() : QString(),
                                                                  GetChargeFromDateTime(), GetChargeToDateTime());
}

QString TBooking::GetSourceDescription()
{
    // Not every booking query selects the source column, so its absence gives an empty text
    // instead of an error.
    if (!FieldExists(QStringLiteral("Source Abrev")))
        return QString();
    return TUIManagerRegistry::Require<IBookingClients>()->GetSourceDescription(GetSourceAbrev());
}

// Collects the booking and, if loaded, its charge lines, and resolves them in one call rather than
// one after the other.
void TBooking::DoApplyUpdates()
{
    try {
        TQuorvelDataLayer* dl = QuorvelDataLayer();
        TResolveArray resolve;
        dl->AddToResolveArray(GetDataset(), resolve);
        if (GetChargeLinesActive())
            dl->AddToResolveArray(m_chargeLines->GetDataset(), resolve);
        if (!resolve.isEmpty())
            dl->ResolveDatasetArray(resolve);
    } catch (const Exception& e) {
        // The cause goes to the log only; the exception raised next carries a general text, so the
        // log is the place to look for details.
        TQuorvelDataLayer::LogError(QStringLiteral("Unable to commit Booking and Chargelines"), &e);
        throw EBooking(QStringLiteral("Unable to commit Booking and Chargelines"));
    }
}

// ---------------------------------------------------------------- TBookingManager

TBookingManager::TBookingManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject, [](const QString&) {
          // The message offered by the base class is ignored in favour of a fixed one.
          throw EBookingManager(QStringLiteral("Singleton violation for Booking Manager"));
      })
{}

TBookingManager* TBookingManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TBookingManager>();
}

std::unique_ptr<TBooking> TBookingManager::NewBooking()
{
    // The caller owns the booking. The cast relies on CreateBusinessComponent returning a
    // TBooking.
    return std::unique_ptr<TBooking>(static_cast<TBooking*>(CreateBusinessComponent()));
}

// Copies quote fields to booking fields of the same name; quote fields without a counterpart are
// passed over. With AAccumulate the totals are added up while the other fields take the latest
// quote's value: a Gross Total of 100 followed by a quote of 50 gives 150. Applying the same quote
// twice in that mode counts it twice.
void TBookingManager::ApplyQuoteHeader(TDataSet* AQuoteHeader, TDataSet* ABooking, bool AAccumulate)
{
    // Never copied, even if the booking has a column of that name.
    static const QStringList skipped = {QStringLiteral("booking_quote_id"), QStringLiteral("vehicle_group_id"),
                                        QStringLiteral("tariff_period_unit_count")};
    // A money column missing from this list would be overwritten instead of summed when quotes are
    // accumulated.
    static const QStringList totals = {QStringLiteral("Gross Total"),      QStringLiteral("Less Amount"),
                                       QStringLiteral("Rental Total"),     QStringLiteral("Rental_VAT"),
                                       QStringLiteral("Sub Rental Total"), QStringLiteral("Sub Total"),
                                       QStringLiteral("Vat Amount")};
    for (int i = 0; i < AQuoteHeader->FieldCount(); ++i) {
        TField* source = AQuoteHeader->Fields()[i];
        const QString name = source->FieldName();
        if (skipped.contains(name, Qt::CaseInsensitive))
            continue;
        TField* target = ABooking->FindField(name);
        if (!target)
            continue;
        if (AAccumulate && totals.contains(name, Qt::CaseInsensitive))
            target->SetAsFloat(target->AsFloat() + source->AsFloat());
        else
            target->SetValue(source->Value());
    }
}

// Turns charge lines into the item table of a quote request, keeping only the lines whose
// third-party flag equals AThirdParty. The caller owns the returned table, and the line dataset is
// left at its end.
TkbmMemTable* TBookingManager::BuildQuoteRequestItems(TDataSet* AChargeLines, bool AThirdParty)
{
    // Held by a unique_ptr until the end, so an exception halfway frees the table.
    std::unique_ptr<TkbmMemTable> items(MemTableManager()->CreateMemTable(26));
    // Optional column: if the line dataset lacks it, every line is taken for either value of
    // AThirdParty.
    TField* billThirdParty = AChargeLines->FindField(QStringLiteral("BILL_THIRD_PARTY"));
    // Flags are read as integers because the database stores true as -1.
    auto flag = [AChargeLines](const char* AName) {
        return AChargeLines->FieldByName(QString::fromLatin1(AName))->AsInteger();
    };
    for (AChargeLines->First(); !AChargeLines->Eof(); AChargeLines->Next()) {
        if (billThirdParty && billThirdParty->AsBoolean() != AThirdParty)
            continue;
        items->Append();
        auto set = [&items](const char* AName, const QVariant& AValue) {
            items->FieldByName(QString::fromLatin1(AName))->SetValue(AValue);
        };
        set("item_ref", AChargeLines->FieldByName(QStringLiteral("Item_Ref"))->AsString());
        set("period_id", AChargeLines->FieldByName(QStringLiteral("Period_ID"))->AsString());
        // The rate is text, and a line without one is sent as "0" rather than as an empty string.
        const QString rate = AChargeLines->FieldByName(QStringLiteral("Rate1"))->AsString();
        set("rate", rate.isEmpty() ? QStringLiteral("0") : rate);
        set("modified", flag("RateIsAltered") == -1);
        set("no_items", AChargeLines->FieldByName(QStringLiteral("No_Items"))->AsInteger());
        // The unit count is filled in only when someone changed it; otherwise the field stays as
        // Append left it.
        if (flag("NO_UNITS_MODIFIED") != 0)
            set("no_units", AChargeLines->FieldByName(QStringLiteral("No_Units"))->AsInteger());
        set("no_units_modified", flag("NO_UNITS_MODIFIED") == -1);
        if (flag("RATE_CALC_DESCRIPTION_MODIFIED") != 0)
            set("description", AChargeLines->FieldByName(QStringLiteral("RATE_CALC_DESCRIPTION"))->AsString());
        set("description_modified", flag("RATE_CALC_DESCRIPTION_MODIFIED") == -1);
        // Checked for presence as well as Null, since not every line query selects this column.
        TField* overrideVat = AChargeLines->FindField(QStringLiteral("OVERRIDE_VAT_PERIOD_ID"));
        if (overrideVat && !overrideVat->IsNull())
            set("override_vat_period_id", overrideVat->AsString());
        items->Post();
    }
    return items.release();
}

// Brings the target lines in line with the source, matched by AKeyField. A closed or empty target
// is filled with a plain copy. Otherwise duplicates are removed first, then, if ADeleteMissing is
// set, rows unknown to the source, and last the source rows are updated or appended. Both cursors
// move, and the target stays indexed on the key field.
void TBookingManager::MergeChargeLines(TDataSet* ASource, TDataSet* ATarget, const QStringList* AKeepList,
                                       bool ADeleteMissing, const QString& AKeyField)
{
    if (!ASource->Active())
        throw EAssertionFailed(QStringLiteral("Source Qry must be active to merge"));
    if (!ASource->FindField(AKeyField))
        throw EBookingManager(QStringLiteral("Invalid Merge Fieldname"));
    // Only this bulk copy needs a memory table; the row-by-row merge below works on any dataset.
    auto copyAll = [ASource, ATarget] {
        auto* table = qobject_cast<TkbmCustomMemTable*>(ATarget);
        if (!table)
            throw EBookingManager(QStringLiteral("Invalid Merge Fieldname"));
        table->LoadFromDataSet(ASource, mtcpoAppend);
    };
    // Duplicate removal, deletion and the keep list do not apply on the two copy paths, since
    // there are no earlier rows to compare with.
    if (!ATarget->Active()) {
        ATarget->Open();
        copyAll();
        return;
    }
    if (ATarget->IsEmpty()) {
        copyAll();
        return;
    }

    // Duplicates of a key: the first row stays, except RENT lines without a positive net.
    ATarget->SetIndexFieldNames(AKeyField);
    // The index puts equal keys next to each other, so comparing with the previous row is enough
    // to find duplicates.
    QString previousKey, previousRecordKey;
    ATarget->First();
    while (!ATarget->Eof()) {
        const QString key = ATarget->FieldByName(AKeyField)->AsString().trimmed();
        const QString recordKey = ATarget->Fields()[0]->AsString().trimmed();
        TField* itemRef = ATarget->FindField(QStringLiteral("Item_Ref"));
        TField* net = ATarget->FindField(QStringLiteral("Net"));
        // Several RENT lines may share a key when their net is zero or negative: a RENT line of
        // -20 after one of 100 stays, while a second one of 100 goes.
        const bool keptRent =
            itemRef && itemRef->AsString() == QLatin1String("RENT") && net && !(net->AsCurrency() > Currency(0));
        if (key == previousKey && recordKey != previousRecordKey && !keptRent) {
            // Delete moves the cursor to the following row, so calling Next as well would skip
            // one.
            ATarget->Delete();
            continue;
        }
        previousKey = key;
        previousRecordKey = recordKey;
        ATarget->Next();
    }

    if (ADeleteMissing) {
        ATarget->First();
        while (!ATarget->Eof()) {
            const QVariant key = ATarget->FieldByName(AKeyField)->Value();
            // A row survives if the source has its key or the keep list names it; the keep list
            // may be null.
            if (!ASource->Locate(AKeyField, key) && !(AKeepList && AKeepList->contains(key.toString()))) {
                ATarget->Delete();
                continue;
            }
            ATarget->Next();
        }
    }

    // Starts again from the first row, because the Locate calls above moved the source cursor.
    for (ASource->First(); !ASource->Eof(); ASource->Next()) {
        const QVariant key = ASource->FieldByName(AKeyField)->Value();
        if (ATarget->Locate(AKeyField, key)) {
            bool editing = false;
            // The record key (the first field) is never overwritten.
            for (int i = 1; i < ATarget->FieldCount(); ++i) {
                TField* target = ATarget->Fields()[i];
                TField* source = ASource->FindField(target->FieldName());
                // Equal values are left alone, and a row goes into edit mode only at its first
                // real difference, so unchanged lines are not posted.
                if (!source || target->Value() == source->Value())
                    continue;
                if (!editing) {
                    ATarget->Edit();
                    editing = true;
                }
                target->SetValue(source->Value());
            }
            if (editing)
                ATarget->Post();
        } else {
            // A new line takes all matching fields from the source, starting at index 0, so here
            // the record key is copied as well.
            ATarget->Append();
            for (int i = 0; i < ASource->FieldCount(); ++i) {
                TField* source = ASource->Fields()[i];
                if (TField* target = ATarget->FindField(source->FieldName()))
                    target->SetValue(source->Value());
            }
            ATarget->Post();
        }
    }
}

// Returns zero when insurance payments are not split off, and also when the query finds nothing or
// fails. A failure shows up only in the log, so zero does not prove that the booking has no
// insurance charges.
Currency TBookingManager::GetInsuranceChargeTotal(const QString& ABookingNo)
{
    TPaymentSettingsConfigGroup* settings = QuorvelConfigManager()->PaymentSettingsConfigGroup();
    if (!settings->GetPaymentSplitInsurancePayments())
        return Currency();
    try {
        TQuorvelBusinessObject total;
        TQuorvelDataProvider* p = total.GetDataProvider();
        p->OpenWithParams(p->SelectDataset(QStringLiteral("TCSBooking.InsuranceChargeTotal"), QString(), false),
                          {ABookingNo, settings->GetPaymentInsuranceItemCategoryID()});
        TDataSet* ds = total.GetDataset();
        // A sum over no rows comes back as Null, which is read as zero.
        if (ds->IsEmpty() || ds->FieldCount() == 0 || ds->Fields()[0]->IsNull())
            return Currency();
        return ds->Fields()[0]->AsCurrency();
    } catch (const Exception& e) {
        TQuorvelDataLayer::LogError(
            QStringLiteral("Unable to read the insurance charge total of booking ") + ABookingNo, &e);
        return Currency();
    }
}

// Looks for a row of the vehicle in one of the given statuses that belongs to another booking.
// AOtherBookingNo is written only when the result is true. AStatuses must not be empty, as the IN
// list would then have no entries.
bool TBookingManager::IsVehicleElsewhere(const QStringList& AStatuses, const QString& ABookingNo,
                                         const QString& ARegistrationNo, QString& AOtherBookingNo)
{
    QStringList quoted;
    // Statuses go into the text as quoted literals because their number varies; the registration
    // number is bound as a parameter.
    for (const QString& status : AStatuses)
        quoted << TQuorvelDataLayer::SQLQuotedValue(status);
    std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
    query->SetSQL(
        QStringLiteral("select bv.\"BookingNo\" from \"BookVehicle\" bv where bv.\"RegistrationNo\" = :iregNo "
                       "and bv.\"Status\" IN (")
        + quoted.join(QStringLiteral(", ")) + QStringLiteral(")"));
    QuorvelDataLayer()->OpenQuery(query.get(), {ARegistrationNo}, true, 0);
    // Any row of another booking counts, wherever this booking's own rows come.
    for (query->First(); !query->Eof(); query->Next()) {
        const QString other = query->FieldByName(QStringLiteral("BookingNo"))->AsString();
        if (other != ABookingNo) {
            AOtherBookingNo = other;
            return true;
        }
    }
    return false;
}

// The narrower test: a vehicle already on hire elsewhere does not count here, only one in the
// middle of a check-out.
bool TBookingManager::IsVehicleCheckingOutElsewhere(const QString& ABookingNo, const QString& ARegistrationNo,
                                                    QString& AOtherBookingNo)
{
    return IsVehicleElsewhere({QStringLiteral("CHECKING OUT")}, ABookingNo, ARegistrationNo, AOtherBookingNo);
}

// Counts ON HIRE as well as CHECKING OUT, so it is true whenever IsVehicleCheckingOutElsewhere
// would be.
bool TBookingManager::IsVehicleInUseElsewhere(const QString& ABookingNo, const QString& ARegistrationNo,
                                              QString& AOtherBookingNo)
{
    return IsVehicleElsewhere({QStringLiteral("ON HIRE"), QStringLiteral("CHECKING OUT")}, ABookingNo, ARegistrationNo,
                              AOtherBookingNo);
}

// Adds up the miles of all vehicle rows of a booking and puts the cursor back afterwards. Rows of
// 1000 to 1250 and 300 to 340 give 290.
int TBookingManager::GetMilesDriven(TDataSet* AVehicleRows)
{
    int miles = 0;
    const TBookmark position = AVehicleRows->GetBookmark();
    AVehicleRows->DisableControls();
    // Restores row and controls on every way out, including an exception from a missing field.
    const auto restore = qScopeGuard([AVehicleRows, position] {
        if (AVehicleRows->BookmarkValid(position))
            AVehicleRows->GotoBookmark(position);
        AVehicleRows->EnableControls();
    });
    for (AVehicleRows->First(); !AVehicleRows->Eof(); AVehicleRows->Next()) {
        const int out = AVehicleRows->FieldByName(QStringLiteral("PR Current Mileage"))->AsInteger();
        const int in = AVehicleRows->FieldByName(QStringLiteral("CI Mileage"))->AsInteger();
        // A row not yet checked in has a lower check-in mileage, for example 5000 out and 0 in; it
        // adds nothing instead of reducing the sum.
        if (out < in)
            miles += in - out;
    }
    return miles;
}

// Recalculates the paid and outstanding amounts from the payment rows and saves them in the
// booking.
void TBookingManager::UpdateBookingPaymentTotals(const QString& ABookingNo)
{
    std::unique_ptr<TPayment> payment = TPaymentManager::GetInstance()->NewPayment();
    payment->LoadByOwner(ABookingNo);
    std::unique_ptr<TBooking> booking = NewBooking();
    // Loaded without charge lines, because the totals need only the booking's own gross total and
    // deposit.
    booking->LoadBooking(ABookingNo, false);
    const TPaymentTotals totals = TPaymentTotals::Of(
        payment->GetDataset(), {booking->GetGrossTotal(), booking->GetRequiredDeposit(), Currency()});
    // Rental and deposit payments are stored apart, each in its own field.
    booking->SetTotalPayment(totals.RentalPaid);
    booking->SetTotalDeposit(totals.DepositPaid);
    // The stored balance follows too: the invoice editor and the booking lists read it.
    booking->SetOutstandingBalance(totals.Outstanding());
    booking->Post();
    booking->Save();
}

// One matching booking is enough, so only the first is asked for.
bool TBookingManager::IsTariffUsedByBookings(const QString& ATariffNo)
{
    std::unique_ptr<TBooking> booking = NewBooking();
    booking->LoadFirstBookingByTariffID(ATariffNo);
    return !booking->IsEmpty();
}

void RegisterBookingManagerUnit(TRegistrationList& ARegistrations)
{
    // The same singleton serves both interfaces. The explicit casts give each one its own
    // interface pointer, and the instance is fetched when the function is called, not at
    // registration.
    ARegistrations.Add(TUIManagerRegistry::Register<IBookingManager>(
        [] { return static_cast<IBookingManager*>(TBookingManager::GetInstance()); }));
    ARegistrations.Add(TUIManagerRegistry::Register<IBookingsOfTariff>(
        [] { return static_cast<IBookingsOfTariff*>(TBookingManager::GetInstance()); }));
}

/*
 * Loads VAT periods, finds the one for a date and guards deletion. DoDelete asks UsesOfPeriod
 * about bookings and then invoices, and reaches the inherited delete only when neither names the
 * period. Load failures and refused deletions both surface as EVatPeriodManager.
 */
#include "Source/billing/uVatPeriod.h"

#include "Common/uQuorvelDataProvider.h"
#include "vcl/DateTimeFormat.h"

void TVatPeriod::LoadAllVatPeriods(bool AOpen)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TVatPeriod.LoadAllVatPeriods"), QString(), false);
        // With AOpen false the query is selected but left unopened.
        if (AOpen)
            p->OpenWithParams(ds, {});
    } catch (const Exception& e) {
        throw EVatPeriodManager(QStringLiteral("Unable to load vat periods: %1").arg(e.Message()));
    }
}

void TVatPeriod::LoadVatPeriodForDate(TDateTime ADate)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(p->SelectDataset(QStringLiteral("TVatPeriod.LoadVatPeriodForDate"), QString(), false),
                          {QVariant::fromValue(ADate)});
    } catch (const Exception& e) {
        throw EVatPeriodManager(
            QStringLiteral("Unable to load vat period for date \"%1\": %2").arg(DateTimeToStr(ADate), e.Message()));
    }
}

namespace {

// The count of rows of one kind that name the period.
int UsesOfPeriod(const QString& APeriodID, const QString& ACountField)
{
    // A separate object runs the count, so the period's own dataset and current row are not
    // disturbed.
    TQuorvelBusinessObject probe;
    TQuorvelDataProvider* p = probe.GetDataProvider();
    p->OpenWithParams(p->SelectDataset(QStringLiteral("TVatPeriod.VatPeriodAssignedToBookings"), QString(), false),
                      {APeriodID});
    // A result without rows counts as no use, so it does not block a deletion.
    return probe.IsEmpty() ? 0 : probe.GetFieldAsInteger(ACountField);
}

} // namespace

bool TVatPeriod::VatPeriodAssignedToBookings()
{
    // The one query returns both counts, and the field name picks bookings or invoices. Each check
    // runs it again.
    return UsesOfPeriod(GetPkey(), QStringLiteral("BOOKING_COUNT")) > 0;
}

bool TVatPeriod::VatPeriodAssignedToInvoices()
{
    return UsesOfPeriod(GetPkey(), QStringLiteral("INVOICE_COUNT")) > 0;
}

void TVatPeriod::DoDelete()
{
    // A throw here leaves the row in place, because the inherited delete has not run yet.
    if (VatPeriodAssignedToBookings())
        throw EVatPeriodManager(QStringLiteral("Unable to delete vat period. It is used by one or more bookings."));
    // An invoice keeps the rates of its period; deleting them would change what it was charged.
    if (VatPeriodAssignedToInvoices())
        throw EVatPeriodManager(QStringLiteral("Unable to delete vat period. It is used by one or more invoices."));
    TQuorvelBusinessObject::DoDelete();
}

void TVatPeriod::DoAfterAppend()
{
    // The key is set as soon as a row is appended, so callers need not supply one.
    QString key;
    GeneratePkey(key);
    SetPkey(key);
}

TVatPeriodManager::TVatPeriodManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw EVatPeriodManager(AMessage); })
{}

TVatPeriodManager* TVatPeriodManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TVatPeriodManager>();
}

std::unique_ptr<TVatPeriod> TVatPeriodManager::NewVatPeriod()
{
    // The cast holds as long as CreateBusinessComponent returns a TVatPeriod.
    return std::unique_ptr<TVatPeriod>(static_cast<TVatPeriod*>(CreateBusinessComponent()));
}

QString TVatPeriodManager::GetVatPeriodIDForDate(TDateTime ADate)
{
    std::unique_ptr<TVatPeriod> period = NewVatPeriod();
    period->LoadVatPeriodForDate(ADate);
    // The temporary period is freed on return; only its key leaves the method.
    return period->IsEmpty() ? QString() : period->GetPkey();
}

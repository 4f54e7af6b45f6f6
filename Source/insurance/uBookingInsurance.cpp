/*
 * Appends entries to a booking's insurance log and saves them through the data layer. The manager
 * makes a fresh history object for an entry; that object opens the booking's dataset, takes a new
 * row and its field values, and resolves the row to the server. The dataset must be open before a
 * row is appended, and the row must be posted before it is resolved.
 */
#include "uBookingInsurance.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Variants.h"

void TBookingInsuranceHistory::LoadSingleBooking(const QString& ABookingNo, bool APopulate)
{
    TQuorvelDataProvider* provider = GetDataProvider();
    TDataSet* rows = provider->SelectDataset(QStringLiteral("TBookingInsuranceHistory.SingleBooking"), QString(), false);
    rows->Close();
    // The populate flag has to be set between Close and the open below, since it governs what the
    // open fetches. A dataset that is not a TMWClientQuery opens without regard to APopulate.
    if (auto* query = qobject_cast<TMWClientQuery*>(rows))
        query->SetAutoPopulateOnOpen(APopulate);
    provider->OpenWithParams(rows, {ABookingNo});
}

void TBookingInsuranceHistory::SetBookingNo(const QString& ABookingNo)
{
    SetFieldValue(QStringLiteral("BOOKING_NO"), ABookingNo);
}

void TBookingInsuranceHistory::SetInsuranceAction(const QString& AAction)
{
    SetFieldValue(QStringLiteral("INSURANCE_ACTION"), AAction);
}

void TBookingInsuranceHistory::SetInsuranceActionDT(TDateTime AMoment)
{
    SetFieldValue(QStringLiteral("INSURANCE_ACTION_DT"), VarFromDateTime(AMoment));
}

void TBookingInsuranceHistory::SetComments(const QString& AComments)
{
    SetFieldValue(QStringLiteral("COMMENTS"), AComments);
}

void TBookingInsuranceHistory::Save()
{
    QuorvelDataLayer()->ResolveDatasets({GetDataset()});
}

void TBookingInsuranceHistory::DoAfterAppend()
{
    // The base class finishes its own work on the row first, then the generated key is written.
    TQuorvelBusinessObject::DoAfterAppend();
    QString key;
    GeneratePkey(key);
    SetPkey(key);
}

TBookingInsuranceManager::TBookingInsuranceManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw EBookingInsuranceManager(AMessage); })
{}

TBookingInsuranceManager* TBookingInsuranceManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TBookingInsuranceManager>();
}

std::unique_ptr<TBookingInsuranceHistory> TBookingInsuranceManager::NewHistory()
{
    // The static cast holds because CreateBusinessComponent makes a TBookingInsuranceHistory; an
    // override returning another type would break it.
    return std::unique_ptr<TBookingInsuranceHistory>(static_cast<TBookingInsuranceHistory*>(CreateBusinessComponent()));
}

void TBookingInsuranceManager::AddInsuranceHistory(const QString& ABookingNo, const QString& AComments,
                                                   const QString& AAction, TDateTime AMoment)
{
    const std::unique_ptr<TBookingInsuranceHistory> history = NewHistory();
    history->LoadSingleBooking(ABookingNo, false);
    history->Append();
    history->SetInsuranceAction(AAction);
    history->SetComments(AComments);
    history->SetBookingNo(ABookingNo);
    history->SetInsuranceActionDT(AMoment);
    TDataSet* rows = history->GetDataset();
    // Save does not post, so the pending row is posted here first.
    if (rows->State() == dsEdit || rows->State() == dsInsert)
        rows->Post();
    history->Save();
}

TBookingInsuranceManager* BookingInsuranceManager()
{
    return TBookingInsuranceManager::GetInstance();
}

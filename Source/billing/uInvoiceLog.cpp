/*
 * Loads and appends log rows for an invoice and gives out new log objects through a singleton
 * manager.
 */
#include "uInvoiceLog.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelDataProvider.h"

void TInvoiceLog::LoadAllForInvoice(const QString& AInvoiceID)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(p->SelectDataset(QStringLiteral("TInvoiceLog.LoadAllForInvoice"), QString(), false),
                          {AInvoiceID});
    } catch (const Exception& e) {
        // The cause survives only as text in the new message.
        throw EInvoiceLogManager(
            QStringLiteral("Unable to load Invoice Log for Invoice \"%1\": %2").arg(AInvoiceID, e.Message()));
    }
}

QString TInvoiceLog::LogTypeName(int ALogType)
{
    switch (ALogType) {
    case 1: return QStringLiteral("Email");
    case 2: return QStringLiteral("Post");
    case 3: return QStringLiteral("Export");
    case 4: return QStringLiteral("Print");
    default: return QString();
    }
}

void TInvoiceLog::DoAfterAppend()
{
    // The base step runs first, so the key set here is the one that stays.
    TQuorvelBusinessObject::DoAfterAppend();
    SetPkey(CreateGUIDString(false, true));
}

// The base class reports a problem through the callback, which turns the message into this unit's
// own exception.
TInvoiceLogManager::TInvoiceLogManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw EInvoiceLogManager(AMessage); })
{}

TInvoiceLogManager* TInvoiceLogManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TInvoiceLogManager>();
}

std::unique_ptr<TInvoiceLog> TInvoiceLogManager::NewInvoiceLog()
{
    // The cast relies on CreateBusinessComponent making a TInvoiceLog; the caller owns the result.
    return std::unique_ptr<TInvoiceLog>(static_cast<TInvoiceLog*>(CreateBusinessComponent()));
}

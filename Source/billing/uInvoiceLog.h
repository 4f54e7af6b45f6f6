#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"

#include <memory>

VCL_DECLARE_EXCEPTION(EInvoiceLogManager, EqmBusinessComponentManager)

// The history of one invoice (INVOICE_LOG): LOG_TS, LOG_TYPE (1 Email, 2 Post, 3 Export,
// 4 Print) and NOTES.
class TInvoiceLog : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("ID"); }
    // EInvoiceLogManager "Unable to load Invoice Log for Invoice "%s": %s"; newest first.
    void LoadAllForInvoice(const QString& AInvoiceID);
    // The editor's name of a log type; empty for another value.
    static QString LogTypeName(int ALogType);

protected:
    void DoAfterAppend() override;
};

class TInvoiceLogManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    // "Singleton violation for TInvoiceLogManager" when one exists.
    explicit TInvoiceLogManager(TComponent* AOwner = nullptr);

    static TInvoiceLogManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TInvoiceLog(); }
    std::unique_ptr<TInvoiceLog> NewInvoiceLog();
};

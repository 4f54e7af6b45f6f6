#pragma once

#include "Common/uQuorvelServiceHelper.h"

#include <QStringList>

// The server's interim-bill and schedule services; each takes the ids as one comma-separated
// list of single-quoted values and answers whether it accepted them.
class TScheduleServiceHelper : public TQuorvelServiceHelper
{
    Q_OBJECT
public:
    explicit TScheduleServiceHelper(TComponent* AOwner = nullptr) : TQuorvelServiceHelper(AOwner) {}

    bool ConfirmPartBills(const QString& AIDs);
    bool RejectPartBills(const QString& AIDs);
    bool ResetSchedule(const QString& AIDs);

    // 'a','b''c': each id quoted, inner quotes doubled.
    static QString QuotedIDList(const QStringList& AIDs);
};

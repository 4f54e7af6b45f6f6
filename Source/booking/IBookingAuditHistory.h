#pragma once

#include <QString>

// The audit history window ("View History") of one record. Registered in the composition root
// by the security screens.
class IBookingAuditHistory
{
public:
    virtual ~IBookingAuditHistory() = default;
    // The audit records written under ACategory's topics for the record AKey.
    virtual void ShowAuditHistory(const QString& ACategory, const QString& AKey) = 0;
};

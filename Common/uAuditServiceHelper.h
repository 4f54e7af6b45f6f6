#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

// The values of one audit row, in the order they travel.
struct TAuditValues
{
    QString UserId;   // empty without a user
    QString ItemName; // the security item
    QString SiteId;
    QString Topic;
    QString TopicId;
    QString Message; // the prompt message of the check
    bool Success = false;
    QString ResultMessage; // the message of the check's result code
    QString ExtraTextB;
    QString ExtraTextA;
    QString UserName; // empty without a user
    QString Initials; // sent empty by the rights model
    QString FormCaption;
    QString CompCaption;
    QString RoleName;
};

// Writes one audit row per call ("LOG_AUDIT_SERVICE").
class TAuditServiceHelper : public TQuorvelServiceHelper,
                            public TServiceHelperSingleton<TAuditServiceHelper, EAuditServiceHelper>
{
    Q_OBJECT
public:
    TAuditServiceHelper();
    ~TAuditServiceHelper() override;

    // Fifteen values, all texts but the Boolean at position 6; the reply is not read.
    void LogAudit(const TAuditValues& AValues);
};

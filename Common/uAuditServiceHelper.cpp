#include "Common/uAuditServiceHelper.h"

#include "Common/uRetrievalServices.h"

TAuditServiceHelper::TAuditServiceHelper()
{
    Claim(this);
}

TAuditServiceHelper::~TAuditServiceHelper()
{
    Release(this);
}

void TAuditServiceHelper::LogAudit(const TAuditValues& AValues)
{
    Call(QString::fromLatin1(LOG_AUDIT_SERVICE_NAME), QString(), QString(),
         {AValues.UserId, AValues.ItemName, AValues.SiteId, AValues.Topic, AValues.TopicId, AValues.Message,
          AValues.Success, AValues.ResultMessage, AValues.ExtraTextB, AValues.ExtraTextA, AValues.UserName,
          AValues.Initials, AValues.FormCaption, AValues.CompCaption, AValues.RoleName});
}

/*
 * Sends one audit record to the server as a single service call. The caller fills a TAuditValues,
 * and LogAudit packs its fields under the argument names of the shared retrieval contract. The
 * object claims its place as the helper instance for as long as it lives.
 */
#include "Common/uAuditServiceHelper.h"

#include "contracts/RetrievalContract.h"

TAuditServiceHelper::TAuditServiceHelper()
{
    // Matched by Release in the destructor with the same pointer.
    Claim(this);
}

TAuditServiceHelper::~TAuditServiceHelper()
{
    Release(this);
}

void TAuditServiceHelper::LogAudit(const TAuditValues& AValues)
{
    using Arg = RetrievalContract::LogAudit::Arg;
    // Each value is paired with its contract argument, so a field added to TAuditValues is not
    // sent until it gets an entry here. Nothing is returned to the caller.
    Call(RetrievalContract::LogAudit::Call, Packed<Arg>({{Arg::UserId, AValues.UserId},
                                                         {Arg::ItemName, AValues.ItemName},
                                                         {Arg::SiteId, AValues.SiteId},
                                                         {Arg::Topic, AValues.Topic},
                                                         {Arg::TopicId, AValues.TopicId},
                                                         {Arg::Message, AValues.Message},
                                                         {Arg::Success, AValues.Success},
                                                         {Arg::ResultMessage, AValues.ResultMessage},
                                                         {Arg::ExtraTextB, AValues.ExtraTextB},
                                                         {Arg::ExtraTextA, AValues.ExtraTextA},
                                                         {Arg::UserName, AValues.UserName},
                                                         {Arg::Initials, AValues.Initials},
                                                         {Arg::FormCaption, AValues.FormCaption},
                                                         {Arg::CompCaption, AValues.CompCaption},
                                                         {Arg::RoleName, AValues.RoleName}}));
}

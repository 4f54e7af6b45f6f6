/*
 * Loads a client's web log-in, reads and writes its fields, and checks whether a user name is
 * taken. ROLES is one text with names separated by ";": HasRole splits it, and AddRole and
 * RemoveRole ask HasRole first, so a change that is not needed writes nothing. The setters go
 * through SetFieldValue and do not themselves save the record.
 */
#include "uWebUser.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <memory>

void TWebUser::LoadByRelatedItemID(const QString& AClientNo)
{
    try {
        GetDataProvider()->OpenWithParams(
            GetDataProvider()->SelectDataset(QStringLiteral("TWebUser.LoadWebUserByRelatedItemID"), QString(), false),
            {AClientNo});
    } catch (const std::exception& e) {
        // The two-argument arg fills both places in one pass, so a "%2" inside the client number
        // is not replaced.
        throw EWebUserManager(
            QStringLiteral("Unable to load WebUser with RelatedItemID \"%1\": %2").arg(AClientNo, ExceptionMessage(e)));
    }
}

QString TWebUser::GetUserName()
{
    return GetFieldAsString(QStringLiteral("USERNAME"));
}
QString TWebUser::GetRoles()
{
    return GetFieldAsString(QStringLiteral("ROLES"));
}
bool TWebUser::GetAllowAccess()
{
    return GetFieldAsInteger(QStringLiteral("ALLOW_ACCESS")) != 0;
}
void TWebUser::SetUserName(const QString& AValue)
{
    SetFieldValue(QStringLiteral("USERNAME"), AValue);
}
void TWebUser::SetPassword(const QString& AValue)
{
    SetFieldValue(QStringLiteral("PASSWORD"), AValue);
}
void TWebUser::SetRelatedItemID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("RELATED_ITEM_ID"), AValue);
}
void TWebUser::SetRoles(const QString& AValue)
{
    SetFieldValue(QStringLiteral("ROLES"), AValue);
}
void TWebUser::SetAllowAccess(bool AValue)
{
    // True is written as -1, while GetAllowAccess takes every non-zero value as true.
    SetFieldValue(QStringLiteral("ALLOW_ACCESS"), AValue ? -1 : 0);
}

bool TWebUser::HasRole(const QString& ARole)
{
    // A role name that is part of a longer one is a different role.
    const QStringList roles = GetRoles().split(u';');
    for (const QString& role : roles)
        if (role.trimmed() == ARole)
            return true;
    return false;
}

void TWebUser::AddRole(const QString& ARole)
{
    if (HasRole(ARole))
        return;
    const QString roles = GetRoles();
    // An empty ROLES takes the role alone, which avoids a leading ";".
    SetRoles(roles.isEmpty() ? ARole : roles + u';' + ARole);
}

void TWebUser::RemoveRole(const QString& ARole)
{
    if (!HasRole(ARole))
        return;
    QStringList kept;
    for (const QString& role : GetRoles().split(u';'))
        if (role.trimmed() != ARole)
            kept.append(role);
    SetRoles(kept.join(u';'));
}

TWebUserManager* TWebUserManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TWebUserManager>();
}

bool TWebUserManager::UserNameExists(const QString& AUserName, const QString& AClientNo)
{
    std::unique_ptr<TMWClientQuery> query(
        QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TWebUserManager.UserNameExists")));
    QuorvelDataLayer()->OpenQuery(query.get(), {AUserName, AClientNo}, true, 0);
    // The query's first column is read as a number; no row at all counts as not taken.
    return !query->IsEmpty() && query->Fields()[0]->AsInteger() > 0;
}

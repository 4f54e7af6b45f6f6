/*
 * Runs an action once the security manager agrees, and supplies the identity that the manager is
 * given to judge. Answers about the window go through OwnerIdentity, which looks the window up
 * afresh on each call, and then through m_identity, which remembers some of them.
 */
#include "Common/qmSecurityAction.h"

#include "Common/qmSecurityManager.h"

QString StripAccelerators(const QString& ACaption)
{
    QString result;
    result.reserve(ACaption.size());
    for (qsizetype i = 0; i < ACaption.size(); ++i) {
        if (ACaption.at(i) == u'&') {
            // "Save && E&xit" becomes "Save & Exit". The extra step of i passes the second "&" of
            // a pair, which would otherwise be taken for a mark of its own.
            if (i + 1 < ACaption.size() && ACaption.at(i + 1) == u'&') {
                result += u'&';
                ++i;
            }
            continue;
        }
        result += ACaption.at(i);
    }
    return result;
}

TqmSecurityAction::TqmSecurityAction(QObject* AOwner) : QAction(AOwner) {}

bool TqmSecurityAction::Execute()
{
    // With CheckSecurity off the manager is not looked up at all, so none has to exist.
    if (m_checkSecurity && !SecurityManager()->HasAccess(this))
        return false;
    trigger();
    return true;
}

ISecuredControl* TqmSecurityAction::OwnerIdentity()
{
    return SecuredIdentityOf(GetOwnerForm());
}

QObject* TqmSecurityAction::GetOwnerForm()
{
    return SecuredOwnerForm(this);
}

QString TqmSecurityAction::GetItemName()
{
    QString name = m_securityOverrideName;
    // An override name is taken as it stands, while object name "act_Save" becomes "actSave"; with
    // suffix "2" that gives "actSave.2".
    if (name.isEmpty())
        name = objectName().remove(u'_');
    return m_identity.WithSuffix(name);
}

QString TqmSecurityAction::GetCaption()
{
    return text().remove(u'_');
}

int TqmSecurityAction::GetFormNumber()
{
    return m_identity.GetFormNumber(OwnerIdentity());
}

QString TqmSecurityAction::GetFullCaption()
{
    return m_identity.WithSuffix(StripAccelerators(text().remove(u'_')));
}

QString TqmSecurityAction::GetFormCaption()
{
    return m_identity.GetFormCaption(OwnerIdentity());
}

QString TqmSecurityAction::GetFormName()
{
    return m_identity.GetFormName(OwnerIdentity());
}

QString TqmSecurityAction::GetReference()
{
    return m_identity.GetReference(OwnerIdentity());
}

QString TqmSecurityAction::GetTopicId()
{
    return m_identity.GetTopicId(OwnerIdentity());
}

QString TqmSecurityAction::GetTopic()
{
    return m_identity.GetTopic(OwnerIdentity());
}

/*
 * Lets tests fix the site and key format, falling back to the real application otherwise.
 */
#include "TestApplication.h"

const QMetaObject* TTestApplication::Class(const TSetup& ASetup)
{
    s_setup = ASetup;
    return &staticMetaObject;
}

TTestApplication::TTestApplication(TComponent* AOwner) : TQuorvelApplication(AOwner), m_setup(s_setup) {}

QString TTestApplication::GetCurrentSiteID() const
{
    return m_setup.SiteID ? *m_setup.SiteID : TQuorvelApplication::GetCurrentSiteID();
}

QString TTestApplication::GetNextID(const QString& ADefaultPrefix)
{
    if (!m_setup.KeyInfix)
        return TQuorvelApplication::GetNextID(ADefaultPrefix);
    // With prefix "A", infix "-T-" and s_next at 4, the key is "A-T-5".
    return ADefaultPrefix + *m_setup.KeyInfix + QString::number(++s_next);
}

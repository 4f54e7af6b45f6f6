/*
 * Builds the typed tree over an "access" document, either parsed from a reply or newly created.
 * Each constructor registers which class wraps which child tag, and the getters in the header rely
 * on those registrations when they ask for a child by name.
 */
#include "ClientCommon/uIdentityServiceAccess.h"

TXMLTokenType::TXMLTokenType(const QDomElement& AElement) : TXMLNode(AElement)
{
    RegisterChildNode(QStringLiteral("tenant"), NodeClass<TXMLTenantType>());
    RegisterChildNode(QStringLiteral("authenticatedBy"), NodeClass<TXMLAuthenticatedByType>());
}

TXMLRolesType::TXMLRolesType(const QDomElement& AElement) : TXMLNodeCollection(AElement, QStringLiteral("role"))
{
    // The tag registered here is the one given to the collection above. Items under "role" must be
    // TXMLRoleType, or the casts in Get_Role, Add and Insert give null.
    RegisterChildNode(QStringLiteral("role"), NodeClass<TXMLRoleType>());
}

TXMLUserType::TXMLUserType(const QDomElement& AElement) : TXMLNode(AElement)
{
    RegisterChildNode(QStringLiteral("roles"), NodeClass<TXMLRolesType>());
}

TXMLEndpointType::TXMLEndpointType(const QDomElement& AElement) : TXMLNode(AElement)
{
    RegisterChildNode(QStringLiteral("version"), NodeClass<TXMLVersionType>());
}

TXMLServiceType::TXMLServiceType(const QDomElement& AElement) : TXMLNode(AElement)
{
    RegisterChildNode(QStringLiteral("endpoint"), NodeClass<TXMLEndpointType>());
}

TXMLServiceCatalogType::TXMLServiceCatalogType(const QDomElement& AElement)
    : TXMLNodeCollection(AElement, QStringLiteral("service"))
{
    RegisterChildNode(QStringLiteral("service"), NodeClass<TXMLServiceType>());
}

TXMLAccessType::TXMLAccessType(const QDomDocument& ADocument, const QDomElement& AElement)
    : TXMLNode(AElement), m_document(ADocument)
{
    RegisterChildNode(QStringLiteral("token"), NodeClass<TXMLTokenType>());
    RegisterChildNode(QStringLiteral("user"), NodeClass<TXMLUserType>());
    RegisterChildNode(QStringLiteral("serviceCatalog"), NodeClass<TXMLServiceCatalogType>());
}

std::unique_ptr<TXMLAccessType> Getaccess(const QByteArray& AXml)
{
    QDomDocument doc;
    // A failed parse ends the test before the tag is looked at. The tag comparison is
    // case-sensitive, so "Access" is refused too.
    if (!doc.setContent(AXml) || doc.documentElement().tagName() != QLatin1String("access"))
        throw EConvertError(QStringLiteral("Invalid access document"));
    // QDomDocument is a shared handle: the copy passed on refers to the same tree, which so
    // outlives the local variable.
    return std::make_unique<TXMLAccessType>(doc, doc.documentElement());
}

std::unique_ptr<TXMLAccessType> Newaccess()
{
    QDomDocument doc;
    doc.appendChild(doc.createElement(QStringLiteral("access")));
    return std::make_unique<TXMLAccessType>(doc, doc.documentElement());
}

/*
 * Wraps DOM elements in classes whose getters and setters work on the XML by attribute or tag
 * name; the classes here keep no copy of the values. Callers start from Getaccess or Newaccess and
 * walk down from TXMLAccessType to the token, the user with its roles, and the catalogue with its
 * services and their endpoints. Child elements come back through ChildNode as the class that the
 * parent's constructor registered for the tag. The tag and class in a getter must therefore match
 * that registration.
 */
#pragma once

#include "vcl/XMLDoc.h"

#include <QDomDocument>

#include <memory>

// The typed binding of the identity service's token reply: the document element "access"
// with its token, user and service catalogue.

class TXMLTenantType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    // Both attributes are read and written as integers, so a tenant's name is a number here,
    // unlike the text names of users, roles and services.
    int Get_Id() const { return AttributeInteger(QStringLiteral("id")); }
    int Get_Name() const { return AttributeInteger(QStringLiteral("name")); }
    void Set_Id(int AValue) { SetAttribute(QStringLiteral("id"), AValue); }
    void Set_Name(int AValue) { SetAttribute(QStringLiteral("name"), AValue); }
};

class TXMLAuthenticatedByType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    // The value is the text inside a "credential" child element, not an attribute. Getter and
    // setter must name the same child, or a value set would not be read back.
    QString Get_Credential() { return ChildNodeOf(QStringLiteral("credential"))->Text(); }
    void Set_Credential(const QString& AValue) { ChildNodeOf(QStringLiteral("credential"))->SetText(AValue); }
};

class TXMLTokenType : public TXMLNode
{
public:
    explicit TXMLTokenType(const QDomElement& AElement);
    QString Get_Id() const { return AttributeText(QStringLiteral("id")); }
    // The expiry is handed out as the attribute's raw text; a caller that wants to compare it with
    // a time has to parse it first.
    QString Get_Expires() const { return AttributeText(QStringLiteral("expires")); }
    // The constructor registers TXMLTenantType under this same tag; change the tag or the class in
    // one place and the other must follow.
    TXMLTenantType* Get_Tenant() { return ChildNode<TXMLTenantType>(QStringLiteral("tenant")); }
    TXMLAuthenticatedByType* Get_AuthenticatedBy()
    {
        return ChildNode<TXMLAuthenticatedByType>(QStringLiteral("authenticatedBy"));
    }
    void Set_Id(const QString& AValue) { SetAttribute(QStringLiteral("id"), AValue); }
    void Set_Expires(const QString& AValue) { SetAttribute(QStringLiteral("expires"), AValue); }
};

class TXMLRoleType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    // A role's id is an integer, whereas the ids of the token and the user are text.
    int Get_Id() const { return AttributeInteger(QStringLiteral("id")); }
    QString Get_Name() const { return AttributeText(QStringLiteral("name")); }
    QString Get_Description() const { return AttributeText(QStringLiteral("description")); }
    void Set_Id(int AValue) { SetAttribute(QStringLiteral("id"), AValue); }
    void Set_Name(const QString& AValue) { SetAttribute(QStringLiteral("name"), AValue); }
    void Set_Description(const QString& AValue) { SetAttribute(QStringLiteral("description"), AValue); }
};

// The items are the "role" elements below "roles". Indexes go to the base collection unchanged, so
// its rules for the valid range apply.
class TXMLRolesType : public TXMLNodeCollection
{
public:
    explicit TXMLRolesType(const QDomElement& AElement);
    // The cast gives null, not a wrongly typed pointer, when the item is of another class; the
    // same holds for Add and Insert.
    TXMLRoleType* Get_Role(int AIndex) { return dynamic_cast<TXMLRoleType*>(ItemAt(AIndex)); }
    TXMLRoleType* Add() { return dynamic_cast<TXMLRoleType*>(AddItem()); }
    TXMLRoleType* Insert(int AIndex) { return dynamic_cast<TXMLRoleType*>(InsertItem(AIndex)); }
};

class TXMLUserType : public TXMLNode
{
public:
    explicit TXMLUserType(const QDomElement& AElement);
    QString Get_Id() const { return AttributeText(QStringLiteral("id")); }
    QString Get_Name() const { return AttributeText(QStringLiteral("name")); }
    QString Get_DefaultRegion() const { return AttributeText(QStringLiteral("defaultRegion")); }
    // The "roles" element stands between the user and the single roles, so a role is reached in
    // two steps: Get_Roles, then Get_Role.
    TXMLRolesType* Get_Roles() { return ChildNode<TXMLRolesType>(QStringLiteral("roles")); }
    void Set_Id(const QString& AValue) { SetAttribute(QStringLiteral("id"), AValue); }
    void Set_Name(const QString& AValue) { SetAttribute(QStringLiteral("name"), AValue); }
    void Set_DefaultRegion(const QString& AValue) { SetAttribute(QStringLiteral("defaultRegion"), AValue); }
};

class TXMLVersionType : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;
    int Get_Id() const { return AttributeInteger(QStringLiteral("id")); }
    // Info and List are returned as text just as they stand in the attributes; nothing here parses
    // them.
    QString Get_Info() const { return AttributeText(QStringLiteral("info")); }
    QString Get_List() const { return AttributeText(QStringLiteral("list")); }
    void Set_Id(int AValue) { SetAttribute(QStringLiteral("id"), AValue); }
    void Set_Info(const QString& AValue) { SetAttribute(QStringLiteral("info"), AValue); }
    void Set_List(const QString& AValue) { SetAttribute(QStringLiteral("list"), AValue); }
};

class TXMLEndpointType : public TXMLNode
{
public:
    explicit TXMLEndpointType(const QDomElement& AElement);
    QString Get_Region() const { return AttributeText(QStringLiteral("region")); }
    // The tenant id is text here but an integer in TXMLTenantType, so matching an endpoint to the
    // token's tenant needs a conversion.
    QString Get_TenantId() const { return AttributeText(QStringLiteral("tenantId")); }
    QString Get_PublicURL() const { return AttributeText(QStringLiteral("publicURL")); }
    TXMLVersionType* Get_Version() { return ChildNode<TXMLVersionType>(QStringLiteral("version")); }
    void Set_Region(const QString& AValue) { SetAttribute(QStringLiteral("region"), AValue); }
    void Set_TenantId(const QString& AValue) { SetAttribute(QStringLiteral("tenantId"), AValue); }
    void Set_PublicURL(const QString& AValue) { SetAttribute(QStringLiteral("publicURL"), AValue); }
};

class TXMLServiceType : public TXMLNode
{
public:
    explicit TXMLServiceType(const QDomElement& AElement);
    QString Get_Type() const { return AttributeText(QStringLiteral("type")); }
    QString Get_Name() const { return AttributeText(QStringLiteral("name")); }
    // The first "endpoint" child.
    TXMLEndpointType* Get_Endpoint() { return ChildNode<TXMLEndpointType>(QStringLiteral("endpoint")); }
    void Set_Type(const QString& AValue) { SetAttribute(QStringLiteral("type"), AValue); }
    void Set_Name(const QString& AValue) { SetAttribute(QStringLiteral("name"), AValue); }
};

// Services are reached by index only. Finding one by type or name means walking the items and
// testing Get_Type or Get_Name on each.
class TXMLServiceCatalogType : public TXMLNodeCollection
{
public:
    explicit TXMLServiceCatalogType(const QDomElement& AElement);
    TXMLServiceType* Get_Service(int AIndex) { return dynamic_cast<TXMLServiceType*>(ItemAt(AIndex)); }
    TXMLServiceType* Add() { return dynamic_cast<TXMLServiceType*>(AddItem()); }
    TXMLServiceType* Insert(int AIndex) { return dynamic_cast<TXMLServiceType*>(InsertItem(AIndex)); }
};

class TXMLAccessType : public TXMLNode
{
public:
    // Keeps the document the element belongs to.
    TXMLAccessType(const QDomDocument& ADocument, const QDomElement& AElement);
    // The namespace is read like an ordinary attribute. Getaccess checks only the tag name of the
    // document element, so a caller that cares about the namespace has to test it.
    QString Get_Xmlns() const { return AttributeText(QStringLiteral("xmlns")); }
    TXMLTokenType* Get_Token() { return ChildNode<TXMLTokenType>(QStringLiteral("token")); }
    TXMLUserType* Get_User() { return ChildNode<TXMLUserType>(QStringLiteral("user")); }
    TXMLServiceCatalogType* Get_ServiceCatalog()
    {
        return ChildNode<TXMLServiceCatalogType>(QStringLiteral("serviceCatalog"));
    }
    void Set_Xmlns(const QString& AValue) { SetAttribute(QStringLiteral("xmlns"), AValue); }

private:
    // No method reads this member; it is held so that the tree the elements belong to has an owner
    // for as long as this object lives.
    QDomDocument m_document;
};

// The document element "access" of a parsed reply; EConvertError "Invalid access document"
// when the text is not XML or its document element is not "access".
std::unique_ptr<TXMLAccessType> Getaccess(const QByteArray& AXml);
// A new document holding an empty "access" element.
std::unique_ptr<TXMLAccessType> Newaccess();

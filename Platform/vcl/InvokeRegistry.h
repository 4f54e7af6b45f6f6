#pragma once

#include "vcl/Exceptions.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>

#include <type_traits>
#include <QString>
#include <QStringList>

class QXmlStreamWriter;

// The XML Schema namespace, home of the built-in types (string arrays among them).
inline const QString XMLSchemaNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");

// A data class of a SOAP binding. Its fields are Q_PROPERTYs written as XML elements named
// like the property (or its registered external name). Fields listed in the class info
// "Optional" (blank-separated) are written only after their setter gave them a value
// (MarkSpecified); the others are always written. Object and array fields are children of
// their container and freed with it.
class TRemotable : public QObject
{
    Q_OBJECT
public:
    explicit TRemotable(QObject* AParent = nullptr) : QObject(AParent) {}

    bool IsSpecified(const char* AField) const { return m_specified.contains(QByteArray(AField)); }
    bool IsOptional(const char* AField) const;
    // The object as the element AElementName with one child element per written field.
    void WriteXml(QXmlStreamWriter& AWriter, const QString& AElementName) const;

protected:
    void MarkSpecified(const char* AField) { m_specified.insert(QByteArray(AField)); }
    // Takes AObject as a child, freeing the one it replaces.
    template <class T>
    void Own(T*& AField, T* AObject)
    {
        if (AField != AObject)
            delete AField;
        AField = AObject;
        if (AObject)
            AObject->setParent(this);
    }
    template <class T>
    void OwnAll(QList<T*>& AField, const QList<T*>& AItems)
    {
        for (T* old : AField)
            if (!AItems.contains(old))
                delete old;
        AField = AItems;
        for (T* item : AItems)
            item->setParent(this);
    }
    // A field's new value: a value is copied, an object or a list of objects is owned.
    template <class T>
    void Store(T& AField, const T& AValue)
    {
        AField = AValue;
    }
    template <class T>
    void Store(T*& AField, T* AObject)
    {
        Own(AField, AObject);
    }
    template <class T>
    void Store(QList<T*>& AField, const QList<T*>& AItems)
    {
        OwnAll(AField, AItems);
    }

private:
    QSet<QByteArray> m_specified;
};

// One field of a data class: its property (in the order the fields are written), getter,
// setter and member. The setter marks the field given, which writes an "Optional" one.
#define QV_REMOTABLE_FIELD(Type, Name, Setter)            \
    Q_PROPERTY(Type Name READ Name WRITE Setter)          \
public:                                                   \
    Type Name() const                                     \
    {                                                     \
        return m_##Name;                                  \
    }                                                     \
    void Setter(const std::type_identity_t<Type>& AValue) \
    {                                                     \
        Store(m_##Name, AValue);                          \
        MarkSpecified(#Name);                             \
    }                                                     \
                                                          \
private:                                                  \
    Type m_##Name{};

// A fault a SOAP service raises, as a remotable class.
VCL_DECLARE_EXCEPTION(ERemotableException, Exception)

enum class TSOAPStyle { RPC, Document };

// An invokable interface as the SOAP run time knows it.
struct TInvokableInterface
{
    QString Name;
    QString Namespace;
    QString Encoding;
    TSOAPStyle Style = TSOAPStyle::RPC;
    QString SOAPAction;
    QStringList Operations; // in declaration order
};

// A data class, array type or fault as the SOAP run time knows it.
struct TRemotableClass
{
    QString ClassName;
    QString Namespace;
    QString XMLTypeName;
    QString ExternalName;                      // the name on the wire when it differs
    QHash<QString, QString> ExternalPropNames; // field -> element name
    bool InlineArray = false;                  // elements repeat inside the parent, unwrapped
};

// The registries of the SOAP run time: interfaces by name, classes by class name. A class
// is known by its class name alone, so two bindings' classes of one name must differ in
// their C++ name (a namespace) and register under their own key.
class TInvokableRegistry
{
public:
    // Raises Exception "Interface %s already registered".
    void RegisterInterface(const TInvokableInterface& AInterface);
    const TInvokableInterface* FindInterface(const QString& AName) const;
    void UnregisterInterface(const QString& AName);

    // AKey names the class uniquely (for example "UserWebService.userDTO"). Raises
    // Exception "Remotable class %s already registered".
    void RegisterXSClass(const QString& AKey, const QString& ANamespace, const QString& AXMLTypeName,
                         const QString& AExternalName = QString());
    void RegisterExternalPropName(const QString& AKey, const QString& AField, const QString& AExternal);
    void RegisterSerializeOptions(const QString& AKey, bool AInlineArray);
    const TRemotableClass* FindClass(const QString& AKey) const;
    void UnregisterClass(const QString& AKey);
    // The element name of a field of the class registered under AKey: its external name or itself.
    QString ElementName(const QString& AKey, const QString& AField) const;

private:
    mutable QMutex m_mutex;
    QHash<QString, TInvokableInterface> m_interfaces;
    QHash<QString, TRemotableClass> m_classes;
};

TInvokableRegistry& InvRegistry();

/*
 * Turns objects whose fields are Qt properties into nested XML elements, with one shared registry
 * supplying the names. WriteXml walks an object's properties through its meta-object, asks the
 * registry for the element name under the key of the class that declares the field, and recurses
 * into objects held in fields or lists. Registration has to come before writing: without an entry
 * the property and class names themselves go out. The registry's methods hold its mutex for their
 * own hash access and release it on return, so no lock is held while XML is written.
 */
#include "vcl/InvokeRegistry.h"

#include <QDateTime>
#include <QMetaProperty>
#include <QSequentialIterable>
#include <QXmlStreamWriter>

namespace {

// The registry key of a remotable object: its class info "SOAPKey", else its class name.
QString KeyOf(const QMetaObject* AMeta)
{
    // The search covers the base classes too, so a class without a "SOAPKey" of its own answers to
    // the key of its nearest base that has one.
    const int i = AMeta->indexOfClassInfo("SOAPKey");
    return i >= 0 ? QString::fromLatin1(AMeta->classInfo(i).value()) : QString::fromLatin1(AMeta->className());
}

void WriteValue(QXmlStreamWriter& AWriter, const QString& AName, const QVariant& AValue);

void WriteItem(QXmlStreamWriter& AWriter, const QString& AName, const QVariant& AValue)
{
    if (auto* object = qobject_cast<TRemotable*>(AValue.value<QObject*>()))
        object->WriteXml(AWriter, AName);
    else
        WriteValue(AWriter, AName, AValue);
}

void WriteValue(QXmlStreamWriter& AWriter, const QString& AName, const QVariant& AValue)
{
    switch (AValue.metaType().id()) {
    case QMetaType::Bool:
        AWriter.writeTextElement(AName, AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return;
    case QMetaType::QDateTime: AWriter.writeTextElement(AName, AValue.toDateTime().toString(Qt::ISODateWithMs)); return;
    default: AWriter.writeTextElement(AName, AValue.toString());
    }
}

} // namespace

bool TRemotable::IsOptional(const char* AField) const
{
    // A class info entry belongs to the class that declares it, so the whole chain is walked and a
    // derived class adds to its bases' lists. Splitting at blanks compares whole names: "Name"
    // does not match an entry "FirstName".
    for (const QMetaObject* m = metaObject(); m; m = m->superClass())
        for (int i = m->classInfoOffset(); i < m->classInfoCount(); ++i)
            if (qstrcmp(m->classInfo(i).name(), "Optional") == 0
                && QByteArray(m->classInfo(i).value()).split(' ').contains(QByteArray(AField)))
                return true;
    return false;
}

void TRemotable::WriteXml(QXmlStreamWriter& AWriter, const QString& AElementName) const
{
    const QMetaObject* meta = metaObject();
    AWriter.writeStartElement(AElementName);
    // Fields of the base classes first, as they were declared.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (IsOptional(p.name()) && !IsSpecified(p.name()))
            continue;
        // External names are registered by the class that declares the field.
        const QMetaObject* declaring = meta;
        // Property indexes run on from base to derived class, so the declaring class is the first
        // one upwards whose offset is not above i.
        while (i < declaring->propertyOffset())
            declaring = declaring->superClass();
        const QString element = InvRegistry().ElementName(KeyOf(declaring), QString::fromLatin1(p.name()));
        const QVariant value = p.read(this);
        // String lists are taken before the general sequence branch, which keeps just the items
        // that are TRemotable objects and would drop the strings.
        if (value.metaType().id() == QMetaType::QStringList) {
            AWriter.writeStartElement(element);
            for (const QString& s : value.toStringList())
                AWriter.writeTextElement(QStringLiteral("string"), s);
            AWriter.writeEndElement();
        } else if (value.metaType().flags() & QMetaType::PointerToQObject) {
            // A null object leaves no element at all, whereas an empty list still writes its
            // wrapping element.
            if (auto* object = qobject_cast<TRemotable*>(value.value<QObject*>()))
                object->WriteXml(AWriter, element);
        } else if (value.canConvert<QSequentialIterable>() && value.metaType().id() != QMetaType::QString
                   && value.metaType().id() != QMetaType::QByteArray) {
            // Arrays of objects: a wrapping element, its items named after their class.
            AWriter.writeStartElement(element);
            for (const QVariant& item : value.value<QSequentialIterable>()) {
                auto* object = qobject_cast<TRemotable*>(item.value<QObject*>());
                if (object)
                    WriteItem(AWriter,
                              InvRegistry().FindClass(KeyOf(object->metaObject()))
                                  ? InvRegistry().FindClass(KeyOf(object->metaObject()))->XMLTypeName
                                  : QString::fromLatin1(object->metaObject()->className()),
                              item);
            }
            AWriter.writeEndElement();
        } else {
            WriteValue(AWriter, element, value);
        }
    }
    AWriter.writeEndElement();
}

void TInvokableRegistry::RegisterInterface(const TInvokableInterface& AInterface)
{
    QMutexLocker lock(&m_mutex);
    if (m_interfaces.contains(AInterface.Name))
        throw Exception(QStringLiteral("Interface %1 already registered").arg(AInterface.Name));
    m_interfaces.insert(AInterface.Name, AInterface);
}

const TInvokableInterface* TInvokableRegistry::FindInterface(const QString& AName) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_interfaces.constFind(AName);
    // The pointer leads into the hash itself and the lock ends here, so callers may use it only
    // while no registration changes the hash.
    return it == m_interfaces.constEnd() ? nullptr : &*it;
}

void TInvokableRegistry::UnregisterInterface(const QString& AName)
{
    QMutexLocker lock(&m_mutex);
    m_interfaces.remove(AName);
}

void TInvokableRegistry::RegisterXSClass(const QString& AKey, const QString& ANamespace, const QString& AXMLTypeName,
                                         const QString& AExternalName)
{
    QMutexLocker lock(&m_mutex);
    if (m_classes.contains(AKey))
        throw Exception(QStringLiteral("Remotable class %1 already registered").arg(AKey));
    TRemotableClass c;
    c.ClassName = AKey;
    c.Namespace = ANamespace;
    c.XMLTypeName = AXMLTypeName;
    c.ExternalName = AExternalName;
    m_classes.insert(AKey, c);
}

void TInvokableRegistry::RegisterExternalPropName(const QString& AKey, const QString& AField, const QString& AExternal)
{
    QMutexLocker lock(&m_mutex);
    // Call RegisterXSClass for the key first: the index operator creates a blank entry for an
    // unknown key, and a later RegisterXSClass would then raise "already registered".
    m_classes[AKey].ExternalPropNames.insert(AField, AExternal);
}

void TInvokableRegistry::RegisterSerializeOptions(const QString& AKey, bool AInlineArray)
{
    QMutexLocker lock(&m_mutex);
    m_classes[AKey].InlineArray = AInlineArray;
}

const TRemotableClass* TInvokableRegistry::FindClass(const QString& AKey) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_classes.constFind(AKey);
    return it == m_classes.constEnd() ? nullptr : &*it;
}

void TInvokableRegistry::UnregisterClass(const QString& AKey)
{
    QMutexLocker lock(&m_mutex);
    m_classes.remove(AKey);
}

QString TInvokableRegistry::ElementName(const QString& AKey, const QString& AField) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_classes.constFind(AKey);
    // Falls back twice to the field's own name: for an unknown key and for a field without an
    // external name.
    return it == m_classes.constEnd() ? AField : it->ExternalPropNames.value(AField, AField);
}

TInvokableRegistry& InvRegistry()
{
    // Built at the first call, so code that registers during static initialisation finds it ready.
    static TInvokableRegistry registry;
    return registry;
}

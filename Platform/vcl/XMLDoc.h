#pragma once

#include "vcl/Exceptions.h"

#include <QDomElement>
#include <QHash>
#include <QString>

#include <functional>
#include <utility>
#include <vector>
#include <memory>

// An element of an XML document with typed access to its attributes and child elements.
// A child read by name is the first element of that tag, made when there is none; it comes
// back bound as the class registered for its tag. An absent attribute reads as empty text.
class TXMLNode
{
public:
    explicit TXMLNode(const QDomElement& AElement) : m_element(AElement) {}
    virtual ~TXMLNode();
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    QDomElement DOMElement() const { return m_element; }
    QString NodeName() const { return m_element.tagName(); }

    QString AttributeText(const QString& AName) const { return m_element.attribute(AName); }
    // EConvertError "'%s' is not a valid integer value" for anything but a whole number.
    int AttributeInteger(const QString& AName) const;
    void SetAttribute(const QString& AName, const QString& AValue) { m_element.setAttribute(AName, AValue); }
    void SetAttribute(const QString& AName, int AValue) { m_element.setAttribute(AName, AValue); }
    QString Text() const { return m_element.text(); }
    void SetText(const QString& AValue);

    // The child of that tag, bound as T (which its registration must make).
    template <class T>
    T* ChildNode(const QString& ATag)
    {
        return dynamic_cast<T*>(ChildNodeOf(ATag));
    }
    TXMLNode* ChildNodeOf(const QString& ATag);

    // The text of the child of that tag (made when absent). Numbers and booleans of an empty
    // child are null, and reading null fails: EConvertError, never a default.
    QString ChildText(const QString& ATag) { return ChildNodeOf(ATag)->Text(); }
    void SetChildText(const QString& ATag, const QString& AValue) { ChildNodeOf(ATag)->SetText(AValue); }
    int ChildInteger(const QString& ATag);
    void SetChildInteger(const QString& ATag, int AValue);
    // In the program's number format.
    double ChildFloat(const QString& ATag);
    void SetChildFloat(const QString& ATag, double AValue);
    // The words "true" and "false".
    bool ChildBoolean(const QString& ATag);
    void SetChildBoolean(const QString& ATag, bool AValue);

    using TNodeFactory = std::function<TXMLNode*(const QDomElement&)>;
    template <class T>
    static TNodeFactory NodeClass()
    {
        return [](const QDomElement& e) -> TXMLNode* { return new T(e); };
    }

protected:
    void RegisterChildNode(const QString& ATag, TNodeFactory AClass) { m_childClasses.insert(ATag, std::move(AClass)); }
    TXMLNode* Bind(const QDomElement& AElement);
    void Forget(const QDomElement& AElement);

private:
    QDomElement m_element;
    QHash<QString, TNodeFactory> m_childClasses;
    std::vector<std::pair<QDomElement, std::unique_ptr<TXMLNode>>> m_bound;
};

// An element whose children of one item tag form a list.
class TXMLNodeCollection : public TXMLNode
{
public:
    TXMLNodeCollection(const QDomElement& AElement, const QString& AItemTag) : TXMLNode(AElement), m_itemTag(AItemTag)
    {}

    int Count() const;
    // EListError "List index out of bounds (%d)" outside 0..Count-1.
    TXMLNode* ItemAt(int AIndex);
    TXMLNode* AddItem();
    TXMLNode* InsertItem(int AIndex);
    void Clear();
    void Delete(int AIndex);
    // The former index of the item, -1 when it is not one of this list.
    int Remove(TXMLNode* AItem);

private:
    QList<QDomElement> Items() const;
    QString m_itemTag;
};

#pragma once

#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// A typed view of one element of an insurance scheme message. A child is found by name and,
// when absent, made at the end of its parent on first access, so a message lists its
// elements in the order its builder touched them. Reading an empty or malformed number,
// boolean or date raises EConvertError.
class TVISXMLNode
{
public:
    TVISXMLNode() = default;
    explicit TVISXMLNode(const QDomElement& AElement) : m_element(AElement) {}

    QDomElement Element() const { return m_element; }
    // The element's markup alone: no declaration, no indentation.
    QString XML() const;

    // The message's value forms.
    static QString IntegerText(qint64 AValue) { return QString::number(AValue); }
    static QString MoneyText(Currency AValue) { return AValue.ToString(); }
    static QString BooleanText(bool AValue) { return AValue ? QStringLiteral("true") : QStringLiteral("false"); }
    static QString DateTimeText(TDateTime AValue);
    static int ToInteger(const QString& AText);
    // A decimal number with a point, rounded to four places.
    static Currency ToMoney(const QString& AText);
    static bool ToBoolean(const QString& AText);
    // Fixed positions after trimming: year 1-4, month 6-7, day 9-10; beyond 10 characters
    // hour 12-13 and minute 15-16, from 19 characters second 18-19; the separators are not
    // checked and a missing part is 0.
    static TDateTime ToDateTime(const QString& AText);

protected:
    QDomElement Child(const QString& AName) const;
    QString Text(const QString& AName) const;
    void SetText(const QString& AName, const QString& AValue) const;
    int Integer(const QString& AName) const { return ToInteger(Text(AName)); }
    void SetInteger(const QString& AName, qint64 AValue) const { SetText(AName, IntegerText(AValue)); }
    Currency Money(const QString& AName) const { return ToMoney(Text(AName)); }
    void SetMoney(const QString& AName, Currency AValue) const { SetText(AName, MoneyText(AValue)); }
    bool Boolean(const QString& AName) const { return ToBoolean(Text(AName)); }
    void SetBoolean(const QString& AName, bool AValue) const { SetText(AName, BooleanText(AValue)); }
    TDateTime DateTime(const QString& AName) const { return ToDateTime(Text(AName)); }
    void SetDateTime(const QString& AName, TDateTime AValue) const { SetText(AName, DateTimeText(AValue)); }

    QDomElement m_element;
};

// The root of a message: owns its document.
class TVISXMLDocumentNode : public TVISXMLNode
{
public:
    // A new document whose root element is named ARoot.
    explicit TVISXMLDocumentNode(const QString& ARoot);
    // The root of a parsed document.
    explicit TVISXMLDocumentNode(const QDomDocument& ADocument);

    QDomDocument Document() const { return m_document; }
    // The text as a document; EConvertError when it is no XML.
    static QDomDocument Parse(const QString& AText);

private:
    QDomDocument m_document;
};

// The repeated children of one name under a parent element.
template <class TItem>
class TVISXMLCollection : public TVISXMLNode
{
public:
    TVISXMLCollection(const QDomElement& AElement, const QString& AItemName)
        : TVISXMLNode(AElement), m_itemName(AItemName)
    {}

    int Count() const
    {
        int n = 0;
        for (QDomElement e = m_element.firstChildElement(m_itemName); !e.isNull(); e = e.nextSiblingElement(m_itemName))
            ++n;
        return n;
    }
    TItem Item(int AIndex) const
    {
        QDomElement e = m_element.firstChildElement(m_itemName);
        for (int i = 0; i < AIndex && !e.isNull(); ++i)
            e = e.nextSiblingElement(m_itemName);
        return TItem(e);
    }
    TItem Add() const
    {
        QDomElement parent = m_element;
        QDomElement e = parent.ownerDocument().createElement(m_itemName);
        parent.appendChild(e);
        return TItem(e);
    }
    TItem Insert(int AIndex) const
    {
        QDomElement parent = m_element;
        QDomElement e = parent.ownerDocument().createElement(m_itemName);
        const QDomElement before = Item(AIndex).Element();
        if (before.isNull())
            parent.appendChild(e);
        else
            parent.insertBefore(e, before);
        return TItem(e);
    }
    void Delete(int AIndex) const { Remove(Item(AIndex)); }
    void Remove(const TItem& AItem) const
    {
        QDomElement parent = m_element;
        if (!AItem.Element().isNull() && AItem.Element().parentNode() == parent)
            parent.removeChild(AItem.Element());
    }
    void Clear() const
    {
        while (Count() > 0)
            Delete(0);
    }

private:
    QString m_itemName;
};

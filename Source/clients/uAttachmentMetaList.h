#pragma once

#include <QList>
#include <QString>

// One name/type/value triple of an attachment's metadata.
class TXMLAttachmentMeta
{
public:
    QString GetName() const { return m_name; }
    void SetName(const QString& AValue) { m_name = AValue; }
    QString GetType() const { return m_type; }
    void SetType(const QString& AValue) { m_type = AValue; }
    QString GetValue() const { return m_value; }
    void SetValue(const QString& AValue) { m_value = AValue; }

private:
    QString m_name;
    QString m_type;
    QString m_value;
};

// The "AttachmentMetaList" document an attachment row carries in FILE_ATTACHMENT_META: a
// collection of "AttachmentMeta" elements, each with "Name", "Type" and "Value".
class TXMLAttachmentMetaList
{
public:
    TXMLAttachmentMeta& Add();
    TXMLAttachmentMeta& Insert(int AIndex);
    TXMLAttachmentMeta& Item(int AIndex) { return m_items[AIndex]; }
    int Count() const { return int(m_items.size()); }

    // The XML of the list element.
    QString XML() const;
    // Exception "Invalid attachment metadata: ..." for a text that is not such a document.
    static TXMLAttachmentMetaList Parse(const QString& AXml);
    // One item per "name=value" line, the type left empty; an empty list gives the empty text.
    static QString FromPairs(const QStringList& APairs);

private:
    QList<TXMLAttachmentMeta> m_items;
};

#pragma once

#include "vcl/XMLDoc.h"

#include <QDomDocument>
#include <QString>

#include <memory>

VCL_DECLARE_EXCEPTION(EXMLDocError, Exception)

// Typed nodes over a posting configuration document. A getter finds its element among the
// children of its own node; a missing element is made empty at the end of them and read so.
// Has tests presence without making anything. Values convert as follows:
// - text as it stands;
// - integer: decimal digits with an optional leading minus, else EConvertError
//   "'<text>' is not a valid integer value";
// - boolean: "true"/"false" in any case or a decimal number (zero false), else EConvertError
//   "'<text>' is not a valid boolean value"; written "true"/"false";
// - flag: true exactly for "true" in any case.
class TXMLPostingNode : public TXMLNode
{
public:
    using TXMLNode::TXMLNode;

    bool Has(const QString& ATag) const;
    QString ChildText(const QString& ATag);
    void SetChildText(const QString& ATag, const QString& AValue);
    int ChildInteger(const QString& ATag);
    void SetChildInteger(const QString& ATag, int AValue);
    bool ChildBoolean(const QString& ATag);
    void SetChildBoolean(const QString& ATag, bool AValue);
    bool ChildFlag(const QString& ATag);
    // The element itself, for its attributes.
    QDomElement ChildElement(const QString& ATag);

    static int ToInteger(const QString& AText);
    static bool ToBoolean(const QString& AText);
};

class TXMLFtpsettings : public TXMLPostingNode
{
public:
    using TXMLPostingNode::TXMLPostingNode;
};

class TXMLTemplateexportsettings : public TXMLPostingNode
{
public:
    explicit TXMLTemplateexportsettings(const QDomElement& AElement);
    TXMLFtpsettings* GetInvoiceftpsettings();
};

class TXMLSageexportsettings : public TXMLPostingNode
{
public:
    using TXMLPostingNode::TXMLPostingNode;
};

class TXMLMnqexportsettings : public TXMLPostingNode
{
public:
    using TXMLPostingNode::TXMLPostingNode;
};

class TXMLSqltemplateexportsettings : public TXMLPostingNode
{
public:
    using TXMLPostingNode::TXMLPostingNode;
};

// The root "postingconfiguration"; it owns its document, and its section nodes live as long as
// it does.
class TXMLPostingconfiguration : public TXMLPostingNode
{
public:
    explicit TXMLPostingconfiguration(const QDomDocument& ADocument);

    QDomDocument Document() const { return m_document; }
    TXMLTemplateexportsettings* GetTemplateexportpostingconfiguration();
    TXMLSageexportsettings* GetSagepostingconfiguration();
    TXMLMnqexportsettings* GetMnqpostingconfiguration();
    TXMLSqltemplateexportsettings* GetSqltemplateexportpostingconfiguration();
    // Whether the section exists and holds at least one child node (the target test).
    bool SectionHasContent(const QString& ATag) const;

private:
    QDomDocument m_document;
};

using IXMLPostingconfiguration = std::shared_ptr<TXMLPostingconfiguration>;

// Parses the file. EXMLDocError "<cause>" for a file that cannot be read or parsed, or whose
// root is not "postingconfiguration".
IXMLPostingconfiguration Loadpostingconfiguration(const QString& AFileName);
// An empty document of XML version 1.0 holding the root element alone.
IXMLPostingconfiguration Newpostingconfiguration();
// The root element and everything below it, two blanks per level, lines ended by CR LF
// (the last too), UTF-8 without a byte-order mark or declaration.
QByteArray WrittenPostingconfiguration(const TXMLPostingconfiguration& ARoot);

namespace PostingConfigurationTags {
inline const QString Root = QStringLiteral("postingconfiguration");
inline const QString Template = QStringLiteral("templateexportpostingconfiguration");
inline const QString Sage = QStringLiteral("sagepostingconfiguration");
inline const QString Mnq = QStringLiteral("mnqpostingconfiguration");
inline const QString SqlTemplate = QStringLiteral("sqltemplateexportpostingconfiguration");
inline const QString InvoiceFtp = QStringLiteral("invoiceftpsettings");
} // namespace PostingConfigurationTags

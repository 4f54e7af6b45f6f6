/*
 * Reads, changes and writes the posting configuration as an XML document. Loading or creating one
 * gives a shared root node, whose getters return the section nodes by tag; the constructors
 * register which class stands for which tag. The nodes work on the document's own elements through
 * helpers that turn text into numbers and booleans and back. Writing walks the elements from the
 * root with its own layout rather than that of the XML library.
 */
#include "AccountingInterface/uXMLPostingConfiguration.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Takes digits with at most a minus before them. toInt alone would be more lenient and accept
// texts such as "+5" or " 5".
bool IsDecimalInteger(const QString& AText)
{
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+$"));
    return decimal.match(AText).hasMatch();
}

// Each character is replaced once in a single pass, so the "&" of a new entity is not escaped
// again: a<b becomes a&lt;b. Quotes need escaping only in an attribute, where they would end the
// value.
QString Escaped(const QString& AText, bool AInAttribute)
{
    QString out;
    out.reserve(AText.size());
    for (const QChar c : AText) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += AInAttribute ? QStringLiteral("&quot;") : QStringLiteral("\""); break;
        default: out += c;
        }
    }
    return out;
}

// One element per line, two blanks per level, CR LF after each line; an element holding only
// text keeps it on its line, one holding nothing is written empty.
void WriteElement(QString& AOut, const QDomElement& AElement, int ADepth)
{
    const QString indent(2 * ADepth, u' ');
    AOut += indent + u'<' + AElement.tagName();
    const QDomNamedNodeMap attributes = AElement.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        AOut += u' ' + attribute.name() + QStringLiteral("=\"") + Escaped(attribute.value(), true) + u'"';
    }
    bool hasElements = false;
    QString text;
    // All children are looked at before anything more is written, since the form of the tag
    // depends on them. Text is used only when there are no child elements; comments are passed
    // over.
    for (QDomNode child = AElement.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement())
            hasElements = true;
        else if (child.isText() || child.isCDATASection())
            text += child.nodeValue();
    }
    if (!hasElements) {
        AOut += text.isEmpty()
                    ? QStringLiteral("/>\r\n")
                    : u'>' + Escaped(text, false) + QStringLiteral("</") + AElement.tagName() + QStringLiteral(">\r\n");
        return;
    }
    AOut += QStringLiteral(">\r\n");
    // The recursion goes one level deeper for each child: at depth 1 a line starts with two
    // blanks, at depth 2 with four.
    for (QDomElement child = AElement.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        WriteElement(AOut, child, ADepth + 1);
    AOut += indent + QStringLiteral("</") + AElement.tagName() + QStringLiteral(">\r\n");
}

} // namespace

// Looks at direct children only; an element that is there but empty counts as present.
bool TXMLPostingNode::Has(const QString& ATag) const
{
    return !DOMElement().firstChildElement(ATag).isNull();
}

QDomElement TXMLPostingNode::ChildElement(const QString& ATag)
{
    return ChildNodeOf(ATag)->DOMElement();
}

QString TXMLPostingNode::ChildText(const QString& ATag)
{
    return ChildNodeOf(ATag)->Text();
}

void TXMLPostingNode::SetChildText(const QString& ATag, const QString& AValue)
{
    TXMLNode* child = ChildNodeOf(ATag);
    if (!AValue.isEmpty()) {
        child->SetText(AValue);
        return;
    }
    // An empty value is an element without content, written as an empty element.
    QDomElement element = child->DOMElement();
    // A QDomElement is a handle to the shared node, so removing children through this copy changes
    // the document itself.
    while (!element.firstChild().isNull())
        element.removeChild(element.firstChild());
}

// ok stays false both for a text that is no decimal number and for one that does not fit:
// "2147483648" passes the pattern, but toInt refuses it. An empty text raises as well.
int TXMLPostingNode::ToInteger(const QString& AText)
{
    bool ok = false;
    const int value = IsDecimalInteger(AText) ? AText.toInt(&ok, 10) : 0;
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(AText));
    return value;
}

bool TXMLPostingNode::ToBoolean(const QString& AText)
{
    if (AText.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (AText.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // A number is judged by its digits and never converted, so its length does not matter: "-1"
    // and "10" are true, "0" and "-00" are false.
    if (IsDecimalInteger(AText))
        return AText.contains(QRegularExpression(QStringLiteral("[1-9]")));
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(AText));
}

int TXMLPostingNode::ChildInteger(const QString& ATag)
{
    return ToInteger(ChildText(ATag));
}

void TXMLPostingNode::SetChildInteger(const QString& ATag, int AValue)
{
    SetChildText(ATag, QString::number(AValue));
}

bool TXMLPostingNode::ChildBoolean(const QString& ATag)
{
    return ToBoolean(ChildText(ATag));
}

void TXMLPostingNode::SetChildBoolean(const QString& ATag, bool AValue)
{
    SetChildText(ATag, AValue ? QStringLiteral("true") : QStringLiteral("false"));
}

// More lenient than ChildBoolean: any text but "true", in whatever case, is false. So "1" is false
// here but true there, and an empty text gives false where ChildBoolean raises.
bool TXMLPostingNode::ChildFlag(const QString& ATag)
{
    return ChildText(ATag).toLower() == QLatin1String("true");
}

TXMLTemplateexportsettings::TXMLTemplateexportsettings(const QDomElement& AElement) : TXMLPostingNode(AElement)
{
    // The class registered for a tag must be the one its getter asks ChildNode for; change both
    // together.
    RegisterChildNode(PostingConfigurationTags::InvoiceFtp, NodeClass<TXMLFtpsettings>());
}

TXMLFtpsettings* TXMLTemplateexportsettings::GetInvoiceftpsettings()
{
    return ChildNode<TXMLFtpsettings>(PostingConfigurationTags::InvoiceFtp);
}

// The node wraps the root element, so the document must already have one; m_document keeps a
// handle on the whole document beside it.
TXMLPostingconfiguration::TXMLPostingconfiguration(const QDomDocument& ADocument)
    : TXMLPostingNode(ADocument.documentElement()), m_document(ADocument)
{
    using namespace PostingConfigurationTags;
    // Each of these four pairs has a getter below that asks for the same tag and class.
    RegisterChildNode(Template, NodeClass<TXMLTemplateexportsettings>());
    RegisterChildNode(Sage, NodeClass<TXMLSageexportsettings>());
    RegisterChildNode(Mnq, NodeClass<TXMLMnqexportsettings>());
    RegisterChildNode(SqlTemplate, NodeClass<TXMLSqltemplateexportsettings>());
}

TXMLTemplateexportsettings* TXMLPostingconfiguration::GetTemplateexportpostingconfiguration()
{
    return ChildNode<TXMLTemplateexportsettings>(PostingConfigurationTags::Template);
}

TXMLSageexportsettings* TXMLPostingconfiguration::GetSagepostingconfiguration()
{
    return ChildNode<TXMLSageexportsettings>(PostingConfigurationTags::Sage);
}

TXMLMnqexportsettings* TXMLPostingconfiguration::GetMnqpostingconfiguration()
{
    return ChildNode<TXMLMnqexportsettings>(PostingConfigurationTags::Mnq);
}

TXMLSqltemplateexportsettings* TXMLPostingconfiguration::GetSqltemplateexportpostingconfiguration()
{
    return ChildNode<TXMLSqltemplateexportsettings>(PostingConfigurationTags::SqlTemplate);
}

// A missing section and an empty one both give false. Attributes are not child nodes, so a section
// holding nothing else is false too.
bool TXMLPostingconfiguration::SectionHasContent(const QString& ATag) const
{
    const QDomElement section = DOMElement().firstChildElement(ATag);
    return !section.isNull() && section.hasChildNodes();
}

// Opening, parsing and the root's name are checked in turn, and each failure raises EXMLDocError.
// The parsed document no longer needs the file, which closes on return.
IXMLPostingconfiguration Loadpostingconfiguration(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EXMLDocError(file.errorString());
    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    if (!document.setContent(&file, &error, &line, &column))
        throw EXMLDocError(QStringLiteral("%1 (line %2, column %3)").arg(error).arg(line).arg(column));
    if (document.documentElement().tagName() != PostingConfigurationTags::Root)
        throw EXMLDocError(QStringLiteral("The root element is not \"%1\"").arg(PostingConfigurationTags::Root));
    return std::make_shared<TXMLPostingconfiguration>(document);
}

IXMLPostingconfiguration Newpostingconfiguration()
{
    QDomDocument document;
    document.appendChild(
        document.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    // The root must be appended before the node is made, because the constructor takes the
    // document's root element.
    document.appendChild(document.createElement(PostingConfigurationTags::Root));
    return std::make_shared<TXMLPostingconfiguration>(document);
}

QByteArray WrittenPostingconfiguration(const TXMLPostingconfiguration& ARoot)
{
    QString text;
    // Starts at the root element, so the processing instruction is not in the result. XML without
    // a declaration is read as UTF-8, which is the encoding returned here.
    WriteElement(text, ARoot.DOMElement(), 0);
    return text.toUtf8();
}

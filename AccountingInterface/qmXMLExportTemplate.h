/*
 * Gives typed access to an export template by chaining small views from the root down to sections,
 * fields and dependent branches. A view searches the children of its one DOM element when an
 * accessor is called, so a bad value surfaces at the read and not at load time. A missing parent
 * yields further missing views, which lets callers chain without checks as long as they read text.
 * Numbers and required booleans raise instead, so optional parts need Exists(), Has() or an
 * accessor with a default.
 */
#pragma once

#include "vcl/Exceptions.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// Covers failures to open, parse or recognise a template; a bad number or boolean in a loaded one
// raises EConvertError instead.
VCL_DECLARE_EXCEPTION(EXMLExportTemplateError, Exception)

// Read-only views of an export template document. Elements are found by their exact
// (case-sensitive) tag among the children of their parent; a missing element reads as empty
// text and as a view with no children. Integers and booleans have no default: an empty or
// missing value raises EConvertError when read. Booleans are "true"/"false" in any case, or a
// number (zero false).
class TXMLExportElement
{
public:
    TXMLExportElement() = default;
    explicit TXMLExportElement(const QDomElement& AElement) : m_element(AElement) {}

    bool Exists() const { return !m_element.isNull(); }
    // Presence only: an empty element counts as there, so OptionalBoolean on one still converts
    // empty text and raises.
    bool Has(const QString& ATag) const { return !Child(ATag).isNull(); }
    int ChildElementCount() const;
    QString ChildText(const QString& ATag) const;
    int ChildInteger(const QString& ATag) const;
    bool ChildBoolean(const QString& ATag) const;
    // An optional boolean: false when the element is absent.
    bool OptionalBoolean(const QString& ATag) const { return Has(ATag) && ChildBoolean(ATag); }

protected:
    QDomElement Child(const QString& ATag) const;
    int CountOf(const QString& ATag) const;
    QDomElement NthChild(const QString& ATag, int AIndex) const;

    // A handle to a node in the shared tree; copying a view copies the handle, not the elements
    // under it.
    QDomElement m_element;
};

// One outcome of a dependent field. Dependentoutputorginalvalue() raises when its element is
// absent, so HasDependentoutputorginalvalue() must be asked first. The tag is matched exactly, so
// its spelling is part of the format.
class IXMLDependentbranch : public TXMLExportElement
{
public:
    using TXMLExportElement::TXMLExportElement;
    QString Dependentvalue() const { return ChildText(QStringLiteral("dependentvalue")); }
    QString Dependentoutputvalue() const { return ChildText(QStringLiteral("dependentoutputvalue")); }
    bool HasDependentoutputorginalvalue() const { return Has(QStringLiteral("dependentoutputorginalvalue")); }
    bool Dependentoutputorginalvalue() const { return ChildBoolean(QStringLiteral("dependentoutputorginalvalue")); }
};

// The dependentvalue read here is the one directly under rangedependent. A branch can hold its
// own, because lookups go one level deep and do not see grandchildren.
class IXMLRangedependent : public TXMLExportElement
{
public:
    using TXMLExportElement::TXMLExportElement;
    QString Dependentvalue() const { return ChildText(QStringLiteral("dependentvalue")); }
    IXMLDependentbranch Greaterthan() const { return IXMLDependentbranch(Child(QStringLiteral("greaterthan"))); }
    IXMLDependentbranch Lessthan() const { return IXMLDependentbranch(Child(QStringLiteral("lessthan"))); }
};

// Takes several equal branches but reads one notequal, the first. Indexes for Equal() run from 0
// to EqualCount() - 1; one past the end raises EListError.
class IXMLFixedvaluedependent : public TXMLExportElement
{
public:
    using TXMLExportElement::TXMLExportElement;
    int EqualCount() const { return CountOf(QStringLiteral("equal")); }
    IXMLDependentbranch Equal(int AIndex) const { return IXMLDependentbranch(NthChild(QStringLiteral("equal"), AIndex)); }
    IXMLDependentbranch Notequal() const { return IXMLDependentbranch(Child(QStringLiteral("notequal"))); }
};

// One field element: "stringfield", "numericfield", "currencyfield", "datefield" or
// "dependentfield"; each kind carries only some of these elements.
class IXMLExportField : public TXMLExportElement
{
public:
    using TXMLExportElement::TXMLExportElement;
    // The tag tells the kinds apart, since one class serves them all; it is empty for the view
    // Field() returns when no kind qualifies.
    QString Kind() const { return m_element.tagName(); }
    QString Name() const { return ChildText(QStringLiteral("name")); }
    QString Datafield() const { return ChildText(QStringLiteral("datafield")); }
    QString Defaultvalue() const { return ChildText(QStringLiteral("defaultvalue")); }
    bool Nillable() const { return ChildBoolean(QStringLiteral("nillable")); }
    // Where a kind lacks this element the read raises EConvertError and does not give zero, so
    // check Kind() or Has() first.
    int Length() const { return ChildInteger(QStringLiteral("length")); }
    int Paddingcharvalue() const { return ChildInteger(QStringLiteral("paddingcharvalue")); }
    bool Trimleft() const { return ChildBoolean(QStringLiteral("trimleft")); }
    bool Quoted() const { return ChildBoolean(QStringLiteral("quoted")); }
    int Decimalplaces() const { return ChildInteger(QStringLiteral("decimalplaces")); }
    bool Leadingsign() const { return ChildBoolean(QStringLiteral("leadingsign")); }
    QString Dateformat() const { return ChildText(QStringLiteral("dateformat")); }
    QString Datasourceclass() const { return ChildText(QStringLiteral("datasourceclass")); }
    bool Onelinedetailfield() const { return OptionalBoolean(QStringLiteral("onelinedetailfield")); }
    IXMLRangedependent Rangedependent() const { return IXMLRangedependent(Child(QStringLiteral("rangedependent"))); }
    IXMLFixedvaluedependent Fixedvaluedependent() const
    {
        return IXMLFixedvaluedependent(Child(QStringLiteral("fixedvaluedependent")));
    }
};

// A wrapper with a slot for each kind of field. Several slots may be present at once; Field()
// decides which one counts, while the named accessors return their slot whatever it holds.
class IXMLTemplatefield : public TXMLExportElement
{
public:
    using TXMLExportElement::TXMLExportElement;
    IXMLExportField Stringfield() const { return IXMLExportField(Child(QStringLiteral("stringfield"))); }
    IXMLExportField Numericfield() const { return IXMLExportField(Child(QStringLiteral("numericfield"))); }
    IXMLExportField Currencyfield() const { return IXMLExportField(Child(QStringLiteral("currencyfield"))); }
    IXMLExportField Datefield() const { return IXMLExportField(Child(QStringLiteral("datefield"))); }
    IXMLExportField Dependentfield() const { return IXMLExportField(Child(QStringLiteral("dependentfield"))); }
    // The first of string, numeric, date, currency, dependent with at least two child
    // elements; a view that does not exist when none qualifies.
    IXMLExportField Field() const;
};

class IXMLSection : public TXMLExportElement
{
public:
    using TXMLExportElement::TXMLExportElement;
    QString Datasourcesql() const { return ChildText(QStringLiteral("datasourcesql")); }
    bool Exportfieldnames() const { return ChildBoolean(QStringLiteral("exportfieldnames")); }
    int TemplatefieldCount() const { return CountOf(QStringLiteral("templatefield")); }
    // Counts from 0 and walks from the first templatefield on each call, so a loop over n fields
    // takes about n * n / 2 steps.
    IXMLTemplatefield Templatefield(int AIndex) const
    {
        return IXMLTemplatefield(NthChild(QStringLiteral("templatefield"), AIndex));
    }
};

// The sections share one type. An absent section has a TemplatefieldCount() of 0, but its
// Exportfieldnames() raises, so test Exists() first.
class IXMLExportfields : public TXMLExportElement
{
public:
    using TXMLExportElement::TXMLExportElement;
    IXMLSection Headerfields() const { return IXMLSection(Child(QStringLiteral("headerfields"))); }
    IXMLSection Detailfields() const { return IXMLSection(Child(QStringLiteral("detailfields"))); }
    IXMLSection Footerfields() const { return IXMLSection(Child(QStringLiteral("footerfields"))); }
};

class IXMLDelimitedproperties : public TXMLExportElement
{
public:
    using TXMLExportElement::TXMLExportElement;
    // Returned as written in the template: nothing here checks that it is a single character.
    QString Delimiterchar() const { return ChildText(QStringLiteral("delimiterchar")); }
    QString Escapechar() const { return ChildText(QStringLiteral("escapechar")); }
};

class IXMLExportproperties : public TXMLExportElement
{
public:
    using TXMLExportElement::TXMLExportElement;
    bool Fixedlength() const { return ChildBoolean(QStringLiteral("fixedlength")); }
    IXMLDelimitedproperties Delimitedproperties() const
    {
        return IXMLDelimitedproperties(Child(QStringLiteral("delimitedproperties")));
    }
};

class IXMLOnelinedetailfieldsoptions : public TXMLExportElement
{
public:
    using TXMLExportElement::TXMLExportElement;
    int Onelinedetailfieldsfixedcount() const { return ChildInteger(QStringLiteral("onelinedetailfieldsfixedcount")); }
    bool Onelinedetailfieldsquoteemptyitems() const
    {
        return ChildBoolean(QStringLiteral("onelinedetailfieldsquoteemptyitems"));
    }
    bool OnelinedetailfieldsrepeatIndividualfields() const
    {
        return ChildBoolean(QStringLiteral("onelinedetailfieldsrepeatIndividualfields"));
    }
};

// The root "exporttemplate"; it keeps its document alive.
class IXMLExporttemplate : public TXMLExportElement
{
public:
    IXMLExporttemplate() = default;
    // The base takes the root element and m_document a second handle to the same tree, as
    // QDomDocument copies are shared and not deep.
    explicit IXMLExporttemplate(const QDomDocument& ADocument)
        : TXMLExportElement(ADocument.documentElement()), m_document(ADocument)
    {
    }

    QString Exportapplicationname() const { return ChildText(QStringLiteral("exportapplicationname")); }
    QString Exportapplicationversion() const { return ChildText(QStringLiteral("exportapplicationversion")); }
    int Templateversion() const { return ChildInteger(QStringLiteral("templateversion")); }
    QString Exportfilename() const { return ChildText(QStringLiteral("exportfilename")); }
    QString Customscriptname() const { return ChildText(QStringLiteral("customscriptname")); }
    bool CreditNotesAreExportedAsNegative() const
    {
        return ChildBoolean(QStringLiteral("CreditNotesAreExportedAsNegative"));
    }
    // Optional, so a template without the element reads false; onelinedetailfields has no such
    // default and raises when absent.
    bool Detaillinesonnewline() const { return OptionalBoolean(QStringLiteral("detaillinesonnewline")); }
    bool Onelinedetailfields() const { return ChildBoolean(QStringLiteral("onelinedetailfields")); }
    IXMLOnelinedetailfieldsoptions Onelinedetailfieldsoptions() const
    {
        return IXMLOnelinedetailfieldsoptions(Child(QStringLiteral("onelinedetailfieldsoptions")));
    }
    IXMLExportproperties Exportproperties() const
    {
        return IXMLExportproperties(Child(QStringLiteral("exportproperties")));
    }
    IXMLExportfields Exportfields() const { return IXMLExportfields(Child(QStringLiteral("exportfields"))); }

private:
    // Views made by the accessors hold just their element, so keep this object for as long as they
    // are in use.
    QDomDocument m_document;
};

// Parses the file; a parse error or a root other than "exporttemplate" raises
// EXMLExportTemplateError.
IXMLExporttemplate Loadexporttemplate(const QString& AFileName);
// The same over a text in memory.
IXMLExporttemplate LoadexporttemplateText(const QString& AText);

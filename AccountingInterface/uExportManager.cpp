/*
 * Writes text export files whose records are described by an XML template. The manager loads
 * templates and supplies the folder and the datasets; a template turns each field into text,
 * merges a record's fields into a line and writes it. Header, details and footer may arrive in
 * separate calls and go to separate work files, which FinishExport joins in the right order, so
 * the output is complete only after that call. One time stamp, set by the first write, ties the
 * file names of an export together. The fixed-length and delimited classes differ in how they pad,
 * quote and separate items.
 */
#include "AccountingInterface/uExportManager.h"

#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "vcl/CodePage1252.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/NumberFormat.h"
#include "vcl/Variants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QObject>

#include <cmath>

namespace {

// Section names are compared exactly, letter case included; Export ignores a name that is none of
// these three.
const QString kHeader = QStringLiteral("Headerfields");
const QString kDetail = QStringLiteral("Detailfields");
const QString kFooter = QStringLiteral("Footerfields");
const QString kCrLf = QStringLiteral("\r\n");

// Drops namespaces, so templates can name the bare class: "A::B::TItem" gives "TItem".
QString ClassNameOf(const QObject* AObject)
{
    QString name = QString::fromLatin1(AObject->metaObject()->className());
    const int colons = name.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

// Compares the object's own class name only, so a source of a derived class is not found under its
// base class name. Null entries are skipped and the first match wins.
QObject* FindDataSource(const QString& AClassName, const TExportDataSources& ADataSources)
{
    for (QObject* source : ADataSources)
        if (source && ClassNameOf(source) == AClassName)
            return source;
    throw EExportException(QLatin1Char('"') + AClassName + QStringLiteral("\" not found"));
}

// Finds inherited properties too, but the name must match in letter case. An unknown name raises
// an exception rather than giving an empty value, so a mistyped template stops the export.
QVariant ReadProperty(QObject* ASource, const QString& AName)
{
    const QByteArray name = AName.toLatin1();
    const int index = ASource->metaObject()->indexOfProperty(name.constData());
    if (index < 0)
        throw EExportException(QStringLiteral("Property \"%1\" not found on %2").arg(AName, ClassNameOf(ASource)));
    const QMetaProperty property = ASource->metaObject()->property(index);
    const QVariant value = property.read(ASource);
    // Enum values are handed on by key name, so templates print and compare the name instead of
    // its number.
    if (property.isEnumType())
        return QString::fromLatin1(property.enumerator().valueToKey(value.toInt()));
    return value;
}

// The value in its natural text form: numbers and dates by the process-wide settings.
QString NaturalText(const QVariant& AValue)
{
    return VarToStr(AValue);
}

// Dates are excluded explicitly, which makes DependentValue compare them as text rather than as
// day numbers.
bool IsNumber(const QVariant& AValue)
{
    return AValue.isValid() && !AValue.isNull() && VarIsNumeric(AValue) && AValue.metaType() != QMetaType::fromType<TDateTime>();
}

Currency ToAmount(const QVariant& AValue)
{
    if (AValue.metaType() == QMetaType::fromType<Currency>())
        return AValue.value<Currency>();
    // Currency counts in ten-thousandths, so 12.34 becomes raw 123400. Rounding is needed because
    // the product of a double can land just below the whole number, and a plain cast would lose a
    // unit.
    return Currency::FromRaw(qint64(std::llround(VarAsDouble(AValue) * 10000.0)));
}

} // namespace

QString ExportDateText(const QString& APicture, TDateTime AValue)
{
    return FormatDateTime(APicture, AValue, FormatSettings());
}

QString ExportNumberText(const QString& APicture, Currency AValue)
{
    return FormatCurr(APicture, AValue, FormatSettings());
}

void CopyExportFile(const QString& AWorkFile, const QString& ATarget)
{
    // QFile::copy refuses to overwrite, so an existing target has to be removed first.
    if (QFile::exists(ATarget) && !QFile::remove(ATarget))
        throw EExportException(QStringLiteral("Unable to replace the export file \"%1\"").arg(ATarget));
    if (!QFile::copy(AWorkFile, ATarget))
        throw EExportException(QStringLiteral("Unable to copy \"%1\" to \"%2\"").arg(AWorkFile, ATarget));
}

// Doubles the quotes inside the text and then wraps it: 5" pipe becomes "5"" pipe".
QString ExportQuoted(const QString& AValue)
{
    QString text = AValue;
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// ---------------------------------------------------------------- TExportManager

TExportManager::TExportManager(TComponent* AOwner) : TComponent(AOwner) {}

TExportManager::~TExportManager() = default;

// CreateFromFile calls this and CreateDataSet for each section that carries SQL, and the section
// then needs OpenDataSet. A manager left with these three bodies can therefore load only templates
// without section SQL.
void TExportManager::SetDataSetSQL(TDataSet*, const QString&)
{
    throw EInvalidOperation(QStringLiteral("Abstract Error"));
}

TDataSet* TExportManager::CreateDataSet()
{
    throw EInvalidOperation(QStringLiteral("Abstract Error"));
}

bool TExportManager::OpenDataSet(TDataSet*)
{
    throw EInvalidOperation(QStringLiteral("Abstract Error"));
}

// The result ends in a slash, so callers append the bare file name directly: "C:/Out" gives
// "C:/Out/". An empty folder raises an exception, which keeps files from landing in the current
// directory.
QString TExportManager::GetExportFolder() const
{
    if (m_exportFolder.isEmpty())
        throw EExportException(QStringLiteral("Export folder not specified."));
    return m_exportFolder.endsWith(QLatin1Char('/')) ? m_exportFolder : m_exportFolder + QLatin1Char('/');
}

// Returns the index to pass to Templates(). If the file cannot be loaded, the exception leaves the
// list as it was.
int TExportManager::AddTemplate(const QString& AFileName)
{
    m_templates.push_back(TExportTemplate::CreateFromFile(this, AFileName));
    return int(m_templates.size()) - 1;
}

// Lends the template; the manager's list goes on owning it.
TExportTemplate* TExportManager::Templates(int AIndex) const
{
    if (AIndex < 0 || AIndex >= int(m_templates.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    return m_templates[AIndex].get();
}

// ---------------------------------------------------------------- TExportTemplate

TExportTemplate::TExportTemplate(TComponent* AOwner) : TComponent(AOwner)
{
    // Templates are made through CreateFromFile, which uses the constructor tagged TMade.
    throw EExportException(QStringLiteral("Export Templates may only be constructed by a Export Template Manager"));
}

// Passes no owner to TComponent, because the unique_ptr in the manager's list already owns the
// template and a second owner would delete it twice.
TExportTemplate::TExportTemplate(TMade, TExportManager* AManager, const QString& AFileName,
                                 const IXMLExporttemplate& ADocument)
    : TComponent(nullptr), m_manager(AManager), m_fileName(AFileName), m_document(ADocument)
{
}

// Closes the files without joining them. That is left to FinishExport, so an export abandoned
// earlier leaves its separate parts on disk.
TExportTemplate::~TExportTemplate()
{
    CloseFiles();
}

// Loads the document, picks the class for its format and prepares a dataset for each section that
// has SQL. The datasets are not opened here; that waits until a section is written.
std::unique_ptr<TExportTemplate> TExportTemplate::CreateFromFile(TExportManager* AManager, const QString& AFileName)
{
    if (!QFileInfo::exists(AFileName))
        throw EExportException(AFileName + QStringLiteral(" export template file not found"));
    IXMLExporttemplate document;
    // Turns whatever the loader raises into one message that names the file.
    try
    {
        document = Loadexporttemplate(AFileName);
    }
    catch (const Exception&)
    {
        throw EExportException(AFileName
                               + QStringLiteral(" export template did not load successfully, file possibly corrupt"));
    }
    std::unique_ptr<TExportTemplate> made;
    const IXMLExportproperties properties = document.Exportproperties();
    // Delimited properties are tested first, so a template that has them is treated as delimited
    // even if it is also marked as fixed length.
    if (properties.Delimitedproperties().ChildElementCount() > 0)
        made = std::make_unique<TDSVExportTemplate>(AManager, AFileName, document);
    else if (properties.Fixedlength())
        made = std::make_unique<TFixedLengthExportTemplate>(AManager, AFileName, document);
    else
        throw EExportException(QStringLiteral("Export template not valid"));

    const IXMLExportfields fields = document.Exportfields();
    // Pairs each section with the address of the template's own member, so the loop below fills
    // the three queries in place.
    const std::pair<IXMLSection, std::unique_ptr<TDataSet>*> sections[] = {
        {fields.Headerfields(), &made->m_headerQuery},
        {fields.Detailfields(), &made->m_detailQuery},
        {fields.Footerfields(), &made->m_footerQuery}};
    for (const auto& [section, query] : sections)
    {
        // A section without SQL keeps a null query, which the later code reads as having no
        // dataset of its own.
        const QString sql = section.Datasourcesql();
        if (sql.isEmpty())
            continue;
        query->reset(AManager->CreateDataSet());
        AManager->SetDataSetSQL(query->get(), sql);
    }
    return made;
}

// Null for an unknown section as well as for one without SQL. The template keeps ownership.
TDataSet* TExportTemplate::SectionQuery(const QString& ASectionName) const
{
    if (ASectionName == kHeader)
        return m_headerQuery.get();
    if (ASectionName == kDetail)
        return m_detailQuery.get();
    if (ASectionName == kFooter)
        return m_footerQuery.get();
    return nullptr;
}

// The flag decides, not the text, so an override that is empty still replaces the template's name.
QString TExportTemplate::ExportFileName() const
{
    return m_hasOverride ? m_exportFileNameOverride : m_document.Exportfilename();
}

bool TExportTemplate::CreditNotesAreNegative() const
{
    if (!m_document.Exists())
        throw EExportException(QStringLiteral("no export template data loaded"));
    return m_document.CreditNotesAreExportedAsNegative();
}

// Puts the stamp in front of the extension: "Sales.csv" becomes "Sales", twelve digits for date
// and time, then ".csv". The stamp has to be set beforehand.
QString TExportTemplate::StampedFileName(const QString& AName) const
{
    const QString stamp = ExportDateText(QStringLiteral("ddmmyyhhmmss"), m_stamp);
    // Only a dot in the last path part starts an extension. In "out.v1/Sales" the last part begins
    // at 7 and the dot is at 3, so the stamp goes to the end of the name.
    const int lastPart = std::max(AName.lastIndexOf(QLatin1Char('/')), AName.lastIndexOf(QLatin1Char('\\'))) + 1;
    const int dot = AName.lastIndexOf(QLatin1Char('.'));
    if (dot < lastPart)
        return AName + stamp;
    const QString extension = AName.mid(dot);
    return AName.left(AName.indexOf(extension)) + stamp + extension;
}

// Keeps the first time of an export, with 0.0 meaning not set. Without this, files opened a second
// apart would get different stamps, and FinishExport would report a name that does not exist.
void TExportTemplate::Stamp()
{
    if (m_stamp == 0.0)
        m_stamp = Now();
}

// Built at first use and then kept, because a one-line detail gathers its items here over several
// Export calls. By then the virtual GetSeparator reaches the derived class, which it would not
// from the base constructor.
TStringsMerge& TExportTemplate::Merger()
{
    if (!m_merge)
    {
        const bool repeat = m_document.Onelinedetailfieldsoptions().OnelinedetailfieldsrepeatIndividualfields();
        m_merge = std::make_unique<TStringsMerge>(repeat, GetSeparator(), m_document.Detaillinesonnewline());
    }
    return *m_merge;
}

// Creates the file on the first call and returns the same one afterwards. The suffix follows the
// whole name, so "Sales.csv" with "-Detail" becomes "Sales", the stamp, then ".csv-Detail".
QFile* TExportTemplate::OpenOutput(std::unique_ptr<QFile>& AFile, const QString& ASuffix)
{
    if (!AFile)
    {
        const QString name = m_manager->GetExportFolder() + StampedFileName(ExportFileName() + ASuffix);
        auto file = std::make_unique<QFile>(name);
        // Opened for reading too, because FinishExport reads the work files back.
        if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw EFileStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(name, file->errorString()));
        // Stored only once it is open, so after a failure the slot stays empty and a later call
        // tries again.
        AFile = std::move(file);
    }
    return AFile.get();
}

// The line end is written out in full because the file is not opened in text mode. The size check
// is made on the converted bytes, not on the characters of the string.
void TExportTemplate::WriteLine(QFile* AFile, const QString& ALine)
{
    const QByteArray bytes = ToCodePage1252(ALine + kCrLf);
    if (AFile->write(bytes) != bytes.size())
        throw EInOutError(QStringLiteral("Cannot write to \"%1\". %2").arg(AFile->fileName(), AFile->errorString()));
}

// For records that fill a line alone. Clearing the merger afterwards keeps this record out of the
// next line.
void TExportTemplate::WriteRecord(QFile* AFile)
{
    TStringsMerge& merge = Merger();
    merge.Add(m_record);
    WriteLine(AFile, merge.Text());
    merge.Clear();
}

// Leaves an open query alone; ExportSection steps through its rows while the export methods call
// this for each one, and reopening could lose the current row.
void TExportTemplate::OpenQuery(TDataSet* AQuery)
{
    if (AQuery && !AQuery->Active())
        m_manager->OpenDataSet(AQuery);
}

// Writes one record from the given sources. ALastOfGroup matters only to details that are gathered
// on one line, where it triggers the writing.
void TExportTemplate::Export(const TExportDataSources& ADataSources, const QString& ASectionName, bool ALastOfGroup)
{
    if (ASectionName == kHeader)
        ExportHeader(ADataSources);
    else if (ASectionName == kDetail)
        ExportDetail(ADataSources, ALastOfGroup);
    else if (ASectionName == kFooter)
        ExportFooter(ADataSources);
}

void TExportTemplate::ExportHeader(const TExportDataSources& ADataSources)
{
    const IXMLSection section = m_document.Exportfields().Headerfields();
    // A template without header fields creates no file here; the first detail then opens the main
    // file itself.
    if (section.TemplatefieldCount() == 0)
        return;
    // Must come before OpenOutput, which builds the stamp into the file name.
    Stamp();
    QFile* file = OpenOutput(m_main, QString());
    OpenQuery(m_headerQuery.get());
    ExportFields(section, ADataSources, m_headerQuery.get(), false, false);
    WriteRecord(file);
}

// Writes a detail as a line of its own or, for one-line templates, gathers the details of a group
// and writes them together once the last one arrives.
void TExportTemplate::ExportDetail(const TExportDataSources& ADataSources, bool ALastOfGroup)
{
    Stamp();
    const IXMLExportfields fields = m_document.Exportfields();
    const IXMLSection section = fields.Detailfields();
    // The target is chosen at the first detail and kept until FinishExport. If the template has
    // header fields, details go to a work file, so the header ends up first even if it is written
    // after them.
    if (!m_detailOut)
    {
        if (fields.Headerfields().TemplatefieldCount() > 0)
            m_detailOut = OpenOutput(m_detailWork, QStringLiteral("-Detail"));
        else
        {
            m_detailOut = OpenOutput(m_main, QString());
            // Column names are written only when the template has no header fields, and once,
            // since this branch runs for the first detail alone. Each name carries its field's
            // one-line flag, so the merger arranges it like the data.
            if (section.Exportfieldnames())
            {
                m_record.clear();
                for (int i = 0; i < section.TemplatefieldCount(); ++i)
                {
                    const IXMLExportField field = section.Templatefield(i).Field();
                    if (field.Exists())
                        m_record.append({field.Name(), field.Onelinedetailfield()});
                }
                WriteRecord(m_detailOut);
            }
        }
    }
    OpenQuery(m_detailQuery.get());
    if (!m_document.Onelinedetailfields())
    {
        ExportFields(section, ADataSources, m_detailQuery.get(), false, false);
        WriteRecord(m_detailOut);
        return;
    }
    // The first detail of a group writes all the fields; later ones write only those marked as
    // one-line fields. With an invoice number and a repeating amount, three details give the
    // number once and the amount three times.
    ++m_oneLineCounter;
    ExportFields(section, ADataSources, m_detailQuery.get(), m_oneLineCounter > 1, false);
    Merger().Add(m_record);
    if (!ALastOfGroup)
        return;
    const IXMLOnelinedetailfieldsoptions options = m_document.Onelinedetailfieldsoptions();
    // Pads the group to a fixed number of blocks so that the columns line up. With a count of 5
    // and three details, i runs over 3 and 4 and adds two blank blocks; a group of five or more
    // gets none and is not cut.
    const int fixed = options.Onelinedetailfieldsfixedcount();
    for (int i = m_oneLineCounter; i < fixed; ++i)
    {
        ExportFields(section, ADataSources, m_detailQuery.get(), true, true);
        Merger().Add(m_record);
    }
    // WriteRecord would not do here: it adds m_record once more, and that record is already in the
    // merger.
    WriteLine(m_detailOut, Merger().Text());
    Merger().Clear();
    // Back to zero so that the next group starts with its full set of fields.
    m_oneLineCounter = 0;
}

void TExportTemplate::ExportFooter(const TExportDataSources& ADataSources)
{
    const IXMLExportfields fields = m_document.Exportfields();
    const IXMLSection section = fields.Footerfields();
    if (section.TemplatefieldCount() == 0)
        return;
    Stamp();
    // The footer goes straight to the main file only when nothing is to come before it. Otherwise
    // it waits in a work file, because the main file may still lack the details that belong ahead
    // of it.
    if (!m_footerOut)
        m_footerOut = fields.Headerfields().TemplatefieldCount() > 0 || m_detailOut
                          ? OpenOutput(m_footerWork, QStringLiteral("-Footer"))
                          : OpenOutput(m_main, QString());
    OpenQuery(m_footerQuery.get());
    ExportFields(section, ADataSources, m_footerQuery.get(), false, false);
    WriteRecord(m_footerOut);
}

// Writes a section from its own query, one record per row, and does nothing if the section has no
// query. The list of sources passed on is empty, so a field that names a source class raises an
// exception; string fields reach the row through the class name "SQL".
void TExportTemplate::ExportSection(const QString& ASectionName)
{
    Stamp();
    TDataSet* query = SectionQuery(ASectionName);
    if (!query)
        return;
    m_manager->OpenDataSet(query);
    if (ASectionName == kDetail && OnBeforeDetails)
        OnBeforeDetails(this, query->RecordCount());
    for (query->First(); !query->Eof(); query->Next())
    {
        if (ASectionName == kHeader)
            ExportHeader({});
        else if (ASectionName == kDetail)
        {
            // Each row counts as a complete group, so one-line templates write a line per row as
            // well.
            ExportDetail({}, true);
            if (OnAfterDetailRecord)
                OnAfterDetailRecord(this);
        }
        else
            ExportFooter({});
    }
    if (ASectionName == kDetail && OnAfterDetails)
        OnAfterDetails(this);
}

// Joins the work files behind the main one, details before footer, and returns the names.
// AFileName is the stamped name without the folder, ATemplateName the same name without the stamp.
// Afterwards the files are closed and the stamp is cleared, so the template can start another
// export.
void TExportTemplate::FinishExport(QString& AFileName, QString& ATemplateName)
{
    if (!m_document.Exists())
        throw EExportException(QStringLiteral("no export template data loaded"));
    auto appendAndRemove = [](QFile* ATarget, std::unique_ptr<QFile>& AWork) {
        // The position stands at the end after writing, so it has to go back before reading.
        AWork->seek(0);
        const QByteArray content = AWork->readAll();
        if (ATarget->write(content) != content.size())
            throw EInOutError(QStringLiteral("Cannot write to \"%1\". %2").arg(ATarget->fileName(), ATarget->errorString()));
        const QString name = AWork->fileName();
        // Closed before it is removed, since Windows does not delete a file that is still open
        // this way.
        AWork.reset();
        QFile::remove(name);
    };
    if (m_main && m_detailWork)
    {
        // m_detailOut points at the file that is about to be destroyed, so it is cleared first and
        // cannot be taken as the footer's target below.
        if (m_detailOut == m_detailWork.get())
            m_detailOut = nullptr;
        appendAndRemove(m_main.get(), m_detailWork);
    }
    if (m_footerWork)
    {
        QFile* target = m_main ? m_main.get() : m_detailOut;
        if (target)
            appendAndRemove(target, m_footerWork);
    }
    // Read before the stamp is reset below, since the name is rebuilt from it and has to match the
    // file on disk.
    AFileName = StampedFileName(ExportFileName());
    ATemplateName = ExportFileName();
    CloseFiles();
    m_stamp = 0.0;
    m_merge.reset();
}

// The two Out pointers only refer to one of the three owned files, so they have to be cleared
// along with them.
void TExportTemplate::CloseFiles()
{
    m_main.reset();
    m_detailWork.reset();
    m_footerWork.reset();
    m_detailOut = nullptr;
    m_footerOut = nullptr;
}

// Fills m_record with the items of one record in template order. A continuation keeps only the
// one-line fields, and a blank one produces empty items without reading any source.
void TExportTemplate::ExportFields(const IXMLSection& ASection, const TExportDataSources& ADataSources,
                                   TDataSet* AQuery, bool AContinuation, bool ABlank)
{
    // The reversal set by a sign choice lasts for one record and affects only the currency fields
    // after it, so the order of fields in the template matters.
    m_negate = false;
    m_record.clear();
    const bool quoteEmpty = ABlank && m_document.Onelinedetailfieldsoptions().Onelinedetailfieldsquoteemptyitems();
    for (int i = 0; i < ASection.TemplatefieldCount(); ++i)
    {
        const IXMLExportField field = ASection.Templatefield(i).Field();
        if (!field.Exists())
            continue;
        const bool oneLine = field.Onelinedetailfield();
        if (AContinuation && !oneLine)
            continue;
        const QString item = ABlank ? FormatEmptyItem(field.Length(), field.Paddingcharvalue(), field.Quoted() && quoteEmpty)
                                    : FieldItem(field, ADataSources, AQuery);
        m_record.append({item, oneLine});
    }
    m_negate = false;
}

// Reads one field's value by its kind and passes it to the virtual formatter of the file format. A
// source class is looked up even if no data field is named, so a missing source raises an
// exception in that case too.
QString TExportTemplate::FieldItem(const IXMLExportField& AField, const TExportDataSources& ADataSources,
                                   TDataSet* AQuery)
{
    const QString kind = AField.Kind();
    const QString sourceClass = AField.Datasourceclass();
    const QString dataField = AField.Datafield();
    if (kind == QLatin1String("stringfield"))
    {
        QString value;
        if (AQuery && sourceClass == QLatin1String("SQL"))
        {
            TField* column = AQuery->FieldByName(dataField);
            // A null column becomes empty text, which lets the template's default step in.
            value = column->IsNull() ? QString() : column->AsString();
        }
        else if (sourceClass == QLatin1String("Custom"))
            value = ExpandPlaceholders(dataField, ADataSources);
        else
        {
            QObject* source = FindDataSource(sourceClass, ADataSources);
            if (!dataField.isEmpty())
                value = NaturalText(ReadProperty(source, dataField));
        }
        return FormatStringValue(value, AField);
    }
    if (kind == QLatin1String("numericfield"))
    {
        QObject* source = FindDataSource(sourceClass, ADataSources);
        // The 0 is only a placeholder: the formatter sees that no data field is named and uses the
        // default instead.
        const int value = dataField.isEmpty() ? 0 : VarAsInteger(ReadProperty(source, dataField));
        return FormatIntegerValue(value, AField);
    }
    if (kind == QLatin1String("datefield"))
    {
        QObject* source = FindDataSource(sourceClass, ADataSources);
        const TDateTime value = dataField.isEmpty() ? TDateTime(0.0) : VarAsDateTime(ReadProperty(source, dataField));
        return FormatDateValue(value, AField);
    }
    if (kind == QLatin1String("currencyfield"))
    {
        QObject* source = FindDataSource(sourceClass, ADataSources);
        Currency amount = dataField.isEmpty() ? Currency(0) : ToAmount(ReadProperty(source, dataField));
        // FinancialComponentType is read only if the template asks for negative credit notes, so
        // other templates can use sources that lack that property.
        if (CreditNotesAreNegative()
            && VarToStr(ReadProperty(source, QStringLiteral("FinancialComponentType"))).toLower().contains(QLatin1String("credit")))
            amount = -amount;
        // Applied on top of the credit note change, so the two cancel out: 50.00 on a credit line
        // after a negative sign choice is written as 50.00 again.
        if (m_negate)
            amount = -amount;
        return FormatCurrencyValue(amount, AField);
    }
    // dependentfield
    QVariant value;
    // Any kind not handled above ends up here. Custom text is expanded before it is compared,
    // whereas other classes hand over the raw property, so that numbers are compared as numbers.
    if (sourceClass == QLatin1String("Custom") && !dataField.isEmpty())
        value = ExpandPlaceholders(dataField, ADataSources);
    else
    {
        QObject* source = FindDataSource(sourceClass, ADataSources);
        if (!dataField.isEmpty())
            value = ReadProperty(source, dataField);
    }
    // Placeholders in the chosen output are filled in first, and the sign choice then works on the
    // finished text.
    QString output = ExpandPlaceholders(DependentValue(value, AField), ADataSources);
    output = ApplySignChoice(output, ADataSources);
    return FormatDependentValue(output, AField);
}

// Picks an output text by comparing the value with the template's limits. A range takes precedence
// over fixed values, and if neither is present the result is empty.
QString TExportTemplate::DependentValue(const QVariant& AValue, const IXMLExportField& AField)
{
    // Greater (> 0), equal (0) or less (< 0) than the limit.
    auto compare = [&AValue](const QString& ALimit) {
        // Numbers are compared by value, because as text "9" would rank above "10".
        if (IsNumber(AValue))
        {
            const double limit = StrToFloat(ALimit);
            const double value = VarAsDouble(AValue);
            return value > limit ? 1 : (value < limit ? -1 : 0);
        }
        const int c = NaturalText(AValue).compare(ALimit, Qt::CaseSensitive);
        return c > 0 ? 1 : (c < 0 ? -1 : 0);
    };
    auto branchOutput = [&AValue](const IXMLDependentbranch& ABranch) {
        if (ABranch.HasDependentoutputorginalvalue() && ABranch.Dependentoutputorginalvalue())
            return NaturalText(AValue);
        return ABranch.Dependentoutputvalue();
    };
    const IXMLRangedependent range = AField.Rangedependent();
    // A value equal to the limit takes the Lessthan branch: with a limit of 100, both 99 and 100
    // go there and 101 goes to Greaterthan.
    if (range.ChildElementCount() > 0)
        return branchOutput(compare(range.Dependentvalue()) > 0 ? range.Greaterthan() : range.Lessthan());
    const IXMLFixedvaluedependent fixedValues = AField.Fixedvaluedependent();
    if (fixedValues.ChildElementCount() > 0)
    {
        // The first equal entry wins, so the order of duplicates in the template counts.
        for (int i = 0; i < fixedValues.EqualCount(); ++i)
            if (compare(fixedValues.Equal(i).Dependentvalue()) == 0)
                return fixedValues.Equal(i).Dependentoutputvalue();
        return branchOutput(fixedValues.Notequal());
    }
    return QString();
}

// Replaces each <%Class.Property%> with the property's text: "No <%TExportInvoiceItem.InvoiceNo%>"
// gives "No 42" for invoice 42. Inserted text is not scanned again. A marker without a dot leaves
// the property name empty, and ReadProperty rejects that.
QString TExportTemplate::ExpandPlaceholders(const QString& AText, const TExportDataSources& ADataSources)
{
    QString result;
    int from = 0;
    while (true)
    {
        const int open = AText.indexOf(QLatin1String("<%"), from);
        const int close = open < 0 ? -1 : AText.indexOf(QLatin1String("%>"), open + 2);
        // With no complete marker left, the rest is copied as it stands, including an opening "<%"
        // that is never closed.
        if (close < 0)
        {
            result += AText.mid(from);
            return result;
        }
        result += AText.mid(from, open - from);
        const QString inner = AText.mid(open + 2, close - open - 2);
        const int dot = inner.indexOf(QLatin1Char('.'));
        const QString className = dot < 0 ? inner : inner.left(dot);
        const QString propertyName = dot < 0 ? QString() : inner.mid(dot + 1);
        result += NaturalText(ReadProperty(FindDataSource(className, ADataSources), propertyName));
        from = close + 2;
    }
}

// Chooses between the halves of "D|C" by the line's net amount: zero or more gives "D", less gives
// "C". The second case also sets m_negate, so a later amount of -25.00 in that record is written
// as 25.00. Text without a bar needs no invoice item among the sources.
QString TExportTemplate::ApplySignChoice(const QString& AOutput, const TExportDataSources& ADataSources)
{
    const int bar = AOutput.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return AOutput;
    QObject* item = FindDataSource(QStringLiteral("TExportInvoiceItem"), ADataSources);
    if (ToAmount(ReadProperty(item, QStringLiteral("Net"))) < Currency(0))
    {
        m_negate = true;
        return AOutput.mid(bar + 1);
    }
    return AOutput.left(bar);
}

// The template's default comes first, then empty text if the field may be empty; otherwise the
// export stops with an exception.
QString TExportTemplate::DefaultValue(const IXMLExportField& AField)
{
    const QString fallback = AField.Defaultvalue();
    if (!fallback.isEmpty())
        return fallback;
    if (AField.Nillable())
        return QString();
    throw EExportException(QStringLiteral("field has empty value which is not allowed"));
}

QString TExportTemplate::FormatStringValue(const QString& AValue, const IXMLExportField& AField)
{
    return AValue.isEmpty() ? DefaultValue(AField) : AValue;
}

QString TExportTemplate::FormatIntegerValue(int AValue, const IXMLExportField& AField)
{
    // Emptiness depends on the data field being named, not on the value, so a real 0 is written as
    // "0".
    return AField.Datafield().isEmpty() ? DefaultValue(AField) : QString::number(AValue);
}

QString TExportTemplate::FormatDateValue(TDateTime AValue, const IXMLExportField& AField)
{
    return AValue == 0.0 ? DefaultValue(AField) : ExportDateText(AField.Dateformat(), AValue);
}

QString TExportTemplate::FormatCurrencyValue(Currency AAmount, const IXMLExportField& AField)
{
    if (AField.Datafield().isEmpty())
        return DefaultValue(AField);
    // Builds the picture from the number of decimals: 2 gives "0.00", so 12.5 is written as 12.50.
    return ExportNumberText(QStringLiteral("0.") + QString(AField.Decimalplaces(), QLatin1Char('0')), AAmount);
}

QString TExportTemplate::FormatDependentValue(const QString& AValue, const IXMLExportField&)
{
    return AValue;
}

// ---------------------------------------------------------------- fixed length

QString TFixedLengthExportTemplate::PadItem(const QString& AValue, const QString& APrefix, int ALength,
                                            int APaddingChar, bool APadLeft, bool ATrimLeft, bool AQuoted)
{
    // The sign prefix and the two quote marks count towards the field length: a quoted field of 10
    // with "+" leaves 7 characters for the value.
    const int room = std::max(0, ALength - int(APrefix.size()) - (AQuoted ? 2 : 0));
    const QChar padding = APaddingChar == 0 ? QLatin1Char(' ') : QChar(APaddingChar);
    QString value = AValue;
    // With room for 5 and padding "0", "42" becomes "00042" when padded on the left. A longer
    // "1234567" keeps "12345", or "34567" when it is trimmed on the left.
    if (value.size() < room)
        value = APadLeft ? value.rightJustified(room, padding) : value.leftJustified(room, padding);
    else if (value.size() > room)
        value = ATrimLeft ? value.right(room) : value.left(room);
    // Added after the padding so that the sign comes first: 12.50 in a field of 9 becomes
    // "+00012.50".
    value = APrefix + value;
    return AQuoted ? ExportQuoted(value) : value;
}

QString TFixedLengthExportTemplate::FormatStringValue(const QString& AValue, const IXMLExportField& AField)
{
    return PadItem(TExportTemplate::FormatStringValue(AValue, AField), QString(), AField.Length(),
                   AField.Paddingcharvalue(), false, AField.Trimleft(), AField.Quoted());
}

// Numbers are padded on the left and so end at the right edge of the column, while texts and dates
// start at the left.
QString TFixedLengthExportTemplate::FormatIntegerValue(int AValue, const IXMLExportField& AField)
{
    return PadItem(TExportTemplate::FormatIntegerValue(AValue, AField), QString(), AField.Length(),
                   AField.Paddingcharvalue(), true, AField.Trimleft(), AField.Quoted());
}

QString TFixedLengthExportTemplate::FormatDateValue(TDateTime AValue, const IXMLExportField& AField)
{
    return PadItem(TExportTemplate::FormatDateValue(AValue, AField), QString(), AField.Length(),
                   AField.Paddingcharvalue(), false, AField.Trimleft(), AField.Quoted());
}

QString TFixedLengthExportTemplate::FormatCurrencyValue(Currency AAmount, const IXMLExportField& AField)
{
    // Only the plus sign is added here, for zero and above; the minus of a negative amount comes
    // from the number format.
    const QString prefix = AField.Leadingsign() && AAmount >= Currency(0) ? QStringLiteral("+") : QString();
    return PadItem(TExportTemplate::FormatCurrencyValue(AAmount, AField), prefix, AField.Length(),
                   AField.Paddingcharvalue(), true, AField.Trimleft(), AField.Quoted());
}

QString TFixedLengthExportTemplate::FormatDependentValue(const QString& AValue, const IXMLExportField& AField)
{
    return PadItem(AValue, QString(), AField.Length(), AField.Paddingcharvalue(), false, AField.Trimleft(),
                   AField.Quoted());
}

// Fills the whole field length with padding, so a blank block is as wide as a real one and the
// columns after it stay in place.
QString TFixedLengthExportTemplate::FormatEmptyItem(int ALength, int APaddingChar, bool AQuoted)
{
    return PadItem(QString(), QString(), ALength, APaddingChar, false, false, AQuoted);
}

// ---------------------------------------------------------------- delimited

QString TDSVExportTemplate::EscapeAndQuote(const QString& AValue, bool AQuoted)
{
    QString value = AValue;
    const IXMLDelimitedproperties delimited = Document().Exportproperties().Delimitedproperties();
    const QString escape = delimited.Escapechar();
    // The escape text takes the place of the delimiter instead of preceding it: with delimiter ","
    // and escape ";", "a,b" becomes "a;b". An empty delimiter is skipped because it would match at
    // every position.
    if (!escape.isEmpty())
    {
        const QString delimiter = delimited.Delimiterchar();
        if (!delimiter.isEmpty())
            value.replace(delimiter, escape);
    }
    return AQuoted ? ExportQuoted(value) : value;
}

QString TDSVExportTemplate::FormatStringValue(const QString& AValue, const IXMLExportField& AField)
{
    return EscapeAndQuote(TExportTemplate::FormatStringValue(AValue, AField), AField.Quoted());
}

QString TDSVExportTemplate::FormatIntegerValue(int AValue, const IXMLExportField& AField)
{
    return EscapeAndQuote(TExportTemplate::FormatIntegerValue(AValue, AField), AField.Quoted());
}

QString TDSVExportTemplate::FormatDateValue(TDateTime AValue, const IXMLExportField& AField)
{
    return EscapeAndQuote(TExportTemplate::FormatDateValue(AValue, AField), AField.Quoted());
}

QString TDSVExportTemplate::FormatCurrencyValue(Currency AAmount, const IXMLExportField& AField)
{
    const QString prefix = AField.Leadingsign() && AAmount >= Currency(0) ? QStringLiteral("+") : QString();
    return EscapeAndQuote(prefix + TExportTemplate::FormatCurrencyValue(AAmount, AField), AField.Quoted());
}

QString TDSVExportTemplate::FormatDependentValue(const QString& AValue, const IXMLExportField& AField)
{
    // Takes the text as it is, so an empty result stays empty and the template's default is not
    // used.
    return EscapeAndQuote(AValue, AField.Quoted());
}

// Length and padding mean nothing in a delimited file; a quoted blank is written as two quote
// marks, an unquoted one as nothing.
QString TDSVExportTemplate::FormatEmptyItem(int, int, bool AQuoted)
{
    return AQuoted ? QStringLiteral("\"\"") : QString();
}

// Gives the merger the same delimiter that EscapeAndQuote looks for inside the values.
QString TDSVExportTemplate::GetSeparator()
{
    return Document().Exportproperties().Delimitedproperties().Delimiterchar();
}

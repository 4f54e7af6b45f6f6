#pragma once

#include "AccountingInterface/qmXMLExportTemplate.h"
#include "AccountingInterface/uStringsMerge.h"
#include "vcl/Classes.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

VCL_DECLARE_EXCEPTION(EExportException, Exception)

class QFile;
class QObject;
class TDataSet;
class TExportTemplate;

// The objects whose properties feed a record; each is found by its class name (exactly, without
// any C++ namespace) and read by property name through the meta-object system.
using TExportDataSources = QList<QObject*>;

// An export folder and the templates loaded into it. The three data-set operations serve
// templates whose sections carry their own SQL; the base class has none.
class TExportManager : public TComponent
{
    Q_OBJECT
public:
    explicit TExportManager(TComponent* AOwner = nullptr);
    ~TExportManager() override;

    virtual void SetDataSetSQL(TDataSet* ADataSet, const QString& ASQL);
    virtual TDataSet* CreateDataSet();
    virtual bool OpenDataSet(TDataSet* ADataSet);

    QString ExportFolder() const { return m_exportFolder; }
    void SetExportFolder(const QString& AFolder) { m_exportFolder = AFolder; }
    // With a trailing delimiter; "Export folder not specified." when empty.
    QString GetExportFolder() const;
    int AddTemplate(const QString& AFileName);
    TExportTemplate* Templates(int AIndex) const;
    int TemplateCount() const { return int(m_templates.size()); }

private:
    QString m_exportFolder;
    std::vector<std::unique_ptr<TExportTemplate>> m_templates;
};

// One loaded template and the outputs of its current run. Made only by TExportManager.
class TExportTemplate : public TComponent
{
    Q_OBJECT
public:
    // Refuses: templates come from their manager.
    explicit TExportTemplate(TComponent* AOwner);
    ~TExportTemplate() override;

    static std::unique_ptr<TExportTemplate> CreateFromFile(TExportManager* AManager, const QString& AFileName);

    // One record of "Headerfields", "Detailfields" or "Footerfields" (exact spelling).
    void Export(const TExportDataSources& ADataSources, const QString& ASectionName, bool ALastOfGroup);
    // One record per row of the section's query.
    void ExportSection(const QString& ASectionName);
    void FinishExport(QString& AFileName, QString& ATemplateName);
    void CloseFiles();
    bool CreditNotesAreNegative() const;

    QString ExportFileName() const;
    void SetExportFileName(const QString& AName) { m_exportFileNameOverride = AName; m_hasOverride = true; }
    QString TemplateFileName() const { return m_fileName; }
    const IXMLExporttemplate& Document() const { return m_document; }
    TDataSet* SectionQuery(const QString& ASectionName) const;

    std::function<void(TExportTemplate*, int)> OnBeforeDetails;
    std::function<void(TExportTemplate*)> OnAfterDetailRecord;
    std::function<void(TExportTemplate*)> OnAfterDetails;

protected:
    struct TMade
    {
    };
    TExportTemplate(TMade, TExportManager* AManager, const QString& AFileName, const IXMLExporttemplate& ADocument);

    virtual QString FormatStringValue(const QString& AValue, const IXMLExportField& AField);
    virtual QString FormatIntegerValue(int AValue, const IXMLExportField& AField);
    virtual QString FormatDateValue(TDateTime AValue, const IXMLExportField& AField);
    virtual QString FormatCurrencyValue(Currency AAmount, const IXMLExportField& AField);
    virtual QString FormatDependentValue(const QString& AValue, const IXMLExportField& AField);
    virtual QString FormatEmptyItem(int ALength, int APaddingChar, bool AQuoted) = 0;
    virtual QString GetSeparator() { return QString(); }

    // The default rule: "defaultvalue", else empty when nillable, else the empty-value error.
    static QString DefaultValue(const IXMLExportField& AField);

private:
    QString StampedFileName(const QString& AName) const;
    void Stamp();
    TStringsMerge& Merger();
    QFile* OpenOutput(std::unique_ptr<QFile>& AFile, const QString& ASuffix);
    void WriteLine(QFile* AFile, const QString& ALine);
    void WriteRecord(QFile* AFile);
    void ExportHeader(const TExportDataSources& ADataSources);
    void ExportDetail(const TExportDataSources& ADataSources, bool ALastOfGroup);
    void ExportFooter(const TExportDataSources& ADataSources);
    void OpenQuery(TDataSet* AQuery);
    void ExportFields(const IXMLSection& ASection, const TExportDataSources& ADataSources, TDataSet* AQuery,
                      bool AContinuation, bool ABlank);
    QString FieldItem(const IXMLExportField& AField, const TExportDataSources& ADataSources, TDataSet* AQuery);
    QString DependentValue(const QVariant& AValue, const IXMLExportField& AField);
    QString ExpandPlaceholders(const QString& AText, const TExportDataSources& ADataSources);
    QString ApplySignChoice(const QString& AOutput, const TExportDataSources& ADataSources);

    TExportManager* m_manager = nullptr;
    QString m_fileName;
    IXMLExporttemplate m_document;
    std::unique_ptr<QFile> m_main;
    std::unique_ptr<QFile> m_detailWork;
    std::unique_ptr<QFile> m_footerWork;
    QFile* m_detailOut = nullptr;
    QFile* m_footerOut = nullptr;
    TDateTime m_stamp = 0.0;
    QString m_exportFileNameOverride;
    bool m_hasOverride = false;
    int m_oneLineCounter = 0;
    TExportRecordStrings m_record;
    std::unique_ptr<TStringsMerge> m_merge;
    bool m_negate = false;
    std::unique_ptr<TDataSet> m_headerQuery;
    std::unique_ptr<TDataSet> m_detailQuery;
    std::unique_ptr<TDataSet> m_footerQuery;

    friend class TExportManager;
};

// Items padded or cut to their width, nothing between them.
class TFixedLengthExportTemplate : public TExportTemplate
{
    Q_OBJECT
public:
    using TExportTemplate::TExportTemplate;
    TFixedLengthExportTemplate(TExportManager* AManager, const QString& AFileName, const IXMLExporttemplate& ADocument)
        : TExportTemplate(TMade{}, AManager, AFileName, ADocument)
    {
    }

    static QString PadItem(const QString& AValue, const QString& APrefix, int ALength, int APaddingChar, bool APadLeft,
                           bool ATrimLeft, bool AQuoted);

protected:
    QString FormatStringValue(const QString& AValue, const IXMLExportField& AField) override;
    QString FormatIntegerValue(int AValue, const IXMLExportField& AField) override;
    QString FormatDateValue(TDateTime AValue, const IXMLExportField& AField) override;
    QString FormatCurrencyValue(Currency AAmount, const IXMLExportField& AField) override;
    QString FormatDependentValue(const QString& AValue, const IXMLExportField& AField) override;
    QString FormatEmptyItem(int ALength, int APaddingChar, bool AQuoted) override;
};

// Items joined by "delimiterchar", the delimiter inside a value replaced by "escapechar".
class TDSVExportTemplate : public TExportTemplate
{
    Q_OBJECT
public:
    using TExportTemplate::TExportTemplate;
    TDSVExportTemplate(TExportManager* AManager, const QString& AFileName, const IXMLExporttemplate& ADocument)
        : TExportTemplate(TMade{}, AManager, AFileName, ADocument)
    {
    }

protected:
    QString FormatStringValue(const QString& AValue, const IXMLExportField& AField) override;
    QString FormatIntegerValue(int AValue, const IXMLExportField& AField) override;
    QString FormatDateValue(TDateTime AValue, const IXMLExportField& AField) override;
    QString FormatCurrencyValue(Currency AAmount, const IXMLExportField& AField) override;
    QString FormatDependentValue(const QString& AValue, const IXMLExportField& AField) override;
    QString FormatEmptyItem(int ALength, int APaddingChar, bool AQuoted) override;
    QString GetSeparator() override;

private:
    QString EscapeAndQuote(const QString& AValue, bool AQuoted);
};

// The pictures of dates and numbers in templates and file-name tags, on the process-wide
// format settings.
QString ExportDateText(const QString& APicture, TDateTime AValue);
QString ExportNumberText(const QString& APicture, Currency AValue);
// The finished file to its destination, replacing a file of that name; a copy that does not
// arrive raises EExportException (the work file stays).
void CopyExportFile(const QString& AWorkFile, const QString& ATarget);
// Enclosed in double quotes, inner ones doubled.
QString ExportQuoted(const QString& AValue);

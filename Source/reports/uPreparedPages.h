#pragma once

#include <QByteArray>
#include <QString>

class TPreparedReport;

// Where prepared pages (PDF) go: the report preview, with its print, export and mail, or a
// printer. The report engine's output is in force; a test installs its own.
class IPreparedPagesOutput
{
public:
    virtual ~IPreparedPagesOutput() = default;
    // Shown modally; the mail export is pre-filled with AMailRecipient while it shows.
    virtual void Preview(const QByteArray& APages, const QString& ATitle, bool AAllowEdit,
                         const QString& AMailRecipient) = 0;
    virtual void Print(const QByteArray& APages, const QString& ATitle, const QString& APrinterName) = 0;
    // Pages the client made from a local layout: the engine's output keeps their texts for the
    // exports; any other output is given their PDF.
    virtual void PreviewReport(const TPreparedReport& AReport, const QString& AMailRecipient);
};

IPreparedPagesOutput& PreparedPagesOutput();
// Installs an output (nullptr restores the engine's) and returns the one installed before.
IPreparedPagesOutput* SetPreparedPagesOutput(IPreparedPagesOutput* AOutput);

#pragma once

#include "vcl/Currency.h"

#include <QString>

#include <memory>

class QFile;

// How a written value ends: nothing, a comma, or CR LF.
enum class TExportTerminator { None = 0, Comma = 1, LineEnd = 2 };

// A text file written one value at a time, in the single-byte code page. A write after
// DeleteIfEmpty fails with EAssertionFailed naming the operation.
class TExportFile
{
public:
    // With AAppend and an existing file, writing goes on at its end; otherwise the file starts
    // empty. A file that cannot be opened raises EFileStreamError with the cause.
    TExportFile(const QString& AFileName, bool AQuoteValues, bool AAppend);
    ~TExportFile();
    TExportFile(const TExportFile&) = delete;
    TExportFile& operator=(const TExportFile&) = delete;

    void OutputField(const QString& AValue, TExportTerminator ATerminator);
    void OutputField(const QString& AValue) { OutputField(AValue, TExportTerminator::LineEnd); }
    void OutputCommaField(const QString& AValue, TExportTerminator ATerminator, bool AQuoted);
    void OutputCommaField(int AValue, TExportTerminator ATerminator, bool AQuoted);
    void OutputCommaField(Currency AValue, TExportTerminator ATerminator, bool AQuoted);
    void Terminate();
    // Closes the file, and removes it when nothing was written to it.
    void DeleteIfEmpty();

    QString FileName() const { return m_fileName; }

private:
    void Write(const QString& AOperation, const QString& AValue, TExportTerminator ATerminator, bool AQuoted);

    std::unique_ptr<QFile> m_file;
    QString m_fileName;
    bool m_quoteValues;
};

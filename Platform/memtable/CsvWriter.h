#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// The character set of a CSV file the program writes.
enum class TCsvEncoding {
    Utf8,         // UTF-8 with a byte-order mark, so that spreadsheets read it as UTF-8
    CodePage1252, // the old Windows-1252 files some customers' imports still expect
};

// The program's one CSV writer: lines ended by CR LF, values quoted where they must be (or
// always), a quote inside doubled. A text value that a spreadsheet would take as a formula
// (starting with "=", "+", "-", "@", a tab or a CR) is written quoted with a leading "'".
class TCsvWriter
{
public:
    struct TOptions
    {
        QChar Separator = u',';
        QChar Quote = u'"';
        bool QuoteAll = false;
        bool FormulaGuard = true;
        TCsvEncoding Encoding = TCsvEncoding::Utf8;
    };

    TCsvWriter() = default;
    explicit TCsvWriter(const TOptions& AOptions) : m_options(AOptions) {}

    // AText[i] false marks a value that is not text (a number, a date) and is never guarded;
    // a missing entry counts as text.
    void AddLine(const QStringList& AValues, const QList<bool>& AText = {});
    // The file's bytes: the byte-order mark (UTF-8) and the lines.
    QByteArray Bytes() const;

    // "WINDOWS-1252" or "1252" (any case) is the old code page, anything else UTF-8.
    static TCsvEncoding EncodingFromName(const QString& AName);
    // The text of a CSV file: UTF-8 when it starts with the byte-order mark, else Windows-1252.
    static QString DecodeFile(const QByteArray& ABytes);

private:
    QString Field(const QString& AValue, bool AText) const;

    TOptions m_options;
    QString m_text;
};

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A plain PDF 1.4 of text lines in a fixed-width type face, as many A4 pages as the lines need.
// Characters outside the font's WinAnsi encoding (Windows-1252) print as "?".
class TPdfDocument
{
public:
    void AddLine(const QString& AText) { m_lines << AText; }
    QByteArray ToPdf() const;

    static constexpr int LinesPerPage = 60;

private:
    QStringList m_lines;
};

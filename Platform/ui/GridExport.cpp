#include "ui/DataGrid.h"
#include "ui/DataGridParts.h"

#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "vcl/Currency.h"
#include "vcl/Exceptions.h"
#include "vcl/Variants.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <xlsxwriter.h>

#include <cmath>

namespace {

bool IsChecked(const TDataGrid* grid, int record, const TGridColumn* column)
{
    const TField* f = column->Field();
    return f && VarSameValue(grid->CellValue(record, column), f->ConvertValue(column->CheckedValue()));
}

QString ExportText(const TDataGrid* grid, int record, const TGridColumn* column)
{
    if (column->Kind() == gckCheckBox)
        return IsChecked(grid, record, column) ? QStringLiteral("True") : QStringLiteral("False");
    return grid->CellText(record, column);
}

// Windows-1252, the workstation's code page: Latin-1 plus the printable 0x80-0x9F block.
QByteArray ToCodePage1252(const QString& text)
{
    static const ushort high[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                    0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D,
                                    0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E,
                                    0x0178};
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (high[i] == u && u != 0)
                mapped = char(0x80 + i);
        out.append(mapped);
    }
    return out;
}

QString CsvField(const QString& text, QChar separator)
{
    if (text.contains(separator) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r'))) {
        QString quoted = text;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return text;
}

void CheckWritable(const QString& fileName, QFile& file)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

}  // namespace

void TDataGrid::ExportToCsv(const QString& fileName, bool allRows, QChar separator)
{
    const QList<TGridColumn*> columns = VisibleColumns();
    const QList<TExportRow> rows = ExportRows(allRows);
    QFile file(fileName);
    CheckWritable(fileName, file);
    QByteArray out;
    QStringList line;
    for (const TGridColumn* c : columns)
        line.append(CsvField(c->Caption(), separator));
    out += ToCodePage1252(line.join(separator)) + "\r\n";
    // Data rows only: a CSV file is read back as one table.
    for (const TExportRow& row : rows) {
        if (row.Record < 0)
            continue;
        line.clear();
        for (const TGridColumn* c : columns)
            line.append(CsvField(ExportText(this, row.Record, c), separator));
        out += ToCodePage1252(line.join(separator)) + "\r\n";
    }
    file.write(out);
    m_model->EndExport();
}

void TDataGrid::ExportToHtml(const QString& fileName, bool allRows)
{
    const QList<TGridColumn*> columns = VisibleColumns();
    const QList<TExportRow> rows = ExportRows(allRows);
    QFile file(fileName);
    CheckWritable(fileName, file);
    QString html;
    QTextStream s(&html);
    s << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>"
      << QFileInfo(fileName).completeBaseName().toHtmlEscaped() << "</title>\n"
      << "<style>table{border-collapse:collapse;font-family:sans-serif;font-size:10pt}"
         "th,td{border:1px solid #d0d7de;padding:3px 6px}th{background:#eef1f5;text-align:left}"
         "tr.group td{background:#e6ecf3;font-weight:bold}td.num{text-align:right}"
         "tfoot td{background:#eef1f5;font-weight:bold}</style>\n</head>\n<body>\n<table>\n<thead>\n<tr>";
    for (const TGridColumn* c : columns)
        s << "<th>" << c->Caption().toHtmlEscaped() << "</th>";
    s << "</tr>\n</thead>\n<tbody>\n";
    for (const TExportRow& row : rows) {
        if (row.Record < 0) {
            s << "<tr class=\"group\"><td colspan=\"" << columns.size() << "\">"
              << m_model->GroupText(row.Group).toHtmlEscaped() << "</td></tr>\n";
            continue;
        }
        s << "<tr>";
        for (const TGridColumn* c : columns) {
            const bool number = c->Alignment() & Qt::AlignRight;
            s << (number ? "<td class=\"num\">" : "<td>") << ExportText(this, row.Record, c).toHtmlEscaped() << "</td>";
        }
        s << "</tr>\n";
    }
    s << "</tbody>\n";
    if (!m_footerItems.isEmpty()) {
        s << "<tfoot>\n<tr>";
        for (const TGridColumn* c : columns)
            s << "<td>" << FooterText(c).toHtmlEscaped() << "</td>";
        s << "</tr>\n</tfoot>\n";
    }
    s << "</table>\n</body>\n</html>\n";
    s.flush();
    file.write(html.toUtf8());
    m_model->EndExport();
}

void TDataGrid::ExportToXlsx(const QString& fileName, bool allRows)
{
    const QList<TGridColumn*> columns = VisibleColumns();
    const QList<TExportRow> rows = ExportRows(allRows);
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook* book = workbook_new(path.constData());
    if (!book) {
        m_model->EndExport();
        throw EFileStreamError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    format_set_bg_color(header, 0xEEF1F5);
    format_set_bottom(header, LXW_BORDER_THIN);
    lxw_format* group = workbook_add_format(book);
    format_set_bold(group);
    format_set_bg_color(group, 0xE6ECF3);
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_format* whole = workbook_add_format(book);
    format_set_num_format(whole, "0");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(book);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm");
    lxw_format* time = workbook_add_format(book);
    format_set_num_format(time, "hh:mm");
    lxw_format* footer = workbook_add_format(book);
    format_set_bold(footer);
    format_set_top(footer, LXW_BORDER_THIN);

    const auto text = [&](lxw_row_t r, lxw_col_t c, const QString& value, lxw_format* format) {
        const QByteArray utf8 = value.toUtf8();
        worksheet_write_string(sheet, r, c, utf8.constData(), format);
    };
    for (int c = 0; c < columns.size(); ++c) {
        text(0, lxw_col_t(c), columns[c]->Caption(), header);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(8.0, columns[c]->Width() / 7.0), nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    lxw_row_t r = 1;
    TDataSet* ds = DataSet();
    for (const TExportRow& row : rows) {
        if (row.Record < 0) {
            text(r, 0, m_model->GroupText(row.Group), group);
            ++r;
            continue;
        }
        for (int c = 0; c < columns.size(); ++c) {
            const TGridColumn* column = columns[c];
            const TField* field = column->Field();
            const lxw_col_t col = lxw_col_t(c);
            if (column->Kind() == gckCheckBox) {
                worksheet_write_boolean(sheet, r, col, IsChecked(this, row.Record, column), nullptr);
                continue;
            }
            if (!field || column->OnGetDisplayText) {
                text(r, col, CellText(row.Record, column), nullptr);
                continue;
            }
            const QVariant v = ds->RowValue(row.Record, field);
            if (!v.isValid() || VarIsNull(v))
                continue;
            const TFieldType type = field->DataType();
            if (type == ftCurrency || type == ftBCD)
                worksheet_write_number(sheet, r, col, v.value<Currency>().ToDouble(), money);
            else if (type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc || type == ftLargeint)
                worksheet_write_number(sheet, r, col, double(v.toLongLong()), whole);
            else if (IsNumericFieldType(type))
                worksheet_write_number(sheet, r, col, v.toDouble(), nullptr);
            else if (IsDateTimeFieldType(type)) {
                // Both count days from 30/12/1899.
                const double d = double(v.value<TDateTime>());
                lxw_format* f = type == ftDate ? date : type == ftTime ? time : (std::trunc(d) == d ? date : dateTime);
                worksheet_write_number(sheet, r, col, d, f);
            } else if (type == ftBoolean)
                worksheet_write_boolean(sheet, r, col, v.toBool(), nullptr);
            else
                text(r, col, ds->RowDisplayText(row.Record, field), nullptr);
        }
        ++r;
    }
    if (!m_footerItems.isEmpty()) {
        for (int c = 0; c < columns.size(); ++c) {
            const QString footerText = FooterText(columns[c]);
            text(r, lxw_col_t(c), footerText, footer);
        }
    }
    const lxw_error result = workbook_close(book);
    m_model->EndExport();
    if (result != LXW_NO_ERROR)
        throw EFileStreamError(QStringLiteral("Cannot create file \"%1\". %2")
                                   .arg(fileName, QString::fromUtf8(lxw_strerror(result))));
}

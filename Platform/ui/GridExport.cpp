/*
 * Writes the grid's visible columns and its rows to a CSV, HTML or XLSX file. The three exports
 * start alike: they take the columns and the list from ExportRows, in which a negative Record
 * marks a group heading, and they call EndExport on the model when the rows have been read. CSV
 * and HTML carry the texts the grid shows and build the whole document in memory before writing
 * it. XLSX writes typed cells instead, so numbers and dates stay usable in a spreadsheet, and
 * falls back to text where a value has no typed form.
 */
#include "ui/DataGrid.h"
#include "ui/DataGridParts.h"

#include "memtable/CsvWriter.h"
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
#include <optional>

namespace {

bool IsChecked(const TDataGrid* grid, int record, const TGridColumn* column)
{
    // The column's checked value is converted to the field's type before the comparison, so both
    // sides are of one kind. A column without a field counts as unchecked.
    const TField* f = column->Field();
    return f && VarSameValue(grid->CellValue(record, column), f->ConvertValue(column->CheckedValue()));
}

QString ExportText(const TDataGrid* grid, int record, const TGridColumn* column)
{
    // A check box column exports its state as a fixed word, whatever text the cell would give.
    if (column->Kind() == gckCheckBox)
        return IsChecked(grid, record, column) ? QStringLiteral("True") : QStringLiteral("False");
    return grid->CellText(record, column);
}

// A column whose exported values are texts, which the formula guard looks at.
bool IsTextColumn(const TGridColumn* column)
{
    // A numeric, date or boolean field stops being a non-text column once OnGetDisplayText is set,
    // because the handler may return any text. A column without a field is text too.
    const TField* f = column->Field();
    if (column->Kind() == gckCheckBox
        || (f && !column->OnGetDisplayText
            && (IsNumericFieldType(f->DataType()) || IsDateTimeFieldType(f->DataType()) || f->DataType() == ftBoolean)))
        return false;
    return true;
}

// The characters a spreadsheet cell holds; the library refuses a longer text.
constexpr int CellTextLimit = 32767;

// A longer text is cut to the cell's limit, never dropped.
QString CellLimitedText(const QString& value)
{
    qsizetype units = 0;
    int characters = 0;
    // Counts a surrogate pair as one character and steps over both halves, so the cut never splits
    // a pair. A text of 32767 paired characters has 65534 units and is kept whole.
    while (units < value.size() && characters < CellTextLimit) {
        units += value.at(units).isHighSurrogate() && units + 1 < value.size() ? 2 : 1;
        ++characters;
    }
    return units < value.size() ? value.left(units) : value;
}

// A TDateTime as a serial of the 1900 date system: that counts 29/02/1900 as a day, so days
// before 01/03/1900 are one less; a day before 01/01/1900 has no serial. A time alone is the
// fraction of a day either way.
std::optional<double> SpreadsheetSerial(double ADateTime, bool ATimeOnly)
{
    // A time keeps just its fraction: 1.75 gives 0.75.
    if (ATimeOnly)
        return ADateTime - std::floor(ADateTime);
    const double day = std::floor(ADateTime);
    // Day 61 is 01/03/1900 and is the same number in both systems. Day 60, 28/02/1900, becomes 59,
    // and day 2, 01/01/1900, becomes 1; serial 60 is left for the day that did not exist.
    if (day >= 61)
        return ADateTime;
    if (day >= 2)
        return ADateTime - 1;
    return std::nullopt;
}

void CheckWritable(const QString& fileName, QFile& file)
{
    // Opening truncates, so an existing file of this name loses its contents here, before anything
    // new is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

} // namespace

void TDataGrid::ExportToCsv(const QString& fileName, bool allRows, QChar separator, TCsvEncoding encoding)
{
    const QList<TGridColumn*> columns = VisibleColumns();
    const QList<TExportRow> rows = ExportRows(allRows);
    QFile file(fileName);
    CheckWritable(fileName, file);
    TCsvWriter::TOptions options;
    options.Separator = separator;
    options.Encoding = encoding;
    TCsvWriter csv(options);
    QStringList line;
    // Runs parallel to the columns: entry i tells the writer whether value i of a data line is
    // text. The caption line is added without these flags.
    QList<bool> text;
    for (const TGridColumn* c : columns) {
        line.append(c->Caption());
        text.append(IsTextColumn(c));
    }
    csv.AddLine(line);
    // Data rows only: a CSV file is read back as one table.
    for (const TExportRow& row : rows) {
        if (row.Record < 0)
            continue;
        line.clear();
        for (const TGridColumn* c : columns)
            line.append(ExportText(this, row.Record, c));
        csv.AddLine(line, text);
    }
    const QByteArray bytes = csv.Bytes();
    // QFile buffers its writes, so a full disk may show up only at the flush; both results count
    // as the outcome.
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    // Called before the throw, so a failed write also ends the export in the model.
    m_model->EndExport();
    if (!written)
        throw EFileStreamError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

void TDataGrid::ExportToHtml(const QString& fileName, bool allRows)
{
    const QList<TGridColumn*> columns = VisibleColumns();
    const QList<TExportRow> rows = ExportRows(allRows);
    QFile file(fileName);
    CheckWritable(fileName, file);
    // The page is collected in one string and encoded as UTF-8 at the end, which agrees with the
    // charset named in its head. Captions, cell texts, group texts and the title are escaped on
    // the way in.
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
        // A group heading is a single cell stretched over all the exported columns.
        if (row.Record < 0) {
            s << "<tr class=\"group\"><td colspan=\"" << columns.size() << "\">"
              << m_model->GroupText(row.Group).toHtmlEscaped() << "</td></tr>\n";
            continue;
        }
        s << "<tr>";
        for (const TGridColumn* c : columns) {
            // The column's alignment decides this, not its field type: a right-aligned text column
            // gets the num class too.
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
    // The library takes the path as a plain char string, so the name is put into the encoding used
    // for file names.
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook* book = workbook_new(path.constData());
    if (!book) {
        m_model->EndExport();
        throw EFileStreamError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    // The formats belong to the workbook and are released when it is closed. Each cell takes one
    // format, so every mix of number pattern, bold and border needs a format of its own.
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

    // Keeps the first error and lets the export run on, so that workbook_close is still reached
    // and frees the book. The error is thrown after that.
    lxw_error failure = LXW_NO_ERROR;
    const auto check = [&](lxw_error result) {
        if (result != LXW_NO_ERROR && failure == LXW_NO_ERROR)
            failure = result;
    };
    const auto text = [&](lxw_row_t r, lxw_col_t c, const QString& value, lxw_format* format) {
        const QString cell = CellLimitedText(value);
        // A shorter result means the text was cut. The message counts rows and columns from 1, as
        // a spreadsheet does, while the library counts from 0.
        if (cell.size() != value.size())
            qWarning("Export to %s: the text in row %u, column %u is cut to the %d characters a cell holds",
                     qPrintable(fileName), unsigned(r) + 1, unsigned(c) + 1, CellTextLimit);
        const QByteArray utf8 = cell.toUtf8();
        check(worksheet_write_string(sheet, r, c, utf8.constData(), format));
    };
    for (int c = 0; c < columns.size(); ++c) {
        text(0, lxw_col_t(c), columns[c]->Caption(), header);
        // Column widths are in characters here, so the grid's width is divided: 140 gives 20,
        // while 35 gives 5 and is raised to 8.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::max(8.0, columns[c]->Width() / 7.0), nullptr);
    }
    worksheet_freeze_panes(sheet, 1, 0);
    // Row 0 holds the captions and stays frozen on screen. Group headings take a row as well, so r
    // moves on for them too.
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
            // Where a handler makes the text, or there is no field, the raw value is not what the
            // grid shows, so the shown text is written.
            if (!field || column->OnGetDisplayText) {
                text(r, col, CellText(row.Record, column), nullptr);
                continue;
            }
            const QVariant v = ds->RowValue(row.Record, field);
            // A null value leaves its cell empty; writing 0 or a blank text would change counts
            // and averages in the sheet.
            if (!v.isValid() || VarIsNull(v))
                continue;
            // The order of the tests matters: currency and whole numbers are picked out first for
            // their own formats, and the remaining numeric types then go in as plain doubles.
            const TFieldType type = field->DataType();
            if (type == ftCurrency || type == ftBCD)
                check(worksheet_write_number(sheet, r, col, v.value<Currency>().ToDouble(), money));
            else if (type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc
                     || type == ftLargeint)
                check(worksheet_write_number(sheet, r, col, double(v.toLongLong()), whole));
            else if (IsNumericFieldType(type))
                check(worksheet_write_number(sheet, r, col, v.toDouble(), nullptr));
            else if (IsDateTimeFieldType(type)) {
                const double d = double(v.value<TDateTime>());
                const std::optional<double> serial = SpreadsheetSerial(d, type == ftTime);
                // A date and time without a fraction is shown as a date: 45000.0 reads 15/03/2023,
                // while 45000.5 reads 15/03/2023 12:00. A value too early for a serial is written
                // as text below.
                lxw_format* f = type == ftDate ? date : type == ftTime ? time : (std::trunc(d) == d ? date : dateTime);
                if (serial)
                    check(worksheet_write_number(sheet, r, col, *serial, f));
                else
                    text(r, col, ds->RowDisplayText(row.Record, field), nullptr);
            } else if (type == ftBoolean)
                check(worksheet_write_boolean(sheet, r, col, v.toBool(), nullptr));
            else
                text(r, col, ds->RowDisplayText(row.Record, field), nullptr);
        }
        ++r;
    }
    if (!m_footerItems.isEmpty()) {
        lxw_format* footerMoney = workbook_add_format(book);
        lxw_format* footerWhole = workbook_add_format(book);
        lxw_format* footerDate = workbook_add_format(book);
        for (lxw_format* f : {footerMoney, footerWhole, footerDate}) {
            format_set_bold(f);
            format_set_top(f, LXW_BORDER_THIN);
        }
        format_set_num_format(footerMoney, "#,##0.00");
        format_set_num_format(footerWhole, "0");
        format_set_num_format(footerDate, "dd/mm/yyyy");
        for (int c = 0; c < columns.size(); ++c) {
            QList<int> items;
            for (int i = 0; i < m_footerItems.size(); ++i)
                if (m_footerItems[i].ColumnName.compare(columns[c]->Name(), Qt::CaseInsensitive) == 0)
                    items << i;
            // One summary under a column is a number a spreadsheet can add up; two share a text cell.
            const QVariant v = items.size() == 1 ? FooterValue(items[0]) : QVariant();
            // With no summary or with several, v is invalid and matches none of the types below,
            // so the cell gets FooterText.
            const QMetaType type = v.metaType();
            const lxw_col_t col = lxw_col_t(c);
            const TField* field = columns[c]->Field();
            // A sum over a money column may arrive as an integer or a double and still gets the
            // money format; a count does not. For an empty list items.value(0) gives 0, a valid
            // index because m_footerItems is not empty here.
            const bool moneyColumn = field && (field->DataType() == ftCurrency || field->DataType() == ftBCD)
                                     && m_footerItems[items.value(0)].Kind != skCount;
            if (type == QMetaType::fromType<Currency>())
                check(worksheet_write_number(sheet, r, col, v.value<Currency>().ToDouble(), footerMoney));
            else if (type == QMetaType::fromType<qlonglong>() || type == QMetaType::fromType<int>())
                check(worksheet_write_number(sheet, r, col, v.toDouble(), moneyColumn ? footerMoney : footerWhole));
            else if (type == QMetaType::fromType<double>())
                check(worksheet_write_number(sheet, r, col, v.toDouble(), moneyColumn ? footerMoney : footer));
            else if (type == QMetaType::fromType<TDateTime>() && SpreadsheetSerial(double(v.value<TDateTime>()), false))
                check(worksheet_write_number(sheet, r, col, *SpreadsheetSerial(double(v.value<TDateTime>()), false),
                                             footerDate));
            else
                text(r, col, FooterText(columns[c]), footer);
        }
    }
    // Closing is what writes the file, and it frees the book and its formats, so neither may be
    // used afterwards. Its own error is reported if no cell failed earlier.
    const lxw_error result = workbook_close(book);
    m_model->EndExport();
    if (failure != LXW_NO_ERROR || result != LXW_NO_ERROR)
        throw EFileStreamError(
            QStringLiteral("Cannot create file \"%1\". %2")
                .arg(fileName, QString::fromUtf8(lxw_strerror(failure != LXW_NO_ERROR ? failure : result))));
}

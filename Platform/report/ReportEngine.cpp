/*
 * Runs a report layout over its datasets and produces finished pages with every text evaluated and
 * every item placed. Run opens a page, prints the title, walks the master rows with their groups
 * and details, prints the summary and closes the last page. The run is also the scope that
 * expressions read from, so the current rows, the line number and the group range have to be set
 * before a band is built. PrintBand decides on page breaks, Build evaluates a band's objects and
 * Place puts them on the last page. The total page count is filled in at the end.
 */
#include "report/ReportEngine.h"

#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "report/Barcode128.h"
#include "report/ReportExpression.h"
#include "report/ReportLayout.h"
#include "vcl/DateTime.h"
#include "vcl/Variants.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QSet>

namespace {

using TBandKind = TReportBand::TKind;
using TObjectKind = TReportObject::TKind;

// Stands in for the page total, which is unknown until the last page is closed. Run replaces it in
// the item texts, so an expression sees this text and not a number.
const QString TotalPagesMark = QStringLiteral("\x01TOTALPAGES\x01");

// Text heights are measured at the resolution the engine thinks in.
constexpr int MeasureDpi = 600;

// One run over one layout. Layout and inputs are held by reference and templates are cached by
// object address, so both must outlive the run and the layout must not change during it.
class TReportRun : public IReportScope
{
public:
    TReportRun(const TReportLayout& ALayout, const TReportInputs& AInputs, const std::function<bool(int)>& APageDone)
        : m_layout(ALayout), m_inputs(AInputs), m_pageDone(APageDone)
    {
        m_pageHeader = ALayout.FindBand(TBandKind::PageHeader);
        m_pageFooter = ALayout.FindBand(TBandKind::PageFooter);
        // A single pixel is enough: the image only lends its resolution to the font metrics.
        m_measure = QImage(1, 1, QImage::Format_RGB32);
        m_measure.setDotsPerMeterX(int(MeasureDpi / 0.0254));
        m_measure.setDotsPerMeterY(int(MeasureDpi / 0.0254));
    }

    TPreparedReport Run()
    {
        m_out.Title = m_layout.Name;
        // Comes before any band, because Place adds to the last page and needs one to exist.
        StartPage();
        if (const TReportBand* title = m_layout.FindBand(TBandKind::Title))
            PrintBand(*title);
        if (const TReportBand* master = m_layout.FindBand(TBandKind::MasterData))
            RunMaster(*master);
        if (const TReportBand* summary = m_layout.FindBand(TBandKind::Summary))
            PrintBand(*summary);
        FinishPage();
        const QString total = QString::number(m_out.PageCount());
        for (TPreparedPage& page : m_out.Pages)
            for (TPreparedItem& item : page.Items)
                item.Text.replace(TotalPagesMark, total);
        // The pages are moved out, so a run object serves for one call.
        return std::move(m_out);
    }

    // ---- the scope ----

    QVariant FieldValue(const QString& ADataSet, const QString& AField) override
    {
        TDataSet* ds = DataSet(ADataSet);
        TField* field = ds->FindField(AField);
        if (!field)
            throw EReport(QStringLiteral("The dataset \"%1\" has no field \"%2\"").arg(ADataSet, AField));
        // The run's own row comes first. A dataset the run is not walking gives its current
        // record.
        const int row = m_rows.value(ADataSet.toLower(), -1);
        return ds->RowValue(row >= 0 ? row : ds->CurrentRow(), field);
    }

    // Looks a name up in any case, from the most specific source to the most general: given
    // variables, given parameters, the layout's defaults, its variables, then the built-in names.
    // A given parameter named "Page" therefore hides the page number.
    QVariant NameValue(const QString& AName) override
    {
        for (const QVariantMap* map : {&m_inputs.Variables, &m_inputs.Parameters})
            for (auto it = map->begin(); it != map->end(); ++it)
                if (it.key().compare(AName, Qt::CaseInsensitive) == 0)
                    return it.value();
        for (const TReportParameter& p : m_layout.Parameters)
            if (p.Name.compare(AName, Qt::CaseInsensitive) == 0)
                return p.Default;
        for (auto it = m_layout.Variables.begin(); it != m_layout.Variables.end(); ++it)
            if (it.key().compare(AName, Qt::CaseInsensitive) == 0)
                return it.value();
        const QString name = AName.toLower();
        if (name == QLatin1String("page"))
            return m_out.PageCount();
        if (name == QLatin1String("totalpages"))
            return TotalPagesMark;
        if (name == QLatin1String("line"))
            return m_line;
        if (name == QLatin1String("date"))
            return QVariant::fromValue(Date());
        if (name == QLatin1String("time"))
            return QVariant::fromValue(Now().TimePart());
        throw EReport(QStringLiteral("Report \"%1\" reads \"%2\", which is no parameter, variable or field")
                          .arg(m_layout.Name, AName));
    }

    void ForEachRow(const QString& ADataSet, const std::function<void()>& AEach) override
    {
        const QString key = ADataSet.toLower();
        // Fetched before the loop moves any row, since the rows of a detail dataset depend on the
        // master's current row.
        const QList<int> rows = AggregateRows(ADataSet);
        // value gives 0 for a missing key, which is also a real row, so whether there was an entry
        // is kept apart from the row.
        const bool had = m_rows.contains(key);
        const int saved = m_rows.value(key);
        for (const int r : rows) {
            m_rows[key] = r;
            AEach();
        }
        // Puts the row back, so that fields after an aggregate in the same text read the band's
        // own row again.
        if (had)
            m_rows[key] = saved;
        else
            m_rows.remove(key);
    }

private:
    TDataSet* DataSet(const QString& AName) const
    {
        TDataSet* ds = m_inputs.FindDataSet(AName);
        if (!ds)
            throw EReport(QStringLiteral("Report \"%1\" reads the dataset \"%2\", which it was not given")
                              .arg(m_layout.Name, AName));
        return ds;
    }

    QList<int> AllRows(TDataSet* ADataSet) const
    {
        QList<int> rows;
        // A closed dataset counts as empty and prints no rows.
        const int n = ADataSet->Active() ? ADataSet->RecordCount() : 0;
        for (int r = 0; r < n; ++r)
            rows << r;
        return rows;
    }

    // The rows an aggregate covers: the closing group's while its footer is printed, the matching
    // ones for a detail dataset while a master row is current, otherwise the whole dataset. Once
    // RunMaster has dropped the master's row, an aggregate in the summary thus covers all detail
    // rows.
    QList<int> AggregateRows(const QString& ADataSet)
    {
        const QString key = ADataSet.toLower();
        if (m_ranges.contains(key))
            return m_ranges.value(key);
        for (const TReportBand& b : m_layout.Bands)
            if (b.Kind == TBandKind::DetailData && b.DataSet.compare(ADataSet, Qt::CaseInsensitive) == 0 && m_master
                && m_rows.contains(m_master->DataSet.toLower()))
                return DetailRows(b);
        return AllRows(DataSet(ADataSet));
    }

    // The rows of a detail band's dataset that belong to the master's current row.
    QList<int> DetailRows(const TReportBand& ABand)
    {
        TDataSet* detail = DataSet(ABand.DataSet);
        QList<TField*> fields;
        QStringList keys;
        for (int i = 0; i < ABand.DetailFields.size(); ++i) {
            TField* f = detail->FindField(ABand.DetailFields[i]);
            if (!f)
                throw EReport(
                    QStringLiteral("The dataset \"%1\" has no field \"%2\"").arg(ABand.DataSet, ABand.DetailFields[i]));
            fields << f;
            // Master and detail fields pair up by position, so MasterFields needs an entry for
            // each of DetailFields.
            keys << VarToStr(FieldValue(m_master->DataSet, ABand.MasterFields[i]));
        }
        QList<int> rows;
        for (const int r : AllRows(detail)) {
            bool match = true;
            // Keys are compared as text, so a number matches the same number held as a string.
            // Without key fields every row matches.
            for (int i = 0; i < fields.size() && match; ++i)
                match = VarToStr(detail->RowValue(r, fields[i])) == keys[i];
            if (match)
                rows << r;
        }
        return rows;
    }

    // Parses an object's text once and keeps the result for later rows. The reference points into
    // the hash and may end with the next insertion, so it is to be used at once.
    const TReportTemplate& Template(const TReportObject& AObject)
    {
        auto it = m_templates.find(&AObject);
        if (it == m_templates.end())
            it = m_templates.insert(&AObject, TReportTemplate(AObject.Text));
        return *it;
    }

    QVariant GroupValue(const TReportBand& AHeader)
    {
        auto it = m_conditions.find(&AHeader);
        if (it == m_conditions.end()) {
            // The condition may be written bare or in one pair of brackets: "[City]" and "City"
            // give the same expression.
            QString text = AHeader.Condition.trimmed();
            if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
                text = text.mid(1, text.size() - 2);
            if (text.isEmpty())
                throw EReport(QStringLiteral("The group \"%1\" has no condition").arg(AHeader.Group));
            it = m_conditions.insert(&AHeader, TReportExpression(text));
        }
        return it->Evaluate(*this);
    }

    // ---- pages ----

    double ContentBottom() const
    {
        double bottom = m_layout.PageSize.height() - m_layout.MarginBottom;
        if (m_pageFooter && (m_out.PageCount() > 1 || m_pageFooter->PrintOnFirstPage))
            bottom -= m_pageFooter->Height;
        return bottom;
    }

    void StartPage()
    {
        m_out.Pages.append(TPreparedPage{m_layout.PageSize, {}});
        m_y = m_layout.MarginTop;
        // The page header does not count as content, so a band that finds nothing else on the page
        // never asks for a fresh one.
        m_pageHasContent = false;
        if (m_pageHeader && (m_out.PageCount() > 1 || m_pageHeader->PrintOnFirstPage))
            Place(*m_pageHeader);
    }

    // Places the footer upwards from the bottom margin, wherever the bands ended, and then reports
    // the page. A callback that returns false ends the whole run with EAbort, so no partial report
    // comes back.
    void FinishPage()
    {
        if (m_pageFooter && (m_out.PageCount() > 1 || m_pageFooter->PrintOnFirstPage)) {
            m_y = m_layout.PageSize.height() - m_layout.MarginBottom - m_pageFooter->Height;
            Place(*m_pageFooter);
        }
        if (m_pageDone && !m_pageDone(m_out.PageCount()))
            throw EAbort(QStringLiteral("The report was stopped"));
    }

    void NewPage()
    {
        // The old page is closed first: its footer must be built while the page count still gives
        // the old number.
        FinishPage();
        StartPage();
    }

    // The height in millimetres that the text needs when wrapped to the object's width. The 1.0
    // taken off the width and the 0.4 added to the height match the inset PaintItem leaves around
    // a text, 0.5 at each side and 0.2 above and below.
    double MeasureText(const TReportObject& AObject, const QString& AText) const
    {
        QFont font(AObject.FontFamily);
        font.setPointSizeF(AObject.FontSize);
        font.setBold(AObject.Bold);
        font.setItalic(AObject.Italic);
        font.setHintingPreference(QFont::PreferNoHinting);
        const QFontMetricsF fm(font, &m_measure);
        const double perMm = MeasureDpi / 25.4;
        // A width of 50 mm leaves 49 mm, about 1157 dots. The lower limit of one dot covers
        // objects of 1 mm or less, and the huge height leaves room for any number of lines.
        const QRectF r = fm.boundingRect(QRectF(0, 0, qMax(1.0, (AObject.Width - 1.0) * perMm), 1e7),
                                         int(AObject.Alignment) | Qt::TextWordWrap, AText);
        return r.height() / perMm + 0.4;
    }

    // The band's items at the band's origin, and the band's height.
    QList<TPreparedItem> Build(const TReportBand& ABand, double& AHeight)
    {
        QList<TPreparedItem> items;
        AHeight = ABand.Height;
        for (const TReportObject& o : ABand.Objects) {
            TPreparedItem item;
            item.Rect = QRectF(o.X, o.Y, o.Width, o.Height);
            item.FontFamily = o.FontFamily;
            item.FontSize = o.FontSize;
            item.Bold = o.Bold;
            item.Italic = o.Italic;
            item.Underline = o.Underline;
            item.Alignment = o.Alignment;
            // A stretched text is measured with wrapping, so it must be drawn with wrapping too.
            item.WordWrap = o.WordWrap || o.Stretch;
            item.Frame = o.Frame;
            item.LineWidth = o.LineWidth;
            item.Color = o.Color;
            item.Fill = o.Fill;
            switch (o.Kind) {
            case TObjectKind::Text:
                item.Kind = TPreparedItem::TKind::Text;
                item.Text = Template(o).Evaluate(*this, o.DisplayFormat);
                if (o.Stretch) {
                    item.Rect.setHeight(qMax(o.Height, MeasureText(o, item.Text)));
                    // A text at Y 1 that grows to 14.4 makes a band designed 8 high 15.4 high.
                    AHeight = qMax(AHeight, o.Y + item.Rect.height());
                }
                break;
            case TObjectKind::Line: item.Kind = TPreparedItem::TKind::Line; break;
            case TObjectKind::Rect: item.Kind = TPreparedItem::TKind::Rect; break;
            case TObjectKind::Image: {
                item.Kind = TPreparedItem::TKind::Image;
                // An object without text shows its built-in picture; otherwise its expression must
                // give a byte array. Other values, and bytes that are no picture, leave the image
                // null, which the painter skips.
                const QVariant v = o.Text.isEmpty() ? QVariant(o.Data) : Template(o).Value(*this);
                const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
                if (!bytes.isEmpty())
                    item.Image = QImage::fromData(bytes);
                break;
            }
            case TObjectKind::Barcode: {
                item.Kind = TPreparedItem::TKind::Barcode;
                item.Text = Template(o).Evaluate(*this, o.DisplayFormat);
                // A value the symbology cannot hold prints as its text, not as a failed report.
                try {
                    if (!item.Text.isEmpty())
                        item.Bars = EncodeCode128(item.Text);
                } catch (const EReport&) {
                    item.Bars.clear();
                }
                break;
            }
            }
            items << item;
        }
        return items;
    }

    // Puts the band at m_y and moves m_y below it by the height after stretching. Whether it fits
    // is for the caller to check; page headers and footers come here directly.
    void Place(const TReportBand& ABand)
    {
        double height = 0;
        const QList<TPreparedItem> items = Build(ABand, height);
        for (TPreparedItem item : items) {
            item.Rect.translate(m_layout.MarginLeft, m_y);
            m_out.Pages.last().Items << item;
        }
        m_y += height;
    }

    void PrintBand(const TReportBand& ABand)
    {
        // A band that repeats (group headers and footers, data bands) begins a new page from
        // its second time on; the title and the summary whenever the page holds something.
        const bool repeats = ABand.Kind != TBandKind::Title && ABand.Kind != TBandKind::Summary;
        // Needing content on the page keeps a break from leaving an empty one. The band is marked
        // as printed only after this test, so its first print can still follow the title on the
        // same page.
        if (ABand.StartNewPage && m_pageHasContent && (!repeats || m_printed.contains(&ABand)))
            NewPage();
        m_printed.insert(&ABand);
        double height = 0;
        // Built here for its height only. Place builds it again, because a page break in between
        // changes the page number its texts may show.
        Build(ABand, height);
        // A band taller than a whole page is placed on its fresh page and cut at its end.
        if (m_y + height > ContentBottom() + 1e-9 && m_pageHasContent)
            NewPage();
        Place(ABand);
        m_pageHasContent = true;
    }

    // Prints the detail bands one after the other for the current master row, each through all its
    // matching rows.
    void PrintDetails(const QList<const TReportBand*>& ADetails)
    {
        for (const TReportBand* d : ADetails) {
            const QString key = d->DataSet.toLower();
            const int savedLine = m_line;
            const QList<int> rows = DetailRows(*d);
            for (int i = 0; i < rows.size(); ++i) {
                m_rows[key] = rows[i];
                // Details count their own lines from 1, and the master's number is put back
                // afterwards.
                m_line = i + 1;
                PrintBand(*d);
            }
            // Dropping the entry keeps later bands from reading the last detail row as the current
            // one.
            m_rows.remove(key);
            m_line = savedLine;
        }
    }

    // Walks the master rows once. Group headers nest in layout order, the first being the
    // outermost, and a change at one level also restarts the levels inside it. The rows are not
    // sorted here, so a value that returns after another one opens a new group.
    void RunMaster(const TReportBand& AMaster)
    {
        m_master = &AMaster;
        TDataSet* ds = DataSet(AMaster.DataSet);
        const QString key = AMaster.DataSet.toLower();
        QList<const TReportBand*> headers, footers, details;
        for (const TReportBand& b : m_layout.Bands) {
            if (b.Kind == TBandKind::GroupHeader)
                headers << &b;
            else if (b.Kind == TBandKind::DetailData)
                details << &b;
        }
        for (const TReportBand* h : headers) {
            // Footers run parallel to headers, with nullptr for a group that has none. Of several
            // footers with the same group name the last one counts.
            const TReportBand* footer = nullptr;
            for (const TReportBand& b : m_layout.Bands)
                if (b.Kind == TBandKind::GroupFooter && b.Group.compare(h->Group, Qt::CaseInsensitive) == 0)
                    footer = &b;
            footers << footer;
        }
        const QList<int> rows = AllRows(ds);
        QList<QString> values(headers.size());
        QList<int> starts(headers.size(), 0);
        // Prints the footers from the innermost group out to AFrom. The current row is set back to
        // the group's last one, so that fields in a footer belong to the group that ends and not
        // to the row that ended it.
        const auto closeGroups = [&](int AFrom, int ALastRow) {
            m_rows[key] = ALastRow;
            for (int g = int(headers.size()) - 1; g >= AFrom; --g) {
                if (!footers[g])
                    continue;
                // With rows 0 to 2 in one group and row 3 starting the next, the footer's
                // aggregates cover 0, 1 and 2. The range is removed again straight after the
                // footer.
                QList<int> range;
                for (int r = starts[g]; r <= ALastRow; ++r)
                    range << r;
                m_ranges.insert(key, range);
                PrintBand(*footers[g]);
                m_ranges.remove(key);
            }
        };
        for (const int r : rows) {
            m_rows[key] = r;
            int changed = int(headers.size());
            QList<QString> now;
            for (int g = 0; g < headers.size(); ++g) {
                // Every level is evaluated even after a change is found, because the values are
                // needed to start the inner groups.
                now << VarToStr(GroupValue(*headers[g]));
                // Keeps the outermost change only. Row 0 has no predecessor and opens all groups.
                if (changed == headers.size() && (r == 0 || now[g] != values[g]))
                    changed = g;
            }
            if (r > 0 && changed < headers.size()) {
                closeGroups(changed, r - 1);
                // closeGroups left the previous row current, and the new headers must read this
                // one.
                m_rows[key] = r;
            }
            for (int g = changed; g < headers.size(); ++g) {
                values[g] = now[g];
                starts[g] = r;
                PrintBand(*headers[g]);
            }
            m_line = (headers.isEmpty() ? 0 : -starts.last()) + r + 1;
            PrintBand(AMaster);
            PrintDetails(details);
        }
        // No later row closes the last groups, so it is done here; an empty dataset opened none.
        if (!rows.isEmpty())
            closeGroups(0, rows.last());
        // Without this the summary's aggregates over a detail dataset would still be limited to
        // the last master row.
        m_rows.remove(key);
        m_line = 0;
    }

    const TReportLayout& m_layout;
    const TReportInputs& m_inputs;
    std::function<bool(int)> m_pageDone;
    const TReportBand* m_pageHeader = nullptr;
    const TReportBand* m_pageFooter = nullptr;
    const TReportBand* m_master = nullptr;
    TPreparedReport m_out;
    // The current row by dataset name in lower case. An entry exists only while the run or an
    // aggregate is walking that dataset.
    QHash<QString, int> m_rows;
    QHash<QString, QList<int>> m_ranges;
    QHash<const TReportObject*, TReportTemplate> m_templates;
    QHash<const TReportBand*, TReportExpression> m_conditions;
    QSet<const TReportBand*> m_printed;
    QImage m_measure;
    double m_y = 0;
    // Set by PrintBand alone, so it tells whether the page holds more than its header.
    bool m_pageHasContent = false;
    int m_line = 0;
};

} // namespace

TPreparedReport TReportEngine::Prepare(const TReportLayout& ALayout, const TReportInputs& AInputs,
                                       const std::function<bool(int)>& APageDone)
{
    return TReportRun(ALayout, AInputs, APageDone).Run();
}

/*
 * Collects tariff grids in one memory table and describes the landscape layout that prints them.
 * AddSheet appends a heading row and then a row per grid line, all carrying the sheet's number,
 * and Layout groups on that number to begin a page for each sheet. AddSheet also raises m_widest,
 * which sets how many columns Layout draws, so Layout is to be called after the last sheet is
 * added.
 */
#include "Source/reports/uTariffSheet.h"

#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

namespace {

// Layout measures are in millimetres; half an inch of margin comes to 12.7.
constexpr double Inch = 25.4;

QString CellName(int AIndex)
{
    return QStringLiteral("C%1").arg(AIndex);
}

TReportObject Text(const QString& AText, double AX, double AY, double AWidth, double AHeight)
{
    TReportObject o;
    o.Text = AText;
    o.X = AX;
    o.Y = AY;
    o.Width = AWidth;
    o.Height = AHeight;
    return o;
}

} // namespace

TTariffSheetBuilder::TTariffSheetBuilder() : m_rows(std::make_unique<TkbmMemTable>())
{
    m_rows->SetEnableVersioning(false);
    m_rows->FieldDefs().Add(QStringLiteral("Sheet"), ftInteger);
    m_rows->FieldDefs().Add(QStringLiteral("TemplateRef"), ftString, 50);
    m_rows->FieldDefs().Add(QStringLiteral("ChargeGroup"), ftString, 20);
    m_rows->FieldDefs().Add(QStringLiteral("ChargeRate"), ftString, 60);
    // The bound is inclusive: C0 holds the line's description and C1 to C10 the period columns.
    for (int i = 0; i <= MaxPeriodColumns; ++i)
        m_rows->FieldDefs().Add(CellName(i), ftString, 255);
    m_rows->Open();
}

TTariffSheetBuilder::~TTariffSheetBuilder() = default;

void TTariffSheetBuilder::AddSheet(const QString& ATemplateRef, const QString& AGroup, const QString& ARate,
                                   TDataSet* AGrid, const std::function<QString(const QString&)>& APeriodDescription)
{
    ++m_sheets;
    const int columns = AGrid->Fields().Count();
    // Index of the last grid column taken. A grid of 9 columns gives 8, so columns 4 to 8 make
    // five periods; one of 20 is cut at 13, making ten; one of 3 gives 2, and the width below is
    // held at zero instead of going negative.
    const int last = std::min(columns, FirstPeriodColumn + MaxPeriodColumns) - 1;
    m_widest = std::max(m_widest, std::max(0, last - FirstPeriodColumn + 1));
    const auto append = [&](const QString& AFirst, const std::function<QString(int)>& ACell) {
        // Values are matched to fields by position, so this order must follow the FieldDefs in the
        // constructor.
        QVariantList row{m_sheets, ATemplateRef, AGroup, ARate, AFirst};
        for (int c = FirstPeriodColumn; c <= last; ++c)
            row << ACell(c);
        m_rows->AppendRecord(row);
    };
    // The period headings are an ordinary row with an empty description, and must be appended
    // before the lines to print above them.
    append(QString(), [&](int c) { return APeriodDescription(AGrid->Fields()[c]->FieldName()); });
    // Walks the caller's dataset and leaves it at its end.
    for (AGrid->First(); !AGrid->Eof(); AGrid->Next())
        append(AGrid->FieldByName(QStringLiteral("Description"))->AsString(), [&](int c) {
            const TField* f = AGrid->Fields()[c];
            return f->IsNull() ? QString() : f->AsString();
        });
}

TReportLayout TTariffSheetBuilder::Layout() const
{
    TReportLayout layout;
    layout.Name = QStringLiteral("Tariff");
    layout.PageSize = QSizeF(297, 210);
    layout.MarginLeft = layout.MarginTop = layout.MarginRight = layout.MarginBottom = 0.5 * Inch;
    const double width = 297 - Inch;

    TReportBand head;
    head.Kind = TReportBand::TKind::GroupHeader;
    head.Group = QStringLiteral("Sheet");
    // Grouping on the sheet number keeps two sheets apart even when their reference, group and
    // rate are the same.
    head.Condition = DataSetName + QStringLiteral(".\"Sheet\"");
    head.StartNewPage = true;
    TReportObject produced = Text(QStringLiteral("Produced by Quorvel"), 0, 0, width / 2, 5);
    TReportObject maker = Text(QStringLiteral("Oberlaun Ltd"), width / 2, 0, width / 2, 5);
    maker.Alignment = Qt::AlignRight | Qt::AlignTop;
    head.Objects << produced << maker;
    const QStringList lines{QStringLiteral("Template Ref:- [%1.\"TemplateRef\"]"),
                            QStringLiteral("Charge Group:- [%1.\"ChargeGroup\"]"),
                            QStringLiteral("Charge Rate:- [%1.\"ChargeRate\"]")};
    // The three lines start below the 5 high top line and end at 7 + 3 * 6 = 25, which makes the
    // band 30.08 high.
    double y = 7;
    for (const QString& line : lines) {
        TReportObject o = Text(line.arg(DataSetName), 0, y, width, 6);
        o.FontFamily = QStringLiteral("Times New Roman");
        o.FontSize = 12;
        o.Bold = true;
        head.Objects << o;
        y += 6;
    }
    head.Height = y + 0.2 * Inch;
    layout.Bands << head;

    TReportBand grid;
    grid.Kind = TReportBand::TKind::MasterData;
    grid.DataSet = DataSetName;
    grid.Height = 6;
    double x = 0;
    // Inclusive, so the description column is drawn even when no sheet has periods. At the full
    // ten periods the row is 38.1 + 10 * 22.86 = 266.7 wide, within the 271.6 between the margins.
    for (int i = 0; i <= m_widest; ++i) {
        const double w = i == 0 ? 1.5 * Inch : 0.9 * Inch;
        TReportObject cell = Text(QStringLiteral("[%1.\"%2\"]").arg(DataSetName, CellName(i)), x, 0, w, 6);
        cell.Frame = true;
        cell.LineWidth = 0.26;
        cell.FontSize = 9;
        cell.Alignment = (i == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
        grid.Objects << cell;
        x += w;
    }
    layout.Bands << grid;
    return layout;
}

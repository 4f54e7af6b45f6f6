/*
 * Lets the user change a cube window's settings through a property grid. Inspect fills the grid
 * with rows for the chosen item, taken from the window's present state, and Apply writes an edited
 * row back, picking the target by the row's name; a name added in one must therefore be handled in
 * the other. The flag m_filling separates the form's own writes to the grid from the user's. The
 * cube window is held by a guarded pointer that turns null when the window goes, so both methods
 * test it before use.
 */
#include "Source/reports/UfrmPivotDesigner.h"

#include "Source/reports/UfrmExecutePivotCube.h"
#include "charts/ChartsModule.h"
#include "pivot/PivotCube.h"
#include "pivot/PivotSlice.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/PageControl.h"
#include "ui/PropertyGrid.h"
#include "vcl/Exceptions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

// Writes the measures as one line that Apply can read back: field, colon, aggregate name, with
// semicolons between measures, as in "Price:Sum;Days:Sum" if the aggregate's name is Sum.
QString measuresText(const TPivotSlice& ASlice)
{
    QStringList parts;
    for (const TPivotMeasure& m : ASlice.Measures)
        parts << m.Field + u':' + TPivotSlice::AggregateName(m.Aggregate);
    return parts.join(u';');
}

// Splits an edited text at semicolons and drops blank parts, so " A ; ;B" gives "A" and "B". A
// text with nothing but blanks and semicolons gives an empty list, which clears that part of the
// slice.
QStringList fieldsOf(const QVariant& AValue)
{
    QStringList fields;
    for (const QString& f : AValue.toString().split(u';', Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            fields << f.trimmed();
    return fields;
}

} // namespace

TfrmPivotReportInspector::TfrmPivotReportInspector(TfrmExecutePivotCube* ACube, QWidget* AParent)
    : TForm(AParent), m_cube(ACube)
{
    setObjectName(QStringLiteral("frmPivotReportInspector"));
    SetCaption(QStringLiteral("Pivot Report Designer"));
    resize(420, 480);
    cboItem = new QComboBox(this);
    cboItem->setObjectName(QStringLiteral("cboItem"));
    cboItem->addItems({QStringLiteral("Report"), QStringLiteral("Graph"), QStringLiteral("Cube"), QStringLiteral("Slice")});
    pcPages = new TPageControl(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));
    QWidget* page = pcPages->AddPage(QStringLiteral("Inspector"), QStringLiteral("tsInspector"));
    Inspector = new TPropertyGrid(page);
    Inspector->setObjectName(QStringLiteral("Inspector"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(Inspector);
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Item"), cboItem);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pcPages, 1);
    connect(cboItem, &QComboBox::currentTextChanged, this, [this](const QString& AItem) { Inspect(AItem); });
    connect(Inspector, &TPropertyGrid::ValueChanged, this, [this](TPropertyRow* ARow) {
        // While Inspect or Apply writes rows itself, the change must not come back here as an
        // edit. Apply can throw when the cube refuses a slice, so it runs inside the ShowingErrors
        // wrapper.
        if (!m_filling)
            ShowingErrors([this, ARow] { Apply(ARow); })();
    });
    // The list already had its first item current before the signal was connected, so the first
    // rows have to be asked for directly.
    Inspect(cboItem->currentText());
}

// Rebuilds the grid from nothing. With the cube window gone it stays empty, and an item name that
// matches no branch leaves a category without rows.
void TfrmPivotReportInspector::Inspect(const QString& AItem)
{
    m_filling = true;
    Inspector->clear();
    if (m_cube) {
        QTreeWidgetItem* category = Inspector->AddCategory(AItem);
        TDataGrid* grid = m_cube->grdCube;
        const TPivotSlice slice = m_cube->Slice();
        if (AItem == QLatin1String("Report")) {
            Inspector->AddRow(category, QStringLiteral("Options.FilterRowVisible"), QStringLiteral("Filter row"),
                              prkBoolean, grid->FilterRowVisible());
            Inspector->AddRow(category, QStringLiteral("Options.GroupByBoxVisible"), QStringLiteral("Group box"),
                              prkBoolean, grid->GroupByBoxVisible());
            Inspector->AddRow(category, QStringLiteral("Options.CellHints"), QStringLiteral("Cell hints"), prkBoolean,
                              grid->CellHints());
        } else if (AItem == QLatin1String("Graph")) {
            // Without a chart the row is read-only, which matches Apply: there the branch for this
            // name is also skipped when Chart() is null.
            Inspector->AddRow(category, QStringLiteral("ShowValues"), QStringLiteral("Values on the bars"), prkBoolean,
                              false)
                ->SetReadOnly(!m_cube->Chart());
        } else if (AItem == QLatin1String("Cube")) {
            // Shown for information; Apply has no branch for this name, hence read-only.
            Inspector->AddRow(category, QStringLiteral("Fields"), QStringLiteral("Fields"), prkText,
                              m_cube->Cube()->FieldNames().join(u';'))
                ->SetReadOnly(true);
        } else if (AItem == QLatin1String("Slice")) {
            Inspector->AddRow(category, QStringLiteral("RowFields"), QStringLiteral("Rows"), prkText,
                              slice.RowFields.join(u';'));
            Inspector->AddRow(category, QStringLiteral("ColumnFields"), QStringLiteral("Columns"), prkText,
                              slice.ColumnFields.join(u';'));
            Inspector->AddRow(category, QStringLiteral("Measures"), QStringLiteral("Measures"), prkText,
                              measuresText(slice));
        }
        Inspector->expandAll();
    }
    m_filling = false;
}

void TfrmPivotReportInspector::Apply(TPropertyRow* ARow)
{
    if (!m_cube)
        return;
    TDataGrid* grid = m_cube->grdCube;
    const QString name = ARow->Name();
    if (name == QLatin1String("Options.FilterRowVisible"))
        grid->SetFilterRowVisible(ARow->Value().toBool());
    else if (name == QLatin1String("Options.GroupByBoxVisible"))
        grid->SetGroupByBoxVisible(ARow->Value().toBool());
    else if (name == QLatin1String("Options.CellHints"))
        grid->SetCellHints(ARow->Value().toBool());
    else if (name == QLatin1String("ShowValues") && m_cube->Chart())
        m_cube->Chart()->ShowValues(ARow->Value().toBool());
    else if (name == QLatin1String("RowFields") || name == QLatin1String("ColumnFields")
             || name == QLatin1String("Measures")) {
        // The edit is made on a copy. The cube's own slice changes through SetSlice alone, so a
        // refused edit can be dropped by leaving the copy behind.
        TPivotSlice slice = m_cube->Slice();
        if (name == QLatin1String("RowFields"))
            slice.RowFields = fieldsOf(ARow->Value());
        else if (name == QLatin1String("ColumnFields"))
            slice.ColumnFields = fieldsOf(ARow->Value());
        else {
            slice.Measures.clear();
            for (const QString& part : fieldsOf(ARow->Value())) {
                // The last colon divides field from aggregate, so a field name may hold colons
                // itself: "Net:Price:Sum" gives the field "Net:Price" and the aggregate text
                // "Sum". A part with no colon, such as "Price", is summed.
                const qsizetype colon = part.lastIndexOf(u':');
                slice.Measures.append(colon < 0 ? TPivotMeasure{part, TPivotAggregate::Sum}
                                                : TPivotMeasure{part.left(colon).trimmed(),
                                                                TPivotSlice::AggregateOf(part.mid(colon + 1).trimmed())});
            }
        }
        try {
            m_cube->SetSlice(slice);
        } catch (const Exception&) {
            // The row shows the slice as it stayed.
            const TPivotSlice kept = m_cube->Slice();
            // Writing the kept slice back into the row raises ValueChanged again; the flag stops
            // that from applying the text a second time. It must be cleared before the rethrow, or
            // later edits by the user would be ignored.
            m_filling = true;
            ARow->SetValue(name == QLatin1String("RowFields")      ? kept.RowFields.join(u';')
                           : name == QLatin1String("ColumnFields") ? kept.ColumnFields.join(u';')
                                                                   : measuresText(kept));
            m_filling = false;
            throw;
        }
    }
}

/*
 * Adds two things to the data grid: a callback for mouse presses that runs before the view reacts,
 * and hints for cells and titles whose text is cut off. Event filters on the two viewports feed
 * both. A tooltip event goes to CellHint or TitleHint, which fill a hint with text, rectangle and
 * screen position, and eventFilter then shows it or hides the tip.
 */
#include "Source/controls/uMouseDBGrid.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QToolTip>

namespace {

int TextWidth(const QWidget* AWidget, const QString& AText)
{
    return AWidget->fontMetrics().horizontalAdvance(AText);
}

} // namespace

TMouseDBGrid::TMouseDBGrid(QWidget* AParent) : TDataGrid(AParent)
{
    // The base grid's own cell hints are switched off, as eventFilter shows the ones worked out
    // here.
    SetCellHints(false);
    // Mouse and tooltip events arrive at the viewports, not at the view or the header themselves.
    View()->viewport()->installEventFilter(this);
    View()->horizontalHeader()->viewport()->installEventFilter(this);
}

void TMouseDBGrid::SetRow(int ARow)
{
    if (ARow < 0 || ARow >= DisplayRowCount())
        return;
    const QModelIndex current = View()->currentIndex();
    // Keeps the current column, or takes the first when there is no current cell.
    View()->setCurrentIndex(View()->model()->index(ARow, current.isValid() ? current.column() : 0));
}

bool TMouseDBGrid::LinkActive() const
{
    return DataSet() && DataSet()->Active();
}

bool TMouseDBGrid::CellHint(const QPoint& AViewportPos, THint& AHint)
{
    // Cleared first, so a false result leaves no stale text behind.
    AHint = {};
    if (!LinkActive())
        return false;
    QTableView* view = View();
    const QModelIndex index = view->indexAt(AViewportPos);
    if (!index.isValid() || IsGroupRow(index.row()))
        return false;
    TGridColumn* column = Column(index.column());
    if (!column)
        return false;
    const QRect cell = view->visualRect(index);
    const QString text = CellText(DisplayRowRecord(index.row()), column);
    const int w = cell.width();
    const QRect rect = cell.adjusted(-1, -1, 1, 1);
    const int r = rect.width();
    const int t = TextWidth(view, text);
    // The hint rectangle is two pixels wider than the cell, so this rests on t < w. For a cell of
    // 100, r is 102: a text of 99 needs no hint. One of 100 or 101 gets a hint unless it is
    // left-aligned, and one of 102 gets it either way.
    if (w <= r && t < w)
        return false;
    const Qt::Alignment horizontal = column->Alignment() & Qt::AlignHorizontal_Mask;
    // A column with no horizontal flag counts as left-aligned.
    const bool leftAligned = horizontal == Qt::AlignLeft || horizontal == Qt::AlignLeading || !horizontal;
    if (t < r && leftAligned)
        return false;
    AHint = {text, rect, view->viewport()->mapToGlobal(cell.topLeft())};
    return true;
}

bool TMouseDBGrid::TitleHint(const QPoint& AHeaderPos, THint& AHint)
{
    AHint = {};
    if (!LinkActive())
        return false;
    QHeaderView* header = View()->horizontalHeader();
    const int logical = header->logicalIndexAt(AHeaderPos);
    TGridColumn* column = Column(logical);
    if (!column)
        return false;
    const QRect cell(header->sectionViewportPosition(logical), 0, header->sectionSize(logical), header->height());
    // Alignment plays no part here: a caption exactly as wide as its section already gets a hint.
    if (TextWidth(header, column->Caption()) < cell.width())
        return false;
    AHint = {column->Caption(), cell.adjusted(-1, -1, 1, 1), header->viewport()->mapToGlobal(cell.topLeft())};
    return true;
}

bool TMouseDBGrid::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    QWidget* rows = View()->viewport();
    QWidget* titles = View()->horizontalHeader()->viewport();
    if (AWatched == rows && AEvent->type() == QEvent::MouseButtonPress) {
        if (OnMouseDown)
            OnMouseDown(static_cast<QMouseEvent*>(AEvent));
        // Returning false passes the press on, so the view still selects the cell after the
        // handler has run.
        return false;
    }
    if ((AWatched == rows || AWatched == titles) && AEvent->type() == QEvent::ToolTip) {
        const QPoint pos = static_cast<QHelpEvent*>(AEvent)->pos();
        THint hint;
        // No hint by default, also when working one out fails.
        bool shown = false;
        // An exception must not leave an event filter and travel through Qt's event loop, so a
        // failure counts as no hint.
        try {
            shown = AWatched == rows ? CellHint(pos, hint) : TitleHint(pos, hint);
        } catch (const std::exception&) {
            shown = false;
        }
        // Given the cell's rectangle, Qt hides the tip once the mouse leaves it.
        if (shown)
            QToolTip::showText(hint.ScreenPos, hint.Text, static_cast<QWidget*>(AWatched), hint.Rect);
        else
            QToolTip::hideText();
        // The event ends here, so the view cannot put up a tooltip of its own.
        return true;
    }
    return TDataGrid::eventFilter(AWatched, AEvent);
}

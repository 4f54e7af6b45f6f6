/*
 * Draws the grid's visible parts and turns mouse and keyboard input on them into calls on the grid
 * and its columns. The table view and its delegate handle the cells and group rows, the header
 * handles captions, bands and filter editors, and the footer and the group-by box paint themselves
 * from the grid's current columns. None of them keeps records; each asks the grid anew when it
 * paints or reacts. A caption drag crosses two parts: the header follows the pointer, lights the
 * box's drop hint, and on release either groups the column or lets the base header finish. Lookup
 * editing goes through createEditor, setEditorData and setModelData, which share one object name
 * as their mark.
 */
#include "ui/DataGridParts.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace {
// Pixels per group level. Both PaintGroupRow and the hit test in editorEvent use it, so the drawn
// glyph and the area that reacts to a press move together.
constexpr int kGroupIndent = 18;
constexpr int kCellPadding = kGridCellPadding;

// Draws an 11 pixel square in the middle of the box with a horizontal bar, which reads as a minus.
// A collapsed group gets the vertical bar too, making it a plus. The painter's state is saved and
// restored, so the pen, the white brush and the antialiasing don't leak into what the caller draws
// next.
void DrawExpandGlyph(QPainter* p, const QRect& box, bool expanded)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(QColor(0x5A, 0x67, 0x75), 1.2));
    p->setBrush(Qt::white);
    const QRectF r(box.center().x() - 5.5, box.center().y() - 5.5, 11, 11);
    p->drawRoundedRect(r, 2, 2);
    p->drawLine(QPointF(r.left() + 3, r.center().y()), QPointF(r.right() - 3, r.center().y()));
    if (!expanded)
        p->drawLine(QPointF(r.center().x(), r.top() + 3), QPointF(r.center().x(), r.bottom() - 3));
    p->restore();
}
} // namespace

// --- table view ---------------------------------------------------------------------

TGridTableView::TGridTableView(TDataGrid* grid) : QTableView(grid), m_grid(grid)
{
    setObjectName(QStringLiteral("gridView"));
    setItemDelegate(new TGridDelegate(grid));
    setShowGrid(false);
    setAlternatingRowColors(false); // the delegate alternates, group rows apart
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Pixel scrolling matters beyond smoothness: the delegate takes the scroll bar's value as a
    // pixel offset when it places a group row's text and glyph.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    verticalHeader()->setMinimumSectionSize(16);
    setFrameShape(QFrame::StyledPanel);
}

// On a group row, Plus and Right expand, Minus and Left collapse, and Enter flips the state. These
// keys are consumed even when the group is already in the wanted state, so Left and Right don't
// move between cells there. Other keys, and data rows, get the standard handling, including the
// start of an edit.
void TGridTableView::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().row();
    if (m_grid->IsGroupRow(row)) {
        const int key = event->key();
        if (key == Qt::Key_Plus || key == Qt::Key_Right || key == Qt::Key_Minus || key == Qt::Key_Left
            || key == Qt::Key_Return || key == Qt::Key_Enter) {
            const bool expand = key == Qt::Key_Plus || key == Qt::Key_Right
                                || ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_grid->GroupExpanded(row));
            // The column is read before the change and the current cell is made again from row and
            // column numbers afterwards, so the keyboard stays on the group even if rebuilding the
            // rows drops the view's index. The group's own row number still holds, because its
            // contents appear below it.
            const int column = currentIndex().column();
            m_grid->SetGroupExpanded(row, expand);
            setCurrentIndex(model()->index(row, column));
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// Answers tooltip requests with the grid's hint for the cell under the pointer; other viewport
// events pass through. An empty hint hides a tip still showing from another cell.
bool TGridTableView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QString hint = m_grid->CellHintAt(help->pos());
    if (hint.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const QModelIndex index = indexAt(help->pos());
    // The cell's rectangle bounds the tip: Qt hides it once the pointer leaves that area, so one
    // cell's hint doesn't linger over the next.
    QToolTip::showText(help->globalPos(), hint, viewport(), visualRect(index));
    return true;
}

// Three outcomes, tried in order: a group row flips its state, a cell that can't be edited reports
// its record, and the rest goes to the base class, where a double click opens the editor.
// RecordDoubleClicked is therefore not emitted for an editable cell. The signal carries the record
// number, which differs from the display row when group rows, sorting or a filter are in play.
void TGridTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && m_grid->IsGroupRow(index.row())) {
        m_grid->SetGroupExpanded(index.row(), !m_grid->GroupExpanded(index.row()));
        event->accept();
        return;
    }
    if (index.isValid() && !(model()->flags(index) & Qt::ItemIsEditable)) {
        emit m_grid->RecordDoubleClicked(m_grid->DisplayRowRecord(index.row()));
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

// --- delegate -----------------------------------------------------------------------

TGridDelegate::TGridDelegate(TDataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

// Called once per cell of the row, each call drawing the same long text clipped to its own cell,
// so that the pieces join into one line. For level 2 with no scrolling the glyph's box starts at 2
// * 18 + 4 = 40 and is 14 wide, so its right() is 53 and the text begins at 61. Scrolled by 30
// pixels, the glyph starts at 10.
void TGridDelegate::PaintGroupRow(QPainter* p, const QStyleOptionViewItem& option, int row) const
{
    const QTableView* view = m_grid->View();
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(option.rect, selected ? GridLook::Selected : GridLook::GroupRow);
    p->setPen(GridLook::Lines);
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    // The row's text starts at the row's left edge whichever cell paints it, so that it
    // reads across the cells and survives horizontal scrolling.
    p->save();
    p->setClipRect(option.rect);
    const int rowLeft = -view->horizontalScrollBar()->value();
    const int level = m_grid->GroupLevel(row);
    const QRect glyph(rowLeft + level * kGroupIndent + 4, option.rect.top(), 14, option.rect.height());
    DrawExpandGlyph(p, glyph, m_grid->GroupExpanded(row));
    QFont bold = option.font;
    bold.setBold(true);
    p->setFont(bold);
    p->setPen(GridLook::Text);
    // The width adds the scroll offset to the viewport's width, so the text area still reaches the
    // right edge of the viewport when its start has been scrolled out on the left.
    const QRect text(glyph.right() + 8, option.rect.top(),
                     view->viewport()->width() + view->horizontalScrollBar()->value(), option.rect.height());
    p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, m_grid->GroupRowText(row));
    p->restore();
}

// Paints a data cell in layers: background, then content, then the grid lines and the focus frame.
// OnGetCellStyle is asked before anything is drawn, as its colours and font decide the layers;
// OnCustomDrawCell runs on the filled background and can replace the content alone.
void TGridDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    if (m_grid->IsGroupRow(row)) {
        PaintGroupRow(p, option, row);
        return;
    }
    TGridColumn* column = m_grid->Column(index.column());
    TGridCellInfo cell;
    cell.DisplayRow = row;
    cell.Record = m_grid->DisplayRowRecord(row);
    cell.Column = column;
    cell.Selected = option.state & QStyle::State_Selected;
    // True for each cell of the current row, whether or not the view has keyboard focus. The frame
    // at the end depends on State_HasFocus instead, which marks a single cell.
    cell.Focused = m_grid->View()->currentIndex().row() == row;
    cell.Text = index.data(Qt::DisplayRole).toString();

    // clNone stands for "no opinion": a handler that leaves a colour untouched gets the grid's
    // own.
    TColor background = clNone;
    TColor textColor = clNone;
    QFont font = option.font;
    if (m_grid->OnGetCellStyle)
        m_grid->OnGetCellStyle(cell, background, textColor, font);
    // The display row decides the stripe, so group rows count in the alternation: with a group in
    // row 0, its first record in row 1 gets the alternate colour.
    QColor fill = (row % 2) ? GridLook::RowAlternate : GridLook::RowBase;
    if (background != clNone)
        fill = TColorToQColor(ColorToRGB(background));
    // A background set by the handler outlives selection, only darkened so that the selected row
    // still stands out, and it wins over the focused row's tint. Without one, selection beats
    // focus and focus beats the stripes.
    if (cell.Selected)
        fill = background != clNone ? fill.darker(112) : GridLook::Selected;
    else if (cell.Focused && background == clNone)
        fill = GridLook::FocusedRow;
    p->fillRect(option.rect, fill);

    bool handled = false;
    if (m_grid->OnCustomDrawCell)
        m_grid->OnCustomDrawCell(p, option.rect, cell, handled);
    // A handler that sets handled takes over the text or check box, but the lines and focus frame
    // below are still drawn over its work.
    if (!handled) {
        if (column && column->Kind() == gckCheckBox) {
            QStyleOptionButton box;
            const int size = 14;
            box.rect = QRect(option.rect.center().x() - size / 2, option.rect.center().y() - size / 2, size, size);
            box.state =
                QStyle::State_Enabled
                | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, option.widget);
        } else {
            p->setFont(font);
            p->setPen(textColor != clNone ? TColorToQColor(ColorToRGB(textColor)) : GridLook::Text);
            const QRect textRect = option.rect.adjusted(kCellPadding, 0, -kCellPadding, 0);
            const Qt::Alignment alignment = column ? column->Alignment() : Qt::AlignLeft | Qt::AlignVCenter;
            // Vertical centring is added here because a column's alignment may name just the
            // horizontal side. The text is cut to the padded width, so a long value ends in an
            // ellipsis before the cell's edge.
            p->drawText(textRect, int(alignment | Qt::AlignVCenter),
                        QFontMetrics(font).elidedText(cell.Text, Qt::ElideRight, textRect.width()));
        }
    }
    p->setPen(GridLook::Lines);
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    p->drawLine(option.rect.topRight(), option.rect.bottomRight());
    if (option.state & QStyle::State_HasFocus) {
        p->setPen(QPen(GridLook::FocusFrame, 1));
        // A one pixel outline falls one pixel beyond the rectangle's width and height, so it is
        // shrunk by one to stay inside the cell; otherwise the neighbouring cells would paint over
        // part of it.
        p->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
}

// Handles presses that act on a cell without opening an editor; returning true tells the view that
// the event is used up. The casts to TGridModel need the view to hold that model directly, with no
// proxy model in between.
bool TGridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonPress && m_grid->IsGroupRow(index.row())) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int rowLeft = -m_grid->View()->horizontalScrollBar()->value();
        const int glyphLeft = rowLeft + m_grid->GroupLevel(index.row()) * kGroupIndent;
        // The reacting strip is 24 pixels wide, a little more than the glyph. For level 1 without
        // scrolling it covers x from 18 up to but not including 42, while the glyph's box covers
        // 22 to 35.
        if (mouse->position().x() >= glyphLeft && mouse->position().x() < glyphLeft + 24) {
            const int row = index.row();
            m_grid->SetGroupExpanded(row, !m_grid->GroupExpanded(row));
            return true;
        }
    }
    // A check box flips on release of the left button, anywhere in its cell and not just on the
    // small square. Releasing outside the cell leaves the value alone.
    if (event->type() == QEvent::MouseButtonRelease) {
        const TGridColumn* column = m_grid->Column(index.column());
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (column && column->Kind() == gckCheckBox && option.rect.contains(mouse->position().toPoint())
            && mouse->button() == Qt::LeftButton)
            return static_cast<TGridModel*>(model)->ToggleCheck(index);
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        const TGridColumn* column = m_grid->Column(index.column());
        if (column && column->Kind() == gckCheckBox)
            return static_cast<TGridModel*>(model)->ToggleCheck(index);
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// Builds the drop-down for a lookup column as a small table, one column per list field and one row
// per record of the list. The default editor serves columns without a lookup list. If the list is
// not active or its key field isn't found, the drop-down opens empty.
QWidget* TGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const TGridColumn* column = m_grid->Column(index.column());
    TDataSet* list = column ? column->LookupDataSet() : nullptr;
    if (!list)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    // This name is how setEditorData and setModelData tell the lookup drop-down from other
    // editors, so it must match in all three places.
    combo->setObjectName(QStringLiteral("LookupEditor"));
    const QStringList names = column->LookupListFields();
    auto* rows = new QStandardItemModel(0, int(names.size()), combo);
    const TField* key = list->FindField(column->LookupKeyField());
    QList<const TField*> shown;
    for (const QString& name : names)
        shown << list->FindField(name);
    // Rows are read in place: the list's current row is someone else's.
    if (list->Active() && key) {
        for (int row = 0; row < list->RecordCount(); ++row) {
            QList<QStandardItem*> cells;
            // A list field that isn't found still adds an empty cell, which keeps the later fields
            // in their own columns.
            for (const TField* field : shown)
                cells << new QStandardItem(field ? list->RowDisplayText(row, field) : QString());
            // With no list fields named, the key's own text is shown, so that each row has a first
            // cell to carry the key.
            if (cells.isEmpty())
                cells << new QStandardItem(list->RowDisplayText(row, key));
            // The key sits on the first cell under UserRole, where the combo box's findData and
            // itemData look, since its model column is 0 by default. The user sees the display
            // texts; the key is what gets written.
            cells.first()->setData(list->RowValue(row, key), Qt::UserRole);
            rows->appendRow(cells);
        }
    }
    auto* view = new QTableView(combo);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setShowGrid(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setWordWrap(false);
    combo->setModel(rows);
    combo->setView(view);
    // Widths can be measured only once the view has its model, which it gets from the combo box in
    // setView, so this comes after both calls.
    view->resizeColumnsToContents();
    view->horizontalHeader()->setStretchLastSection(true);
    const int width = column->LookupDropDownWidth();
    // A width of zero or less means the column has none set, and the list is then at least as wide
    // as the cell being edited.
    view->setMinimumWidth(width > 0 ? width : option.rect.width());
    combo->setMaxVisibleItems(12);
    // A choice is written at once, as a typed value is on Enter.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        auto* self = const_cast<TGridDelegate*>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

// Selects the list row whose key equals the record's stored value, read from the data set rather
// than from the cell's display text.
void TGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || editor->objectName() != QLatin1String("LookupEditor")) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const TGridColumn* column = m_grid->Column(index.column());
    const TField* field = column ? column->Field() : nullptr;
    const QString current =
        field ? m_grid->DataSet()->RowValue(m_grid->DisplayRowRecord(index.row()), field).toString() : QString();
    // MatchFixedString compares as text and ignores case, so a numeric key 7 matches the string
    // "7". When no row matches, the result is -1 and the drop-down shows no choice.
    const int at = combo->findData(current, Qt::UserRole, Qt::MatchFixedString);
    combo->setCurrentIndex(at);
}

void TGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || editor->objectName() != QLatin1String("LookupEditor")) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Nothing is chosen when the stored value isn't in the list and the user picked no row;
    // returning here keeps that value instead of overwriting it.
    if (combo->currentIndex() < 0)
        return;
    const QString chosen = combo->itemData(combo->currentIndex(), Qt::UserRole).toString();
    const TGridColumn* column = m_grid->Column(index.column());
    const TField* field = column ? column->Field() : nullptr;
    const int record = m_grid->DisplayRowRecord(index.row());
    // Leaving the drop-down untouched writes nothing, so no change handler runs.
    if (field && record >= 0 && m_grid->DataSet()->RowValue(record, field).toString() == chosen)
        return;
    model->setData(index, chosen, Qt::EditRole);
}

// --- header -------------------------------------------------------------------------

TGridHeader::TGridHeader(TDataGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setStretchLastSection(true); // the grid has no empty band on the right
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setMinimumSectionSize(24);
    // Bands and the filter row reuse this height, so one font-based number sets the whole header.
    // With a font 16 pixels high it is 28, and a header with all three rows is 84 high.
    m_captionHeight = fontMetrics().height() + 12;
    connect(this, &QHeaderView::customContextMenuRequested, grid,
            [grid](const QPoint& pos) { grid->ShowHeaderMenu(pos); });
    // Sorts on a click: an ascending column turns descending, and an unsorted or descending one
    // turns ascending. Clicks whose press was in the filter row are ignored, as is the release
    // that ends a drop on the group-by box.
    connect(this, &QHeaderView::sectionClicked, grid, [this](int logical) {
        if (!m_pressInCaption)
            return;
        TGridColumn* column = m_grid->Column(logical);
        if (!column)
            return;
        const TGridSortOrder next = column->SortOrder() == soAscending ? soDescending : soAscending;
        // A click sorts by this column alone; with Shift it adds to the order.
        if (!(QApplication::keyboardModifiers() & Qt::ShiftModifier) && column->GroupIndex() < 0) {
            for (int i = 0; i < m_grid->ColumnCount(); ++i) {
                TGridColumn* other = m_grid->Column(i);
                if (other != column && other->GroupIndex() < 0) {
                    other->m_sortOrder = soNone;
                    other->m_sortIndex = -1;
                }
            }
        }
        column->SetSortOrder(next);
    });
    // The filter editors are child widgets and don't follow the sections by themselves. The whole
    // viewport is repainted because a band can span sections other than the one that changed.
    connect(this, &QHeaderView::sectionResized, this, [this] {
        PlaceEditors();
        viewport()->update();
    });
    connect(this, &QHeaderView::sectionMoved, this, [this] {
        PlaceEditors();
        viewport()->update();
    });
}

int TGridHeader::BandHeight() const
{
    return m_grid->Bands().isEmpty() ? 0 : m_captionHeight;
}

int TGridHeader::FilterHeight() const
{
    return m_grid->FilterRowVisible() ? m_captionHeight : 0;
}

QSize TGridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(BandHeight() + m_captionHeight + FilterHeight());
    return size;
}

// Applies a change in bands, filter row or columns. The height is fixed from sizeHint first, and
// then the view recomputes its geometry, as it places its viewport below the header by the
// header's height.
void TGridHeader::UpdateLayout()
{
    UpdateFilterEditors();
    updateGeometry();
    if (auto* view = m_grid->View()) {
        setFixedHeight(sizeHint().height());
        view->updateGeometry();
        static_cast<TGridTableView*>(view)->RefreshGeometries();
    }
    viewport()->update();
}

// Brings the editors in line with the columns: missing ones are created when the filter row needs
// them, existing ones are hidden rather than deleted when it doesn't, and their texts are
// refreshed from the columns. Editors are keyed by the column's logical index, so moving a column
// on screen keeps its editor.
void TGridHeader::UpdateFilterEditors()
{
    const bool show = m_grid->FilterRowVisible();
    for (int i = 0; i < m_grid->ColumnCount(); ++i) {
        TGridColumn* column = m_grid->Column(i);
        QLineEdit* editor = m_editors.value(i);
        if (show && column->Filtering() && !editor) {
            editor = new QLineEdit(this);
            editor->setObjectName(QStringLiteral("filter_") + column->Name());
            editor->setPlaceholderText(QStringLiteral("Filter"));
            editor->setFrame(false);
            editor->setStyleSheet(
                QStringLiteral("QLineEdit { background: white; border: 1px solid #d5dbe3;"
                               " border-radius: 2px; padding: 0 4px; }"));
            // textEdited reports typing but not setText, so copying the column's text into the
            // editor below doesn't come back as a new filter.
            connect(editor, &QLineEdit::textEdited, m_grid,
                    [column](const QString& text) { column->SetFilterText(text); });
            m_editors.insert(i, editor);
        }
        if (editor) {
            // Setting a text moves the cursor to its end, so an equal text is left alone;
            // otherwise typing in the middle of a filter would lose its place.
            if (editor->text() != column->FilterText())
                editor->setText(column->FilterText());
            editor->setVisible(show && column->Filtering() && column->Visible());
        }
    }
    // Editors of removed columns go.
    for (auto it = m_editors.begin(); it != m_editors.end();) {
        if (it.key() >= m_grid->ColumnCount()) {
            delete it.value();
            it = m_editors.erase(it);
        } else {
            ++it;
        }
    }
    PlaceEditors();
}

// Positions come from the section's place in the viewport, which takes in both moved columns and
// scrolling. Each editor is inset by 2 pixels on each side: a section 80 wide at x 100 gives an
// editor 76 wide at 102. A hidden section has size 0, and the lower bound keeps the width from
// going negative.
void TGridHeader::PlaceEditors()
{
    const int top = BandHeight() + m_captionHeight;
    for (auto it = m_editors.constBegin(); it != m_editors.constEnd(); ++it) {
        const int logical = it.key();
        const int x = sectionViewportPosition(logical);
        it.value()->setGeometry(x + 2, top + 2, std::max(0, sectionSize(logical) - 4), m_captionHeight - 4);
    }
}

void TGridHeader::updateGeometries()
{
    QHeaderView::updateGeometries();
    PlaceEditors();
}

// Draws the caption in its own strip instead of the full section height, leaving the band strip
// above to paintEvent and filling the filter strip below, on which the editors lie.
void TGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const TGridColumn* column = m_grid->Column(logicalIndex);
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = QRect(rect.left(), BandHeight(), rect.width(), m_captionHeight);
    opt.section = logicalIndex;
    opt.text = column ? column->Caption() : QString();
    opt.textAlignment = column && (column->Alignment() & Qt::AlignRight) ? Qt::AlignRight | Qt::AlignVCenter
                                                                         : Qt::AlignLeft | Qt::AlignVCenter;
    opt.sortIndicator = QStyleOptionHeader::None;
    if (column && column->SortOrder() == soAscending)
        opt.sortIndicator = QStyleOptionHeader::SortUp;
    else if (column && column->SortOrder() == soDescending)
        opt.sortIndicator = QStyleOptionHeader::SortDown;
    opt.position = QStyleOptionHeader::Middle;
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    if (FilterHeight() > 0) {
        const QRect filter(rect.left(), BandHeight() + m_captionHeight, rect.width(), FilterHeight());
        painter->fillRect(filter, QColor(0xF7, 0xF9, 0xFB));
        painter->setPen(GridLook::Lines);
        painter->drawLine(filter.bottomLeft(), filter.bottomRight());
        painter->drawLine(filter.topRight(), filter.bottomRight());
    }
}

// Bands are drawn after the base class has painted the sections, across the full width of their
// columns. A band over columns at 0 to 80 and 80 to 200 gets one caption from 0 to 200. If its
// columns have been moved apart, the band also covers those in between.
void TGridHeader::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    if (m_grid->Bands().isEmpty())
        return;
    QPainter p(viewport());
    for (TGridBand* band : m_grid->Bands()) {
        int left = std::numeric_limits<int>::max();
        int right = std::numeric_limits<int>::min();
        for (TGridColumn* c : band->Columns()) {
            const int x = sectionViewportPosition(c->Index());
            left = std::min(left, x);
            right = std::max(right, x + sectionSize(c->Index()));
        }
        // The starting limits are left crossed when a band has no columns, and such a band is
        // skipped.
        if (left > right)
            continue;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(left, 0, right - left, BandHeight());
        opt.text = band->Caption();
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
}

// Records where the press began, for the click handler and the drag to the group-by box. With a
// caption height of 28 and bands shown, y from 28 to 55 counts as the caption. A press on a band
// stops here, so it neither sorts nor moves a column.
void TGridHeader::mousePressEvent(QMouseEvent* event)
{
    const int y = int(event->position().y());
    m_pressInCaption = y >= BandHeight() && y < BandHeight() + m_captionHeight;
    m_pressedColumn =
        m_pressInCaption && event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
    m_pressPos = event->position();
    if (y < BandHeight()) {
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

// Answers only during a drag that began on a caption with the left button, and while the box is
// visible. The point goes through the grid's coordinates, which requires both the header and the
// box to be inside the grid.
bool TGridHeader::OverGroupByBox(const QPointF& pos) const
{
    const TGridGroupByBox* box = m_grid->m_groupByBox;
    if (m_pressedColumn < 0 || !box || !box->isVisible())
        return false;
    return box->rect().contains(box->mapFrom(m_grid, viewport()->mapTo(m_grid, pos.toPoint())));
}

// The widget that took the press keeps getting the moves while the button is held, so the header
// can follow the pointer outside its own area.
void TGridHeader::mouseMoveEvent(QMouseEvent* event)
{
    const bool over = OverGroupByBox(event->position());
    m_grid->m_groupByBox->SetDropHint(over);
    // Over the box the caption is being dropped for grouping, not moved along the header.
    if (!over)
        QHeaderView::mouseMoveEvent(event);
}

// Ends a press. Without a drop, the base class finishes the move, resize or click as usual. With
// one, the dragged column becomes the innermost group.
void TGridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    const int dragged = m_pressedColumn;
    const bool dropped = event->button() == Qt::LeftButton && OverGroupByBox(event->position());
    // Cleared before either path so that later moves no longer count as a drag; the column is kept
    // in a local for the grouping below.
    m_pressedColumn = -1;
    m_grid->m_groupByBox->SetDropHint(false);
    if (!dropped) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    // The header ends its own drag where it began, so the columns keep their order and the
    // press is not taken for a click.
    m_pressInCaption = false;
    // The move back carries the left button as held, since the drag is still going on for the base
    // class; the release then ends it at the starting point. Both are passed to the base class
    // directly, so this class's own handlers and the box test don't run again.
    QMouseEvent back(QEvent::MouseMove, m_pressPos, mapToGlobal(m_pressPos), Qt::NoButton, Qt::LeftButton,
                     event->modifiers());
    QHeaderView::mouseMoveEvent(&back);
    QMouseEvent release(QEvent::MouseButtonRelease, m_pressPos, mapToGlobal(m_pressPos), Qt::LeftButton, Qt::NoButton,
                        event->modifiers());
    QHeaderView::mouseReleaseEvent(&release);
    TGridColumn* column = m_grid->Column(dragged);
    // Group indexes start at 0, so the current number of groups is the next free one: with two
    // groups the column gets 2. A column already grouped keeps its level.
    if (column && column->GroupIndex() < 0)
        column->SetGroupIndex(int(m_grid->GroupColumns().size()));
    event->accept();
}

// --- footer -------------------------------------------------------------------------

TGridFooter::TGridFooter(TDataGrid* grid) : QWidget(grid), m_grid(grid)
{
    setFixedHeight(fontMetrics().height() + 12);
}

// Works out where each footer text goes, giving long texts the empty space beside them. Texts are
// collected for all the visible columns first, because the runs must know which neighbours are
// free. A neighbour with its own text stops a run, and what still doesn't fit is shortened with an
// ellipsis.
QList<TGridFooter::TCellText> TGridFooter::CellTexts() const
{
    const QTableView* view = m_grid->View();
    const QHeaderView* header = view->horizontalHeader();
    // Turns a position in the table's viewport into one in the footer: the viewport's left edge in
    // the grid's coordinates, less the footer's own x. Section positions already include the
    // horizontal scrolling.
    const int origin = view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - x();
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const QList<TGridColumn*> columns = m_grid->VisibleColumns();
    QStringList texts;
    for (TGridColumn* column : columns)
        texts.append(m_grid->FooterText(column));
    QList<TCellText> cells;
    for (int i = 0; i < columns.size(); ++i) {
        if (texts[i].isEmpty())
            continue;
        const int index = columns[i]->Index();
        const int start = origin + header->sectionViewportPosition(index);
        const int end = start + header->sectionSize(index);
        int left = start, right = end;
        // The text's width, the padding on both sides and 2 spare pixels. A text 86 wide needs 86
        // + 12 + 2 = 100. In a left-aligned column from 0 to 60 with an empty neighbour up to 140,
        // runRight stops at 100 rather than taking the whole neighbour.
        const int needed = metrics.horizontalAdvance(texts[i]) + 2 * kCellPadding + 2;
        const auto runLeft = [&] {
            for (int j = i - 1; j >= 0 && right - left < needed && texts[j].isEmpty(); --j)
                left = std::max(right - needed, origin + header->sectionViewportPosition(columns[j]->Index()));
        };
        const auto runRight = [&] {
            for (int j = i + 1; j < columns.size() && right - left < needed && texts[j].isEmpty(); ++j)
                right = std::min(left + needed, origin + header->sectionViewportPosition(columns[j]->Index())
                                                    + header->sectionSize(columns[j]->Index()));
        };
        // The way the text reads first; the other way when that is taken.
        const bool rightAligned = columns[i]->Alignment() & Qt::AlignRight;
        if (rightAligned) {
            runLeft();
            runRight();
        } else {
            runRight();
            runLeft();
        }
        // A text that runs on starts (or ends) where its own column does.
        const Qt::Alignment alignment = right > end    ? Qt::AlignLeft
                                        : left < start ? Qt::AlignRight
                                                       : (rightAligned ? Qt::AlignRight : Qt::AlignLeft);
        const QRect cell(left + kCellPadding, 0, right - left - 2 * kCellPadding, height());
        cells.append({metrics.elidedText(texts[i], Qt::ElideRight, cell.width()), cell, alignment});
    }
    return cells;
}

void TGridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), GridLook::Footer);
    p.setPen(GridLook::Lines);
    p.drawLine(rect().topLeft(), rect().topRight());
    const QTableView* view = m_grid->View();
    const int origin = view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - x();
    // Sections scrolled partly out of sight have rectangles beyond the viewport, so drawing is
    // limited to its width and texts don't spill beside the table.
    p.setClipRect(QRect(origin, 0, view->viewport()->width(), height()));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(GridLook::Text);
    for (const TCellText& cell : CellTexts())
        p.drawText(cell.Rect, int(cell.Alignment | Qt::AlignVCenter), cell.Text);
}

// --- group-by box -------------------------------------------------------------------

TGridGroupByBox::TGridGroupByBox(TDataGrid* grid) : QWidget(grid), m_grid(grid)
{
    setFixedHeight(fontMetrics().height() + 20);
    setCursor(Qt::PointingHandCursor);
}

// Called on each mouse move over the header, so an unchanged state returns early and a repaint
// happens only when the hint turns on or off.
void TGridGroupByBox::SetDropHint(bool on)
{
    if (on == m_dropHint)
        return;
    m_dropHint = on;
    update();
}

// Lays out one chip per grouped column, left to right. Painting and mouse handling both call it,
// so a click is tested against the same rectangles that were drawn. A caption 56 wide gives a chip
// 100 wide from 8 to 107, its close mark from 89 to 104, and the next chip starting at 122.
QList<TGridGroupByBox::TChip> TGridGroupByBox::Chips() const
{
    QList<TChip> chips;
    int x = 8;
    const QFontMetrics fm(font());
    for (TGridColumn* column : m_grid->GroupColumns()) {
        const int w = fm.horizontalAdvance(column->Caption()) + 44;
        const QRect r(x, 5, w, height() - 10);
        chips.append({r, QRect(r.right() - 18, r.top(), 16, r.height()), column});
        x += w + 14;
    }
    return chips;
}

void TGridGroupByBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0xF0, 0xF3, 0xF7));
    p.setPen(GridLook::Lines);
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
    if (m_dropHint) {
        p.setPen(QPen(GridLook::FocusFrame, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 3, 3);
    }
    const QList<TChip> chips = Chips();
    if (chips.isEmpty()) {
        p.setPen(QColor(0x7A, 0x86, 0x94));
        p.drawText(rect().adjusted(10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Drag a column header here to group by that column"));
        return;
    }
    for (int i = 0; i < chips.size(); ++i) {
        const TChip& chip = chips[i];
        p.setPen(QColor(0xB8, 0xC4, 0xD2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(chip.Rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.setPen(GridLook::Text);
        // Anything but descending shows the upward arrow, matching the click below, which turns
        // such a column descending.
        const QString arrow =
            chip.Column->SortOrder() == soDescending ? QStringLiteral(" \u25BE") : QStringLiteral(" \u25B4");
        p.drawText(chip.Rect.adjusted(8, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter, chip.Column->Caption() + arrow);
        p.setPen(QColor(0x8A, 0x96, 0xA4));
        p.drawText(chip.Close, Qt::AlignCenter, QStringLiteral("\u00D7"));
        if (i + 1 < chips.size()) {
            p.setPen(QColor(0xB8, 0xC4, 0xD2));
            // The connecting line fills the gap of 14 pixels between chips, keeping 2 free at the
            // end of the first.
            const int y = chip.Rect.center().y();
            p.drawLine(chip.Rect.right() + 2, y, chip.Rect.right() + 12, y);
        }
    }
}

// A press on a chip's close mark ungroups its column; elsewhere on the chip it reverses the order
// of that group. The close mark lies inside the chip, so it has to be tested first.
void TGridGroupByBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    for (const TChip& chip : Chips()) {
        if (chip.Close.contains(pos)) {
            TGridColumn* removed = chip.Column;
            // The level is read before the column is ungrouped, since afterwards it no longer
            // tells which groups came after it.
            const int from = removed->GroupIndex();
            removed->SetGroupIndex(-1);
            // Deeper groups move up one level to close the gap: after removing level 0 from levels
            // 0, 1 and 2, the others become 0 and 1. Their fields are written directly, so the
            // setter doesn't run for each of them.
            for (TGridColumn* c : m_grid->GroupColumns())
                if (c->GroupIndex() > from)
                    c->m_groupIndex = c->GroupIndex() - 1;
            return;
        }
        if (chip.Rect.contains(pos)) {
            chip.Column->SetSortOrder(chip.Column->SortOrder() == soDescending ? soAscending : soDescending);
            return;
        }
    }
}

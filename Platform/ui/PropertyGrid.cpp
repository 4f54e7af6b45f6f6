/*
 * Shows named, typed values as a two-column tree of categories and rows, with an editor chosen by
 * the kind of row. TPropertyRow::SetValue converts what it is given to the kind's one stored type
 * and then refreshes the cell text. Editing goes through TPropertyRowDelegate, which fills an
 * editor from the row, reads it back through SetValue and emits ValueChanged if the stored value
 * differs. Boolean rows have no editor: their tick arrives in TPropertyRow::setData and takes the
 * same route from there.
 */
#include "ui/PropertyGrid.h"

#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QToolButton>

#include <limits>

namespace {
constexpr int kValueColumn = 1;
const char* const kDateFormat = "dd/MM/yyyy";
const char* const kTimeFormat = "HH:mm";
constexpr int kMaxCheckItems = 63; // the bits of a qint64 set

// Bit i stands for items[i]: with the items A, B and C, bits 5 (1 + 4) give A and C. Bits beyond
// the end of the list are ignored.
QStringList CheckedOf(const QStringList& items, qint64 bits)
{
    QStringList checked;
    for (int i = 0; i < items.size() && i < kMaxCheckItems; ++i)
        if (bits & (qint64(1) << i))
            checked << items[i];
    return checked;
}
} // namespace

// A drop-down of tickable items, the editor of prkCheckCombo rows: a click ticks an item and
// keeps the list open.
class TPropertyCheckComboEditor : public QComboBox
{
public:
    explicit TPropertyCheckComboEditor(QWidget* parent) : QComboBox(parent)
    {
        // SetItems, Bits and Toggle cast model() to this type without a check, so the model must
        // stay a QStandardItemModel.
        setModel(new QStandardItemModel(this));
        // Being editable gives the combo a line edit that can show the joined list of ticked
        // items; being read-only keeps the user from typing over it.
        setEditable(true);
        lineEdit()->setReadOnly(true);
        // Mouse events reach the list's viewport and key events the list itself, hence a filter on
        // both.
        view()->viewport()->installEventFilter(this);
        view()->installEventFilter(this);
        // Connected after setModel, since the signal must come from the model now in use.
        connect(model(), &QAbstractItemModel::dataChanged, this, [this] { ShowChecked(); });
    }
    void SetItems(const QStringList& items, qint64 bits)
    {
        auto* m = static_cast<QStandardItemModel*>(model());
        m->clear();
        for (int i = 0; i < items.size() && i < kMaxCheckItems; ++i) {
            auto* item = new QStandardItem(items[i]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(bits & (qint64(1) << i) ? Qt::Checked : Qt::Unchecked);
            m->appendRow(item);
        }
        // Filling an empty editable combo selects its first item and writes that item's text into
        // the line edit, so the ticked list has to be written last.
        ShowChecked();
    }
    // The reverse of SetItems: ticks on items 0 and 2 give 1 + 4 = 5. SetItems adds at most 63
    // rows, so the shift never reaches the sign bit.
    qint64 Bits() const
    {
        qint64 bits = 0;
        const auto* m = static_cast<const QStandardItemModel*>(model());
        for (int i = 0; i < m->rowCount(); ++i)
            if (m->item(i)->checkState() == Qt::Checked)
                bits |= qint64(1) << i;
        return bits;
    }
    void Toggle(int index)
    {
        QStandardItem* item = static_cast<QStandardItemModel*>(model())->item(index);
        // A click below the last item gives row -1, for which there is no item.
        if (item)
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
            // Consuming the release keeps the combo from taking it as a choice and closing the
            // list.
            Toggle(view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).row());
            return true;
        }
        // The space bar ticks the item under the cursor, as a click does.
        if (watched == view() && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
            Toggle(view()->currentIndex().row());
            return true;
        }
        return QComboBox::eventFilter(watched, event);
    }

private:
    void ShowChecked()
    {
        QStringList items;
        for (int i = 0; i < count(); ++i)
            items << itemText(i);
        // Joined with the same separator as TPropertyRow::DisplayText, so the text looks the same
        // whether the editor is open or not.
        lineEdit()->setText(CheckedOf(items, Bits()).join(u';'));
    }
};

// A line edit with a "..." button, the editor of prkButton rows.
class TPropertyButtonEditor : public QWidget
{
public:
    TPropertyButtonEditor(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        Edit = new QLineEdit(this);
        Edit->setFrame(false);
        Button = new QToolButton(this);
        Button->setText(QStringLiteral("..."));
        layout->addWidget(Edit, 1);
        layout->addWidget(Button);
        // The view focuses the editor widget as a whole; the proxy passes that focus on to the
        // line edit, so typing works at once.
        setFocusProxy(Edit);
    }
    QLineEdit* Edit;
    QToolButton* Button;
};

// Ties the view's editing to the rows: the row's kind picks the editor, and values travel through
// the row itself instead of the model. It emits the grid's signals on behalf of the rows.
class TPropertyRowDelegate : public QStyledItemDelegate
{
public:
    explicit TPropertyRowDelegate(TPropertyGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Gives null for a category, which is a plain QTreeWidgetItem.
    TPropertyRow* RowOf(const QModelIndex& index) const
    {
        return dynamic_cast<TPropertyRow*>(m_grid->itemFromIndex(index));
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        TPropertyRow* row = RowOf(index);
        // A null editor means no editing. The caption column is refused here because the editable
        // flag belongs to the whole row.
        if (!row || index.column() != kValueColumn || row->ReadOnly())
            return nullptr;
        switch (row->Kind()) {
        case prkText: return new QLineEdit(parent);
        case prkInteger: {
            auto* spin = new QSpinBox(parent);
            // The spin box's default range of 0 to 99 would clamp other values on loading.
            spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
            return spin;
        }
        case prkFloat:
        case prkCurrency: {
            auto* spin = new QDoubleSpinBox(parent);
            spin->setRange(-1e12, 1e12);
            spin->setDecimals(row->Kind() == prkCurrency ? 2 : 4);
            return spin;
        }
        case prkDate: {
            auto* edit = new QDateEdit(parent);
            edit->setDisplayFormat(QString::fromLatin1(kDateFormat));
            edit->setCalendarPopup(true);
            return edit;
        }
        case prkPickList: {
            auto* combo = new QComboBox(parent);
            combo->addItems(row->PickList());
            return combo;
        }
        case prkButton: {
            auto* editor = new TPropertyButtonEditor(parent);
            // The click only reports the row; the value is left alone, and whoever handles
            // ButtonClicked decides what follows.
            QObject::connect(editor->Button, &QToolButton::clicked, m_grid,
                             [grid = m_grid, row] { emit grid->ButtonClicked(row); });
            return editor;
        }
        case prkMemo: {
            auto* memo = new QPlainTextEdit(parent);
            // Tab leaves the memo instead of inserting a tab character.
            memo->setTabChangesFocus(true);
            return memo;
        }
        case prkTime: {
            auto* edit = new QTimeEdit(parent);
            edit->setDisplayFormat(QString::fromLatin1(kTimeFormat));
            return edit;
        }
        case prkCheckCombo: return new TPropertyCheckComboEditor(parent);
        // Booleans are ticked in the cell itself; see TPropertyRow::setData.
        case prkBoolean: break;
        }
        return nullptr;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        TPropertyRow* row = RowOf(index);
        if (!row)
            return;
        // The editor's class picks the conversion; the kind is consulted only for the double spin
        // box, which serves both prkFloat and prkCurrency. A pick list value that is not in the
        // list opens the combo with nothing selected.
        const QVariant v = row->Value();
        // Before QComboBox: the check combo is one.
        if (auto* cc = dynamic_cast<TPropertyCheckComboEditor*>(editor))
            cc->SetItems(row->PickList(), v.toLongLong());
        else if (auto* m = qobject_cast<QPlainTextEdit*>(editor))
            m->setPlainText(v.toString());
        else if (auto* t = qobject_cast<QTimeEdit*>(editor))
            t->setTime(v.value<TDateTime>().ToQTime());
        else if (auto* e = qobject_cast<QLineEdit*>(editor))
            e->setText(v.toString());
        else if (auto* s = qobject_cast<QSpinBox*>(editor))
            s->setValue(v.toInt());
        else if (auto* d = qobject_cast<QDoubleSpinBox*>(editor))
            d->setValue(row->Kind() == prkCurrency ? v.value<Currency>().ToDouble() : v.toDouble());
        else if (auto* de = qobject_cast<QDateEdit*>(editor))
            de->setDate(v.value<TDateTime>().ToQDate());
        else if (auto* c = qobject_cast<QComboBox*>(editor))
            c->setCurrentIndex(c->findText(v.toString()));
        else if (auto* b = dynamic_cast<TPropertyButtonEditor*>(editor))
            b->Edit->setText(v.toString());
    }

    // Writes to the row and not to the model, because TPropertyRow::setData drops edit-role values
    // for the value column.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        TPropertyRow* row = RowOf(index);
        if (!row)
            return;
        QVariant v;
        if (auto* cc = dynamic_cast<TPropertyCheckComboEditor*>(editor))
            v = cc->Bits();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(editor))
            v = m->toPlainText();
        else if (auto* t = qobject_cast<QTimeEdit*>(editor))
            v = QVariant::fromValue(TDateTime::FromQTime(t->time()));
        else if (auto* e = qobject_cast<QLineEdit*>(editor))
            v = e->text();
        else if (auto* s = qobject_cast<QSpinBox*>(editor))
            v = s->value();
        else if (auto* d = qobject_cast<QDoubleSpinBox*>(editor))
            v = row->Kind() == prkCurrency ? QVariant::fromValue(Currency(d->value())) : QVariant(d->value());
        else if (auto* de = qobject_cast<QDateEdit*>(editor))
            v = QVariant::fromValue(TDateTime::FromQDate(de->date()));
        else if (auto* c = qobject_cast<QComboBox*>(editor))
            v = c->currentText();
        else if (auto* b = dynamic_cast<TPropertyButtonEditor*>(editor))
            v = b->Edit->text();
        // Still invalid only if the editor is of none of the classes above; the row then keeps its
        // value.
        if (!v.isValid())
            return;
        // The comparison uses the stored value before and after conversion, so closing an editor
        // on 12 with 12 still in it emits nothing.
        const QVariant before = row->Value();
        row->SetValue(v);
        if (row->Value() != before)
            emit m_grid->ValueChanged(row);
    }

private:
    TPropertyGrid* m_grid;
};

TPropertyRow::TPropertyRow(QTreeWidgetItem* category, const QString& name, const QString& caption,
                           TPropertyRowKind kind)
    : QTreeWidgetItem(category), m_name(name), m_kind(kind)
{
    setText(0, caption);
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    if (kind == prkBoolean)
        f |= Qt::ItemIsUserCheckable;
    setFlags(f);
}

// Brings a value to the one type its kind is stored as, so that DisplayText and the delegate can
// read m_value without checking what the caller passed in.
QVariant TPropertyRow::Convert(const QVariant& value) const
{
    switch (m_kind) {
    case prkText:
    case prkPickList:
    case prkMemo:
    case prkButton: return value.isValid() ? value.toString() : QString();
    case prkTime:
        if (!value.isValid())
            return QVariant(); // no time, not midnight
        // Only the time of day is kept, whatever date comes with it.
        if (value.metaType() == QMetaType::fromType<TDateTime>())
            return QVariant::fromValue(value.value<TDateTime>().TimePart());
        if (value.metaType() == QMetaType::fromType<QTime>())
            return QVariant::fromValue(TDateTime::FromQTime(value.toTime()));
        return QVariant::fromValue(TDateTime(value.toDouble()).TimePart());
    case prkCheckCombo: return value.toLongLong();
    case prkInteger: return value.toInt();
    case prkFloat: return value.toDouble();
    case prkCurrency:
        // A Currency is passed through as it is, without a detour through double.
        if (value.canConvert<Currency>() && value.metaType() == QMetaType::fromType<Currency>())
            return value;
        return QVariant::fromValue(Currency(value.toDouble()));
    case prkDate:
        if (value.metaType() == QMetaType::fromType<TDateTime>())
            return QVariant::fromValue(value.value<TDateTime>().DatePart());
        if (value.metaType() == QMetaType::fromType<QDate>())
            return QVariant::fromValue(TDateTime::FromQDate(value.toDate()));
        // Drops the fraction, so 45000.75 is stored as 45000. An invalid value becomes 0, which
        // DisplayText shows as blank.
        return QVariant::fromValue(TDateTime(double(int(value.toDouble()))));
    case prkBoolean: return value.toBool();
    }
    return value;
}

// Does not emit ValueChanged; the signal is left to the two places where the user edits, the
// delegate and setData.
void TPropertyRow::SetValue(const QVariant& value)
{
    m_value = Convert(value);
    Refresh();
}

void TPropertyRow::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    Qt::ItemFlags f = flags();
    // Both flags must follow the state: the editable one governs the editors, the checkable one
    // the tick of a boolean row. Other kinds never become checkable.
    f.setFlag(Qt::ItemIsEditable, !readOnly);
    f.setFlag(Qt::ItemIsUserCheckable, m_kind == prkBoolean && !readOnly);
    setFlags(f);
}

QString TPropertyRow::DisplayText() const
{
    switch (m_kind) {
    // The check box alone shows the value, so the cell has no text.
    case prkBoolean: return {};
    case prkCurrency: return QString::number(m_value.value<Currency>().ToDouble(), 'f', 2);
    case prkDate: {
        const TDateTime d = m_value.value<TDateTime>();
        // A date of 0 counts as no date and shows blank. Times differ: there the unset state is an
        // invalid value, because 00:00 is a real time.
        return double(d) == 0 ? QString() : d.ToQDate().toString(QString::fromLatin1(kDateFormat));
    }
    case prkTime:
        return !m_value.isValid() ? QString() : m_value.value<TDateTime>().ToQTime().toString(QString::fromLatin1(kTimeFormat));
    case prkCheckCombo: return CheckedItems().join(u';');
    default: return m_value.toString();
    }
}

QStringList TPropertyRow::CheckedItems() const
{
    return m_kind == prkCheckCombo ? CheckedOf(m_pickList, m_value.toLongLong()) : QStringList();
}

// A height of 0 or less removes the hint and returns the row to its natural height.
void TPropertyRow::SetHeight(int height)
{
    // A width of 0, not -1: an invalid size would clear the hint.
    const QSize hint = height > 0 ? QSize(0, height) : QSize();
    setSizeHint(0, hint);
    setSizeHint(kValueColumn, hint);
    if (m_kind == prkMemo)
        setTextAlignment(kValueColumn, Qt::AlignLeft | Qt::AlignTop);
    // One tall row makes the grid's heights differ.
    if (QTreeWidget* grid = treeWidget(); grid && height > 0)
        grid->setUniformRowHeights(false);
}

void TPropertyRow::Refresh()
{
    m_refreshing = true;
    // The qualified calls go past this class's own setData, so writing the check state is not
    // taken for a user's tick and emits no ValueChanged.
    QTreeWidgetItem::setData(kValueColumn, Qt::DisplayRole, DisplayText());
    if (m_kind == prkBoolean)
        QTreeWidgetItem::setData(kValueColumn, Qt::CheckStateRole, m_value.toBool() ? Qt::Checked : Qt::Unchecked);
    m_refreshing = false;
}

// Sorts incoming writes: a tick on a boolean row becomes a value change with a signal, edit-role
// text for the value column is dropped, and the rest goes to the base class.
void TPropertyRow::setData(int column, int role, const QVariant& value)
{
    if (!m_refreshing && column == kValueColumn && role == Qt::CheckStateRole && m_kind == prkBoolean) {
        if (m_readOnly)
            return;
        const bool checked = value.toInt() == Qt::Checked;
        // Setting the state it already has must not emit ValueChanged.
        if (checked == m_value.toBool())
            return;
        SetValue(checked);
        // Outside a TPropertyGrid the value still changes, but there is no grid to signal it.
        if (auto* grid = qobject_cast<TPropertyGrid*>(treeWidget()))
            emit grid->ValueChanged(this);
        return;
    }
    if (!m_refreshing && column == kValueColumn && role == Qt::EditRole)
        return; // values arrive through the delegate
    QTreeWidgetItem::setData(column, role, value);
}

TPropertyGrid::TPropertyGrid(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setAlternatingRowColors(false);
    // Equal heights let the view measure one row for all; SetHeight turns this off once a row gets
    // a height of its own.
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setItemDelegate(new TPropertyRowDelegate(this));
    header()->setSectionResizeMode(0, QHeaderView::Interactive);
    // The caption column starts 160 pixels wide and can be dragged; the value column takes the
    // remaining width.
    header()->setStretchLastSection(true);
    header()->resizeSection(0, 160);
    setStyleSheet(QStringLiteral("TPropertyGrid::item { padding: 2px 4px; }"));
}

QTreeWidgetItem* TPropertyGrid::AddCategory(const QString& caption)
{
    // Creating the item inside the tree comes first, since spanning and expanding act on the view
    // and do nothing for an item without one.
    auto* category = new QTreeWidgetItem(this);
    category->setText(0, caption);
    category->setFirstColumnSpanned(true);
    // Enabled only, so a category can be neither selected nor edited.
    category->setFlags(Qt::ItemIsEnabled);
    QFont font = category->font(0);
    font.setBold(true);
    category->setFont(0, font);
    category->setBackground(0, palette().alternateBase());
    category->setExpanded(true);
    return category;
}

TPropertyRow* TPropertyGrid::AddRow(QTreeWidgetItem* category, const QString& name, const QString& caption,
                                    TPropertyRowKind kind, const QVariant& value)
{
    auto* row = new TPropertyRow(category, name, caption, kind);
    // Set through the row, so filling the grid emits no ValueChanged.
    row->SetValue(value);
    if (category)
        category->setExpanded(true);
    return row;
}

// Looks exactly one level below the top, in display order; rows placed deeper are not found.
QList<TPropertyRow*> TPropertyGrid::Rows() const
{
    QList<TPropertyRow*> rows;
    for (int c = 0; c < topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = topLevelItem(c);
        for (int r = 0; r < category->childCount(); ++r)
            if (auto* row = dynamic_cast<TPropertyRow*>(category->child(r)))
                rows.append(row);
    }
    return rows;
}

// Ignores case. If two rows share a name the first in display order wins; an unknown name gives
// null.
TPropertyRow* TPropertyGrid::Row(const QString& name) const
{
    for (TPropertyRow* row : Rows())
        if (row->Name().compare(name, Qt::CaseInsensitive) == 0)
            return row;
    return nullptr;
}

// Opens the editor of the value cell and returns it, so the caller can work with the widget
// directly. If none opens, as for a boolean or read-only row, the result is the grid's focus
// widget, which may be null.
QWidget* TPropertyGrid::EditRow(TPropertyRow* row)
{
    const QModelIndex index = indexFromItem(row, kValueColumn);
    setCurrentIndex(index);
    edit(index);
    return indexWidget(index) ? indexWidget(index) : focusWidget();
}

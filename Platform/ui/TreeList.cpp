/*
 * Lets rows of a tree be read and written by column name, with check boxes whose changes can be
 * refused. Names are resolved through the list's column records, whose order matches the tree's
 * columns. Text columns store a typed value beside the shown text, and sorting prefers the typed
 * one. Check changes, whether from a click or from SetValue, meet in the node's setData, which
 * asks OnChecking, stores the state and emits NodeChecked. Columns belong before nodes, because
 * AddNode gives a starting state only to the check columns that exist by then.
 */
#include "ui/TreeList.h"

#include <QHeaderView>

TTreeListNode::TTreeListNode(TTreeList* list) : QTreeWidgetItem(list)
{
    setFlags(flags() | Qt::ItemIsUserCheckable);
}

TTreeListNode::TTreeListNode(TTreeListNode* parent) : QTreeWidgetItem(parent)
{
    setFlags(flags() | Qt::ItemIsUserCheckable);
}

TTreeList* TTreeListNode::TreeList() const
{
    return static_cast<TTreeList*>(treeWidget());
}

// An unknown column, or a node outside a list, gives an invalid variant; a check column without a
// state reads as false.
QVariant TTreeListNode::Value(const QString& column) const
{
    const TTreeList* list = TreeList();
    const int index = list ? list->ColumnIndex(column) : -1;
    if (index < 0)
        return {};
    if (list->Column(index).Kind == tcCheckBox)
        return data(index, Qt::CheckStateRole).toInt() == Qt::Checked;
    return data(index, Qt::UserRole);
}

void TTreeListNode::SetValue(const QString& column, const QVariant& value)
{
    TTreeList* list = TreeList();
    const int index = list ? list->ColumnIndex(column) : -1;
    if (index < 0)
        return;
    if (list->Column(index).Kind == tcCheckBox) {
        setData(index, Qt::CheckStateRole, value.toBool() ? Qt::Checked : Qt::Unchecked);
        return;
    }
    // The typed value is kept for Value and for sorting, its text for display.
    QTreeWidgetItem::setData(index, Qt::UserRole, value);
    QTreeWidgetItem::setData(index, Qt::DisplayRole, value.toString());
}

bool TTreeListNode::Checked(const QString& column) const
{
    return Value(column).toBool();
}

void TTreeListNode::SetChecked(const QString& column, bool checked)
{
    SetValue(column, checked);
}

// Runs for clicks and for program changes alike. A change to the state already held ends early,
// with no question and no signal.
void TTreeListNode::setData(int column, int role, const QVariant& value)
{
    TTreeList* list = TreeList();
    if (role != Qt::CheckStateRole || !list || column < 0 || column >= list->ColumnCount()
        || list->Column(column).Kind != tcCheckBox) {
        if (role == Qt::CheckStateRole)
            return; // only check-box columns show a check box
        QTreeWidgetItem::setData(column, role, value);
        return;
    }
    const bool checked = value.toInt() == Qt::Checked;
    // A cell without a stored state is being set up, not changed, so its first write is neither
    // asked about nor reported.
    const bool known = data(column, Qt::CheckStateRole).isValid();
    if (known && (data(column, Qt::CheckStateRole).toInt() == Qt::Checked) == checked)
        return;
    const QString name = list->Column(column).Name;
    bool allow = true;
    // The depth counter stops a handler that changes other boxes from being asked again about
    // them. If ticking A makes the handler tick B, B is stored without a question, and its
    // NodeChecked arrives before A's.
    if (list->OnChecking && known && list->m_checkingDepth == 0) {
        ++list->m_checkingDepth;
        list->OnChecking(this, name, checked, allow);
        --list->m_checkingDepth;
    }
    if (!allow)
        return;
    QTreeWidgetItem::setData(column, role, checked ? Qt::Checked : Qt::Unchecked);
    if (known)
        emit list->NodeChecked(this, name, checked);
}

// Typed values sort by value: 9 comes before 10, though as text "10" comes first. Values that
// cannot be ordered are compared as text, and cells without a typed value, such as check boxes,
// fall to Qt's own comparison.
bool TTreeListNode::operator<(const QTreeWidgetItem& other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const QVariant a = data(column, Qt::UserRole);
    const QVariant b = other.data(column, Qt::UserRole);
    if (a.isValid() && b.isValid())
        return QVariant::compare(a, b) == QPartialOrdering::Less
               || (QVariant::compare(a, b) == QPartialOrdering::Unordered && a.toString() < b.toString());
    return QTreeWidgetItem::operator<(other);
}

TTreeList::TTreeList(QWidget* parent) : QTreeWidget(parent)
{
    // A QTreeWidget starts with one column; removing it lets the first AddColumn get index 0, in
    // step with m_columns.
    setColumnCount(0);
    setAlternatingRowColors(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setStretchLastSection(true);
}

int TTreeList::AddColumn(const TTreeListColumn& column)
{
    m_columns.append(column);
    const int index = int(m_columns.size()) - 1;
    setColumnCount(index + 1);
    QTreeWidgetItem* header = headerItem();
    header->setText(index, column.Caption);
    setColumnHidden(index, !column.Visible);
    return index;
}

// Case is ignored, and the first match wins if a name was added twice.
int TTreeList::ColumnIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TTreeListNode* TTreeList::AddNode(TTreeListNode* parent)
{
    auto* node = parent ? new TTreeListNode(parent) : new TTreeListNode(this);
    for (int i = 0; i < m_columns.size(); ++i) {
        // Storing a state now makes the box appear and counts as its known state, so the next
        // change is asked about and reported.
        if (m_columns[i].Kind == tcCheckBox)
            node->QTreeWidgetItem::setData(i, Qt::CheckStateRole, Qt::Unchecked);
    }
    Qt::ItemFlags flags = node->flags();
    flags &= ~Qt::ItemIsEditable;
    node->setFlags(flags);
    return node;
}

TTreeListNode* TTreeList::Node(int index) const
{
    // An index out of range gives null.
    return static_cast<TTreeListNode*>(topLevelItem(index));
}

void TTreeList::SortBy(const QString& column, Qt::SortOrder order)
{
    // An unknown column name leaves the order as it is.
    const int index = ColumnIndex(column);
    if (index >= 0)
        sortItems(index, order);
}

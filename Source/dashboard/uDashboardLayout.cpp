/*
 * Lays the dashboard's widgets out in a grid and keeps a checkable list beside it in step with
 * them. Changes made in code go through SetOrder and SetHidden, which rearrange the grid and
 * refill the list; changes made in the list come back through ReadList, which rearranges the grid
 * alone. Items are matched by object name throughout, so they have to be added before a stored
 * order or hidden set is applied.
 */
#include "uDashboardLayout.h"

#include "vcl/IniFiles.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const char* Section = "Layout";

// Blank parts are dropped and the rest trimmed, so " a, ,b" gives "a" and "b". A name that itself
// holds a comma would not survive the round trip through the ini file.
QStringList SplitNames(const QString& AText)
{
    QStringList names;
    for (const QString& n : AText.split(u',', Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            names.append(n.trimmed());
    return names;
}

} // namespace

TDashboardLayout::TDashboardLayout(QWidget* AParent)
    : QWidget(AParent), m_body(new QWidget()), m_grid(new QGridLayout(m_body)), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("dxLayoutControl1"));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_body);
    m_list->setObjectName(QStringLiteral("lstCustomize"));
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setMaximumWidth(260);
    m_side = new QWidget(this);
    m_side->setObjectName(QStringLiteral("pnlCustomize"));
    auto* sideLayout = new QVBoxLayout(m_side);
    sideLayout->setContentsMargins(4, 4, 4, 4);
    auto* hint = new QLabel(tr("Tick the charts to show; drag them to reorder."), m_side);
    hint->setWordWrap(true);
    sideLayout->addWidget(hint);
    sideLayout->addWidget(m_list);
    m_side->setVisible(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_side);
    connect(m_list, &QListWidget::itemChanged, this, [this] { ReadList(); });
    // A drop reorders the list's rows; the grid follows.
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this, [this] { ReadList(); });
}

// The customise list is not refilled here; the new entry appears at the next SetOrder, SetHidden
// or SetCustomizing.
void TDashboardLayout::AddItem(QWidget* AItem)
{
    AItem->setParent(m_body);
    m_items.append(AItem);
    Arrange();
}

QWidget* TDashboardLayout::Item(const QString& AName) const
{
    for (QWidget* item : m_items)
        if (item->objectName() == AName)
            return item;
    return nullptr;
}

QStringList TDashboardLayout::Order() const
{
    QStringList names;
    for (QWidget* item : m_items)
        names.append(item->objectName());
    return names;
}

QStringList TDashboardLayout::Hidden() const
{
    return m_hidden;
}

// Named items come first, then the unnamed ones in their present order: with A, B, C, D, the names
// C, A give C, A, B, D. Unknown and repeated names are skipped, so no item is lost or doubled.
void TDashboardLayout::SetOrder(const QStringList& ANames)
{
    QList<QWidget*> ordered;
    for (const QString& name : ANames)
        if (QWidget* item = Item(name); item && !ordered.contains(item))
            ordered.append(item);
    for (QWidget* item : m_items)
        if (!ordered.contains(item))
            ordered.append(item);
    m_items = ordered;
    Arrange();
    FillList();
}

// A name is kept only if an item has it now, so hiding an item before it is added has no effect.
void TDashboardLayout::SetHidden(const QStringList& ANames)
{
    m_hidden.clear();
    for (const QString& name : ANames)
        if (Item(name) && !m_hidden.contains(name))
            m_hidden.append(name);
    Arrange();
    FillList();
}

void TDashboardLayout::SetCustomizing(bool AOn)
{
    m_customizing = AOn;
    FillList();
    m_side->setVisible(AOn);
}

void TDashboardLayout::Arrange()
{
    // Every item is taken out first, because a hidden or moved item would otherwise keep its old
    // cell.
    for (QWidget* item : m_items)
        m_grid->removeWidget(item);
    // Counts shown items only, so hidden ones leave no gap: the fourth shown item has index 3 and
    // lands in row 1, column 1.
    int at = 0;
    for (QWidget* item : m_items) {
        const bool shown = !m_hidden.contains(item->objectName());
        item->setVisible(shown);
        if (shown) {
            m_grid->addWidget(item, at / Columns, at % Columns);
            ++at;
        }
    }
}

void TDashboardLayout::FillList()
{
    // Setting an entry's data, flags or check emits itemChanged. Without this guard ReadList would
    // run on a half-filled list and replace m_hidden.
    m_filling = true;
    m_list->clear();
    for (QWidget* item : m_items) {
        auto* entry =
            new QListWidgetItem(item->windowTitle().isEmpty() ? item->objectName() : item->windowTitle(), m_list);
        entry->setData(Qt::UserRole, item->objectName());
        // No ItemIsDropEnabled: an entry can be dropped between others but not onto one.
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        entry->setCheckState(m_hidden.contains(item->objectName()) ? Qt::Unchecked : Qt::Checked);
    }
    m_filling = false;
}

void TDashboardLayout::ReadList()
{
    if (m_filling)
        return;
    QStringList order, hidden;
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem* entry = m_list->item(i);
        const QString name = entry->data(Qt::UserRole).toString();
        order.append(name);
        if (entry->checkState() != Qt::Checked)
            hidden.append(name);
    }
    QList<QWidget*> ordered;
    for (const QString& name : order)
        if (QWidget* item = Item(name))
            ordered.append(item);
    // The new order is taken only when it covers every item, so a list that is out of step cannot
    // drop one.
    if (ordered.size() == m_items.size())
        m_items = ordered;
    m_hidden = hidden;
    Arrange();
}

void TDashboardLayout::LoadFromIniFile(const QString& AFileName)
{
    const TMemIniFile ini(AFileName);
    const QString section = QString::fromLatin1(Section);
    // An empty Order keeps the current order.
    SetOrder(SplitNames(ini.ReadString(section, QStringLiteral("Order"), QString())));
    SetHidden(SplitNames(ini.ReadString(section, QStringLiteral("Hidden"), QString())));
}

void TDashboardLayout::StoreToIniFile(const QString& AFileName) const
{
    TMemIniFile ini(AFileName);
    const QString section = QString::fromLatin1(Section);
    ini.WriteString(section, QStringLiteral("Order"), Order().join(u','));
    ini.WriteString(section, QStringLiteral("Hidden"), m_hidden.join(u','));
    ini.UpdateFile();
}

/*
 * Builds a bar of foldable groups whose entries are tool buttons, and keeps one entry selected.
 * Each entry is a pair: an item object owned by its group and a button sitting in the group's
 * body. A button click goes to Click, which moves the selection, brings every button's check mark
 * into line, emits the signal and then triggers the entry's action. The bar fills the private
 * fields of groups and items itself, so entries have to be created through AddItem.
 */
#include "ui/SideBar.h"

#include <QAction>
#include <QToolButton>
#include <QVBoxLayout>

TSideBarItem::TSideBarItem(TSideBarGroup* group, const QString& caption, int tag, QAction* action)
    : QObject(group), m_caption(caption), m_tag(tag), m_action(action)
{}

TSideBarGroup* TSideBarItem::Group() const
{
    // The cast holds because the constructor accepts nothing but a group as parent; moving an item
    // to another parent would break it.
    return static_cast<TSideBarGroup*>(parent());
}

TSideBarGroup::TSideBarGroup(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new QToolButton(this);
    m_header->setText(caption);
    m_header->setObjectName(QStringLiteral("sideBarGroupHeader"));
    m_header->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setStyleSheet(
        QStringLiteral("QToolButton { font-weight: bold; text-align: left; padding: 5px 8px;"
                       " background: palette(button); border: none; border-bottom: 1px solid palette(mid); }"));
    layout->addWidget(m_header);
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(4, 4, 4, 4);
    m_bodyLayout->setSpacing(2);
    layout->addWidget(m_body);
    connect(m_header, &QToolButton::clicked, this, [this] { SetExpanded(!m_expanded); });
}

void TSideBarGroup::SetExpanded(bool expanded)
{
    // The state is kept in a field because a widget's isVisible is also false while its window is
    // hidden. Only the body is hidden, so the header stays there to unfold it.
    m_expanded = expanded;
    m_body->setVisible(expanded);
}

TSideBar::TSideBar(QWidget* parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
    setAutoFillBackground(true);
}

TSideBarGroup* TSideBar::AddGroup(const QString& caption)
{
    auto* group = new TSideBarGroup(caption, this);
    // The last layout entry is the stretch added in the constructor. Inserting before it keeps
    // groups packed at the top in the order they were added: the first goes to index 0, the next
    // to 1.
    m_layout->insertWidget(m_layout->count() - 1, group);
    m_groups.append(group);
    return group;
}

TSideBarItem* TSideBar::AddItem(TSideBarGroup* group, const QString& caption, int tag, QAction* action,
                                const QString& hint)
{
    auto* item = new TSideBarItem(group, caption, tag, action);
    auto* button = new QToolButton(group->m_body);
    button->setText(caption);
    button->setToolTip(hint);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The icon is read once, here; a later change of the action's icon does not reach the button.
    if (action && !action->icon().isNull()) {
        button->setIcon(action->icon());
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    item->m_button = button;
    group->m_bodyLayout->addWidget(button);
    group->m_items.append(item);
    // With the item as context, the connection ends when the item is destroyed.
    connect(button, &QToolButton::clicked, item, [this, item] { Click(item); });
    return item;
}

// Deleting a group takes its buttons and items along, as they are its descendants. No
// SelectedItemChanged is emitted, and item pointers held by callers are dangling afterwards.
void TSideBar::Clear()
{
    for (TSideBarGroup* g : m_groups)
        delete g;
    m_groups.clear();
    m_selected = nullptr;
}

// Null clears the selection: every button is unchecked and the signal carries null. The field is
// set before the signal, so a slot that asks for SelectedItem gets the new one.
void TSideBar::SetSelectedItem(TSideBarItem* item)
{
    if (item == m_selected)
        return;
    m_selected = item;
    for (TSideBarGroup* g : m_groups)
        for (TSideBarItem* i : g->m_items)
            i->m_button->setChecked(i == item);
    emit SelectedItemChanged(item);
}

void TSideBar::Click(TSideBarItem* item)
{
    SetSelectedItem(item);
    if (item) {
        // Qt toggles a checkable button on each click, so clicking the selected entry has just
        // unchecked it, and SetSelectedItem returned early. This puts the mark back.
        item->m_button->setChecked(true);
        if (item->Action())
            item->Action()->trigger();
    }
}

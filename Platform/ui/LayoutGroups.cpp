/*
 * Lays out forms as nested group boxes. A group has either a grid (vertical) or a row
 * (horizontal), and whichever of m_grid and m_row is not null decides how Place puts widgets in.
 * AddItem and AddGroup both go through Place and then record the newcomer in m_order, which
 * Controls walks recursively to list the controls of this group and its sub-groups.
 */
#include "ui/LayoutGroups.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

TLayoutItem::TLayoutItem(TLayoutGroup* group, QWidget* control, QLabel* caption)
    : QObject(group), m_control(control), m_caption(caption)
{}

QString TLayoutItem::Caption() const
{
    return m_caption ? m_caption->text() : QString();
}

void TLayoutItem::SetVisible(bool visible)
{
    m_visible = visible;
    if (m_caption)
        m_caption->setVisible(visible);
    // The guarded pointer turns null if the control was deleted elsewhere, so the item outlives
    // its control.
    if (m_control)
        m_control->setVisible(visible);
}

TLayoutGroup::TLayoutGroup(QWidget* parent, const QString& caption, Qt::Orientation orientation)
    : QGroupBox(caption, parent), m_orientation(orientation)
{
    setFlat(caption.isEmpty());
    if (caption.isEmpty())
        setStyleSheet(QStringLiteral("TLayoutGroup { border: none; margin: 0; padding: 0; }"));
    if (orientation == Qt::Vertical) {
        m_grid = new QGridLayout(this);
        m_grid->setHorizontalSpacing(8);
        m_grid->setVerticalSpacing(6);
        m_grid->setColumnStretch(1, 1);
        m_grid->setAlignment(Qt::AlignTop);
        if (caption.isEmpty())
            m_grid->setContentsMargins(0, 0, 0, 0);
    } else {
        m_row = new QHBoxLayout(this);
        m_row->setSpacing(8);
        if (caption.isEmpty())
            m_row->setContentsMargins(0, 0, 0, 0);
    }
}

void TLayoutGroup::Place(QWidget* caption, QWidget* control)
{
    if (m_grid) {
        // A fresh QGridLayout already reports one row, so the first entry lands in row 1, the next
        // in row 2, and row 0 stays empty.
        const int row = m_grid->rowCount();
        if (caption) {
            m_grid->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
            m_grid->addWidget(control, row, 1);
        } else {
            // Without a caption the control spans both columns, which is also how nested groups
            // get the full width.
            m_grid->addWidget(control, row, 0, 1, 2);
        }
    } else {
        if (caption)
            m_row->addWidget(caption);
        m_row->addWidget(control);
    }
}

TLayoutItem* TLayoutGroup::AddItem(QWidget* control, const QString& caption)
{
    QLabel* label = nullptr;
    if (!caption.isEmpty()) {
        label = new QLabel(caption, this);
        // A mnemonic in the caption, such as &Name, moves the focus to its buddy.
        label->setBuddy(control);
    }
    control->setParent(this);
    Place(label, control);
    auto* item = new TLayoutItem(this, control, label);
    m_items.append(item);
    m_order.append(item);
    return item;
}

TLayoutGroup* TLayoutGroup::AddGroup(const QString& caption, Qt::Orientation orientation)
{
    auto* group = new TLayoutGroup(this, caption, orientation);
    Place(nullptr, group);
    m_groups.append(group);
    m_order.append(group);
    return group;
}

// Call this after the last item is in: Place appends to the row, so a later item would land behind
// the closing stretch. A vertical group has no m_row and ignores the call.
void TLayoutGroup::SetCentred(bool centred)
{
    if (!m_row)
        return;
    // Stretches before and after the items keep them in the middle.
    if (centred) {
        m_row->insertStretch(0, 1);
        m_row->addStretch(1);
    }
}

QList<QWidget*> TLayoutGroup::Controls() const
{
    QList<QWidget*> result;
    for (QObject* o : m_order) {
        if (auto* item = qobject_cast<TLayoutItem*>(o)) {
            if (item->Control())
                result.append(item->Control());
        } else if (auto* group = qobject_cast<TLayoutGroup*>(o)) {
            result.append(group->Controls());
        }
    }
    return result;
}

void TLayoutGroup::SetControlsEnabled(bool enabled)
{
    for (QWidget* control : Controls())
        control->setEnabled(enabled);
}

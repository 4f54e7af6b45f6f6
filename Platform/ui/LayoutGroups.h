#pragma once

#include <QGroupBox>
#include <QList>
#include <QPointer>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class TLayoutGroup;

// A captioned control inside a layout group; hiding the item hides caption and control.
class TLayoutItem : public QObject
{
    Q_OBJECT
public:
    TLayoutItem(TLayoutGroup* group, QWidget* control, QLabel* caption);

    QWidget* Control() const { return m_control; }
    QLabel* CaptionLabel() const { return m_caption; }
    QString Caption() const;
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);

private:
    QPointer<QWidget> m_control;
    QLabel* m_caption;
    bool m_visible = true;
};

// A group of a form layout: captions and controls stacked (vertical) or side by side
// (horizontal), nested groups, and enabling of every control inside in one call.
class TLayoutGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TLayoutGroup(QWidget* parent = nullptr, const QString& caption = QString(),
                          Qt::Orientation orientation = Qt::Vertical);

    TLayoutItem* AddItem(QWidget* control, const QString& caption = QString());
    TLayoutGroup* AddGroup(const QString& caption = QString(), Qt::Orientation orientation = Qt::Vertical);
    // Horizontal groups only: centre the items (a row of buttons).
    void SetCentred(bool centred);

    QList<TLayoutItem*> Items() const { return m_items; }
    QList<TLayoutGroup*> Groups() const { return m_groups; }
    // The controls of the items of this group and of its sub-groups, in layout order.
    QList<QWidget*> Controls() const;
    // Sets each control's own enabled state, recursively; the groups stay enabled.
    void SetControlsEnabled(bool enabled);
    Qt::Orientation Orientation() const { return m_orientation; }

private:
    void Place(QWidget* caption, QWidget* control);

    Qt::Orientation m_orientation;
    QGridLayout* m_grid = nullptr;
    QHBoxLayout* m_row = nullptr;
    QList<TLayoutItem*> m_items;
    QList<TLayoutGroup*> m_groups;
    QList<QObject*> m_order; // items and groups in the order they were added
};

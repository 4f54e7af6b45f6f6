#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QToolButton;
class QVBoxLayout;

class TSideBarGroup;

// One entry of a side bar: a caption with an optional glyph and hint, a tag the window
// reads (a page number, a layout command), and optionally the action it runs.
class TSideBarItem : public QObject
{
    Q_OBJECT
public:
    TSideBarItem(TSideBarGroup* group, const QString& caption, int tag, QAction* action);

    QString Caption() const { return m_caption; }
    int Tag() const { return m_tag; }
    QAction* Action() const { return m_action; }
    TSideBarGroup* Group() const;
    QToolButton* Button() const { return m_button; }

private:
    friend class TSideBar;
    QString m_caption;
    int m_tag;
    QPointer<QAction> m_action;
    QToolButton* m_button = nullptr;
};

// A captioned group of side-bar items that folds open and shut on its header.
class TSideBarGroup : public QWidget
{
    Q_OBJECT
public:
    TSideBarGroup(const QString& caption, QWidget* parent);

    QString Caption() const { return m_caption; }
    QList<TSideBarItem*> Items() const { return m_items; }
    bool Expanded() const { return m_expanded; }
    void SetExpanded(bool expanded);

private:
    friend class TSideBar;
    QString m_caption;
    QList<TSideBarItem*> m_items;
    QToolButton* m_header = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    bool m_expanded = true;
};

// A vertical bar of item groups beside a window's content.
class TSideBar : public QWidget
{
    Q_OBJECT
public:
    explicit TSideBar(QWidget* parent = nullptr);

    TSideBarGroup* AddGroup(const QString& caption);
    TSideBarItem* AddItem(TSideBarGroup* group, const QString& caption, int tag = 0, QAction* action = nullptr,
                          const QString& hint = QString());
    void Clear();

    QList<TSideBarGroup*> Groups() const { return m_groups; }
    TSideBarItem* SelectedItem() const { return m_selected; }
    void SetSelectedItem(TSideBarItem* item);
    // Clicking an item selects it, runs its action and reports it.
    void Click(TSideBarItem* item);

signals:
    void SelectedItemChanged(TSideBarItem* item);

private:
    QVBoxLayout* m_layout;
    QList<TSideBarGroup*> m_groups;
    QPointer<TSideBarItem> m_selected;
};

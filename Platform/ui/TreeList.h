#pragma once

#include <QTreeWidget>
#include <QVariant>

#include <functional>

class TTreeList;

enum TTreeListColumnKind { tcText, tcCheckBox };

struct TTreeListColumn
{
    QString Name; // "colDisplay"
    QString Caption;
    TTreeListColumnKind Kind = tcText;
    bool ReadOnly = false;
    bool Visible = true;
};

// A row of a tree list; values are kept per column (a check-box column holds a bool).
class TTreeListNode : public QTreeWidgetItem
{
public:
    explicit TTreeListNode(TTreeList* list);
    explicit TTreeListNode(TTreeListNode* parent);

    QVariant Value(const QString& column) const;
    void SetValue(const QString& column, const QVariant& value);
    bool Checked(const QString& column) const;
    void SetChecked(const QString& column, bool checked);
    TTreeList* TreeList() const;

    void setData(int column, int role, const QVariant& value) override;
    bool operator<(const QTreeWidgetItem& other) const override;
};

// A list of rows that may nest, with named columns, check-box columns and sorting.
class TTreeList : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TTreeList(QWidget* parent = nullptr);

    int AddColumn(const TTreeListColumn& column);
    int ColumnIndex(const QString& name) const; // -1 when there is none
    const TTreeListColumn& Column(int index) const { return m_columns.at(index); }
    int ColumnCount() const { return int(m_columns.size()); }

    TTreeListNode* AddNode(TTreeListNode* parent = nullptr);
    TTreeListNode* Node(int index) const; // top-level rows
    int NodeCount() const { return topLevelItemCount(); }
    void Clear() { clear(); }
    void SortBy(const QString& column, Qt::SortOrder order = Qt::AscendingOrder);
    void SetShowRoot(bool show) { setRootIsDecorated(show); }

    // Asked before a check box changes (by the user or the program), so that a list can
    // refuse the change or change other rows first.
    std::function<void(TTreeListNode* node, const QString& column, bool checked, bool& allow)> OnChecking;

signals:
    void NodeChecked(TTreeListNode* node, const QString& column, bool checked);

private:
    friend class TTreeListNode;
    QList<TTreeListColumn> m_columns;
    int m_checkingDepth = 0;
};

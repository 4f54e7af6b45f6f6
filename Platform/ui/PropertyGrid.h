#pragma once

#include <QStringList>
#include <QTreeWidget>
#include <QVariant>

class TPropertyGrid;

// The editor a row offers, by the kind of value it holds.
enum TPropertyRowKind {
    prkText,     // QString
    prkInteger,  // int
    prkFloat,    // double
    prkCurrency, // Currency
    prkDate,     // TDateTime, date part
    prkBoolean,  // bool, a check box
    prkPickList, // QString, one of PickList
    prkButton,   // QString with a "..." button (ButtonClicked)
    prkMemo,       // QString over several lines; give the row a height
    prkTime,       // TDateTime, time part
    prkCheckCombo, // qint64 bit set: item i of PickList ticked adds 2 to the power i
};

class TPropertyRow : public QTreeWidgetItem
{
public:
    TPropertyRow(QTreeWidgetItem* category, const QString& name, const QString& caption, TPropertyRowKind kind);

    QString Name() const { return m_name; }
    TPropertyRowKind Kind() const { return m_kind; }
    QVariant Value() const { return m_value; }
    void SetValue(const QVariant& value); // converted to the row kind
    QStringList PickList() const { return m_pickList; }
    void SetPickList(const QStringList& items)
    {
        m_pickList = items;
        Refresh(); // a check combo shows its items
    }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    QString DisplayText() const;
    // The ticked items of a prkCheckCombo row, in pick-list order.
    QStringList CheckedItems() const;
    // A row taller than the grid's own (a memo); 0 gives the grid's height back.
    void SetHeight(int height);

    void setData(int column, int role, const QVariant& value) override;

private:
    QVariant Convert(const QVariant& value) const;
    void Refresh();

    QString m_name;
    TPropertyRowKind m_kind;
    QVariant m_value;
    QStringList m_pickList;
    bool m_readOnly = false;
    bool m_refreshing = false;
};

// A vertical grid: captions on the left, values on the right, rows grouped under
// category rows, one editor per row kind.
class TPropertyGrid : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TPropertyGrid(QWidget* parent = nullptr);

    QTreeWidgetItem* AddCategory(const QString& caption);
    TPropertyRow* AddRow(QTreeWidgetItem* category, const QString& name, const QString& caption, TPropertyRowKind kind,
                         const QVariant& value = QVariant());
    TPropertyRow* Row(const QString& name) const; // ignoring case; nullptr when absent
    QList<TPropertyRow*> Rows() const;
    // Opens the editor of the row's value cell.
    QWidget* EditRow(TPropertyRow* row);

signals:
    void ValueChanged(TPropertyRow* row);
    void ButtonClicked(TPropertyRow* row);

private:
    friend class TPropertyRow;
    friend class TPropertyRowDelegate;
};

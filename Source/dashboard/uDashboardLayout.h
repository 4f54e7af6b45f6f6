#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class QListWidget;
class QListWidgetItem;
class TCustomIniFile;

// The dashboard's layout control: its items (charts) in a grid of two columns, in an order the
// user sets and with the items the user hides left out. In customisation mode a list beside the
// grid names every item: a check shows or hides it, dragging an entry moves it. The layout is
// kept in an ini file by item name, so an item added later joins at the end.
class TDashboardLayout : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Columns = 2;

    explicit TDashboardLayout(QWidget* AParent = nullptr);

    // The item's name is its object name.
    void AddItem(QWidget* AItem);
    // Item names in layout order, shown or not.
    QStringList Order() const;
    QStringList Hidden() const;
    void SetOrder(const QStringList& ANames);
    void SetHidden(const QStringList& ANames);

    bool Customizing() const { return m_customizing; }
    void SetCustomizing(bool AOn);
    QListWidget* CustomizeList() const { return m_list; }

    // Names the file does not know keep their place after the known ones; unknown names are
    // passed over. A file that is missing leaves the layout as it is.
    void LoadFromIniFile(const QString& AFileName);
    // EIniFileException when the file cannot be written.
    void StoreToIniFile(const QString& AFileName) const;

private:
    QWidget* Item(const QString& AName) const;
    void Arrange();
    void FillList();
    void ReadList();

    QList<QWidget*> m_items; // in layout order
    QStringList m_hidden;
    QWidget* m_body;
    QGridLayout* m_grid;
    QListWidget* m_list;
    QWidget* m_side;
    bool m_customizing = false;
    bool m_filling = false;
};

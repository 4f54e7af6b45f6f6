#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;
class TDataGrid;
class TDataSet;
class TDataSource;

// One table of the permission policy in its editors: a grid with "Add" and "Delete". "Add"
// asks one value for each key field through the dialog presenter; a cancelled or blank
// answer adds nothing, and a key that is there already moves to its row instead.
class TSecurityTableFrame : public QWidget
{
    Q_OBJECT
public:
    TSecurityTableFrame(TDataSet* ADataSet, const QString& AName, const QString& ACaption, QWidget* AParent);

    TDataGrid* Grid() const { return m_grid; }
    TDataSource* DataSource() const { return m_source; }
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;

    void AddColumn(const QString& AFieldName, const QString& ACaption, bool AReadOnly = false);
    // A field asked for by "Add", with its prompt, in the order of asking.
    void AskOnAdd(const QString& AFieldName, const QString& APrompt);
    // Fills the other fields of a new row (the dataset is inserting).
    std::function<void(TDataSet* ADataSet)> OnNewRow;

    // Posts an edit still open in the grid.
    void PostPending();
    void AddRow();
    void DeleteRow();

private:
    TDataSource* m_source;
    TDataGrid* m_grid;
    QString m_caption;
    QStringList m_askFields;
    QStringList m_askPrompts;
};

#pragma once

#include "ui/DataGrid.h"
#include "ui/Forms.h"

#include <QPointer>

class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;

// The modal editor of a grid's footer and group summaries, opened from the grid side bar.
class TSummaryFooterDemoEditSummaryForm : public TForm
{
    Q_OBJECT
public:
    explicit TSummaryFooterDemoEditSummaryForm(QWidget* parent = nullptr);

    // The grid whose view is edited.
    void SetGrid(TDataGrid* grid);
    TDataGrid* Grid() const { return m_grid; }

    QComboBox* cbCalculatedColumn;
    QComboBox* cbFooterSummaryColumn;
    QComboBox* cbSummaryKind;
    QPushButton* btnAdd;
    QPushButton* btnDelete;
    QPushButton* btnClose;
    QGroupBox* gbSummaries;
    QListWidget* lbSummaries;

    // The kinds the combo offers: description, image index (-1 none) and kind.
    struct TKindEntry
    {
        const char* Description;
        int ImageIndex;
        TSummaryKind Kind;
    };
    static const TKindEntry& KindEntry(TSummaryKind kind);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FooterColumnChosen(int index);
    void CalculatedColumnChosen(int index);
    void RebuildKinds(const TGridColumn* column);
    void SelectKind(TSummaryKind kind);
    TSummaryKind ChosenKind() const;
    void AddClicked();
    void DeleteClicked();
    void RefreshList(bool selectLast);
    void InvalidData();

    QPointer<TDataGrid> m_grid;
};

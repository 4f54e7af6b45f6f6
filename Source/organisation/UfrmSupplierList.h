#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QWidget;
class TDataGrid;
class TDataSource;
class TQuorvelClientCriteria;
class TSupplier;
class TToolBar;

// The suppliers found by the "SupplierSearch" criteria, to open, add or pick one.
class TfrmSupplierList : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmSupplierList(QWidget* AOwner = nullptr);
    ~TfrmSupplierList() override;

    // Shows the list modally (searching at once for a given name); the key of the current
    // row afterwards, '' when there is none.
    QString ShowList(bool ASelectMode, const QString& ASupplierName);
    void Search();
    void NewSupplier();
    void OpenSupplier();
    QString CurrentKey();

    TSupplier* Supplier() const { return m_supplier.get(); }
    TQuorvelClientCriteria* Criteria() const { return m_criteria.get(); }

    TDataGrid* grdSuppliers = nullptr;
    QWidget* pnlSearch = nullptr;
    QLabel* lblStatus = nullptr;
    TToolBar* tbActions = nullptr;
    QAction* actSearch = nullptr;
    QAction* actOpen = nullptr;
    QAction* actNew = nullptr;
    QAction* actClose = nullptr;
    QAction* actFind = nullptr;
    // The grid's pop-up menu: "&Open".
    QMenu* pmSuppliers = nullptr;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void BuildColumns();
    void UpdateActions();

    bool m_selectMode = false;
    std::unique_ptr<TSupplier> m_supplier;
    std::unique_ptr<TQuorvelClientCriteria> m_criteria;
    std::unique_ptr<TDataSource> m_source;
};

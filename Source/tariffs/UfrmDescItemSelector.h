#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QAction;
class TDataGrid;
class TDataSource;
class TDescItem;
class TkbmMemTable;

// "Desc Item Selector": ticks the chargeable items of a selection.
class TfrmDescItemSelector : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmDescItemSelector(QWidget* AParent = nullptr);
    ~TfrmDescItemSelector() override;

    // Rows of DESC_ITEM and INCLUDE, in the order the items were given.
    TkbmMemTable* Items() const { return m_items.get(); }
    QString Result() const { return m_result; }
    void SetResult(const QString& AValue) { m_result = AValue; }
    // The ticked items as comma text become the result; closes with OK.
    void Ok();

    TDataGrid* grdItems = nullptr;
    QAction* actOK = nullptr;
    QAction* actCancel = nullptr;

private:
    std::unique_ptr<TkbmMemTable> m_items;
    std::unique_ptr<TDataSource> m_source;
    QString m_result;
};

// Shows the selector over the loaded items, ticking those of the comma-text selection (any
// case); the new selection on OK, the given one otherwise.
QString SelectDescItem(TDescItem* AItems, const QString& ASelection);

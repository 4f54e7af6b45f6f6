#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <functional>
#include <memory>

class QLineEdit;
class TDataGrid;
class TDataSet;
class TDataSource;
class TdmClient;

// A modal pick of one row of a list of the client data module: a search box, a one-column
// grid and Select / Cancel; a double-click selects. The data module reads the chosen row
// when the window closes with OK.
class TfrmClientListPicker : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    struct TListColumn
    {
        const char* Field;
        const char* Caption;
    };

    TfrmClientListPicker(TdmClient* ADataModule, TDataSet* AList, const TListColumn& AColumn,
                         QWidget* AParent = nullptr);
    ~TfrmClientListPicker() override;

    QLineEdit* edtSearch = nullptr;

protected:
    TDataGrid* ListGrid() const { return m_grid; }
    // Each change of the search text goes to the handler; errors are shown, not raised.
    void SetSearch(std::function<void(const QString&)> AHandler);

private:
    TDataGrid* m_grid = nullptr;
    std::unique_ptr<TDataSource> m_source;
};

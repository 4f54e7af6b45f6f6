#pragma once

#include "Source/security/UfrmToolBarForm.h"

#include <memory>

class QAction;
class TDataGrid;
class TDataSource;
class TdmTags;

// "GDPR Marketing": the tag set-ups and the usages of the focused one.
class TfrmTagSetup : public TfrmToolBarForm
{
    Q_OBJECT
public:
    explicit TfrmTagSetup(TdmTags* ATags, QWidget* AOwner = nullptr);
    ~TfrmTagSetup() override;

    // The focused tag lists every usage.
    void ShowUsages();
    void EditTag();

    TDataGrid* grdTags = nullptr;
    TDataGrid* grdUsages = nullptr;
    QAction* actClose = nullptr;
    QAction* actEdit = nullptr;

private:
    TdmTags* m_tags;
    std::unique_ptr<TDataSource> m_setups;
    std::unique_ptr<TDataSource> m_usages;
    QString m_shownSetup;
};

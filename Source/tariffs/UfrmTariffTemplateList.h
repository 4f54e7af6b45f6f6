#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QAction;
class TDataGrid;
class TDataSource;
class TTariffTemplate;
class TToolBar;

// "Template List": every tariff template, to add, edit or copy one, and the way to the
// chargeable items.
class TfrmTariffTemplateList : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmTariffTemplateList(QWidget* AOwner = nullptr);
    ~TfrmTariffTemplateList() override;

    int Execute();
    TTariffTemplate* Templates();

    void NewTemplate();
    void EditTemplate();
    void CopyTemplate();

    TToolBar* tbActions = nullptr;
    TDataGrid* grdTemplates = nullptr;
    QAction* actNewTemplate = nullptr;
    QAction* actEditTemplate = nullptr;
    QAction* actChargeItems = nullptr;
    QAction* actCopyTemplate = nullptr;
    QAction* actClose = nullptr;

private:
    std::unique_ptr<TTariffTemplate> m_templates;
    std::unique_ptr<TDataSource> m_source;
};

#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QAction;
class QLabel;
class QToolBar;
class TDataGrid;
class TDataSource;
class TTemplate;
class TfrmTemplateList;

// Columns, refresh, pick mode and actions of the templates list.
class TTemplateListUIHelper
{
public:
    explicit TTemplateListUIHelper(TfrmTemplateList* AForm) : m_form(AForm) {}
    void Prepare(bool APickMode);
    void AddColumns();
    // Reloads the rows (no texts) and the count.
    void Refresh();
    void SetPickMode(bool APickMode);
    // "&Open" exactly when one row is selected.
    void UpdateActions();

private:
    TfrmTemplateList* m_form;
};

// "Templates": the stored e-mail templates.
class TfrmTemplateList : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmTemplateList(QWidget* AParent = nullptr);
    ~TfrmTemplateList() override;

    // The TEMPLATE_ID of the current row however the window closed.
    QString ShowList(bool APickMode);
    void OpenSelectedTemplate();
    void CreateTemplate();

    bool PickMode = false;
    TTemplate* Template() const { return m_template.get(); }
    TDataSource* Source() const { return m_source.get(); }
    TTemplateListUIHelper* Helper() const { return m_helper.get(); }

    QToolBar* tbMain = nullptr;
    QAction* actNew = nullptr;
    QAction* actEdit = nullptr;
    QAction* actClose = nullptr;
    TDataGrid* grdList = nullptr;
    QLabel* lblStatus = nullptr;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    std::unique_ptr<TTemplate> m_template;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TTemplateListUIHelper> m_helper;
};

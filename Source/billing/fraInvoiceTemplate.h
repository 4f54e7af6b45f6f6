#pragma once

#include <QWidget>

#include <memory>

class QComboBox;
class QPushButton;
class TDataGrid;
class TDataSource;
class TMWClientQuery;

// The templates and their items as editable grids, saved in one server transaction.
class TframeInvoiceTemplate : public QWidget
{
    Q_OBJECT
public:
    explicit TframeInvoiceTemplate(QWidget* AParent = nullptr);
    ~TframeInvoiceTemplate() override;

    // Open queries are closed first, each said to have been left open.
    void Prepare();
    void Reload();
    void NewTemplate();
    void DeleteTemplate();
    void NewTemplateItem();
    void DeleteTemplateItem();
    // Either query editing or holding changes not yet saved.
    bool ChangesPending();
    // Posts open edits, then the items and the templates in one transaction.
    void Save();

    TMWClientQuery* Templates() const { return m_templates; }
    TMWClientQuery* Items() const { return m_items; }
    TMWClientQuery* Types() const { return m_types; }
    TDataGrid *grdTemplates, *grdItems;
    QPushButton *btnNewTemplate, *btnDeleteTemplate, *btnNewTemplateItem, *btnDeleteTemplateItem;

private:
    void ShowItemsOfCurrentTemplate();
    QString CurrentTemplateKey() const;

    TMWClientQuery *m_templates, *m_items, *m_types;
    std::unique_ptr<TDataSource> m_templateSource, m_itemSource;
};

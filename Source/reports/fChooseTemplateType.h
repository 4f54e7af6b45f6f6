/*
 * Declares a modal picker for template types and the small helper that sets up its caption and
 * grid column.
 */
#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QPlainTextEdit;
class QPushButton;
class TDataGrid;
class TDataSource;
class TkbmMemTable;
class TfrmChooseTemplateType;

class TChooseTemplateTypeUIHelper
{
public:
    explicit TChooseTemplateTypeUIHelper(TfrmChooseTemplateType* AForm) : m_form(AForm) {}
    void Prepare();

private:
    TfrmChooseTemplateType* m_form;
};

// "Choose Template Type": the registered template types with their descriptions.
class TfrmChooseTemplateType : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmChooseTemplateType(QWidget* AParent = nullptr);
    ~TfrmChooseTemplateType() override;

    // The TEMPLATE_IDENTIFIER of the focused row on OK, else ''.
    QString ChooseTemplateType();
    // Null until ChooseTemplateType has run; the form keeps ownership.
    TkbmMemTable* Types() const { return m_types.get(); }

    TDataGrid* grdList = nullptr;
    QPlainTextEdit* mmoDescription = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void ShowDescription();
    // Declared before m_source so that it is destroyed after it: the source never outlives into a
    // missing table.
    std::unique_ptr<TkbmMemTable> m_types;
    std::unique_ptr<TDataSource> m_source;
    // Only stores the pointer, so passing the unfinished form is allowed.
    TChooseTemplateTypeUIHelper m_helper{this};
};

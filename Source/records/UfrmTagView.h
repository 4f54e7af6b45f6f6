/*
 * Declares the tag edit form, whose two data sources tie its controls to queries of the tag
 * module, so it holds no tag data itself.
 */
#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSource;
class TDBEdit;
class TdmTags;

// "Tag View": the current tag set-up with the answers each usage requires.
class TfrmTagView : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmTagView(TdmTags* ATags, QWidget* AOwner = nullptr);
    ~TfrmTagView() override;

    void Save();
    void CancelEdit();

    TDBEdit* edtName = nullptr;
    TDBEdit* edtDescription = nullptr;
    TDBEdit* edtQuestion = nullptr;
    TDataGrid* grdUsages = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    // Not owned, and used in the destructor, so it must outlive the form.
    TdmTags* m_tags;
    std::unique_ptr<TDataSource> m_setup;
    std::unique_ptr<TDataSource> m_usages;
};

/*
 * Declares a search form whose widgets and actions are public pointers, created in the constructor
 * and parented to the form or its group box, so Qt deletes them. Only the data source is owned
 * through a smart pointer.
 */
#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class TDataGrid;
class TDataSource;
class TdmTags;
class TToolBar;

// "GDPR Marketing Tag Bulk Update": finds clients by their tag answers, then sets or deletes
// answers of the selected ones.
class TfrmTagUpdate : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmTagUpdate(TdmTags* ATags, QWidget* AOwner = nullptr);
    ~TfrmTagUpdate() override;

    void Refresh();
    void EditTags();
    void ViewClient();
    // Empty while no search result is bound.
    QStringList SelectedClientNumbers();
    // Must be called after the bound query changes, as the enabled states are not computed on
    // demand.
    void UpdateActions();

    QComboBox* cmbTag = nullptr;
    QComboBox* cmbOperator = nullptr;
    QComboBox* cmbValue = nullptr;
    QLineEdit* edtClientNo = nullptr;
    QLineEdit* edtClientName = nullptr;
    QCheckBox* chkWithBookings = nullptr;
    QGroupBox* grpSearchCriteria = nullptr;
    QDateTimeEdit* dtFrom = nullptr;
    QDateTimeEdit* dtTo = nullptr;
    QCheckBox* chkIncludeEnquiries = nullptr;
    TDataGrid* grdClients = nullptr;
    QLabel* lblStatus = nullptr;
    TToolBar* tbActions = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actEditTags = nullptr;
    QAction* actViewClient = nullptr;
    QAction* actClose = nullptr;

private:
    // Not owned; it supplies the result query and is passed on to the bulk dialog.
    TdmTags* m_tags;
    std::unique_ptr<TDataSource> m_source;
};

#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class TDataGrid;
class TDataSet;
class TDataSource;
class TQuorvelButton;

// "RA Choice": one of the rental agreement layouts of the caller's list, by description.
// "OK" or a double click closes with OK on the focused layout.
class TfrmRAChoice : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmRAChoice(TDataSet* ALayouts, QWidget* AParent = nullptr);
    ~TfrmRAChoice() override;

    // The focused layout's RENTAL_AGREEMENT_FILENAME.
    QString ChosenFileName();

    TDataGrid* grdLayouts;
    TQuorvelButton *btnOK, *btnCancel;

private:
    TDataSet* m_layouts;
    std::unique_ptr<TDataSource> m_source;
};

// The chosen layout's file name; empty when cancelled or when the list is empty.
QString ChooseRentalAgreementLayout(TDataSet* ALayouts);

#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSet;
class TDataSource;
class TdmPayments;

// "Credit Cards": the stored cards of a booking, numbers masked. Opened by the payments
// module it adds and edits cards; opened over another card list it only shows them.
class TfrmListCreditCards : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmListCreditCards(const QString& ABookingNo, TDataSet* ACards, TdmPayments* AModule, QWidget* AOwner = nullptr);
    ~TfrmListCreditCards() override;

    TDataGrid* grdCards;
    QPushButton *btnNew, *btnEdit, *btnClose;

private:
    void UpdateActions();

    TDataSet* m_cards;
    TdmPayments* m_module;
    std::unique_ptr<TDataSource> m_source;
};

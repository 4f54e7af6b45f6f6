#pragma once

#include <QString>

#include <memory>

class TDataGrid;
class TfrmBillingList;
class TInvoice;
class TQuorvelClientCriteria;

// What differs between the kinds of billing list: criteria, caption, query, columns and actions.
class TBillingListUIHelper
{
public:
    explicit TBillingListUIHelper(TfrmBillingList* AForm) : m_form(AForm) {}
    virtual ~TBillingListUIHelper();

    // The helper of a kind: 0 invoices, 1 interim bills, 2 the posting invoice list.
    static std::unique_ptr<TBillingListUIHelper> Create(int AKind, TfrmBillingList* AForm);

    virtual QString GetCriteriaName() const = 0;
    virtual QString GetCaption() const = 0;
    // The list query's text, before the criteria are applied.
    virtual void PrepareQuery(TInvoice* AInvoice) = 0;
    virtual void BuildColumns(TDataGrid* AGrid) = 0;
    virtual int GetSearchPanelHeight() const = 0;
    virtual void UpdateActions() {}
    virtual void SetActionVisibility();
    virtual QString GetLayoutName() const = 0;

    void Initialise();
    void UpdateSelectionActions();
    // Criteria BookingNo and CentralResBooking set, then the search.
    void SearchForBooking(const QString& ABookingNo, bool ACentralResBooking);
    TQuorvelClientCriteria* Criteria();

protected:
    TfrmBillingList* m_form;
    std::unique_ptr<TQuorvelClientCriteria> m_criteria;
};

class TInvoiceListUIHelper : public TBillingListUIHelper
{
public:
    using TBillingListUIHelper::TBillingListUIHelper;
    QString GetCriteriaName() const override { return QStringLiteral("InvoiceSearch"); }
    QString GetCaption() const override { return QStringLiteral("Invoices"); }
    // Without a Type criterion every type but contract hire, component invoices and
    // unconfirmed part bills.
    void PrepareQuery(TInvoice* AInvoice) override;
    void BuildColumns(TDataGrid* AGrid) override;
    int GetSearchPanelHeight() const override { return 236; }
    void SetActionVisibility() override;
    QString GetLayoutName() const override { return QStringLiteral("InvoiceList"); }
};

class TPostingInvoiceListUIHelper : public TInvoiceListUIHelper
{
public:
    using TInvoiceListUIHelper::TInvoiceListUIHelper;
    void SetActionVisibility() override;
};

class TInterimBillListUIHelper : public TBillingListUIHelper
{
public:
    using TBillingListUIHelper::TBillingListUIHelper;
    QString GetCriteriaName() const override { return QStringLiteral("InterimBillingSearch"); }
    QString GetCaption() const override { return QStringLiteral("Interim Bills"); }
    void PrepareQuery(TInvoice* AInvoice) override;
    void BuildColumns(TDataGrid* AGrid) override;
    int GetSearchPanelHeight() const override { return 154; }
    void UpdateActions() override;
    void SetActionVisibility() override;
    QString GetLayoutName() const override { return QStringLiteral("InterimBillList"); }
};

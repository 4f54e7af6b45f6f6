#pragma once

#include <memory>

class TdmInvoice;
class TfrmInvoice;
class TInvoice;
class TDataSource;

// What the invoice editor shows and allows for one kind of invoice. The window forwards to its
// helper after every change.
class TInvoiceUIHelper
{
public:
    TInvoiceUIHelper(TfrmInvoice* AForm, TdmInvoice* AModule) : m_form(AForm), m_module(AModule) {}
    virtual ~TInvoiceUIHelper() = default;

    // The helper of the module's type: consolidated (14), purchase, or sales for every other.
    static std::unique_ptr<TInvoiceUIHelper> Create(TfrmInvoice* AForm, TdmInvoice* AModule);

    void Initialise();
    virtual void GridDblClick() {}
    // Not printed, posted or on a banking sheet, not an interim bill, not a component invoice
    // unless an amendable sum-of-bills one, and not final.
    virtual bool CanEdit();
    virtual void SetupGridColumns() {}
    virtual TDataSource* GetItemsDataSource();
    virtual void UpdateButtons();
    void UpdateFields();
    void Refresh();
    void ApplyTypeCaptions();
    void UpdateBookingAndVehicleFields();
    void UpdateRejectButton();
    void SetupGrid();
    // The type choice of a final part bill: credit note or invoice.
    void ShowInvoiceTypeChoice();
    void FillInvoiceTypeChoice();

    // The button "Reject" runs the interim bill's reject (else the sundry invoice's).
    bool RejectsInterimBill() const { return m_rejectsInterimBill; }

protected:
    TInvoice* Invoice() const;
    bool IsFinal();
    bool PartySet();

    TfrmInvoice* m_form;
    TdmInvoice* m_module;
    bool m_rejectsInterimBill = false;
    bool m_typeChoiceFilled = false;
};

class TSalesInvoiceUIHelper : public TInvoiceUIHelper
{
public:
    using TInvoiceUIHelper::TInvoiceUIHelper;
    void UpdateButtons() override;
};

class TPurchaseInvoiceUIHelper : public TInvoiceUIHelper
{
public:
    using TInvoiceUIHelper::TInvoiceUIHelper;
    void UpdateButtons() override;
};

// A consolidated invoice shows its component invoices instead of lines and is never edited.
class TConsolidatedInvoiceUIHelper : public TInvoiceUIHelper
{
public:
    using TInvoiceUIHelper::TInvoiceUIHelper;
    void GridDblClick() override;
    bool CanEdit() override { return false; }
    void SetupGridColumns() override;
    TDataSource* GetItemsDataSource() override;
    void UpdateButtons() override;
};

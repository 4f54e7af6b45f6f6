#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Source/billing/uInvoiceDataProvider.h"
#include "vcl/Currency.h"

#include <set>

class TInvoice;

// Rows of "Invoice Item": the lines of an invoice, linked by "InvoiceNo" to its INVOICE_ID.
// Which lines are gross lines is known in memory only.
class TInvoiceLine : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TInvoiceLine(TqmBusinessComponent* AParent = nullptr);

    QString GetKeyFieldName() override { return QStringLiteral("InvoiceItem"); }
    // The parent invoice; nullptr for a stand-alone line object.
    TInvoice* GetInvoice() const;

    // EInvoice "Unable to load Grouped Summed Invoice Lines for Booking ID "%s": %s".
    void LoadGroupedSummedInvoiceLinesByBookingID(const QString& ABookingID);

    QString GetInvoiceNo() { return GetFieldAsString(QStringLiteral("InvoiceNo")); }
    QString GetBookingNo() { return GetFieldAsString(QStringLiteral("BookingNo")); }
    QString GetItemRef() { return GetFieldAsString(QStringLiteral("Item_Ref")); }
    QString GetDescription() { return GetFieldAsString(QStringLiteral("Description")); }
    double GetNoOfItems() { return GetFieldAsFloat(QStringLiteral("NoOfItems")); }
    Currency GetNetPerItem() { return Money(QStringLiteral("NetPerItem")); }
    Currency GetNetTotal() { return Money(QStringLiteral("NetTotal")); }
    Currency GetVatAmount() { return Money(QStringLiteral("VatAmount")); }
    Currency GetGrossTotal() { return Money(QStringLiteral("GrossTotal")); }
    Currency GetRechargeNetTotal() { return Money(QStringLiteral("RECHARGE_NET_TOTAL")); }
    double GetVatRate() { return GetFieldAsFloat(QStringLiteral("VATRate")); }
    bool GetVatAmountModified() { return GetFieldAsBoolean(QStringLiteral("VAT_AMOUNT_MODIFIED")); }
    bool GetVatAdjusted() { return GetFieldAsBoolean(QStringLiteral("VAT_Adjusted")); }
    // The chargeable item's own rate of the current line; -1 when unknown.
    double GetItemOwnRate() const { return m_itemOwnRate; }

    void SetInvoiceNo(const QString& AValue) { SetFieldAsString(QStringLiteral("InvoiceNo"), AValue); }
    void SetBookingNo(const QString& AValue) { SetFieldAsString(QStringLiteral("BookingNo"), AValue); }
    void SetItemRef(const QString& AValue) { SetFieldAsString(QStringLiteral("Item_Ref"), AValue); }
    void SetDescription(const QString& AValue) { SetFieldAsString(QStringLiteral("Description"), AValue); }
    void SetNoOfItems(double AValue) { SetFieldValue(QStringLiteral("NoOfItems"), AValue); }
    void SetNetPerItem(Currency AValue) { SetMoney(QStringLiteral("NetPerItem"), AValue); }
    void SetNetTotal(Currency AValue) { SetMoney(QStringLiteral("NetTotal"), AValue); }
    void SetVatAmount(Currency AValue) { SetMoney(QStringLiteral("VatAmount"), AValue); }
    void SetGrossTotal(Currency AValue) { SetMoney(QStringLiteral("GrossTotal"), AValue); }
    void SetRechargeNetTotal(Currency AValue) { SetMoney(QStringLiteral("RECHARGE_NET_TOTAL"), AValue); }
    void SetVatAmountModified(bool AValue);
    void SetItemOwnRate(double AValue) { m_itemOwnRate = AValue; }
    // VAT_Adjusted is -1 when the item's own rate is known and differs from the rate.
    void SetVatRate(double ARate);
    // Marks the current line as a gross line or not.
    void SetGrossLine(bool AOn);
    bool IsGrossLine();
    bool IsGrossLineKey(const QString& AKey) const { return m_grossLines.count(AKey) > 0; }
    void ClearGrossLines() { m_grossLines.clear(); }
    // Fills the line from the parent's chargeable item of the reference; one not found is
    // "RENT" (its rate, or 17.5 without a RENT item) with AUseDefaultItem, else rate 0.
    void SetItemRefFromItems(const QString& AItemRef, bool AUseDefaultItem, bool ADescriptionOnly,
                             const QString& ADescription);

protected:
    TqmDBDataProvider* CreateDataProvider() override { return new TInvoiceLineDataProvider(); }
    // A new 32-character key, the parent's INVOICE_ID and zero amounts, one item, rate 0.
    void DoAfterAppend() override;

private:
    friend class TInvoice;
    Currency Money(const QString& AName) { return Currency(GetFieldAsFloat(AName)); }
    void SetMoney(const QString& AName, Currency AValue) { SetFieldValue(AName, AValue.ToDouble()); }
    TInvoiceLineDataProvider* LineProvider();

    std::set<QString> m_grossLines;
    double m_itemOwnRate = -1;
};

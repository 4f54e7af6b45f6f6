#pragma once

#include "Common/qmBusinessComponent.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TDescItem;

// One invoice line as it is posted. Its properties are the names export templates and the
// accounts package's field lists use.
class TInvoiceItem : public TqmBusinessComponent
{
    Q_OBJECT
    Q_PROPERTY(QString NominalCode MEMBER NominalCode)
    Q_PROPERTY(QString Department MEMBER Department)
    Q_PROPERTY(QString Analysis1 MEMBER Analysis1)
    Q_PROPERTY(QString Analysis2 MEMBER Analysis2)
    Q_PROPERTY(QString Analysis3 MEMBER Analysis3)
    Q_PROPERTY(QString Analysis4 MEMBER Analysis4)
    Q_PROPERTY(QString Analysis5 MEMBER Analysis5)
    Q_PROPERTY(QString Analysis6 MEMBER Analysis6)
    Q_PROPERTY(int TaxCode MEMBER TaxCode)
    Q_PROPERTY(QString StockCode MEMBER StockCode)
    Q_PROPERTY(Currency Net MEMBER Net)
    Q_PROPERTY(Currency VAT MEMBER VAT)
    Q_PROPERTY(int ChargeVat READ GetChargeVat)
    Q_PROPERTY(QString Description MEMBER Description)
    Q_PROPERTY(Currency UnitPrice MEMBER UnitPrice)
    Q_PROPERTY(int Quantity MEMBER Quantity)
    Q_PROPERTY(QString ItemRef MEMBER ItemRef)
    Q_PROPERTY(double VATRate MEMBER VATRate)
    Q_PROPERTY(QString ItemRefDescription MEMBER ItemRefDescription)
    Q_PROPERTY(QString RegNo MEMBER RegNo)
    Q_PROPERTY(bool ComponentInvoice MEMBER ComponentInvoice)
    Q_PROPERTY(QString ComponentInvoiceRegistrationNo MEMBER ComponentInvoiceRegistrationNo)
    Q_PROPERTY(TDateTime ComponentFromDate MEMBER ComponentFromDate)
    Q_PROPERTY(TDateTime ComponentToDate MEMBER ComponentToDate)
    Q_PROPERTY(QString ComponentItemRefDescription MEMBER ComponentItemRefDescription)
    Q_PROPERTY(QString ComponentModelName MEMBER ComponentModelName)
    Q_PROPERTY(QString ComponentStrippedRegNo MEMBER ComponentStrippedRegNo)
    Q_PROPERTY(QString ComponentStrippedCurrentRegNo MEMBER ComponentStrippedCurrentRegNo)
    Q_PROPERTY(QString ComponentMakeAllocChartModel MEMBER ComponentMakeAllocChartModel)
    Q_PROPERTY(QString ComponentMake MEMBER ComponentMake)
    Q_PROPERTY(QString ComponentAllocChartVehicleModel MEMBER ComponentAllocChartVehicleModel)
    Q_PROPERTY(QString ComponentBookingNo MEMBER ComponentBookingNo)
    Q_PROPERTY(QString ComponentCurrentRegNo MEMBER ComponentCurrentRegNo)

public:
    // With a line given, a copy of all its properties.
    explicit TInvoiceItem(const TInvoiceItem* ACopyFrom = nullptr);

    // 1 when the line carries VAT.
    int GetChargeVat() const { return VAT != Currency() ? 1 : 0; }
    // EInvoiceEmptyMandatoryField, EInvoiceNominalCodeInvalid or EInvoiceTaxCodeInvalid.
    void Validate();
    void CopyFrom(const TInvoiceItem& ASource);

    QString NominalCode;
    QString Department;
    QString Analysis1;
    QString Analysis2;
    QString Analysis3;
    QString Analysis4;
    QString Analysis5;
    QString Analysis6;
    int TaxCode = 0;
    QString StockCode;
    Currency Net;
    Currency VAT;
    QString Description;
    Currency UnitPrice;
    int Quantity = 0;
    QString ItemRef;
    double VATRate = 0;
    QString ItemRefDescription;
    QString RegNo;
    bool ComponentInvoice = false;
    QString ComponentInvoiceRegistrationNo;
    TDateTime ComponentFromDate;
    TDateTime ComponentToDate;
    QString ComponentItemRefDescription;
    QString ComponentModelName;
    QString ComponentStrippedRegNo;
    QString ComponentStrippedCurrentRegNo;
    QString ComponentMakeAllocChartModel;
    QString ComponentMake;
    QString ComponentAllocChartVehicleModel;
    QString ComponentBookingNo;
    QString ComponentCurrentRegNo;
};

// Export lines, each a copy the list owns.
class TInvoiceItemList
{
public:
    TInvoiceItemList() = default;
    explicit TInvoiceItemList(const TInvoiceItemList* ACopyFrom);
    TInvoiceItemList(const TInvoiceItemList&) = delete;
    TInvoiceItemList& operator=(const TInvoiceItemList&) = delete;

    TInvoiceItem* AddCopy(const TInvoiceItem& AItem);
    TInvoiceItem* GetItem(int AIndex) const { return m_items[std::size_t(AIndex)].get(); }
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }
    void Validate();
    void AddDescriptionAffixes(const QString& APrefix, const QString& ASuffix);
    void CountBySign(int& APositive, int& ANegative, int& AZero) const;
    // Lines of one nominal code become one (a RENT line takes the others); "0000" lines go.
    // AItems (may be absent) gives the merged line its item's description.
    void MergeByNominalCode(bool AConcatenate, TDescItem* AItems);
    // The lines whose Net + VAT is below 0 (ANegative) or not.
    void KeepBySign(bool ANegative);
    // In place, ascending by the key; lines of equal key keep their order.
    void SortBy(const std::function<int(const TInvoiceItem&)>& AKey);

private:
    std::vector<std::unique_ptr<TInvoiceItem>> m_items;
};

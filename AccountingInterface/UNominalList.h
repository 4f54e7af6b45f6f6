#pragma once

#include "vcl/Classes.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TMWClientQuery;
class TNominalCodeCustom;

namespace UNominalList {
// One loaded row of ITEM_NOMCODES; a null tax code stays null.
struct TNominalCode
{
    QString SiteID;
    QString ItemRef;
    QString NomCode;
    QString NomCodePurchase;
    std::optional<int> TaxCodeCash;
    std::optional<int> TaxCodePurchase;
    std::optional<int> VatTaxCodeSales;
    std::optional<int> VatTaxCodePurchase;
};
} // namespace UNominalList

// The nominal and tax codes of invoice lines while invoices are posted: the rows of
// ITEM_NOMCODES and the item refs of the custom mapping, read once when the list is made.
// With custom nominals enabled, a mapped item ref of a line is first looked up by site,
// contract type of the booking and vehicle category type of the vehicle (the mapping read
// afresh, and completed with missing combinations, by each lookup that needs it).
class TNominalList : public TComponent
{
    Q_OBJECT
public:
    explicit TNominalList(TComponent* AOwner = nullptr);
    ~TNominalList() override;

    // Raises a plain Exception with the message of the failure when no code can be given.
    // AInvoiceType 15 to 18 are the purchase types. AAltItemRef stands in for "RENTDISC" and
    // "VOUCHER" when they have no entry of their own.
    void GetNominalCode(const QString& ASiteID, const QString& AItemRef, const QString& AAltItemRef,
                        quint8 AInvoiceType, const QString& ARegistrationNo, const QString& ABookingNo,
                        QString& ANominalCode, int& ATaxCode, bool AZeroRated);

    const std::vector<UNominalList::TNominalCode>& Entries() const { return m_entries; }
    const QStringList& CustomItemRefs() const { return m_customItemRefs; }

private:
    struct TLookup;
    void DataModuleCreate();
    void DataModuleDestroy();
    void SearchEntry(TLookup& ALookup, const QString& AItemRef);
    bool SearchCustom(TLookup& ALookup, const QString& AItemRef);

    TMWClientQuery* FqryNominalCodes = nullptr; // a child
    std::vector<UNominalList::TNominalCode> m_entries;
    QStringList m_customItemRefs;
    bool m_customNominalsEnabled = false;
};

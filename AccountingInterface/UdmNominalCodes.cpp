/*
 * Keeps the nominal code rows complete for the items and sites, and backs the form that edits them
 * one site at a time. Two queries are used: m_nominalCodes holds the rows of all sites for filling
 * gaps and copying, m_display only those of the site shown. A row with an empty site is a default
 * row, the source for sites that have no rows yet. Execute sets the order: items loaded, rows
 * opened, gaps filled and saved, and only then the first site shown.
 */
#include "AccountingInterface/UdmNominalCodes.h"

#include "AccountingInterface/UfrmNominalCodes.h"
#include "ClientCommon/uGlobalCC.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/tariffs/uDescItems.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <QHash>
#include <QSet>

namespace {

const QString RentDiscount = QStringLiteral("RENTDISC");
const QString Voucher = QStringLiteral("VOUCHER");
// Codes and SetCodes both walk this list, so a code's position in a QVariantList is its position
// here.
const QStringList CodeFields{QStringLiteral("NOM_CODE"),          QStringLiteral("NOM_CODE_PURCHASE"),
                             QStringLiteral("TAX_CODE_CASH"),     QStringLiteral("TAX_CODE_PURCHASE"),
                             QStringLiteral("VAT_TAX_CODE_SALES"), QStringLiteral("VAT_TAX_CODE_PURCHASE")};

QString Text(TDataSet* ADataSet, const char* AField)
{
    return ADataSet->FieldByName(QString::fromLatin1(AField))->AsString();
}

QVariantList Codes(TDataSet* ADataSet)
{
    QVariantList codes;
    for (const QString& f : CodeFields)
        codes << ADataSet->FieldByName(f)->Value();
    return codes;
}

void SetCodes(TDataSet* ADataSet, const QVariantList& ACodes)
{
    // QVariantList::value gives an invalid QVariant past the end, so the empty list passed for a
    // new item sets the fields to no value instead of reading out of range.
    for (int i = 0; i < CodeFields.size(); ++i)
        ADataSet->FieldByName(CodeFields[i])->SetValue(ACodes.value(i));
}

} // namespace

TdmNominalCodes::TdmNominalCodes(TComponent* AOwner)
    : TComponent(AOwner),
      m_nominalCodes(QuorvelDataLayer()->CreateQuery(this, QStringLiteral("TdmNominalCodes.qNominalCodes"))),
      m_display(QuorvelDataLayer()->CreateQuery(this, QStringLiteral("TdmNominalCodes.qNominalCodesDisplay")))
{
    m_nominalCodes->setObjectName(QStringLiteral("qNominalCodes"));
    m_display->setObjectName(QStringLiteral("qNominalCodesDisplay"));
    // New rows take the installation's next key.
    m_nominalCodes->AfterInsert = [](TDataSet* ADataSet) {
        ADataSet->FieldByName(QStringLiteral("NomCode_Ref"))
            ->SetAsString(QuorvelApplication()->GetNextID(QStringLiteral("#")));
    };
    TkbmMemTable* sites = GlobalCC()->mtSite;
    // A field that the site table lacks gives an empty text instead of an error.
    const auto text = [sites](const char* AField) {
        TField* f = sites->FindField(QString::fromLatin1(AField));
        return f ? f->AsString() : QString();
    };
    if (sites->Active())
        for (sites->First(); !sites->Eof(); sites->Next())
            m_sites << TSite{text("Site ID"), text("Site Name"), text("DeptCode"), text("CashAccount_Nom_Code")};
}

TdmNominalCodes::~TdmNominalCodes() = default;

void TdmNominalCodes::LoadItems()
{
    // Both Execute and EnsureAllItemsForAllSites call this; the flag keeps the items from being
    // added to m_items twice.
    if (m_itemsLoaded)
        return;
    std::unique_ptr<TDescItem> items(TDescItemManager::GetInstance()->NewDescItem());
    items->LoadAllDescItems(true);
    for (items->First(); !items->Eof(); items->Next())
        m_items << qMakePair(items->GetFieldAsString(QStringLiteral("Item_Ref")), items->GetDescription());
    m_itemsLoaded = true;
}

QString TdmNominalCodes::ItemDescription(const QString& AItemRef) const
{
    for (const auto& item : m_items)
        if (item.first == AItemRef)
            return item.second;
    return QString();
}

void TdmNominalCodes::OpenNominalCodes()
{
    m_nominalCodes->Close();
    QuorvelDataLayer()->OpenQuery(m_nominalCodes, {RentDiscount, Voucher}, true, rlkMillion);
}

void TdmNominalCodes::AppendRow(const QString& ASiteID, const QString& AItemRef, const QVariantList& ACodes)
{
    m_nominalCodes->Append();
    m_nominalCodes->FieldByName(QStringLiteral("Site_ID"))->SetAsString(ASiteID);
    m_nominalCodes->FieldByName(QStringLiteral("Item_Ref"))->SetAsString(AItemRef);
    SetCodes(m_nominalCodes, ACodes);
    m_nominalCodes->Post();
}

void TdmNominalCodes::EnsureAllItemsForAllSites()
{
    LoadItems();
    if (!m_nominalCodes->Active())
        OpenNominalCodes();
    TMWClientQuery* q = m_nominalCodes;
    // What the table holds: the sites with rows, and the items of each site.
    QSet<QString> defaults;
    QHash<QString, QSet<QString>> siteItems;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString site = Text(q, "Site_ID");
        if (site.isEmpty())
            defaults.insert(Text(q, "Item_Ref"));
        else
            siteItems[site].insert(Text(q, "Item_Ref"));
    }
    for (const auto& item : std::as_const(m_items)) {
        const QString& ref = item.first;
        // The query leaves the discount and voucher items out, so they would look missing on each
        // run and get another row each time.
        if (ref == RentDiscount || ref == Voucher || defaults.contains(ref))
            continue;
        AppendRow(QString(), ref, {});
        defaults.insert(ref);
        for (const TSite& site : std::as_const(m_sites)) {
            auto found = siteItems.find(site.SiteID);
            // A site without any row is passed over here, as the copy further down gives it the
            // full set, this item included.
            if (found == siteItems.end() || found->contains(ref))
                continue;
            AppendRow(site.SiteID, ref, {});
            found->insert(ref);
        }
    }
    // A site without any row takes a copy of the default rows with their codes.
    QList<QPair<QString, QVariantList>> defaultRows;
    // Read again after the appends, so the default rows just made are included. They are gathered
    // in a list first because AppendRow moves the cursor of the query being walked. If item A had
    // a default row with codes and B was just added, a site without rows gets A with its codes and
    // B with none.
    for (q->First(); !q->Eof(); q->Next())
        if (Text(q, "Site_ID").isEmpty())
            defaultRows << qMakePair(Text(q, "Item_Ref"), Codes(q));
    for (const TSite& site : std::as_const(m_sites)) {
        // An empty site ID would only repeat the default rows, since that is how they are marked.
        if (site.SiteID.isEmpty() || siteItems.contains(site.SiteID))
            continue;
        for (const auto& row : std::as_const(defaultRows))
            AppendRow(site.SiteID, row.first, row.second);
    }
    QuorvelDataLayer()->ResolveDatasets({q});
}

void TdmNominalCodes::CopySiteToAllSites(const QString& ASiteID)
{
    OpenNominalCodes();
    TMWClientQuery* q = m_nominalCodes;
    QHash<QString, QVariantList> source;
    // If the site has an item twice, the codes of the first row met are the ones copied.
    for (q->First(); !q->Eof(); q->Next())
        if (Text(q, "Site_ID") == ASiteID && !source.contains(Text(q, "Item_Ref")))
            source.insert(Text(q, "Item_Ref"), Codes(q));
    for (q->First(); !q->Eof(); q->Next()) {
        if (Text(q, "Site_ID") == ASiteID)
            continue;
        // Rows whose item the source site lacks keep their own codes. No rows are added here, only
        // existing ones changed.
        const auto found = source.constFind(Text(q, "Item_Ref"));
        if (found == source.constEnd())
            continue;
        q->Edit();
        SetCodes(q, *found);
        q->Post();
    }
    QuorvelDataLayer()->ResolveDatasets({q});
}

void TdmNominalCodes::SaveDisplay()
{
    if (!m_display->Active())
        return;
    // A row still being edited is posted first so that it is part of what HasChanges sees and what
    // is saved.
    if (m_display->State() == dsEdit || m_display->State() == dsInsert)
        m_display->Post();
    if (m_display->HasChanges())
        QuorvelDataLayer()->ResolveDatasets({m_display});
}

void TdmNominalCodes::ShowSite(const QString& ASiteID)
{
    // Saving must come before Close, while the edited rows of the previous site are still in the
    // query.
    SaveDisplay();
    m_display->Close();
    QuorvelDataLayer()->OpenQuery(m_display, {ASiteID, RentDiscount, Voucher}, true, rlkMillion);
    m_shownSite = ASiteID;
}

void TdmNominalCodes::Execute()
{
    TfrmNominalCodes form(this);
    LoadItems();
    if (!m_nominalCodes->Active())
        OpenNominalCodes();
    EnsureAllItemsForAllSites();
    form.ShowFirstSite();
    // Any result but OK leaves the last edits of the shown site unsaved. Edits made before a
    // switch to another site were already saved by ShowSite, and the rows added above are saved in
    // either case.
    if (DialogPresenter().ShowModalForm(form) == mrOk)
        SaveDisplay();
}

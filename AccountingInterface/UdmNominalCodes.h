#pragma once

#include "vcl/Classes.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

class TDescItem;
class TMWClientQuery;

// The nominal code editor's data: every row of ITEM_NOMCODES but the discount and voucher
// items (qNominalCodes), the rows of the site shown (qNominalCodesDisplay), the sites and the
// chargeable items. Made for one opening of the editor.
class TdmNominalCodes : public TComponent
{
    Q_OBJECT
public:
    explicit TdmNominalCodes(TComponent* AOwner = nullptr);
    ~TdmNominalCodes() override;

    struct TSite
    {
        QString SiteID, SiteName, DeptCode, CashAccountNomCode;
    };

    // Makes the missing rows, shows "Site Item Nominal Codes" and saves the shown site on OK.
    void Execute();
    // A default row for each item without one (and a row for every site that has rows); a copy
    // of the default rows for each site without any; saved in one transaction.
    void EnsureAllItemsForAllSites();
    // The site's codes into every other row (the default rows too) of the same item.
    void CopySiteToAllSites(const QString& ASiteID);

    // The rows of one site into qNominalCodesDisplay, the shown site's edits saved first.
    void ShowSite(const QString& ASiteID);
    // Saves what was edited in qNominalCodesDisplay.
    void SaveDisplay();
    QString ShownSiteID() const { return m_shownSite; }

    TMWClientQuery* qNominalCodes() const { return m_nominalCodes; }
    TMWClientQuery* qNominalCodesDisplay() const { return m_display; }
    const QList<TSite>& Sites() const { return m_sites; }
    // The chargeable item's description; empty for an unknown item.
    QString ItemDescription(const QString& AItemRef) const;

private:
    void LoadItems();
    void OpenNominalCodes();
    void AppendRow(const QString& ASiteID, const QString& AItemRef, const QVariantList& ACodes);

    TMWClientQuery* m_nominalCodes; // children
    TMWClientQuery* m_display;
    QList<TSite> m_sites;
    QList<QPair<QString, QString>> m_items; // item ref and description, in the items' order
    bool m_itemsLoaded = false;
    QString m_shownSite;
};

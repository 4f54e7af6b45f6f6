#pragma once

#include "ClientCommon/UdmBaseDataClass.h"

#include <QString>
#include <QStringList>

#include <memory>

class QComboBox;
class TkbmMemTable;
class TMWClientQuery;
class TStringList;

// Which sites a site manages (SITE_MANAGE), the site pickers and the display text of a
// site. Sites come from the global lookup cache as it was when the module was made.
class TdmSite : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmSite(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmSite() override;

    // The manage-sites dialog; its changes reach the server only on its Save.
    void ManageSites();
    // Whether the current site manages ASiteID (the cache's SITE_MANAGE rows).
    bool IsManagedSite(const QString& ASiteID);
    // Combo items: the id padded to 3 characters, then the name.
    QStringList GetSiteStrings(bool AManagedOnly);
    // The chosen site's display text; '' when cancelled.
    QString ShowSiteList(bool AManagedOnly, bool AAllowSelectAll);
    QString GetSiteDisplayText(const QString& ASiteID);

    // The steps of the manage-sites dialog.
    void OpenManagedSitesForEditing();
    void LoadManagedFlags(const QString& AMasterSiteID);
    void SaveManagedFlags(const QString& AMasterSiteID);
    bool ApplyManagedSites();
    void CloseManagedSites();
    // '' every row, "T" managed rows, anything else unmanaged rows.
    void SetViewFilter(const QString& AFilter);
    // Marks the master rows of the ids managed or not; the view filter is lifted meanwhile.
    void SetManaged(const QStringList& ASiteIDs, bool AManaged);

    TMWClientQuery* qSiteManage = nullptr;
    TkbmMemTable* mtAllSites = nullptr;
    TkbmMemTable* mtManagedSites = nullptr;
    TkbmMemTable* mtMaster = nullptr;

    QString MasterSiteID() const { return m_masterSiteID; }
    QString ViewFilter() const { return m_viewFilter; }

private:
    void ReapplyMasterFilter();

    QString m_masterSiteID;
    QString m_viewFilter;
    bool m_masterModified = false;
};

// The display text of all sites.
extern const QString AllSitesDisplayText;

QString SelectSiteFromList(bool AManagedOnly, bool AAllowSelectAll);
QString GetSiteDisplayText(const QString& ASiteID);
// The id of a display text: what follows its last ", " (names may hold ", "); '' without one.
QString ExtractSiteIdFromDisplayText(const QString& AText);
void FillSiteCombo(QComboBox* ACombo, bool AAddAll, bool AManagedOnly);
QString ExtractSiteIdFromComboItem(const QString& AItem);
void SelectSiteInCombo(QComboBox* ACombo, const QString& ASiteID);
QString GetSiteIdFromCombo(QComboBox* ACombo);

/*
 * Keeps the site lists behind the pickers, turns site ids into display texts and back, and edits
 * which sites another site manages. The constructor copies the sites from the global cache, and
 * the pickers and display texts work from that copy. Editing runs in a fixed order: open the data,
 * load one master site's flags into mtMaster, change them there, write the differences to
 * qSiteManage, then resolve that query to the server. The free functions at the end build a
 * short-lived module where they need site data. Their text parsers depend on the exact formats
 * produced here, so both sides must change together.
 */
#include "Source/organisation/UdmSite.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientApplication.h"
#include "Source/organisation/UfrmManageSites.h"
#include "Source/organisation/UfrmSiteList.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QScopeGuard>

// Has the same "name, id" form as a site's text, so ExtractSiteIdFromDisplayText reads "All" from
// it.
const QString AllSitesDisplayText = QStringLiteral("All Sites, All");

namespace {

const QString SiteName = QStringLiteral("Site Name");
const QString SiteID = QStringLiteral("Site ID");
const QString ManagedSiteID = QStringLiteral("MANAGED_SITE_ID");

TkbmMemTable* newTable(TComponent* AOwner, const char* AName)
{
    auto* table = new TkbmMemTable(AOwner);
    table->setObjectName(QString::fromLatin1(AName));
    return table;
}

// "N" and "North Depot" give "N  North Depot", while a three-character id is followed by the name
// with no space. ExtractSiteIdFromComboItem relies on this fixed width.
QString comboItem(const QString& AId, const QString& AName)
{
    return AId.leftJustified(3, u' ') + AName;
}

} // namespace

TdmSite::TdmSite(TComponent* AOwner, TMWPooledSimpleClient* AClient) : TdmBaseDataClass(AOwner, AClient)
{
    setObjectName(QStringLiteral("dmSite"));
    qSiteManage = new TMWClientQuery(this);
    qSiteManage->setObjectName(QStringLiteral("qSiteManage"));
    qSiteManage->SetClient(kbmmwPlClient());
    qSiteManage->SetSQL(QStringLiteral("select SITE_MANAGE_ID, UPDATEDAT, SITE_ID, MANAGED_SITE_ID from SITE_MANAGE"));
    qSiteManage->SetKeyFields(QStringLiteral("SITE_MANAGE_ID"));
    qSiteManage->SetTableName(QStringLiteral("SITE_MANAGE"));
    // The filter reads m_masterSiteID each time it runs, so after a change of master site the
    // query must be refreshed before its rows are used.
    qSiteManage->SetOnFilterRecord([this](TDataSet* ADataSet, bool& AAccept) {
        AAccept = ADataSet->FieldByName(QStringLiteral("SITE_ID"))->AsString() == m_masterSiteID;
    });
    qSiteManage->SetFiltered(true);

    // Ids keep three characters: the widest the pickers pad to.
    mtAllSites = newTable(this, "mtAllSites");
    mtAllSites->FieldDefs().Add(SiteName, ftString, 50);
    mtAllSites->FieldDefs().Add(SiteID, ftString, 3);
    mtAllSites->Open();
    // Without an open cache mtAllSites stays empty, and GetSiteDisplayText then falls back to the
    // bare id.
    if (TGlobalCC* cache = GlobalCC(); cache && cache->mtSite->Active()) {
        TkbmMemTable* sites = cache->mtSite;
        // The cache's table is shared with other code, so its cursor is put back after the walk.
        const TBookmark at = sites->GetBookmark();
        for (sites->First(); !sites->Eof(); sites->Next())
            mtAllSites->AppendRecord(
                {sites->FieldByName(SiteName)->AsString(), sites->FieldByName(SiteID)->AsString()});
        if (!at.IsNull())
            sites->GotoBookmark(at);
    }
    mtAllSites->SetIndexFieldNames(SiteName);
    mtAllSites->First();

    mtManagedSites = newTable(this, "mtManagedSites");
    mtManagedSites->FieldDefs().Add(QStringLiteral("SITE_MANAGE_ID"), ftString, 10);
    mtManagedSites->FieldDefs().Add(QStringLiteral("UPDATEDAT"), ftDateTime);
    mtManagedSites->FieldDefs().Add(QStringLiteral("SITE_ID"), ftString, 3);
    mtManagedSites->FieldDefs().Add(ManagedSiteID, ftString, 3);
    mtManagedSites->FieldDefs().Add(SiteName, ftString, 50);
    mtManagedSites->Open();

    mtMaster = newTable(this, "mtMaster");
    mtMaster->FieldDefs().Add(SiteName, ftString, 20);
    mtMaster->FieldDefs().Add(SiteID, ftString, 3);
    mtMaster->FieldDefs().Add(QStringLiteral("Managed"), ftBoolean);
    mtMaster->SetOnFilterRecord([this](TDataSet* ADataSet, bool& AAccept) {
        if (m_viewFilter.isEmpty()) {
            AAccept = true;
            return;
        }
        const bool managed = ADataSet->FieldByName(QStringLiteral("Managed"))->AsBoolean();
        AAccept = m_viewFilter == QLatin1String("T") ? managed : !managed;
    });
    mtMaster->SetFiltered(true);
}

TdmSite::~TdmSite() = default;

// Gives false when the cache is missing or its table is closed, so "not managed" can also mean
// "not known".
bool TdmSite::IsManagedSite(const QString& ASiteID)
{
    TGlobalCC* cache = GlobalCC();
    if (!cache || !cache->mtManageSites->Active())
        return false;
    // Whole ids only: a partial match would take "N" for "NTH".
    return cache->mtManageSites->Locate(QStringLiteral("SITE_ID;MANAGED_SITE_ID"),
                                        QVariant(QVariantList{CurrentSiteID(), ASiteID}));
}

// Besides returning the items, this refills mtManagedSites whatever AManagedOnly says;
// ShowSiteList calls it for that effect alone.
QStringList TdmSite::GetSiteStrings(bool AManagedOnly)
{
    const QString current = CurrentSiteID();
    // The index is off during the refill and the walk, so managed items come in the order added,
    // with the current site last. The name index is set only afterwards.
    mtManagedSites->SetIndexFieldNames(QString());
    mtManagedSites->EmptyTable();
    if (TGlobalCC* cache = GlobalCC()) {
        cache->OpenManagedSites(current);
        TMWClientQuery* q = cache->qManageSites;
        for (q->First(); !q->Eof(); q->Next())
            mtManagedSites->AppendRecord({q->FieldByName(QStringLiteral("SITE_MANAGE_ID"))->Value(),
                                          q->FieldByName(QStringLiteral("UPDATEDAT"))->Value(),
                                          q->FieldByName(QStringLiteral("SITE_ID"))->AsString(),
                                          q->FieldByName(ManagedSiteID)->AsString(),
                                          q->FieldByName(SiteName)->AsString()});
    }
    // The current site is offered along with those it manages. "X" stands in for a SITE_MANAGE
    // key, as this row comes from no such record. A current site absent from mtAllSites is not
    // added.
    if (mtAllSites->Locate(SiteID, current))
        mtManagedSites->AppendRecord(
            {QStringLiteral("X"), QVariant(), current, current, mtAllSites->FieldByName(SiteName)->AsString()});

    QStringList items;
    TkbmMemTable* walk = AManagedOnly ? mtManagedSites : mtAllSites;
    const QString idField = AManagedOnly ? ManagedSiteID : SiteID;
    for (walk->First(); !walk->Eof(); walk->Next())
        items << comboItem(walk->FieldByName(idField)->AsString(), walk->FieldByName(SiteName)->AsString());

    mtManagedSites->SetIndexFieldNames(SiteName);
    // For a managed-only list the cursor is left on the current site; otherwise, or when that site
    // is not found, it goes to the first row.
    if (!AManagedOnly || !mtManagedSites->Locate(ManagedSiteID, current))
        mtManagedSites->First();
    return items;
}

QString TdmSite::ShowSiteList(bool AManagedOnly, bool AAllowSelectAll)
{
    GetSiteStrings(AManagedOnly);
    TfrmSiteList form(this, AManagedOnly, AAllowSelectAll);
    if (form.ShowModal() != mrOk)
        return QString();
    return form.ChosenSiteName() + QStringLiteral(", ") + form.ChosenSiteID();
}

// A known id gives, for example, "North Depot, NTH". An unknown one comes back as it is, without
// the ", " that ExtractSiteIdFromDisplayText looks for.
QString TdmSite::GetSiteDisplayText(const QString& ASiteID)
{
    if (ASiteID == QLatin1String("All"))
        return AllSitesDisplayText;
    const QVariant name = mtAllSites->Lookup(SiteID, ASiteID, SiteName);
    if (name.isNull() || !name.isValid())
        return ASiteID;
    return name.toString() + QStringLiteral(", ") + ASiteID;
}

void TdmSite::OpenManagedSitesForEditing()
{
    qSiteManage->Close();
    qSiteManage->Open();
    mtMaster->Close();
    mtMaster->Open();
    // Names are cut to 20 characters to fit mtMaster's narrower field. Each row starts unmanaged
    // until LoadManagedFlags sets its flag.
    for (mtAllSites->First(); !mtAllSites->Eof(); mtAllSites->Next())
        mtMaster->AppendRecord({mtAllSites->FieldByName(SiteName)->AsString().left(20),
                                mtAllSites->FieldByName(SiteID)->AsString(), false});
    mtAllSites->First();
}

// OpenManagedSitesForEditing must have run, or this throws. The master id is set before the
// refresh so that the query's filter lets through the new site's rows.
void TdmSite::LoadManagedFlags(const QString& AMasterSiteID)
{
    if (!qSiteManage->Active())
        throw Exception(QStringLiteral("Manage site not active"));
    m_masterSiteID = AMasterSiteID;
    qSiteManage->Refresh();
    QSet<QString> managed;
    for (qSiteManage->First(); !qSiteManage->Eof(); qSiteManage->Next())
        managed.insert(qSiteManage->FieldByName(ManagedSiteID)->AsString());
    // With the view filter on, hidden rows would keep the previous master's flags, and a row whose
    // flag changes could drop out of the view during the walk.
    mtMaster->SetFiltered(false);
    for (mtMaster->First(); !mtMaster->Eof(); mtMaster->Next()) {
        mtMaster->Edit();
        mtMaster->FieldByName(QStringLiteral("Managed"))
            ->SetAsBoolean(managed.contains(mtMaster->FieldByName(SiteID)->AsString()));
        mtMaster->Post();
    }
    mtMaster->SetFiltered(true);
    mtMaster->SetIndexFieldNames(SiteName);
    mtMaster->First();
    // The posts above only load data, so they must not lead to a question about saving.
    m_masterModified = false;
}

// Carries the flags over to qSiteManage; the server sees nothing until ApplyManagedSites. It asks
// only if SetManaged has marked a row since the last load or save. Answering No leaves qSiteManage
// without the changes.
void TdmSite::SaveManagedFlags(const QString& AMasterSiteID)
{
    m_masterSiteID = AMasterSiteID;
    qSiteManage->Refresh();
    if (!mtMaster->Active() || !m_masterModified)
        return;
    if (MessageDlg(QStringLiteral("Save changes for this site?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    mtMaster->SetFiltered(false);
    // Every row has to be compared, not just those in view. The guard turns the filter on again
    // even if a delete, GetNextID or a post throws.
    auto refilter = qScopeGuard([this] { mtMaster->SetFiltered(true); });
    for (mtMaster->First(); !mtMaster->Eof(); mtMaster->Next()) {
        const QString site = mtMaster->FieldByName(SiteID)->AsString();
        const bool isManaged = mtMaster->FieldByName(QStringLiteral("Managed"))->AsBoolean();
        // Only differences are written: a link without its flag is deleted and a flag without its
        // link is appended. Where the two agree, the existing row keeps its key and UPDATEDAT.
        if (qSiteManage->Locate(ManagedSiteID, site)) {
            if (!isManaged)
                qSiteManage->Delete();
        } else if (isManaged) {
            qSiteManage->Append();
            qSiteManage->FieldByName(QStringLiteral("SITE_MANAGE_ID"))->SetAsString(GetNextID());
            qSiteManage->FieldByName(QStringLiteral("SITE_ID"))->SetAsString(m_masterSiteID);
            qSiteManage->FieldByName(ManagedSiteID)->SetAsString(site);
            qSiteManage->Post();
        }
    }
    m_masterModified = false;
}

bool TdmSite::ApplyManagedSites()
{
    return kbmMWClientTransactionResolver1()->Resolve({qSiteManage});
}

void TdmSite::CloseManagedSites()
{
    qSiteManage->Close();
}

void TdmSite::SetViewFilter(const QString& AFilter)
{
    m_viewFilter = AFilter;
    ReapplyMasterFilter();
}

void TdmSite::ReapplyMasterFilter()
{
    // Only the text in m_viewFilter has changed, so the refresh is what makes the table test its
    // rows against it.
    mtMaster->Refresh();
}

// Ids not found in mtMaster are skipped. A row that is found counts as modified even if it already
// had the wanted flag. With the filter on, Locate could miss rows outside the current view.
void TdmSite::SetManaged(const QStringList& ASiteIDs, bool AManaged)
{
    mtMaster->SetFiltered(false);
    for (const QString& site : ASiteIDs)
        if (mtMaster->Locate(SiteID, site)) {
            mtMaster->Edit();
            mtMaster->FieldByName(QStringLiteral("Managed"))->SetAsBoolean(AManaged);
            mtMaster->Post();
            m_masterModified = true;
        }
    mtMaster->SetFiltered(true);
    mtMaster->First();
}

void TdmSite::ManageSites()
{
    TfrmManageSites form(this);
    OpenManagedSitesForEditing();
    // Declared after the form, so on any exit, an exception included, the query is closed before
    // the form is destroyed.
    auto close = qScopeGuard([this] { CloseManagedSites(); });
    mtAllSites->First();
    // Editing starts with the first site by name, because mtAllSites is indexed on the name.
    LoadManagedFlags(mtAllSites->FieldByName(SiteID)->AsString());
    if (form.ShowModal() == mrOk)
        ApplyManagedSites();
}

// Cancelling gives the current site's display text, where ShowSiteList itself gives ''.
QString SelectSiteFromList(bool AManagedOnly, bool AAllowSelectAll)
{
    TdmSite site;
    const QString chosen = site.ShowSiteList(AManagedOnly, AAllowSelectAll);
    return chosen.isEmpty() ? site.GetSiteDisplayText(CurrentSiteID()) : chosen;
}

// Each call builds a whole module and copies the cache's sites; for many ids, keep one TdmSite and
// use its method.
QString GetSiteDisplayText(const QString& ASiteID)
{
    TdmSite site;
    return site.GetSiteDisplayText(ASiteID);
}

QString ExtractSiteIdFromDisplayText(const QString& AText)
{
    const qsizetype at = AText.lastIndexOf(QStringLiteral(", "));
    if (at < 0)
        return QString();
    // Skips the two separator characters and takes at most three: "Depot, North, NTH" gives "NTH".
    return AText.mid(at + 2, 3).trimmed();
}

// Earlier items are dropped and the first entry is selected, so a caller wanting a certain site
// calls SelectSiteInCombo afterwards.
void FillSiteCombo(QComboBox* ACombo, bool AAddAll, bool AManagedOnly)
{
    TdmSite site;
    ACombo->clear();
    ACombo->addItems(site.GetSiteStrings(AManagedOnly));
    if (AAddAll)
        ACombo->insertItem(0, QStringLiteral("All"));
    ACombo->setCurrentIndex(ACombo->count() > 0 ? 0 : -1);
}

QString ExtractSiteIdFromComboItem(const QString& AItem)
{
    if (AItem == QLatin1String("All"))
        return AItem;
    // The padding is trimmed away again: "N  North Depot" gives "N".
    return AItem.left(3).trimmed();
}

// When no item has the id, the selection stays as it was.
void SelectSiteInCombo(QComboBox* ACombo, const QString& ASiteID)
{
    for (int i = 0; i < ACombo->count(); ++i)
        if (ExtractSiteIdFromComboItem(ACombo->itemText(i)) == ASiteID) {
            ACombo->setCurrentIndex(i);
            return;
        }
}

QString GetSiteIdFromCombo(QComboBox* ACombo)
{
    const QString id = ExtractSiteIdFromComboItem(ACombo->currentText());
    // "^" acts as a command rather than a site. A user who may edit all sites gets the full list
    // with "All" on top; in either case the selection then moves to the current site if it is
    // listed. The returned id is the one read before this.
    if (id == QLatin1String("^")) {
        if (TdmSecurity* security = GetSecurity(); security && security->CanEditAllSites())
            FillSiteCombo(ACombo, true, false);
        SelectSiteInCombo(ACombo, CurrentSiteID());
    }
    return id;
}

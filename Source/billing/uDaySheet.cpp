/*
 * Loads day sheets, optionally narrowed to a list of sites. The site list is parsed into plain
 * names and quoted afresh by TDaySheetManager, and the resulting condition is added to the SQL of
 * the query that LoadQueryName gives, so a derived class changes the query while keeping the load
 * path.
 */
#include "Source/billing/uDaySheet.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "vcl/StrUtils.h"

void TDaySheet::Load(const QString& ACondition)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(LoadQueryName(), QString(), false);
        // The condition has to be in the text before the query opens; without one the query runs
        // as stored.
        if (!ACondition.isEmpty()) {
            TQuorvelDataLayer* dl = QuorvelDataLayer();
            dl->SetSQL(ds, TQuorvelDataLayer::AddWhereClause(dl->GetSQL(ds), ACondition, true));
        }
        p->OpenWithParams(ds, {});
        First();
    } catch (const Exception& e) {
        throw EDaySheet(QStringLiteral("Unable to load DaySheet: %1").arg(e.Message()));
    }
}

void TDaySheet::LoadUnpostedDaySheets()
{
    Load(QString());
}

void TDaySheet::LoadUnpostedDaySheetsForSites(const QString& ASiteList)
{
    QString condition;
    // The list is parsed before any dataset is touched, so a malformed one raises and leaves the
    // loaded sheets as they were.
    try {
        condition = TDaySheetManager::SiteCondition(QStringLiteral("\"Site ID\""), ASiteList);
    } catch (const Exception& e) {
        throw EDaySheet(QStringLiteral("Unable to load DaySheet: %1").arg(e.Message()));
    }
    Load(condition);
}

TDaySheetManager::TDaySheetManager(TComponent* AOwner) : TqmBusinessComponentManager(AOwner, staticMetaObject) {}

TDaySheetManager* TDaySheetManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TDaySheetManager>();
}

QStringList TDaySheetManager::ParseSiteList(const QString& ASiteList)
{
    // Reads one quoted site per turn, then a comma or the end. 'A', 'B''C' gives A and B'C; blank
    // text gives an empty list.
    QStringList sites;
    const QString text = ASiteList.trimmed();
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != u'\'')
            throw EDaySheet(QStringLiteral("Not a list of quoted sites: %1").arg(ASiteList));
        QString site;
        ++i;
        bool closed = false;
        while (i < text.size()) {
            if (text.at(i) == u'\'') {
                // A doubled quote is one quote inside the name; a single one ends it.
                if (i + 1 < text.size() && text.at(i + 1) == u'\'') {
                    site += u'\'';
                    i += 2;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            site += text.at(i++);
        }
        if (!closed)
            throw EDaySheet(QStringLiteral("Not a list of quoted sites: %1").arg(ASiteList));
        sites << site;
        while (i < text.size() && text.at(i) == u' ')
            ++i;
        if (i < text.size()) {
            if (text.at(i) != u',')
                throw EDaySheet(QStringLiteral("Not a list of quoted sites: %1").arg(ASiteList));
            ++i;
            while (i < text.size() && text.at(i) == u' ')
                ++i;
            // A comma must be followed by another site, so 'A', is refused.
            if (i == text.size())
                throw EDaySheet(QStringLiteral("Not a list of quoted sites: %1").arg(ASiteList));
        }
    }
    return sites;
}

QString TDaySheetManager::SiteCondition(const QString& AColumn, const QString& ASiteList)
{
    if (ASiteList.trimmed().isEmpty() || ASiteList.trimmed().compare(QLatin1String("All"), Qt::CaseInsensitive) == 0)
        return QString();
    // With column "Site ID" and list 'A','B''C' this gives "Site ID" IN ('A','B''C').
    QStringList quoted;
    for (const QString& site : ParseSiteList(ASiteList))
        quoted << QuotedStr(site);
    return AColumn + QStringLiteral(" IN (") + quoted.join(u',') + u')';
}

/*
 * Keeps the figures of an export run in one record for the whole program, expands tags in texts
 * and folder names, and links export templates to server queries. The record is reached through a
 * manager that is built on the first request. Template queries are created here with parameter
 * checking on, and when one is opened its parameter values are collected in order and handed to
 * the data layer.
 */
#include "AccountingInterface/uQuorvelPostingExportInfoManager.h"

#include "AccountingInterface/uExportManager.h"

#include "Common/uQuorvelDataLayer.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Variants.h"

#include <QDir>

#include <memory>

TPostingExportInfoItem::TPostingExportInfoItem(TPostingExportInfoManager* AManager)
    : TComponent(nullptr), m_manager(AManager)
{
}

// Zero stands for not read yet. A first read at 09:00 stores that time, and a read at 10:30 still
// returns 09:00.
TDateTime TPostingExportInfoItem::GetCurrentStartDateTime() const
{
    if (m_currentStart == 0.0)
        m_currentStart = Now();
    return m_currentStart;
}

// Fixed by its own first read, independently of the start time, so when it is first asked for
// decides its value.
TDateTime TPostingExportInfoItem::GetCurrentEndDateTime() const
{
    if (m_currentEnd == 0.0)
        m_currentEnd = Now();
    return m_currentEnd;
}

TPostingExportInfoManager::TPostingExportInfoManager(TComponent* AOwner) : TComponent(AOwner)
{
    // Thrown on every use of this public constructor; a derived class gets past it through the
    // protected one that takes TOwnConstructor.
    throw EPostingExportInfoManager(QStringLiteral("Only Posting Log Manager is an Abstract class"));
}

TPostingExportInfoManager::TPostingExportInfoManager(TOwnConstructor)
    : TComponent(nullptr), m_item(std::make_unique<TPostingExportInfoItem>(this))
{
}

TPostingExportInfoManager::~TPostingExportInfoManager() = default;

TQuorvelPostingExportInfoManager* QuorvelPostingExportInfoManager()
{
    static const std::unique_ptr<TQuorvelPostingExportInfoManager> instance =
        std::make_unique<TQuorvelPostingExportInfoManager>();
    return instance.get();
}

namespace {

template <class TWrite>
QString ExpandTags(const QString& AText, const QString& AOpening, TWrite AWrite)
{
    QString text = AText;
    int open;
    int from = 0;
    // The scan goes on after each written value, so a value holding a tag cannot loop.
    while ((open = text.indexOf(AOpening, from)) >= 0)
    {
        const int close = text.indexOf(QLatin1String("%>"), open + AOpening.size());
        if (close < 0)
            break;
        // With "a<%date:yyyy%>b" the tag opens at 1, the picture starts at 8 and the close is at
        // 12. Thirteen characters are replaced, and if the value is "2024" the text becomes
        // "a2024b" and the scan resumes at 5.
        const QString picture = text.mid(open + AOpening.size(), close - open - AOpening.size());
        const QString value = AWrite(picture);
        text.replace(open, close + 2 - open, value);
        from = open + value.size();
    }
    return text;
}

} // namespace

QString PreparedExportFolder(const QString& AFolder)
{
    const QString folder = ExpandDateTags(AFolder, Now());
    if (folder.isEmpty())
        throw EExportException(QStringLiteral("Export folder not specified."));
    // mkpath also succeeds when the folder already exists, so repeated exports to one folder pass.
    if (!QDir().mkpath(folder))
        throw EExportException(QStringLiteral("Unable to create folder \"%1\"").arg(folder));
    return folder;
}

QString ExpandDateTags(const QString& AText, TDateTime ADateTime)
{
    return ExpandTags(AText, QStringLiteral("<%date:"),
                      [ADateTime](const QString& APicture) { return ExportDateText(APicture, ADateTime); });
}

QString ExpandExportNoTags(int ANumber, const QString& AText)
{
    return ExpandTags(AText, QStringLiteral("<%exportno:"),
                      [ANumber](const QString& APicture) { return ExportNumberText(APicture, Currency(ANumber)); });
}

// ---------------------------------------------------------------- TOberlaunExportManager

namespace {

TMWClientQuery* ClientQuery(TDataSet* ADataSet)
{
    // The cast gives null for a null pointer as well as for another class, so both end in the
    // exception.
    auto* query = dynamic_cast<TMWClientQuery*>(ADataSet);
    if (!query)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return query;
}

} // namespace

void TOberlaunExportManager::SetDataSetSQL(TDataSet* ADataSet, const QString& ASQL)
{
    QuorvelDataLayer()->SetSQL(ClientQuery(ADataSet), ASQL);
}

TDataSet* TOberlaunExportManager::CreateDataSet()
{
    TMWClientQuery* query = QuorvelDataLayer()->CreateRawQuery(true);
    query->SetParamCheck(true);
    return query;
}

bool TOberlaunExportManager::OpenDataSet(TDataSet* ADataSet)
{
    TMWClientQuery* query = ClientQuery(ADataSet);
    // The values typed for the parameters, by position; one never typed goes as Null.
    TParamVariantArray values;
    // An unset parameter still takes its place in the list; leaving it out would shift the later
    // ones. A, unset, C goes as A, Null, C.
    for (const TMWParam& param : query->Params())
        values.push_back(param.Value.isValid() ? param.Value : Null());
    return QuorvelDataLayer()->OpenQuery(query, values, true, 5);
}

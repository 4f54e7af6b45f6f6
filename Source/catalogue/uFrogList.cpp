/*
 * Turns a JSON array into rows of an in-memory table and fills the picture column through a fetch
 * function. The constructor builds the rows and can fetch for all of them at once; otherwise
 * EnsureCurrentImage fetches for the row the cursor stands on. Both go through DownloadImage,
 * which finds the row by its id and then puts the cursor back.
 */
#include "Source/catalogue/uFrogList.h"

#include "ClientCommon/uSecureHTTP.h"
#include "memtable/kbmMemTable.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray FetchOverHttps(const QString& AURL)
{
    try {
        TSecureHTTP http;
        QBuffer body;
        body.open(QIODevice::WriteOnly);
        http.GetToStream(AURL, &body);
        return body.data();
    } catch (const Exception&) {
        // A picture that cannot be fetched stays empty; the row stays.
        return {};
    }
}

} // namespace

TFrogList::TFrogList(const QString& AJson, bool ADownloadImages, TFetch AFetch, TComponent* AOwner)
    : TQmComponent(AOwner), m_table(std::make_unique<TkbmMemTable>()), m_fetch(AFetch ? AFetch : FetchOverHttps)
{
    m_table->FieldDefs().Add(QStringLiteral("ID"), ftString, 255);
    m_table->FieldDefs().Add(QStringLiteral("VALUE"), ftString, 255);
    m_table->FieldDefs().Add(QStringLiteral("URL"), ftString, 255);
    m_table->FieldDefs().Add(QStringLiteral("IMAGE"), ftBlob);
    m_table->Open();
    // Text that is not a JSON array gives no rows, but the table is open all the same. An id may
    // be a number or a string: toVariant turns 12 and "12" into the same text.
    for (const QJsonValue& v : QJsonDocument::fromJson(AJson.toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        m_table->AppendRecord({o.value(QStringLiteral("id")).toVariant().toString(),
                               o.value(QStringLiteral("label")).toString(),
                               o.value(QStringLiteral("urlToImage")).toString(), QVariant()});
    }
    if (ADownloadImages) {
        for (m_table->First(); !m_table->Eof(); m_table->Next())
            DownloadImage(m_table->FieldByName(QStringLiteral("ID"))->AsString(),
                          m_table->FieldByName(QStringLiteral("URL"))->AsString());
        // Tells that the pass was made, not that every fetch gave bytes.
        m_imagesDownloaded = true;
    }
    m_table->First();
}

// Defined here because the header only declares TkbmMemTable, and unique_ptr needs the complete
// type to delete it.
TFrogList::~TFrogList() = default;

TDataSet* TFrogList::GetDataSet() const
{
    return m_table.get();
}

void TFrogList::DownloadImage(const QString& AID, const QString& AURL)
{
    // The fetch comes first, so an empty result leaves cursor and row untouched.
    const QByteArray bytes = m_fetch(AURL);
    if (bytes.isEmpty())
        return;
    // The constructor calls this while it walks the table, so the cursor must be back on its row
    // before Next.
    const TBookmark current = m_table->GetBookmark();
    m_table->DisableControls();
    if (m_table->Locate(QStringLiteral("ID"), AID)) {
        m_table->Edit();
        m_table->FieldByName(QStringLiteral("IMAGE"))->SetValue(bytes);
        m_table->Post();
    }
    if (!current.IsNull() && m_table->BookmarkValid(current))
        m_table->GotoBookmark(current);
    m_table->EnableControls();
}

void TFrogList::EnsureCurrentImage()
{
    if (m_table->IsEmpty())
        return;
    // A row whose fetch gave nothing still has no bytes, so the next call tries again.
    if (!m_table->FieldByName(QStringLiteral("IMAGE"))->AsBytes().isEmpty())
        return;
    DownloadImage(m_table->FieldByName(QStringLiteral("ID"))->AsString(),
                  m_table->FieldByName(QStringLiteral("URL"))->AsString());
}

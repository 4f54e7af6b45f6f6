/*
 * Runs a risk check for one entity and keeps its outcome for the window and the portal pages. The
 * blocking and the asynchronous check share one path: the subclass makes the client or booking
 * call, and ParseReply turns the reply text into the check's ids and the rows of a memory table.
 * The later steps, recording the answer and viewing an entry, use the ids and rows of the last
 * parsed reply, so a check has to finish before them. Asynchronous callbacks look at a shared
 * alive flag before they touch the object.
 */
#include "Source/risk/uRiskCheck.h"

#include "Source/risk/UfrmRiskCheck.h"

#include "ClientCommon/uWEX.h"
#include "ClientCommon/uWEXRisk.h"
#include "Common/uMemTableDefinition.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

TRiskCheck::TRiskCheck(const QString& AEntityKey) : m_entityKey(AEntityKey), m_call(new TWEXRisk()) {}

// The flag goes down before anything is deleted, so a callback that arrives while the call object
// is being torn down already finds the check gone.
TRiskCheck::~TRiskCheck()
{
    *m_alive = false;
    delete m_call;
    delete m_entries;
}

// The table is built on first use and then reused by later checks. It belongs to this object,
// which deletes it, so a caller must neither free it nor keep it longer than the check.
TkbmMemTable* TRiskCheck::GetRiskEntries()
{
    if (!m_entries) {
        TMemTableManager tables;
        m_entries = tables.NewMemTable(true);
        m_entries->setObjectName(QStringLiteral("mtRiskEntries"));
        tables.AddFieldDef(m_entries, QStringLiteral("id"), 255, ftString);
        tables.AddFieldDef(m_entries, QStringLiteral("partyName"), 255, ftString);
        tables.AddFieldDef(m_entries, QStringLiteral("summary"), 255, ftString);
        tables.AddFieldDef(m_entries, QStringLiteral("categories"), 255, ftString);
        tables.AddFieldDef(m_entries, QStringLiteral("matchPercentage"), 0, ftSmallint);
        // Holds the converted number from ColourFromText, not the reply's text.
        tables.AddFieldDef(m_entries, QStringLiteral("matchColour"), 0, ftInteger);
        tables.AddFieldDef(m_entries, QStringLiteral("partyId"), 255, ftString);
        tables.AddFieldDef(m_entries, QStringLiteral("reportName"), 255, ftString);
        m_entries->Open();
    }
    return m_entries;
}

bool TRiskCheck::HasEntries() const
{
    // Before the first use there is no table, which counts as having no entries; asking does not
    // create one.
    return m_entries && m_entries->Active() && !m_entries->IsEmpty();
}

TColor TRiskCheck::ColourFromText(const QString& AText)
{
    QString text = AText;
    if (text.startsWith(u'#'))
        text.remove(u'#');
    // Short forms such as "#F80" are not expanded. They give 0, the same value as black.
    if (text.size() != 6)
        return 0;
    bool ok = false;
    const int red = text.mid(0, 2).toInt(&ok, 16);
    if (!ok)
        return 0;
    const int green = text.mid(2, 2).toInt(&ok, 16);
    if (!ok)
        return 0;
    const int blue = text.mid(4, 2).toInt(&ok, 16);
    if (!ok)
        return 0;
    // Red goes into the lowest byte: "#FF8000" gives 255 + (128 << 8) + 0 = 33023, which is
    // 0x000080FF.
    return red | (green << 8) | (blue << 16);
}

TColor TRiskCheck::ContrastTextColour(TColor AColour)
{
    // For 0x000080FF the sum is 255 + 128 + 0 = 383, so the text is white. A sum of 384 still
    // gives white and 385 gives black.
    const int sum = (AColour & 0xFF) + ((AColour >> 8) & 0xFF) + ((AColour >> 16) & 0xFF);
    return sum <= 384 ? 0xFFFFFF : 0x000000;
}

void TRiskCheck::ParseReply(const QString& AJson)
{
    // The ids are cleared and the table reopened before the reply is looked at, so a failed check
    // does not leave the previous check's id to be answered by mistake.
    m_checkId.clear();
    m_entityId.clear();
    TkbmMemTable* table = GetRiskEntries();
    table->Close();
    table->Open();
    if (AJson.trimmed().isEmpty())
        throw ERiskCheckFailed(QStringLiteral("Failed to query Risk System"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(AJson.toUtf8(), &error);
    // Malformed text and a valid array both end here, as only an object can carry the ids and
    // entries.
    if (!document.isObject())
        throw ERiskCheckFailed(QStringLiteral("Failed to query Risk System: ") + error.errorString());
    const QJsonObject reply = document.object();
    m_checkId = reply.value(QStringLiteral("id")).toString();
    m_entityId = reply.value(QStringLiteral("entityId")).toString();
    // A missing or non-array riskEntries gives an empty array, so that reply is a normal result
    // without matches, not a failure.
    const QJsonArray entries = reply.value(QStringLiteral("riskEntries")).toArray();
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        table->Append();
        for (const char* name : {"id", "partyName", "reportName", "summary", "categories", "partyId"})
            table->FieldByName(QString::fromLatin1(name))
                ->SetAsString(entry.value(QString::fromLatin1(name)).toString());
        // toInt gives 0 when the value is missing or is not a JSON number.
        table->FieldByName(QStringLiteral("matchPercentage"))
            ->SetAsInteger(entry.value(QStringLiteral("matchPercentage")).toInt());
        table->FieldByName(QStringLiteral("matchColour"))
            ->SetAsInteger(ColourFromText(entry.value(QStringLiteral("matchColour")).toString()));
        table->Post();
    }
    // Back to the first row, as appending leaves the cursor on the last one and ViewEntry reads
    // the current row.
    table->First();
}

bool TRiskCheck::Check()
{
    // Exceptions from the call or from the parsing go straight to the caller; no handler is
    // involved.
    QString reply;
    RunCheck(reply);
    ParseReply(reply);
    return HasEntries();
}

void TRiskCheck::CheckAsync(const TErrorHandler& AOnError, const TCompletion& AOnComplete)
{
    // Stored before the call starts, because the reply callback reads this member and not a
    // captured copy.
    m_onComplete = AOnComplete;
    // The reply arrives on the call object's (main) thread; a check freed meanwhile is left alone.
    std::weak_ptr<bool> alive = m_alive;
    RunCheckAsync(
        [this, alive, AOnError](const QString& AReply) {
            // Two cases are covered: lock() gives null once the object and its flag are gone, and
            // the flag itself is false while the destructor is still running.
            const auto living = alive.lock();
            if (!living || !*living)
                return;
            // Raised here, an unreadable reply would leave the event loop and end the program.
            try {
                // The completion handler runs inside the same try, so an Exception it throws also
                // ends up at AOnError.
                ParseReply(AReply);
                // Only the asynchronous check tells its handler; a synchronous one returns.
                if (m_onComplete)
                    m_onComplete(this);
            } catch (const Exception& e) {
                if (AOnError)
                    AOnError(
                        std::make_shared<THTTPServiceCallError>(e.Message(), QStringLiteral("TRiskHTTPServiceCall")));
            }
        },
        [alive, AOnError](const std::shared_ptr<THTTPServiceCallError>& AError) {
            const auto living = alive.lock();
            if (living && *living && AOnError)
                AOnError(AError);
        });
}

void TRiskCheck::RecordUserResponse(const QString& AAnswer)
{
    // Uses the id from the last parsed reply, which is empty until a check has succeeded.
    m_call->RecordUserRiskResponse(m_checkId, AAnswer);
}

void TRiskCheck::DisplayPage(const QString& APage, const QString& ACaption, const QStringList& AParams)
{
    TDisplayWEXUI::GetInstance()->DisplayPage(APage, ACaption, QString(), {}, AParams);
}

void TRiskCheck::ViewEntry()
{
    // This also protects the use of m_entries below, which is null until the table is first asked
    // for.
    if (!HasEntries())
        return;
    DisplayPage(QStringLiteral("RISK_VIEW"), QStringLiteral("View Risk"),
                {QStringLiteral("CHECK_ID"), m_checkId, QStringLiteral("PARTY_ID"),
                 m_entries->FieldByName(QStringLiteral("partyId"))->AsString()});
}

TModalResult TRiskCheck::ShowRiskCheck(bool AMatchMode, bool& AShown, bool& AAbort)
{
    AShown = true;
    TfrmRiskCheck form(this, AMatchMode);
    const TModalResult result = DialogPresenter().ShowModalForm(form);
    // In match mode any ending but Proceed stops the caller's process, including a window that is
    // simply closed. Outside match mode nothing aborts.
    AAbort = AMatchMode && result != mrRiskProceed;
    return result;
}

// --- the two kinds

void TClientRiskCheck::RunCheck(QString& AReply)
{
    m_call->RiskCheckClient(m_entityKey, AReply);
}

void TClientRiskCheck::RunCheckAsync(const std::function<void(const QString&)>& AOnReply, const TErrorHandler& AOnError)
{
    m_call->RiskCheckClientAsync(
        m_entityKey, [AOnReply](const std::shared_ptr<THTTPResponse>& AResponse) { AOnReply(AResponse->Text); },
        AOnError);
}

void TClientRiskCheck::Report(const QString& AFirstKey, const QString& ASecondKey)
{
    // Here the first key is the party and the second the location. Both are encoded before they go
    // into the list, which alternates names and values.
    TDisplayWEXUI* ui = TDisplayWEXUI::GetInstance();
    DisplayPage(QStringLiteral("RISK_REPORT_CLIENT"), QStringLiteral("Report Risk"),
                {QStringLiteral("PARTY_ID"), ui->EncodePkey(AFirstKey), QStringLiteral("LOCATION_ID"),
                 ui->EncodePkey(ASecondKey)});
}

void TBookingRiskCheck::RunCheck(QString& AReply)
{
    m_call->RiskCheckBooking(m_entityKey, AReply);
}

void TBookingRiskCheck::RunCheckAsync(const std::function<void(const QString&)>& AOnReply,
                                      const TErrorHandler& AOnError)
{
    m_call->RiskCheckBookingAsync(
        m_entityKey, [AOnReply](const std::shared_ptr<THTTPResponse>& AResponse) { AOnReply(AResponse->Text); },
        AOnError);
}

void TBookingRiskCheck::Report(const QString& AFirstKey, const QString& ASecondKey)
{
    // The order differs from the client report: the first key is the booking and the second the
    // party.
    TDisplayWEXUI* ui = TDisplayWEXUI::GetInstance();
    DisplayPage(QStringLiteral("RISK_REPORT"), QStringLiteral("Report Risk"),
                {QStringLiteral("BOOKING_ID"), ui->EncodePkey(AFirstKey), QStringLiteral("PARTY_ID"),
                 ui->EncodePkey(ASecondKey)});
}

/*
 * Turns a typed text such as a house number and postcode into address lines through the postcode
 * service. TDMPostcodes is a thin front that passes each lookup to one shared
 * TInternaldmPostcodes, which splits the text, calls the service helper and reads the reply.
 * Failures come back as result codes, and the caller's address values change only on success. One
 * mutex guards the creation and release of the shared module, but not the lookups made through it.
 */
#include "Source/organisation/UdmPostcodes.h"

#include "Source/organisation/uPostCodeServiceHelper.h"
#include "contracts/PostcodeContract.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// A function-local static is built on first use, so the lock is ready even for a call made during
// static initialisation.
QMutex& moduleLock()
{
    static QMutex lock;
    return lock;
}

TInternaldmPostcodes* s_module = nullptr;

// Accepts only ASCII digits; QChar::isDigit would also take digits of other scripts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString GetPostcodeErrorText(int ACode)
{
    switch (ACode) {
    case 0: return QStringLiteral("No Error");
    case 1: return QStringLiteral("General Error");
    case 2: return QStringLiteral("Cannot Connect To Server");
    case 3: return QStringLiteral("Cannot Find Database");
    case 4: return QStringLiteral("Cannot Open Database");
    case 5: return QStringLiteral("Postcode Invalid");
    case 6: return QStringLiteral("Postcode Not Found");
    case 7: return QStringLiteral("No matches Found");
    case 8: return QStringLiteral("User has cancelled");
    case 9: return QStringLiteral("No further lookups are allowed");
    default: return QStringLiteral("Unknown error");
    }
}

// For example, code 6 with an empty text gives "!6!Postcode Not Found".
QString FormatPostcodeError(int ACode, const QString& AText)
{
    const QString text = AText.isEmpty() ? GetPostcodeErrorText(ACode) : AText;
    return QStringLiteral("!") + QString::number(ACode) + QStringLiteral("!") + text;
}

// "12 AB1 2CD" and "12AB1 2CD" both give "12" and "AB1 2CD", since the rest is trimmed. Without a
// leading digit HouseNumber is empty.
TPostcodeParts SplitPostcodeText(const QString& AText)
{
    TPostcodeParts parts;
    qsizetype i = 0;
    while (i < AText.size() && isDigit(AText[i]))
        ++i;
    parts.HouseNumber = AText.left(i);
    parts.Postcode = AText.mid(i).trimmed();
    return parts;
}

// The test and the creation share one lock, so two first callers get the same object. The pointer
// is used after the lock is released, so FreeInstance must wait until no lookup is running.
TInternaldmPostcodes* TInternaldmPostcodes::GetInstance()
{
    QMutexLocker lock(&moduleLock());
    if (!s_module)
        s_module = new TInternaldmPostcodes();
    return s_module;
}

void TInternaldmPostcodes::FreeInstance()
{
    QMutexLocker lock(&moduleLock());
    delete s_module;
    s_module = nullptr;
}

int TInternaldmPostcodes::LookupPostcode(const QString& AText, TPostcodeAddress& AAddress)
{
    const TPostcodeParts parts = SplitPostcodeText(AText);
    QVariant reply;
    try {
        reply = TPostCodeServiceHelper::GetInstance()->FindAddress(parts.Postcode);
    } catch (const std::exception&) {
        return pcGeneralError;
    }
    // The type must be exactly QVariantList. An invalid reply has another type and so also ends as
    // pcCannotConnect, while an exception from the call gives pcGeneralError.
    if (reply.metaType() != QMetaType::fromType<QVariantList>())
        return pcCannotConnect;
    using Reply = PostcodeContract::FindAddress::Reply;
    const QVariantList items = reply.toList();
    // A reply without its code cannot be read as a result.
    if (items.isEmpty())
        return pcGeneralError;
    // toInt gives 0 for an unreadable value, and 0 is also pcNoError, so the flag has to tell the
    // two apart.
    bool ok = false;
    const int code = At(items, Reply::Code).toInt(&ok);
    if (!ok)
        return pcGeneralError;
    // Any other code from the service is handed on unchanged, and AAddress is still untouched
    // here.
    if (code != PostcodeContract::FindAddress::Found)
        return code;
    // A found address that lacks some lines gives them empty.
    const auto at = [&](Reply APos) { return At(items, APos).isNull() ? QString() : At(items, APos).toString(); };
    AAddress.Line1 = at(Reply::Line1);
    AAddress.Line2 = at(Reply::Line2);
    AAddress.Town = at(Reply::Town);
    AAddress.County = at(Reply::County);
    AAddress.Postcode = at(Reply::Postcode);
    // The service is asked for the postcode alone, so the typed number is put back here: "12" and
    // "High Street" give "12 High Street".
    if (!parts.HouseNumber.isEmpty())
        AAddress.Line1 = parts.HouseNumber + u' ' + AAddress.Line1;
    return pcNoError;
}

int TDMPostcodes::LookupPostcode(const QString& AText, TPostcodeAddress& AAddress)
{
    TPostcodeAddress found;
    const int result = TInternaldmPostcodes::GetInstance()->LookupPostcode(AText, found);
    if (result == pcNoError)
        AAddress = found;
    return result;
}

int TDMPostcodes::LookupPostcode(const QString& AText, QString& ALine1, QString& ALine2, QString& ATown,
                                 QString& ACounty, QString& APostcode)
{
    TPostcodeAddress found;
    const int result = LookupPostcode(AText, found);
    if (result == pcNoError) {
        ALine1 = found.Line1;
        ALine2 = found.Line2;
        ATown = found.Town;
        ACounty = found.County;
        APostcode = found.Postcode;
    }
    return result;
}

// The module goes first because its lookups call the helper.
void FinalizePostcodeUnit()
{
    TInternaldmPostcodes::FreeInstance();
    TPostCodeServiceHelper::FreeInstance();
}

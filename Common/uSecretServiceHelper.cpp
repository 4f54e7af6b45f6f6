/*
 * Sends each request to the secret service through the inherited Call and turns the reply into a
 * yes or no, or into a list of texts. Bank fields are matched to the reply by position alone, so
 * order and count must hold in both directions.
 */
#include "Common/uSecretServiceHelper.h"

#include "contracts/SecretServiceContract.h"
#include "vcl/Exceptions.h"

namespace {

namespace Secret = SecretServiceContract;

QVariantList variants(const QStringList& ATexts)
{
    QVariantList values;
    for (const QString& text : ATexts)
        values.append(text);
    return values;
}

QStringList texts(const QVariant& AReply, qsizetype ACount)
{
    const QVariantList values = AReply.toList();
    // An invalid reply becomes an empty list, so three fields sent would raise "0 bank fields for
    // 3" instead of returning too few.
    if (values.size() != ACount)
        throw Exception(
            QStringLiteral("The server answered with %1 bank fields for %2").arg(values.size()).arg(ACount));
    QStringList result;
    for (const QVariant& v : values)
        result.append(v.toString());
    return result;
}

} // namespace

bool TSecretServiceHelper::CheckOnStopOverridePassword(const QString& AEntry)
{
    // An invalid reply converts to false, so no answer counts as a refusal.
    return Call(Secret::CheckOnStopOverridePassword, Secret::CheckArgs(AEntry)).toBool();
}

bool TSecretServiceHelper::CheckAccountsUpdatePassword(const QString& AEntry)
{
    return Call(Secret::CheckAccountsUpdatePassword, Secret::CheckArgs(AEntry)).toBool();
}

bool TSecretServiceHelper::CheckRivalScoringAccessCode(const QString& AEntry)
{
    return Call(Secret::CheckRivalScoringAccessCode, Secret::CheckArgs(AEntry)).toBool();
}

QStringList TSecretServiceHelper::EncipherBankFields(const QStringList& APlain)
{
    return texts(Call(Secret::EncipherBankFields, variants(APlain)), APlain.size());
}

QStringList TSecretServiceHelper::DecipherBankFields(const QStringList& AStored)
{
    return texts(Call(Secret::DecipherBankFields, variants(AStored)), AStored.size());
}

#include "Common/uSecretServiceHelper.h"

#include "vcl/Exceptions.h"

namespace {

const QString Service = QStringLiteral("QuorvelSecretService");

QVariantList variants(const QStringList& ATexts)
{
    QVariantList values;
    for (const QString& text : ATexts) values.append(text);
    return values;
}

QStringList texts(const QVariant& AReply, qsizetype ACount)
{
    const QVariantList values = AReply.toList();
    if (values.size() != ACount) throw Exception(QStringLiteral("The server answered with %1 bank fields for %2").arg(values.size()).arg(ACount));
    QStringList result;
    for (const QVariant& v : values) result.append(v.toString());
    return result;
}

} // namespace

bool TSecretServiceHelper::CheckOnStopOverridePassword(const QString& AEntry)
{
    return Call(Service, QString(), QStringLiteral("CheckOnStopOverridePassword"), {AEntry}).toBool();
}

bool TSecretServiceHelper::CheckAccountsUpdatePassword(const QString& AEntry)
{
    return Call(Service, QString(), QStringLiteral("CheckAccountsUpdatePassword"), {AEntry}).toBool();
}

bool TSecretServiceHelper::CheckRivalScoringAccessCode(const QString& AEntry)
{
    return Call(Service, QString(), QStringLiteral("CheckRivalScoringAccessCode"), {AEntry}).toBool();
}

QStringList TSecretServiceHelper::EncipherBankFields(const QStringList& APlain)
{
    return texts(Call(Service, QString(), QStringLiteral("EncipherBankFields"), variants(APlain)), APlain.size());
}

QStringList TSecretServiceHelper::DecipherBankFields(const QStringList& AStored)
{
    return texts(Call(Service, QString(), QStringLiteral("DecipherBankFields"), variants(AStored)), AStored.size());
}

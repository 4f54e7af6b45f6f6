#include "AppServer/SecretServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/BankFieldCipher.h"
#include "AppServer/FailureThrottle.h"
#include "AppServer/ServerSecrets.h"
#include "AppServer/ServiceRegistry.h"
#include "contracts/SecretServiceContract.h"

#include <QVariantList>

namespace {

namespace Secret = SecretServiceContract;

struct TPasswordCheck
{
    TServiceFunction Function;
    const char* Setting;
    const char* Item;  // the item of the window that asks
    const char* Unset; // the value that holds while the setting has no row; null: none
};

const TPasswordCheck PasswordChecks[] = {
    {Secret::CheckOnStopOverridePassword, "BOOKING_ON_STOP_OVERRIDE_PASSWORD", "frmFrontScreen.acExtensions", "TULVEK"},
    {Secret::CheckAccountsUpdatePassword, "ACCOUNTS_UPDATE_PASSWORD", "frmFrontScreen.acToolsUpdateAllAccounts",
     nullptr},
    {Secret::CheckRivalScoringAccessCode, "RIVAL_SCORING_ACCESS_CODE", "frmFrontScreen.acSetupRivalScorings", nullptr},
};

// Whether the typed entry is the secret, compared without regard to case. An empty stored
// value is matched by nothing.
bool Matches(TServiceContext& ctx, const TPasswordCheck& ACheck, const QString& AEntry)
{
    const TServerDatabase& db = ctx.Server.Database();
    const QString name = QString::fromLatin1(ACheck.Setting);
    const QString stored = TServerSecrets::Has(db, ctx.Db, name) || !ACheck.Unset
                               ? TServerSecrets::Read(db, ctx.Db, name)
                               : QString::fromLatin1(ACheck.Unset);
    return !stored.isEmpty() && AEntry.toUpper() == stored.toUpper();
}

TBankFieldCipher Cipher(TServiceContext& ctx)
{
    const QString key = TServerSecrets::Read(ctx.Server.Database(), ctx.Db, TServerSecrets::BankDetailsKeyName());
    return TBankFieldCipher(QByteArray::fromBase64(key.toLatin1()));
}

} // namespace

void RegisterSecretServices(TAppServer& AServer)
{
    TServiceRegistry& services = AServer.Services();
    // [entry] -> true when it is the password. Guessing is slowed per user and password.
    for (const TPasswordCheck& check : PasswordChecks) {
        services.Register(
            check.Function,
            [check](TServiceContext& ctx, const QVariantList& args) {
                TFailureThrottle& throttle = ctx.Server.LogOnThrottle();
                const QString key =
                    QStringLiteral("secret:%1:%2").arg(QString::fromLatin1(check.Setting), ctx.User.toLower());
                if (throttle.WaitMs(key) > 0)
                    return QVariant(false);
                const bool match = Matches(ctx, check, At(args, Secret::CheckArg::Entry).toString());
                match ? throttle.Succeeded(key) : throttle.Failed(key);
                return QVariant(match);
            },
            TServiceRight::Item(QString::fromLatin1(check.Item)));
    }
    // [plain texts] -> their stored (enciphered) forms, in order.
    services.Register(
        Secret::EncipherBankFields,
        [](TServiceContext& ctx, const QVariantList& args) {
            const TBankFieldCipher cipher = Cipher(ctx);
            QVariantList stored;
            for (const QVariant& plain : args)
                stored.append(cipher.Encipher(plain.toString()));
            return QVariant(stored);
        },
        TServiceRight::Item(QStringLiteral("frmFrontScreen.actSetupCompanyDetails")));
    // [stored texts] -> the plain texts, in order; an empty stored text reads as empty.
    services.Register(
        Secret::DecipherBankFields,
        [](TServiceContext& ctx, const QVariantList& args) {
            const TBankFieldCipher cipher = Cipher(ctx);
            QVariantList plain;
            for (const QVariant& stored : args)
                plain.append(cipher.Decipher(stored.toString()));
            return QVariant(plain);
        },
        TServiceRight::Item(QStringLiteral("frmFrontScreen.actSetupCompanyDetails")));
}

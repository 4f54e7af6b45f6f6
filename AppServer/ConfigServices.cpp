#include "AppServer/ConfigServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServerRights.h"
#include "AppServer/ServerSecrets.h"
#include "contracts/ConfigServiceContract.h"
#include "vcl/Exceptions.h"
#include "vcl/FormatSettings.h"
#include "vcl/NumberFormat.h"

namespace {

namespace Repository = ConfigServiceContract::Repository;

// The client reads its settings and writes its default settings right after connecting,
// before anyone has logged on.

// Every function of the repository takes the key first.
static_assert(Position(Repository::ReadSetting::Arg::Key) == 0 && Position(Repository::WriteSetting::Arg::Key) == 0
              && Position(Repository::DrawCounter::Arg::Key) == 0);
QString SettingKey(const QVariantList& args)
{
    const QString key = At(args, Repository::ReadSetting::Arg::Key).toString();
    if (key.trimmed().isEmpty())
        throw Exception(QStringLiteral("A setting needs a key"));
    return key;
}

// The stored text of a value: numbers with ".", Booleans as True/False, so that every
// client reads them alike.
QString StoredText(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        TFormatSettings settings;
        settings.DecimalSeparator = QLatin1Char('.');
        return FloatToStr(value.toDouble(), settings);
    }
    default: return value.isValid() ? value.toString() : QString();
    }
}

QVariant StoredValue(TServiceContext& ctx, const QString& key)
{
    const TResultSet rs = ctx.Server.Database().RunNative(
        ctx.Db, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"), {key});
    return rs.Rows.isEmpty() ? QVariant() : rs.Rows[0][0];
}

// The settings the client's start-up pass writes before anyone has logged on, with the
// default it writes when the row is missing (null: the workstation's own ini value).
bool IsStartUpDefault(const QString& key, const QString& value)
{
    static const std::pair<const char*, const char*> defaults[] = {
        {"ACCOUNTS_DEFAULT_POSTING_CONFIG_FILE_NAME", nullptr},
        {"REPORT_INTERNAL_INVOICE_QUOTE", "invoice\\proforma.fr3"},
        {"REMOTE_SUPPORT_APPLICATION_FILENAME", "QuorvelQS.exe"},
        {"DISPLAY_QUICK_START_ON_STARTUP", "False"},
    };
    for (const auto& [name, text] : defaults)
        if (key == QLatin1String(name))
            return !text || value == QLatin1String(text);
    return false;
}

// A value the server gives its clients from its table, in the value's type; the default
// when the row is missing, empty or of another type.
QVariant ClientValue(TServiceContext& ctx, const QString& key, QMetaType::Type type, const QVariant& fallback)
{
    const QString text = StoredValue(ctx, key).toString().trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = true;
    switch (type) {
    case QMetaType::Int: {
        const int value = text.toInt(&ok);
        return ok ? QVariant(value) : fallback;
    }
    case QMetaType::Bool:
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        {
            const int number = text.toInt(&ok);
            return ok ? QVariant(number != 0) : fallback;
        }
    default: return text;
    }
}

} // namespace

void RegisterConfigServices(TAppServer& AServer)
{
    TServiceRegistry& services = AServer.Services();
    // [key, default, flag] -> the stored text, or the default when the key has no row. A secret
    // reads as a setting without a row, whoever asks: only the server's services use it.
    services.Register(
        Repository::ReadSetting::Call,
        [](TServiceContext& ctx, const QVariantList& args) {
            const QString key = SettingKey(args);
            const QVariant fallback = At(args, Repository::ReadSetting::Arg::Default);
            if (TServerSecrets::IsSecret(ctx.Server.Database(), ctx.Db, key))
                return fallback;
            const TResultSet rs = ctx.Server.Database().RunNative(
                ctx.Db, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"),
                {key});
            if (rs.Rows.isEmpty())
                return fallback;
            const QVariant stored = rs.Rows[0][0];
            return stored.isNull() ? QVariant(QString()) : QVariant(stored.toString());
        },
        TServiceRight::ByArguments());
    // [key, value, flag]: stores the value, making the row when there is none. No client writes
    // a secret. Writing back the stored value changes nothing and is taken from anyone; so is a
    // missing setting of the start-up pass written with its default. Any other write, a new
    // setting too, needs the setup's item (after log-on).
    services.Register(
        Repository::WriteSetting::Call,
        [](TServiceContext& ctx, const QVariantList& args) {
            const QString key = SettingKey(args);
            const QString value = StoredText(At(args, Repository::WriteSetting::Arg::Value));
            if (TServerSecrets::IsSecret(ctx.Server.Database(), ctx.Db, key))
                throw Exception(QStringLiteral("The setting %1 is kept by the server").arg(key));
            const TResultSet rs = ctx.Server.Database().RunNative(
                ctx.Db, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"),
                {key});
            if (!rs.Rows.isEmpty() && rs.Rows[0][0].toString() == value)
                return QVariant(true);
            const bool startUpDefault = rs.Rows.isEmpty() && IsStartUpDefault(key, value);
            if (ctx.User.isEmpty() && !startUpDefault)
                throw Exception(QStringLiteral("Changing the setting %1 needs a user who has logged on").arg(key));
            if (startUpDefault) {
                ctx.Server.Database().RunNative(
                    ctx.Db,
                    QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) VALUES (?, ?) "
                                   "ON CONFLICT (configuration_name) DO NOTHING"),
                    {key, value});
                const TResultSet added = ctx.Server.Database().RunNative(
                    ctx.Db,
                    QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"),
                    {key});
                if (!added.Rows.isEmpty() && added.Rows[0][0].toString() == value)
                    return QVariant(true);
            }
            TServerRights::Require(ctx, ctx.Server.WriteCatalogue().Expand({QStringLiteral("@setup")}),
                                   QStringLiteral("configuration ") + key);
            ctx.Server.Database().RunNative(
                ctx.Db,
                QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) VALUES (?, ?) "
                               "ON CONFLICT (configuration_name) DO UPDATE SET configuration_value = "
                               "excluded.configuration_value"),
                {key, value});
            return QVariant(true);
        },
        TServiceRight::ByArguments());
    // [key] -> the counter's stored number (0 without a row), advanced in the same statement
    // so that two clients never draw the same one.
    services.Register(
        Repository::DrawCounter::Call,
        [](TServiceContext& ctx, const QVariantList& args) {
            const TResultSet rs = ctx.Server.Database().RunNative(
                ctx.Db,
                QStringLiteral(
                    "INSERT INTO configuration (configuration_name, configuration_value) VALUES (?, '1') "
                    "ON CONFLICT (configuration_name) DO UPDATE SET configuration_value = "
                    "CAST(CAST(COALESCE(NULLIF(TRIM(configuration.configuration_value), ''), '0') AS INTEGER) + 1 "
                    "AS VARCHAR(20)) RETURNING configuration_value"),
                {SettingKey(args)});
            if (rs.Rows.isEmpty())
                throw Exception(QStringLiteral("The counter %1 was not advanced").arg(SettingKey(args)));
            return QVariant(rs.Rows[0][0].toString().toInt() - 1);
        },
        TServiceRight::AnyOf({QStringLiteral("frmFrontScreen.acPostingApplication")}));
    // The server keeps no copy of the table, so every later read sees the stored values.
    services.Register(
        Repository::ResetQuery::Call, [](TServiceContext&, const QVariantList&) { return QVariant(true); },
        TServiceRight::AnyUser());

    // Values the server holds for its clients: the function names the value.
    namespace Values = ConfigServiceContract::ClientValues;
    struct TClientValue
    {
        TServiceFunction Function;
        QMetaType::Type Type;
        QVariant Default;
    };
    const TClientValue clientValues[] = {
        {Values::EmailWebBookingsFrom, QMetaType::QString, QString()},
        {Values::PrintBatchSize, QMetaType::Int, 50},
        {Values::EmailBccRentalCompany, QMetaType::Bool, false},
        {Values::EmailDefaultFrom, QMetaType::QString, QString()},
    };
    for (const TClientValue& value : clientValues) {
        const QString name = value.Function.Function();
        services.Register(
            value.Function,
            [name, value](TServiceContext& ctx, const QVariantList&) {
                return ClientValue(ctx, name, value.Type, value.Default);
            },
            TServiceRight::AnyUser());
    }
}

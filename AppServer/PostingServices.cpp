#include "AppServer/PostingServices.h"

#include "AppServer/AppServer.h"
#include "contracts/PostingServiceContract.h"
#include "vcl/Exceptions.h"

namespace {

namespace Posting = PostingServiceContract;

const QString PostingItem = QStringLiteral("frmFrontScreen.acPostingApplication");
// The width of POSTING_LOG_CONTEXT.
constexpr int ContextWidth = 50;

// One statement draws the number: the counter row's lock (PostgreSQL) or the write lock
// (SQLite) keeps concurrent callers apart. A counter that is missing or behind the table
// starts after the highest stored number.
qlonglong Draw(TServiceContext& ctx, const QString& ACounter, const QString& AHighestStored,
               const QVariantList& AHighestValues)
{
    QVariantList values{ACounter};
    values += AHighestValues;
    const TResultSet rs = ctx.Server.Database().RunNative(
        ctx.Db,
        QStringLiteral("INSERT INTO unique_sequence (sequence_name, last_value) VALUES (?, COALESCE((%1), 0) + 1) "
                       "ON CONFLICT (sequence_name) DO UPDATE SET last_value = CASE WHEN unique_sequence.last_value "
                       ">= excluded.last_value THEN unique_sequence.last_value + 1 ELSE excluded.last_value END "
                       "RETURNING last_value")
            .arg(AHighestStored),
        values);
    if (rs.Rows.isEmpty())
        throw Exception(QStringLiteral("The counter %1 gave no number").arg(ACounter));
    return rs.Rows[0][0].toLongLong();
}

QVariant nextPostingLogNo(TServiceContext& ctx, const QVariantList&)
{
    return QVariant(
        Draw(ctx, QStringLiteral("POSTING_LOG_NO"), QStringLiteral("SELECT MAX(POSTING_LOG_NO) FROM POSTING_LOG"), {}));
}

QVariant nextOutputReferenceNo(TServiceContext& ctx, const QVariantList& args)
{
    const QString context = At(args, Posting::NextOutputReferenceNo::Arg::Context).toString();
    if (context.trimmed().isEmpty())
        throw Exception(QStringLiteral("An output reference number needs a posting context"));
    if (context.size() > ContextWidth)
        throw Exception(
            QStringLiteral("The posting context %1 is longer than %2 characters").arg(context).arg(ContextWidth));
    return QVariant(Draw(
        ctx, QStringLiteral("POSTING_OUTPUT_REFERENCE_NO:") + context,
        QStringLiteral("SELECT MAX(OUTPUT_REFERENCE_NO) FROM POSTING_LOG WHERE POSTING_LOG_CONTEXT = ?"), {context}));
}

} // namespace

void RegisterPostingServices(TAppServer& AServer)
{
    TServiceRegistry& services = AServer.Services();
    services.Register(Posting::NextPostingLogNo::Call, nextPostingLogNo, TServiceRight::AnyOf({PostingItem}));
    services.Register(Posting::NextOutputReferenceNo::Call, nextOutputReferenceNo, TServiceRight::AnyOf({PostingItem}));
}

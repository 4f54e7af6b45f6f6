#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <optional>

class QSqlDatabase;
struct TServiceContext;

namespace TextTemplateCatalogue {
struct TTag;
struct TTagGroup;
} // namespace TextTemplateCatalogue

// Composes a booking's e-mail text from a stored template (or its type's default text),
// every "<% GROUP.TAG %>" replaced with the value the shared catalogue defines, read from the
// booking's rows.
class TEmailTemplateComposer
{
public:
    // Exception "Booking "%s" not found".
    TEmailTemplateComposer(TServiceContext& ACtx, const QString& ABookingNo);

    // The stored document's text; the type's default when the key is empty, names no
    // template of the type, or the document holds only blanks.
    QString TemplateText(const QString& AKey, const QString& AType);
    // Tags of no group or tag of the catalogue stay as written.
    QString Compose(const QString& AKey, const QString& AType);
    QString Render(const QString& AText);

private:
    using TRow = QHash<QString, QVariant>; // column names upper case
    std::optional<QString> Value(const TextTemplateCatalogue::TTagGroup& AGroup, const TextTemplateCatalogue::TTag& ATag);
    const TRow& Row(const QString& AGroup);
    TRow First(const QString& ASql, const QVariantList& AValues);
    QList<TRow> Rows(const QString& ASql, const QVariantList& AValues);
    QString Text(const TRow& ARow, const QString& AColumn) const;
    QString SiteField(const QString& ASiteId, const QString& AColumn);

    TServiceContext& m_ctx;
    QString m_bookingNo;
    QHash<QString, TRow> m_rows;
};

// Carries every TEXT_TEMPLATE row whose name is a template type over into EMAIL_TEMPLATE
// once (a fixed key per name), its {{Column}} tags rewritten as "<% GROUP.TAG %>".
void CarryOverTextTemplates(QSqlDatabase& ADb);
// The {{Column}} tags of an earlier text rewritten.
QString RewriteTextTemplateTags(const QString& AText);

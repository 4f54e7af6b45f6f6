/*
 * Turns a slice into an indented JSON document and back. ToJson writes a format mark, the field
 * lists, the measures with their aggregate as a word, and the filters as an object keyed by field;
 * FromJson checks the mark and then reads the same keys. Both directions share the table of
 * aggregate names, so a slice read back equals the one saved.
 */
#include "pivot/PivotSlice.h"

#include "vcl/Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Indexed by the value of TPivotAggregate, so the order must match the enum: Average is 2 and
// gives "average". The words also stand in saved slices, so changing one makes AggregateOf read
// older documents as Sum.
const char* const AggregateNames[] = {"sum", "count", "average", "min", "max"};

QJsonArray arrayOf(const QStringList& AList)
{
    return QJsonArray::fromStringList(AList);
}

QStringList listOf(const QJsonValue& AValue)
{
    // A missing key or a value that is no array gives an empty list, and an element that is no
    // string gives an empty text, so nothing is thrown here.
    QStringList list;
    for (const QJsonValue& v : AValue.toArray())
        list.append(v.toString());
    return list;
}

} // namespace

QString TPivotSlice::AggregateName(TPivotAggregate AAggregate)
{
    return QLatin1String(AggregateNames[int(AAggregate)]);
}

TPivotAggregate TPivotSlice::AggregateOf(const QString& AName)
{
    for (int i = 0; i < int(std::size(AggregateNames)); ++i)
        if (AName.compare(QLatin1String(AggregateNames[i]), Qt::CaseInsensitive) == 0)
            return TPivotAggregate(i);
    return TPivotAggregate::Sum;
}

QByteArray TPivotSlice::ToJson() const
{
    QJsonArray measures;
    for (const TPivotMeasure& m : Measures)
        measures.append(QJsonObject{{QStringLiteral("field"), m.Field},
                                    {QStringLiteral("aggregate"), AggregateName(m.Aggregate)}});
    QJsonObject filters;
    for (auto it = Filters.cbegin(); it != Filters.cend(); ++it)
        filters.insert(it.key(), arrayOf(it.value()));
    const QJsonObject root{{QStringLiteral("format"), QStringLiteral("quorvel-pivot-slice")},
                           {QStringLiteral("version"), 1},
                           {QStringLiteral("rows"), arrayOf(RowFields)},
                           {QStringLiteral("columns"), arrayOf(ColumnFields)},
                           {QStringLiteral("measures"), measures},
                           {QStringLiteral("filters"), filters}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

TPivotSlice TPivotSlice::FromJson(const QByteArray& AJson)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(AJson, &error);
    // For bytes that do not parse this is an empty object, so it can be taken before the error is
    // checked. The format test below also refuses valid JSON of another kind.
    const QJsonObject root = doc.object();
    if (error.error != QJsonParseError::NoError || !doc.isObject()
        || root.value(QStringLiteral("format")).toString() != QLatin1String("quorvel-pivot-slice"))
        throw Exception(QStringLiteral("This is not a pivot slice"));
    TPivotSlice slice;
    slice.RowFields = listOf(root.value(QStringLiteral("rows")));
    slice.ColumnFields = listOf(root.value(QStringLiteral("columns")));
    for (const QJsonValue& v : root.value(QStringLiteral("measures")).toArray()) {
        const QJsonObject m = v.toObject();
        slice.Measures.append({m.value(QStringLiteral("field")).toString(),
                               AggregateOf(m.value(QStringLiteral("aggregate")).toString())});
    }
    const QJsonObject filters = root.value(QStringLiteral("filters")).toObject();
    for (auto it = filters.constBegin(); it != filters.constEnd(); ++it)
        slice.Filters.insert(it.key(), listOf(it.value()));
    return slice;
}

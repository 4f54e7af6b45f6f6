/*
 * Turns report projects from JSON into layouts in memory and back. Reading goes down from the
 * project to its layouts, bands and objects, one function per level, and writing mirrors it with a
 * matching function for each. A reader and its writer share their key names and defaults, so a key
 * added to one has to be added to the other. Bad input throws EReport, which ends the whole load,
 * so a caller gets either a complete project or none. Lookups by report name or band kind then
 * work on the loaded lists and hand out references into them.
 */
#include "report/ReportLayout.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using TBandKind = TReportBand::TKind;
using TObjectKind = TReportObject::TKind;

// The one table for both directions: BandFrom turns a name into a kind with it, BandTo a kind into
// a name. The strings are part of the file format, so changing one makes existing files with the
// old name fail to load.
const QList<QPair<TBandKind, QString>>& BandNames()
{
    static const QList<QPair<TBandKind, QString>> names = {
        {TBandKind::Title, QStringLiteral("title")},
        {TBandKind::PageHeader, QStringLiteral("pageHeader")},
        {TBandKind::GroupHeader, QStringLiteral("groupHeader")},
        {TBandKind::MasterData, QStringLiteral("masterData")},
        {TBandKind::DetailData, QStringLiteral("detailData")},
        {TBandKind::GroupFooter, QStringLiteral("groupFooter")},
        {TBandKind::Summary, QStringLiteral("summary")},
        {TBandKind::PageFooter, QStringLiteral("pageFooter")},
    };
    return names;
}

const QList<QPair<TObjectKind, QString>>& ObjectNames()
{
    // Built on the first call and kept for the life of the program, so returning it by reference
    // is sound.
    static const QList<QPair<TObjectKind, QString>> names = {
        {TObjectKind::Text, QStringLiteral("text")},       {TObjectKind::Line, QStringLiteral("line")},
        {TObjectKind::Rect, QStringLiteral("rect")},       {TObjectKind::Image, QStringLiteral("image")},
        {TObjectKind::Barcode, QStringLiteral("barcode")},
    };
    return names;
}

// Finds the kind by a linear search that ignores case, so "PageHeader" and "pageheader" both give
// the page header. A missing key arrives here as an empty string, matches no entry and throws too.
// AWhat only words the message.
template <typename K>
K KindOf(const QList<QPair<K, QString>>& ANames, const QString& AName, const char* AWhat)
{
    for (const auto& [kind, name] : ANames)
        if (name.compare(AName, Qt::CaseInsensitive) == 0)
            return kind;
    throw EReport(QStringLiteral("Unknown %1 \"%2\"").arg(QLatin1String(AWhat), AName));
}

template <typename K>
QString NameOf(const QList<QPair<K, QString>>& ANames, K AKind)
{
    for (const auto& [kind, name] : ANames)
        if (kind == AKind)
            return name;
    // Reached only when a kind is not in the table. The empty name would be written to the file
    // and then refused by KindOf on loading, so a new enum value needs its table entry as well.
    return QString();
}

// A value that is missing or not an array gives an empty list. An item that is not a string
// becomes an empty string and still counts, which matters where BandFrom compares list sizes.
QStringList Strings(const QJsonValue& AValue)
{
    QStringList out;
    for (const QJsonValue& v : AValue.toArray())
        out << v.toString();
    return out;
}

// Unlike the kind names, these words are matched with exact case, and an unknown word is no error:
// it falls back to left or top. The result holds one horizontal and one vertical flag.
Qt::Alignment AlignmentOf(const QJsonObject& AObject)
{
    Qt::Alignment a;
    const QString h = AObject.value(QLatin1String("align")).toString(QStringLiteral("left"));
    a |= h == QLatin1String("right") ? Qt::AlignRight : h == QLatin1String("center") ? Qt::AlignHCenter : Qt::AlignLeft;
    const QString v = AObject.value(QLatin1String("valign")).toString(QStringLiteral("top"));
    a |= v == QLatin1String("bottom")   ? Qt::AlignBottom
         : v == QLatin1String("center") ? Qt::AlignVCenter
                                        : Qt::AlignTop;
    return a;
}

TReportObject ObjectFrom(const QJsonObject& o)
{
    TReportObject r;
    // The kind comes first because it can throw, and the bar code check further down depends on
    // it.
    r.Kind = KindOf(ObjectNames(), o.value(QLatin1String("type")).toString(), "object type");
    // Position and size fall back to 0 when absent, whereas the font, line width and bar code
    // reads below pass the field's current value as the fallback and so keep the struct's own
    // default.
    r.X = o.value(QLatin1String("x")).toDouble();
    r.Y = o.value(QLatin1String("y")).toDouble();
    r.Width = o.value(QLatin1String("w")).toDouble();
    r.Height = o.value(QLatin1String("h")).toDouble();
    r.Text = o.value(QLatin1String("text")).toString();
    // The bytes travel as base64 text because JSON has no binary type; ObjectTo encodes them the
    // same way.
    r.Data = QByteArray::fromBase64(o.value(QLatin1String("data")).toString().toLatin1());
    r.DisplayFormat = o.value(QLatin1String("format")).toString();
    const QJsonObject font = o.value(QLatin1String("font")).toObject();
    r.FontFamily = font.value(QLatin1String("family")).toString(r.FontFamily);
    r.FontSize = font.value(QLatin1String("size")).toDouble(r.FontSize);
    r.Bold = font.value(QLatin1String("bold")).toBool();
    r.Italic = font.value(QLatin1String("italic")).toBool();
    r.Underline = font.value(QLatin1String("underline")).toBool();
    r.Alignment = AlignmentOf(o);
    r.WordWrap = o.value(QLatin1String("wordWrap")).toBool();
    r.Stretch = o.value(QLatin1String("stretch")).toBool();
    r.Frame = o.value(QLatin1String("frame")).toBool();
    r.LineWidth = o.value(QLatin1String("lineWidth")).toDouble(r.LineWidth);
    // The key is tested first because a QColor made from an empty string is invalid and would
    // replace the default colour.
    if (o.contains(QLatin1String("color")))
        r.Color = QColor(o.value(QLatin1String("color")).toString());
    if (o.contains(QLatin1String("fill")))
        r.Fill = QColor(o.value(QLatin1String("fill")).toString());
    r.BarcodeKind = o.value(QLatin1String("barcode")).toString(r.BarcodeKind);
    // Only bar code objects are checked. A text object with a "barcode" key loads whatever its
    // value, and ObjectTo leaves that key out when it writes the object.
    if (r.Kind == TObjectKind::Barcode && r.BarcodeKind.compare(QLatin1String("code128"), Qt::CaseInsensitive) != 0)
        throw EReport(QStringLiteral("Unknown bar code \"%1\"").arg(r.BarcodeKind));
    return r;
}

// Flags and texts are left out when they are false or empty, since ObjectFrom reads a missing key
// as just that. Font family, size, line width and colour are written even at their defaults, so a
// later change of those defaults does not alter saved reports.
QJsonObject ObjectTo(const TReportObject& r)
{
    QJsonObject o;
    o.insert(QLatin1String("type"), NameOf(ObjectNames(), r.Kind));
    o.insert(QLatin1String("x"), r.X);
    o.insert(QLatin1String("y"), r.Y);
    o.insert(QLatin1String("w"), r.Width);
    o.insert(QLatin1String("h"), r.Height);
    if (!r.Text.isEmpty())
        o.insert(QLatin1String("text"), r.Text);
    if (!r.Data.isEmpty())
        o.insert(QLatin1String("data"), QString::fromLatin1(r.Data.toBase64()));
    if (!r.DisplayFormat.isEmpty())
        o.insert(QLatin1String("format"), r.DisplayFormat);
    QJsonObject font;
    font.insert(QLatin1String("family"), r.FontFamily);
    font.insert(QLatin1String("size"), r.FontSize);
    if (r.Bold)
        font.insert(QLatin1String("bold"), true);
    if (r.Italic)
        font.insert(QLatin1String("italic"), true);
    if (r.Underline)
        font.insert(QLatin1String("underline"), true);
    o.insert(QLatin1String("font"), font);
    // Right is tested before centre, and anything without either flag is written as left, the same
    // fallback AlignmentOf uses.
    o.insert(QLatin1String("align"), r.Alignment & Qt::AlignRight     ? QStringLiteral("right")
                                     : r.Alignment & Qt::AlignHCenter ? QStringLiteral("center")
                                                                      : QStringLiteral("left"));
    o.insert(QLatin1String("valign"), r.Alignment & Qt::AlignBottom    ? QStringLiteral("bottom")
                                      : r.Alignment & Qt::AlignVCenter ? QStringLiteral("center")
                                                                       : QStringLiteral("top"));
    if (r.WordWrap)
        o.insert(QLatin1String("wordWrap"), true);
    if (r.Stretch)
        o.insert(QLatin1String("stretch"), true);
    if (r.Frame)
        o.insert(QLatin1String("frame"), true);
    o.insert(QLatin1String("lineWidth"), r.LineWidth);
    o.insert(QLatin1String("color"), r.Color.name());
    // An invalid colour stands for no fill, so the key is left out rather than written as a
    // colour.
    if (r.Fill.isValid())
        o.insert(QLatin1String("fill"), r.Fill.name());
    if (r.Kind == TObjectKind::Barcode)
        o.insert(QLatin1String("barcode"), r.BarcodeKind);
    return o;
}

TReportBand BandFrom(const QJsonObject& b)
{
    TReportBand r;
    r.Kind = KindOf(BandNames(), b.value(QLatin1String("kind")).toString(), "band");
    r.Height = b.value(QLatin1String("height")).toDouble();
    r.DataSet = b.value(QLatin1String("dataset")).toString();
    r.MasterFields = Strings(b.value(QLatin1String("masterFields")));
    r.DetailFields = Strings(b.value(QLatin1String("detailFields")));
    r.Group = b.value(QLatin1String("group")).toString();
    r.Condition = b.value(QLatin1String("condition")).toString();
    r.StartNewPage = b.value(QLatin1String("startNewPage")).toBool();
    // The only flag here that defaults to true, which is why BandTo writes it only when it is
    // false.
    r.PrintOnFirstPage = b.value(QLatin1String("printOnFirstPage")).toBool(true);
    for (const QJsonValue& o : b.value(QLatin1String("objects")).toArray())
        r.Objects << ObjectFrom(o.toObject());
    if ((r.Kind == TBandKind::MasterData || r.Kind == TBandKind::DetailData) && r.DataSet.isEmpty())
        throw EReport(QStringLiteral("A data band needs a dataset"));
    // Fields are paired by position, so the counts must agree: masterFields ["A","B"] with
    // detailFields ["C"] is 2 against 1 and throws. The test runs for every kind of band, and two
    // empty lists pass.
    if (r.MasterFields.size() != r.DetailFields.size())
        throw EReport(QStringLiteral("A detail band needs as many master fields as detail fields"));
    if ((r.Kind == TBandKind::GroupHeader || r.Kind == TBandKind::GroupFooter) && r.Group.isEmpty())
        throw EReport(QStringLiteral("A group band needs the group's name"));
    return r;
}

QJsonObject BandTo(const TReportBand& r)
{
    QJsonObject b;
    b.insert(QLatin1String("kind"), NameOf(BandNames(), r.Kind));
    b.insert(QLatin1String("height"), r.Height);
    if (!r.DataSet.isEmpty())
        b.insert(QLatin1String("dataset"), r.DataSet);
    // One test covers both lists, because BandFrom accepts them only with equal sizes.
    if (!r.MasterFields.isEmpty()) {
        b.insert(QLatin1String("masterFields"), QJsonArray::fromStringList(r.MasterFields));
        b.insert(QLatin1String("detailFields"), QJsonArray::fromStringList(r.DetailFields));
    }
    if (!r.Group.isEmpty())
        b.insert(QLatin1String("group"), r.Group);
    if (!r.Condition.isEmpty())
        b.insert(QLatin1String("condition"), r.Condition);
    if (r.StartNewPage)
        b.insert(QLatin1String("startNewPage"), true);
    if (!r.PrintOnFirstPage)
        b.insert(QLatin1String("printOnFirstPage"), false);
    QJsonArray objects;
    for (const TReportObject& o : r.Objects)
        objects.append(ObjectTo(o));
    b.insert(QLatin1String("objects"), objects);
    return b;
}

TReportLayout LayoutFrom(const QJsonObject& l)
{
    TReportLayout r;
    r.Name = l.value(QLatin1String("name")).toString();
    const QJsonObject page = l.value(QLatin1String("page")).toObject();
    // Without a page size the report gets 210 by 297, the measures of A4 in millimetres.
    r.PageSize =
        QSizeF(page.value(QLatin1String("width")).toDouble(210), page.value(QLatin1String("height")).toDouble(297));
    const QJsonArray m = page.value(QLatin1String("margins")).toArray();
    // The order is left, top, right, bottom, the same as LayoutTo writes. With any other number of
    // entries the struct's margins stay as they are.
    if (m.size() == 4) {
        r.MarginLeft = m[0].toDouble();
        r.MarginTop = m[1].toDouble();
        r.MarginRight = m[2].toDouble();
        r.MarginBottom = m[3].toDouble();
    }
    // Checked after the defaults are filled in, so it also covers a page given only in part. With
    // width 210, margins of 20 and 10 leave 180 and pass, while 100 and 110 leave 0 and throw. The
    // name is read earlier so that the message can show it.
    if (r.PageSize.width() - r.MarginLeft - r.MarginRight <= 0
        || r.PageSize.height() - r.MarginTop - r.MarginBottom <= 0)
        throw EReport(QStringLiteral("The page of report \"%1\" leaves no room inside its margins").arg(r.Name));
    for (const QJsonValue& p : l.value(QLatin1String("parameters")).toArray())
        r.Parameters << TReportParameter{p.toObject().value(QLatin1String("name")).toString(),
                                         p.toObject().value(QLatin1String("default")).toVariant()};
    const QJsonObject vars = l.value(QLatin1String("variables")).toObject();
    for (auto it = vars.begin(); it != vars.end(); ++it)
        r.Variables.insert(it.key(), it.value().toVariant());
    for (const QJsonValue& c : l.value(QLatin1String("datasets")).toArray())
        r.Connections << TReportDataConnection{c.toObject().value(QLatin1String("name")).toString(),
                                               c.toObject().value(QLatin1String("sql")).toString()};
    for (const QJsonValue& b : l.value(QLatin1String("bands")).toArray())
        r.Bands << BandFrom(b.toObject());
    // The dialog is kept as compact JSON bytes and not interpreted here. An empty object becomes
    // "{}", which is not an empty byte array, so LayoutTo still writes the key.
    if (l.contains(QLatin1String("dialog")))
        r.Dialog = QJsonDocument(l.value(QLatin1String("dialog")).toObject()).toJson(QJsonDocument::Compact);
    for (const QJsonValue& item : l.value(QLatin1String("rights")).toArray())
        r.Rights << item.toString();
    return r;
}

QJsonObject LayoutTo(const TReportLayout& r)
{
    QJsonObject l;
    l.insert(QLatin1String("name"), r.Name);
    QJsonObject page;
    page.insert(QLatin1String("width"), r.PageSize.width());
    page.insert(QLatin1String("height"), r.PageSize.height());
    page.insert(QLatin1String("margins"), QJsonArray{r.MarginLeft, r.MarginTop, r.MarginRight, r.MarginBottom});
    l.insert(QLatin1String("page"), page);
    QJsonArray params;
    // Parameters are an array and so keep their order, while variables are an object, which Qt
    // sorts by key. A parameter without a default is written with null.
    for (const TReportParameter& p : r.Parameters)
        params.append(QJsonObject{{QLatin1String("name"), p.Name},
                                  {QLatin1String("default"), QJsonValue::fromVariant(p.Default)}});
    l.insert(QLatin1String("parameters"), params);
    QJsonObject vars;
    for (auto it = r.Variables.begin(); it != r.Variables.end(); ++it)
        vars.insert(it.key(), QJsonValue::fromVariant(it.value()));
    l.insert(QLatin1String("variables"), vars);
    QJsonArray connections;
    for (const TReportDataConnection& c : r.Connections)
        connections.append(QJsonObject{{QLatin1String("name"), c.Name}, {QLatin1String("sql"), c.Sql}});
    if (!connections.isEmpty())
        l.insert(QLatin1String("datasets"), connections);
    QJsonArray bands;
    for (const TReportBand& b : r.Bands)
        bands.append(BandTo(b));
    l.insert(QLatin1String("bands"), bands);
    if (!r.Dialog.isEmpty())
        l.insert(QLatin1String("dialog"), QJsonDocument::fromJson(r.Dialog).object());
    if (!r.Rights.isEmpty())
        l.insert(QLatin1String("rights"), QJsonArray::fromStringList(r.Rights));
    return l;
}

} // namespace

// Returns the first band of that kind, or nullptr when there is none. The pointer leads into
// Bands, so it must not outlive the layout or a change to that list.
const TReportBand* TReportLayout::FindBand(TReportBand::TKind AKind) const
{
    for (const TReportBand& b : Bands)
        if (b.Kind == AKind)
            return &b;
    return nullptr;
}

TReportProject TReportProject::FromJson(const QByteArray& AJson)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(AJson, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw EReport(QStringLiteral("Not a report project: %1").arg(error.errorString()));
    const QJsonObject root = doc.object();
    // The marker tells a report project from other valid JSON. It is compared with exact case and
    // must equal what ToJson writes.
    if (root.value(QLatin1String("format")).toString() != QLatin1String("quorvel-report"))
        throw EReport(QStringLiteral("Not a report project"));
    TReportProject project;
    // A missing "reports" key gives a project with no reports, not an error.
    for (const QJsonValue& r : root.value(QLatin1String("reports")).toArray())
        project.m_reports << LayoutFrom(r.toObject());
    return project;
}

TReportProject TReportProject::LoadFromFile(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EReport(QStringLiteral("Unable to read the report file \"%1\": %2").arg(AFileName, file.errorString()));
    try {
        return FromJson(file.readAll());
    } catch (const EReport& e) {
        // Thrown again with the file name in front, since FromJson sees only bytes and cannot say
        // which file was at fault.
        throw EReport(QStringLiteral("%1: %2").arg(AFileName, e.Message()));
    }
}

// Qt keeps object keys sorted, so the order of the inserts has no effect on the file.
QByteArray TReportProject::ToJson() const
{
    QJsonObject root;
    root.insert(QLatin1String("format"), QStringLiteral("quorvel-report"));
    root.insert(QLatin1String("version"), 1);
    QJsonArray reports;
    for (const TReportLayout& r : m_reports)
        reports.append(LayoutTo(r));
    root.insert(QLatin1String("reports"), reports);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QStringList TReportProject::ReportNames() const
{
    QStringList names;
    for (const TReportLayout& r : m_reports)
        names << r.Name;
    return names;
}

const TReportLayout& TReportProject::Report(const QString& AName) const
{
    // An empty name picks the sole report, whatever it is called. With two or more reports it is
    // searched for like any other name and normally ends in the exception.
    if (AName.isEmpty() && m_reports.size() == 1)
        return m_reports.first();
    // If two names differ only in case, the first in file order wins. The returned reference is
    // valid only as long as the project and its list stay unchanged.
    for (const TReportLayout& r : m_reports)
        if (r.Name.compare(AName, Qt::CaseInsensitive) == 0)
            return r;
    throw EReport(QStringLiteral("Report \"%1\" not found").arg(AName));
}

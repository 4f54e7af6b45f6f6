/*
 * Turns a storage's events into an Xlsx, Xml, Html or tab-separated table, and exchanges them with
 * an iCalendar file in both directions. The table formats share one list of column names and one
 * row builder, so they carry the same values in the same order. The calendar functions load the
 * file into a component tree and match its events to the storage's by key. They then either write
 * the tree back or replace the storage's event list in a single call.
 */
#include "scheduler/SchedulerExport.h"

#include "scheduler/SchedulerStorage.h"

#include <QFile>
#include <QSaveFile>
#include <QTimeZone>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <libical/ical.h>
#include <xlsxwriter.h>

#include <memory>

namespace {

// The order must match the values in Row, since the writers pair the two by index. The Xml writer
// also uses these as element names, so a name with a space would make the document malformed.
const QStringList Columns{QStringLiteral("Name"),     QStringLiteral("Id"),       QStringLiteral("Caption"),
                          QStringLiteral("Start"),    QStringLiteral("Finish"),   QStringLiteral("Location"),
                          QStringLiteral("Message"),  QStringLiteral("Resource")};

QStringList Row(const TSchedulerEvent& e, int n)
{
    return {QStringLiteral("Event %1").arg(n), e.Id, e.Caption, e.Start.toString(Qt::ISODate),
            e.Finish.toString(Qt::ISODate), e.Location, e.Message, e.ResourceId};
}

bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

bool WriteXlsx(const TSchedulerStorage& storage, const QString& fileName, QString* error)
{
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook* book = workbook_new(path.constData());
    if (!book)
        return Fail(error, QStringLiteral("Cannot write %1").arg(fileName));
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Events");
    for (int c = 0; c < Columns.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), Columns[c].toUtf8().constData(), nullptr);
    int n = 0;
    for (const TSchedulerEvent& e : storage.Events()) {
        ++n;
        const QStringList row = Row(e, n);
        for (int c = 0; c < row.size(); ++c)
            worksheet_write_string(sheet, lxw_row_t(n), lxw_col_t(c), row[c].toUtf8().constData(), nullptr);
    }
    // Closing is what writes the file, so a bad path or a full disk shows up here. It also frees
    // the workbook, which must not be used afterwards.
    if (workbook_close(book) != LXW_NO_ERROR)
        return Fail(error, QStringLiteral("Cannot write %1").arg(fileName));
    return true;
}

// Gives the identity used for matching in both directions. Reading and writing must derive it the
// same way, or reading a written file back would add copies instead of updating the events.
QString Key(const TSchedulerEvent& e, const QString& keyField)
{
    const QString custom = e.CustomFields.value(keyField).toString();
    return custom.isEmpty() ? e.Id : custom;
}

// Converts to UTC so the file needs no time zone definitions: 10:00 at UTC+2 is stored as 08:00
// UTC. Starting from the null time leaves is_date at 0, so the value keeps its time of day.
icaltimetype IcalTime(const QDateTime& t)
{
    const QDateTime u = t.toUTC();
    icaltimetype it = icaltime_null_time();
    it.year = u.date().year();
    it.month = u.date().month();
    it.day = u.date().day();
    it.hour = u.time().hour();
    it.minute = u.time().minute();
    it.second = u.time().second();
    it.zone = icaltimezone_get_utc_timezone();
    return it;
}

// A null time gives an invalid QDateTime, which the reader relies on to skip an event with no
// start and to fill in a missing finish. A date with no time or zone becomes local midnight.
QDateTime FromIcal(icaltimetype it)
{
    if (icaltime_is_null_time(it))
        return {};
    const icaltimezone* utc = icaltimezone_get_utc_timezone();
    // A floating time is read as local time; a zoned one is converted.
    if (it.zone || icaltime_is_utc(it)) {
        const icaltimetype u = icaltime_convert_to_zone(it, const_cast<icaltimezone*>(utc));
        return QDateTime(QDate(u.year, u.month, u.day), QTime(u.hour, u.minute, u.second), QTimeZone::utc()).toLocalTime();
    }
    return QDateTime(QDate(it.year, it.month, it.day), it.is_date ? QTime(0, 0) : QTime(it.hour, it.minute, it.second));
}

QString Text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Rebuilds the properties listed below and leaves others, such as a status or recurrence rule, as
// they were. Clearing first keeps a second write from doubling them, and drops a location or
// message that is now empty in the storage.
void Fill(icalcomponent* ev, const TSchedulerEvent& e, const QString& uid)
{
    for (icalproperty_kind kind : {ICAL_UID_PROPERTY, ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY, ICAL_SUMMARY_PROPERTY,
                                   ICAL_LOCATION_PROPERTY, ICAL_DESCRIPTION_PROPERTY, ICAL_X_PROPERTY})
        while (icalproperty* p = icalcomponent_get_first_property(ev, kind)) {
            icalcomponent_remove_property(ev, p);
            icalproperty_free(p);
        }
    icalcomponent_add_property(ev, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(ev, icalproperty_new_dtstart(IcalTime(e.Start)));
    icalcomponent_add_property(ev, icalproperty_new_dtend(IcalTime(e.Finish)));
    icalcomponent_add_property(ev, icalproperty_new_summary(e.Caption.toUtf8().constData()));
    if (!e.Location.isEmpty())
        icalcomponent_add_property(ev, icalproperty_new_location(e.Location.toUtf8().constData()));
    if (!e.Message.isEmpty())
        icalcomponent_add_property(ev, icalproperty_new_description(e.Message.toUtf8().constData()));
    if (!e.ResourceId.isEmpty()) {
        icalproperty* res = icalproperty_new_x(e.ResourceId.toUtf8().constData());
        icalproperty_set_x_name(res, "X-QUORVEL-RESOURCE");
        icalcomponent_add_property(ev, res);
    }
}

// Freeing the calendar also frees the components inside it, so pointers taken from the tree are
// valid only while its TIcal lives.
struct TIcalFree
{
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using TIcal = std::unique_ptr<icalcomponent, TIcalFree>;

// The file's calendar; an empty one when the file does not exist, null when it is not a calendar.
TIcal LoadCalendar(const QString& fileName, bool mayBeMissing, QString* error)
{
    QFile f(fileName);
    // Only the writer allows a missing file; it then starts from a bare calendar with the version
    // and product id that iCalendar requires. For the reader, a missing file fails at the open
    // below.
    if (!f.exists() && mayBeMissing) {
        TIcal cal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
        icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Quorvel//Workshop//EN"));
        return cal;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        Fail(error, QStringLiteral("Cannot read %1").arg(fileName));
        return nullptr;
    }
    const QByteArray data = f.readAll();
    TIcal cal(icalparser_parse_string(data.constData()));
    if (!cal || icalcomponent_isa(cal.get()) != ICAL_VCALENDAR_COMPONENT) {
        Fail(error, QStringLiteral("%1 is not an iCalendar file").arg(fileName));
        return nullptr;
    }
    return cal;
}

} // namespace

bool ExportSchedulerEvents(const TSchedulerStorage& storage, const QString& fileName, TSchedulerExportFormat format,
                           QString* error)
{
    if (format == TSchedulerExportFormat::Xlsx)
        return WriteXlsx(storage, fileName, error);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an earlier
    // return leaves the old file intact.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return Fail(error, QStringLiteral("Cannot write %1").arg(fileName));
    int n = 0;
    if (format == TSchedulerExportFormat::Xml) {
        QXmlStreamWriter x(&f);
        x.setAutoFormatting(true);
        x.writeStartDocument();
        x.writeStartElement(QStringLiteral("Events"));
        for (const TSchedulerEvent& e : storage.Events()) {
            const QStringList row = Row(e, ++n);
            x.writeStartElement(QStringLiteral("Event"));
            for (int c = 0; c < row.size(); ++c)
                x.writeTextElement(Columns[c], row[c]);
            x.writeEndElement();
        }
        x.writeEndDocument();
    } else {
        // The stream buffers its text and flushes when destroyed at the end of this block. That
        // must happen before the commit, or the tail of the output would be lost.
        QTextStream out(&f);
        const bool html = format == TSchedulerExportFormat::Html;
        if (html) {
            out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Events</title></head><body>\n<table border=\"1\">\n<tr>";
            for (const QString& c : Columns)
                out << "<th>" << c.toHtmlEscaped() << "</th>";
            out << "</tr>\n";
        } else {
            out << Columns.join(QLatin1Char('\t')) << '\n';
        }
        for (const TSchedulerEvent& e : storage.Events()) {
            QStringList row = Row(e, ++n);
            if (html) {
                out << "<tr>";
                for (const QString& v : row)
                    out << "<td>" << v.toHtmlEscaped() << "</td>";
                out << "</tr>\n";
            } else {
                // A tab or line break inside a value would shift the columns.
                for (QString& v : row)
                    v.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
                out << row.join(QLatin1Char('\t')) << '\n';
            }
        }
        if (html)
            out << "</table>\n</body></html>\n";
    }
    // The commit also fails if an earlier write to the file failed, so the unchecked writes above
    // are covered here.
    if (!f.commit())
        return Fail(error, QStringLiteral("Cannot write %1").arg(fileName));
    return true;
}

bool WriteEventsToCalendar(const TSchedulerStorage& storage, const QString& fileName, const QString& keyField,
                           QString* error)
{
    TIcal cal = LoadCalendar(fileName, true, error);
    if (!cal)
        return false;
    // Holds pointers into the tree owned by cal. When a UID occurs twice in the file, the later
    // component is the one updated.
    QHash<QString, icalcomponent*> byUid;
    for (icalcomponent* c = icalcomponent_get_first_component(cal.get(), ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(cal.get(), ICAL_VEVENT_COMPONENT))
        byUid.insert(Text(icalcomponent_get_uid(c)), c);
    for (const TSchedulerEvent& e : storage.Events()) {
        const QString uid = Key(e, keyField);
        icalcomponent* ev = byUid.value(uid);
        if (!ev) {
            ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
            icalcomponent_add_component(cal.get(), ev);
            // Recorded so that a later event with the same key refills this component rather than
            // adding a second one with the same UID.
            byUid.insert(uid, ev);
        }
        Fill(ev, e, uid);
    }
    // The string sits in libical's own temporary storage, so it is not freed here.
    char* text = icalcomponent_as_ical_string(cal.get());
    QSaveFile f(fileName);
    if (!text || !f.open(QIODevice::WriteOnly) || f.write(text) < 0 || !f.commit())
        return Fail(error, QStringLiteral("Cannot write %1").arg(fileName));
    return true;
}

bool ReadEventsFromCalendar(TSchedulerStorage& storage, const QString& fileName, const QString& keyField,
                            QString* error)
{
    TIcal cal = LoadCalendar(fileName, false, error);
    if (!cal)
        return false;
    QHash<QString, int> byKey;
    QVector<TSchedulerEvent> events = storage.Events();
    for (int i = 0; i < events.size(); ++i)
        byKey.insert(Key(events[i], keyField), i);
    for (icalcomponent* c = icalcomponent_get_first_component(cal.get(), ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(cal.get(), ICAL_VEVENT_COMPONENT)) {
        const QString uid = Text(icalcomponent_get_uid(c));
        const QDateTime start = FromIcal(icalcomponent_get_dtstart(c));
        if (uid.isEmpty() || !start.isValid())
            continue;
        // A missing or earlier finish collapses to the start: 10:00 to 09:00 becomes a zero-length
        // event at 10:00, which EventsIn still finds.
        QDateTime finish = FromIcal(icalcomponent_get_dtend(c));
        if (!finish.isValid() || finish < start)
            finish = start;
        const int i = byKey.value(uid, -1);
        // Starting from the stored event keeps what is not read from the calendar, such as the
        // label colour and other custom fields. A matched event also keeps its resource, which is
        // read only for new ones.
        TSchedulerEvent e = i >= 0 ? events[i] : TSchedulerEvent{};
        if (i < 0) {
            e.Id = uid;
            if (!keyField.isEmpty())
                e.CustomFields.insert(keyField, uid);
            icalproperty* x = icalcomponent_get_first_property(c, ICAL_X_PROPERTY);
            for (; x; x = icalcomponent_get_next_property(c, ICAL_X_PROPERTY))
                if (Text(icalproperty_get_x_name(x)) == QLatin1String("X-QUORVEL-RESOURCE"))
                    e.ResourceId = Text(icalproperty_get_x(x));
        }
        e.Start = start;
        e.Finish = finish;
        e.Caption = Text(icalcomponent_get_summary(c));
        e.Location = Text(icalcomponent_get_location(c));
        e.Message = Text(icalcomponent_get_description(c));
        if (i >= 0)
            events[i] = e;
        else {
            // The size is taken before the push, so it is the new event's index. A repeated UID
            // later in the file then updates this event.
            byKey.insert(uid, events.size());
            events.push_back(e);
        }
    }
    storage.SetEvents(events);
    return true;
}

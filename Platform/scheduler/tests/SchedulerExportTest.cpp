/*
 * Checks that events survive a round trip through a calendar file and that the text, HTML, XML and
 * workbook exports carry them unharmed. The tests take the same two events from Jobs, write into a
 * temporary directory of their own and inspect the result with Read, with the calendar reader or
 * with a Python script run by RunPython. The XML and workbook tests therefore need a working
 * python3. The event texts hold quotes, separators, a line break, a tab and a leading equals sign,
 * so a format that escapes badly fails here.
 */
#include "scheduler/SchedulerExport.h"
#include "scheduler/SchedulerStorage.h"

#include "ExternalReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QDateTime T(int day, int hour, int minute = 0) { return QDateTime(QDate(2026, 3, day), QTime(hour, minute)); }

// The parent owns the storage, so callers never delete it. The order B100, B101 matters: the
// export tests expect them as "Event 1" and "Event 2".
TSchedulerStorage* Jobs(QObject* parent)
{
    auto* s = new TSchedulerStorage(parent);
    TSchedulerEvent a;
    a.Id = "B100";
    a.Caption = "AB12 CDE";
    a.Start = T(18, 9);
    a.Finish = T(18, 11, 30);
    a.Location = "W";
    // Comma and semicolon need escaping in a calendar file, and the quotes become entities in
    // HTML.
    a.Message = "Brakes, then \"road test\"; 50% off";
    a.ResourceId = "AB12 CDE";
    TSchedulerEvent b = a;
    b.Id = "B101";
    // A leading equals sign is what a spreadsheet would take for a formula; the workbook test
    // wants it kept as text.
    b.Caption = "=HYPERLINK(\"x\")";
    b.Start = T(19, 14);
    b.Finish = T(19, 15);
    // The line break and the tab are also the row and column separators of the text export, which
    // must not let them through. Calendar and XML have to keep them.
    b.Message = "line one\nline\ttwo";
    s->SetEvents({a, b});
    return s;
}

// A file that cannot be opened reads as an empty string, so it shows up as a failed comparison in
// the caller. Line ends are not translated.
QString Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(SchedulerCalendar, WrittenFileIsReadBackByUid)
{
    QTemporaryDir dir;
    QObject owner;
    const QString ics = dir.filePath("jobs.ics");
    TSchedulerStorage* jobs = Jobs(&owner);
    QString error;
    ASSERT_TRUE(WriteEventsToCalendar(*jobs, ics, "SyncIDField", &error)) << qPrintable(error);
    EXPECT_TRUE(Read(ics).contains("BEGIN:VCALENDAR"));

    TSchedulerStorage back;
    ASSERT_TRUE(ReadEventsFromCalendar(back, ics, "SyncIDField", &error)) << qPrintable(error);
    ASSERT_EQ(back.Events().size(), 2);
    for (const TSchedulerEvent& want : jobs->Events()) {
        // Events are matched by Id, not by position, so the order in the file is free. The
        // assertion stops a negative index from reaching Events().
        const int i = back.IndexOf(want.Id);
        ASSERT_GE(i, 0) << qPrintable(want.Id);
        const TSchedulerEvent& got = back.Events()[i];
        EXPECT_EQ(got.Start, want.Start);
        EXPECT_EQ(got.Finish, want.Finish);
        EXPECT_EQ(got.Caption, want.Caption);
        EXPECT_EQ(got.Location, want.Location);
        EXPECT_EQ(got.Message, want.Message);
        EXPECT_EQ(got.ResourceId, want.ResourceId);
    }

    // A moved job written again replaces its item; the file's own item stays.
    QString text = Read(ics);
    // Puts a foreign item just before the closing line, with the CRLF line ends the calendar
    // format uses.
    text.replace("END:VCALENDAR", "BEGIN:VEVENT\r\nUID:outlook-own\r\nDTSTART:20260320T080000Z\r\n"
                                  "DTEND:20260320T090000Z\r\nSUMMARY:Dentist\r\nEND:VEVENT\r\nEND:VCALENDAR");
    {
        // The inner scope closes the file, so the text is on disk before WriteEventsToCalendar
        // opens it again.
        QFile f(ics);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    ASSERT_TRUE(jobs->MoveEvent("B100", T(18, 13), QString()));
    ASSERT_TRUE(WriteEventsToCalendar(*jobs, ics, "SyncIDField", &error)) << qPrintable(error);
    // B100, B101 and outlook-own make 3. Appending instead of replacing by UID would give 5.
    EXPECT_EQ(Read(ics).count("BEGIN:VEVENT"), 3);

    // Reading it into the scheduler updates B100, adds the other item and deletes nothing.
    TSchedulerEvent kept;
    kept.Id = "local-only";
    kept.Start = T(1, 8);
    kept.Finish = T(1, 9);
    back.Put(kept);
    ASSERT_TRUE(ReadEventsFromCalendar(back, ics, "SyncIDField", &error)) << qPrintable(error);
    // The storage held B100, B101 and local-only; the file adds outlook-own, which makes 4.
    EXPECT_EQ(back.Events().size(), 4);
    EXPECT_EQ(back.Events()[back.IndexOf("B100")].Start, T(18, 13));
    EXPECT_GE(back.IndexOf("outlook-own"), 0);
    EXPECT_GE(back.IndexOf("local-only"), 0);
}

TEST(SchedulerCalendar, NotACalendarIsRefusedAndChangesNothing)
{
    QTemporaryDir dir;
    QObject owner;
    TSchedulerStorage* jobs = Jobs(&owner);
    const QString bad = dir.filePath("bad.ics");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello");
    // Closed here so that "hello" is on disk before the calendar functions open the file by its
    // path.
    f.close();
    QString error;
    EXPECT_FALSE(ReadEventsFromCalendar(*jobs, bad, "SyncIDField", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(WriteEventsToCalendar(*jobs, bad, "SyncIDField", &error));
    EXPECT_EQ(Read(bad), "hello") << "a file that is not a calendar is not overwritten";
    EXPECT_EQ(jobs->Events().size(), 2);
    // Only reading needs an existing file; the round trip test writes to a path that does not
    // exist yet.
    EXPECT_FALSE(ReadEventsFromCalendar(*jobs, dir.filePath("missing.ics"), "SyncIDField", &error));
}

TEST(SchedulerExport, TextHtmlAndXmlNameEveryEvent)
{
    QTemporaryDir dir;
    QObject owner;
    TSchedulerStorage* jobs = Jobs(&owner);
    const QString txt = dir.filePath("e.txt"), html = dir.filePath("e.html"), xml = dir.filePath("e.xml");
    ASSERT_TRUE(ExportSchedulerEvents(*jobs, txt, TSchedulerExportFormat::Text));
    ASSERT_TRUE(ExportSchedulerEvents(*jobs, html, TSchedulerExportFormat::Html));
    ASSERT_TRUE(ExportSchedulerEvents(*jobs, xml, TSchedulerExportFormat::Xml));
    // One heading line and two events. A raw line break from B101's message would make a fourth
    // line.
    const QStringList lines = Read(txt).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << "a line break inside a value does not make a row";
    EXPECT_TRUE(lines[1].startsWith("Event 1\tB100\t"));
    EXPECT_TRUE(lines[2].startsWith("Event 2\tB101\t"));
    // Seven tabs separate eight columns. The tab inside B101's message would give eight if it were
    // written as it is.
    for (const QString& l : lines)
        EXPECT_EQ(l.count('\t'), 7) << qPrintable(l);
    EXPECT_TRUE(Read(html).contains("<td>Brakes, then &quot;road test&quot;; 50% off</td>"));
    // The script prints one line per event and turns line breaks inside a message into slashes, so
    // the expected output can tell them from the end of an event. The tab stays.
    const TExternalRun run = RunPython(
        "import sys, xml.etree.ElementTree as E\n"
        "for e in E.parse(sys.argv[1]).getroot(): print(e.find('Name').text + '|' + e.find('Message').text.replace('\\n', '/'))\n",
        {xml});
    ASSERT_EQ(run.ExitCode, 0) << run.Output.constData();
    EXPECT_EQ(QString::fromUtf8(run.Output).trimmed(),
              "Event 1|Brakes, then \"road test\"; 50% off\nEvent 2|line one/line\ttwo");
    EXPECT_FALSE(ExportSchedulerEvents(*jobs, dir.filePath("no/such/dir/e.txt"), TSchedulerExportFormat::Text));
}

TEST(SchedulerExport, WorkbookHoldsEventsAsTextCells)
{
    QTemporaryDir dir;
    QObject owner;
    TSchedulerStorage* jobs = Jobs(&owner);
    const QString book = dir.filePath("e.xlsx");
    ASSERT_TRUE(ExportSchedulerEvents(*jobs, book, TSchedulerExportFormat::Xlsx));
    // A workbook is a zip archive. The script prints the shared strings joined by bars, then
    // whether the sheet holds a formula element.
    const TExternalRun run = RunPython(
        "import sys, zipfile, re\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "s = z.read('xl/sharedStrings.xml').decode()\n"
        "print('|'.join(re.findall(r'<t[^>]*>([^<]*)</t>', s)))\n"
        "print('<f>' in z.read('xl/worksheets/sheet1.xml').decode())\n",
        {book});
    ASSERT_EQ(run.ExitCode, 0) << run.Output.constData();
    const QString out = QString::fromUtf8(run.Output);
    // Counts on neighbouring cells standing next to each other in the shared string table. The
    // strings are compared as raw XML, without decoding entities.
    EXPECT_TRUE(out.contains("Event 1|B100")) << qPrintable(out);
    EXPECT_TRUE(out.contains("Event 2|B101|=HYPERLINK(\"x\")")) << qPrintable(out);
    EXPECT_TRUE(out.trimmed().endsWith("False")) << "a text like a formula stays a text cell";
}

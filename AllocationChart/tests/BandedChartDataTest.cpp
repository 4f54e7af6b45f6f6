/*
 * Checks how TCSALLOCDATA turns server replies into rows of a chart table, with a queue of
 * prepared replies in place of the server. A case queues replies, calls GetData with a site and a
 * date, and reads the table; the arguments of each request are kept, so the stamps sent can be
 * checked too. The fetcher remembers site, date and stamps between calls, so the order of calls
 * within a case matters. Each reply is used once, and an empty queue answers that there are no
 * updates.
 */
#include "AllocationChart/UCSALLOCDATA.h"
#include "Common/uQVExceptions.h"
#include "contracts/AllocChartDataContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/DateTime.h"

#include <gtest/gtest.h>

namespace {

namespace Banded = AllocChartDataContract;
using R = Banded::Reply;

// A whole number, so that fractions added to it are times on the same date: Day + 0.3 is still
// that date, Day + 1 the next.
constexpr double Day = 46000;

struct TRow
{
    const char* Registration;
    const char* Status;
    const char* Site;
    // One character for each cell of the chart, while Sites holds two for each: cell 3 is the
    // third character here and the fifth and sixth of Sites.
    QString Chars;
    QString Sites;
};

QVariant RowsOf(const QList<TRow>& ARows)
{
    TkbmMemTable t;
    // All columns get the same width, 112, which is what the longest of them, SegmentSites, needs
    // for 56 cells of two characters.
    for (const char* name : Banded::Columns)
        t.FieldDefs().Add(QString::fromLatin1(name), ftString, 112);
    t.Open();
    for (const TRow& r : ARows) {
        t.Append();
        t.FieldByName(QStringLiteral("RegistrationNo"))->SetAsString(QString::fromLatin1(r.Registration));
        t.FieldByName(QStringLiteral("VStatus"))->SetAsString(QString::fromLatin1(r.Status));
        t.FieldByName(QStringLiteral("CurrentSite"))->SetAsString(QString::fromLatin1(r.Site));
        // Padding keeps both texts at full length, so an empty QString stands for a row whose
        // cells are all blank.
        t.FieldByName(QStringLiteral("SegmentChars"))->SetAsString(r.Chars.leftJustified(56, u' '));
        t.FieldByName(QStringLiteral("SegmentSites"))->SetAsString(r.Sites.leftJustified(112, u' '));
        t.Post();
    }
    return t.SaveToVariant();
}

QVariant Deleted(const QStringList& ARegistrations)
{
    TkbmMemTable t;
    t.FieldDefs().Add(QStringLiteral("RegistrationNo"), ftString, 20);
    t.Open();
    for (const QString& r : ARegistrations)
        t.AppendRecord({r});
    return t.SaveToVariant();
}

// Builds an OK reply. No rows and no deletions go in as null, not as empty tables, and a deletion
// stamp of 0 goes in as a plain 0 instead of a date.
QVariantList Ok(double AStamp, const QList<TRow>& ARows, double ADeletionStamp = 0, const QStringList& ADeleted = {})
{
    return Packed<R>({{R::Status, QStringLiteral("OK")},
                      {R::Stamp, QVariant::fromValue(TDateTime(AStamp))},
                      {R::Rows, ARows.isEmpty() ? QVariant::fromValue(nullptr) : RowsOf(ARows)},
                      {R::Unused, QVariant::fromValue(nullptr)},
                      {R::DeletionStamp, ADeletionStamp ? QVariant::fromValue(TDateTime(ADeletionStamp)) : QVariant(0)},
                      {R::Deleted, ADeleted.isEmpty() ? QVariant::fromValue(nullptr) : Deleted(ADeleted)}});
}

// The fetcher over a queue of replies, recording what it sent.
class BandedChartDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The columns have to exist before the first GetData fills the table.
        TCSALLOCDATA::DefineChartTable(&m_chart);
        m_data.SetRequest([this](const QVariantList& AArgs) {
            // Recorded before the reply is chosen, so requests answered from an empty queue count
            // as well and SentStamp's index, from 0, is the number of the request.
            m_sent << AArgs;
            return m_replies.isEmpty() ? QVariant(Packed<R>({{R::Status, QStringLiteral("NOUPDATES")}, {R::Stamp, QString()}}))
                                       : QVariant(m_replies.takeFirst());
        });
    }
    double SentStamp(int ACall, Banded::Arg AArg) const { return At(m_sent.value(ACall), AArg).value<TDateTime>().Value(); }
    QString Registrations()
    {
        QStringList out;
        for (m_chart.First(); !m_chart.Eof(); m_chart.Next())
            out << m_chart.FieldByName(QStringLiteral("RegistrationNo"))->AsString();
        // Sorted, so the comparison does not depend on the order of rows in the table.
        out.sort();
        return out.join(u',');
    }
    QString Cells(const QString& ARegistration, int ACount)
    {
        if (!m_chart.Locate(QStringLiteral("RegistrationNo"), ARegistration))
            return QStringLiteral("missing");
        QString cells;
        // The cells start at field 20, so a count of 6 reads fields 20 to 25. A cell without text
        // shows as "_", which keeps the later ones in place and differs from a cell holding a
        // blank.
        for (int k = 1; k <= ACount; ++k)
            cells += m_chart.Fields().Fields(19 + k)->AsString().leftJustified(1, u'_');
        return cells;
    }

    TkbmMemTable m_chart;
    TCSALLOCDATA m_data;
    QList<QVariantList> m_sent;
    QList<QVariantList> m_replies;
};

TEST_F(BandedChartDataTest, TheSameDateSendsTheLastStampAndAnotherDateStartsAgain)
{
    m_replies << Ok(Day + 0.5, {{"R1", "AVAILABLE", "Q1", QString(), QString()}})
              << Ok(Day + 0.6, {{"R2", "AVAILABLE", "Q1", QString(), QString()}})
              << Ok(Day + 0.7, {{"R3", "AVAILABLE", "Q1", QString(), QString()}});
    EXPECT_TRUE(m_data.GetData(&m_chart, QStringLiteral("Q1"), TDateTime(Day)));
    // Same date at another time of day: the request carries the first reply's Day + 0.5, and R2
    // joins R1 instead of replacing it.
    EXPECT_TRUE(m_data.GetData(&m_chart, QStringLiteral("Q1"), TDateTime(Day + 0.3)));
    EXPECT_EQ(Registrations(), QStringLiteral("R1,R2"));
    // A new date asks with NoStamp again and clears the old rows, so only R3 is left.
    EXPECT_TRUE(m_data.GetData(&m_chart, QStringLiteral("Q1"), TDateTime(Day + 1)));
    EXPECT_EQ(Registrations(), QStringLiteral("R3"));
    ASSERT_EQ(m_sent.size(), 3);
    EXPECT_DOUBLE_EQ(SentStamp(0, Banded::Arg::Stamp), Banded::NoStamp);
    EXPECT_DOUBLE_EQ(SentStamp(1, Banded::Arg::Stamp), Day + 0.5);
    EXPECT_DOUBLE_EQ(SentStamp(2, Banded::Arg::Stamp), Banded::NoStamp);
    // Nothing new: false, the table as it was.
    EXPECT_FALSE(m_data.GetData(&m_chart, QStringLiteral("Q1"), TDateTime(Day + 1)));
    // The last OK reply's stamp goes out, though the queue had nothing left to answer with.
    EXPECT_DOUBLE_EQ(SentStamp(3, Banded::Arg::Stamp), Day + 0.7);
    EXPECT_EQ(Registrations(), QStringLiteral("R3"));
    // Another site starts again too.
    m_replies << Ok(Day + 0.8, {});
    // The reply has no rows, so the empty table comes from the change of site alone.
    m_data.GetData(&m_chart, QStringLiteral("Q2"), TDateTime(Day + 1));
    EXPECT_DOUBLE_EQ(SentStamp(4, Banded::Arg::Stamp), Banded::NoStamp);
    EXPECT_EQ(Registrations(), QString());
}

TEST_F(BandedChartDataTest, OffFleetAndDeletedVehiclesLeaveTheTable)
{
    m_replies << Ok(Day + 0.5, {{"R1", "AVAILABLE", "Q1", QString(), QString()},
                                {"R2", "AVAILABLE", "Q1", QString(), QString()},
                                {"R3", "AVAILABLE", "Q1", QString(), QString()}})
              << Ok(Day + 0.6, {{"R1", "OFF_FLEET", "Q1", QString(), QString()}}, Day + 0.55, {QStringLiteral("R2")});
    m_data.GetData(&m_chart, QStringLiteral("Q1"), TDateTime(Day));
    // R1 leaves because of its status and R2 because the reply lists it as deleted, so only R3
    // remains.
    EXPECT_TRUE(m_data.GetData(&m_chart, QStringLiteral("Q1"), TDateTime(Day)));
    EXPECT_EQ(Registrations(), QStringLiteral("R3"));
    // Made only to see what it sends: the deletion stamp is kept apart from the rows' Day + 0.6
    // and goes out with the next request.
    m_data.GetData(&m_chart, QStringLiteral("Q1"), TDateTime(Day));
    EXPECT_DOUBLE_EQ(SentStamp(2, Banded::Arg::DeletionStamp), Day + 0.55);
}

TEST_F(BandedChartDataTest, AHalfDayAtAnotherSiteShowsATilde)
{
    // Cells: none, own site, another site, another site's one-letter code, none.
    m_replies << Ok(Day + 0.5, {{"R1", "ON HIRE", "Q1", QStringLiteral("<-->-"), QStringLiteral("  Q1Q2X     ")}});
    m_data.GetData(&m_chart, QStringLiteral("Q1"), TDateTime(Day));
    // Only the third cell changes, from "-" to "~", as its site is Q2 and the chart is for Q1. The
    // fourth keeps its ">", the fifth has no site and keeps its "-", and the sixth is blank.
    EXPECT_EQ(Cells(QStringLiteral("R1"), 6), QStringLiteral("<-~>- "));
}

TEST_F(BandedChartDataTest, NoUpdatesWithATextIsTheServersError)
{
    // With NOUPDATES the stamp element can carry a message. Without text it means nothing new and
    // GetData returns false; with text it raises.
    m_replies << Packed<R>({{R::Status, QStringLiteral("NOUPDATES")}, {R::Stamp, QStringLiteral("The chart is busy")}});
    EXPECT_THROW(m_data.GetData(&m_chart, QStringLiteral("Q1"), TDateTime(Day)), EQVException);
    m_replies << Packed<R>({{R::Status, QStringLiteral("REFUSED")}, {R::Stamp, QString()}});
    EXPECT_FALSE(m_data.GetData(&m_chart, QStringLiteral("Q1"), TDateTime(Day)));
    // Neither the error nor the unknown status has moved the stamp, so the next request would
    // still ask for everything.
    EXPECT_DOUBLE_EQ(m_data.DataStamp().Value(), Banded::NoStamp);
}

} // namespace

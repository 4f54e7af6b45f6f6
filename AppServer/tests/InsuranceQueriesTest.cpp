/*
 * Runs query texts that the server keeps in its queries table and checks which insurance questions
 * and answers they select. Text fetches a stored query over the logged-on client and can add a
 * type condition to it; Count or Rows then sends the result back through the same client. The
 * single test first counts the seeded questions, then adds answers of its own, so the question
 * counts have to come before its inserts.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "vcl/DateTime.h"

namespace {

// The insurance questions' catalogue queries on each database, with the type condition the
// program adds to their WHERE clause.
class InsuranceQueriesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        // The base set-up may skip the test, and a skip there returns from that function alone.
        // IsSkipped has to be asked before a client is made, and m_client stays null in a skipped
        // test.
        ServerTest::SetUp();
        if (!IsSkipped())
            m_client = NewClient();
    }

    QString Rows(const QString& sql, const QVariantList& values = {})
    {
        return RowsOnServer(m_client->Client, sql, values);
    }
    void Exec(const QString& sql, const QVariantList& values = {}) { ExecOnServer(m_client->Client, sql, values); }

    // The catalogue text with the condition joined to its WHERE clause, before its ORDER BY.
    QString Text(const char* name, const QString& condition = QString())
    {
        // The name is spliced into the SQL as a literal, so it must hold no quote.
        QString text = Rows(
            QStringLiteral("select query_str from queries where query_name = '%1'").arg(QString::fromLatin1(name)));
        // The match is case-sensitive and needs the blanks around "order by". A text without that
        // phrase comes back without the condition, and one with several gets it before each of
        // them.
        if (!condition.isEmpty())
            text.replace(QStringLiteral(" order by "),
                         QStringLiteral(" and ") + condition + QStringLiteral(" order by "));
        return text;
    }

    QString Count(const QString& text, const QVariantList& values = {})
    {
        return Rows(QStringLiteral("select count(*) from (%1) q").arg(text), values);
    }

    std::unique_ptr<TTestClient> m_client;
};

TEST_P(InsuranceQueriesTest, TheQueriesFilterByTypeBookingAndDriverAndTheRecentAnswersComeNewestFirst)
{
    // The seeded catalogue: six standard questions, the hire company's towing question and the
    // scheme's demonstration questions, one per driver and one per booking.
    struct Types
    {
        const char* Condition;
        const char* Active;
    };
    // Types 1 and 4 give 7: the six standard questions and the towing question, which is the one
    // of type 4. Types 2 and 3 add one each, which makes the 9 that LoadAll finds below.
    for (const Types& t : {Types{"QUESTION_TYPE in (1,4)", "7"}, Types{"QUESTION_TYPE in (4)", "1"},
                           Types{"QUESTION_TYPE in (2)", "1"}, Types{"QUESTION_TYPE in (3)", "1"}})
        EXPECT_EQ(Count(Text("TInsuranceQuestions.LoadAllActive", QString::fromLatin1(t.Condition))),
                  QString::fromLatin1(t.Active))
            << t.Condition;
    // Switching off the type 4 question takes the active count from 7 to 6, while LoadAll still
    // counts 9 because it takes inactive questions too.
    Exec(QStringLiteral("update INSURANCE_QUESTIONS set QUESTION_IS_ACTIVE = 0 where QUESTION_TYPE = 4"));
    EXPECT_EQ(Count(Text("TInsuranceQuestions.LoadAllActive", QStringLiteral("QUESTION_TYPE in (1,4)"))),
              QStringLiteral("6"));
    EXPECT_EQ(Count(Text("TInsuranceQuestion.LoadAll")), QStringLiteral("9"));

    // One driver's answers, the booking's own (no driver), and another driver's.
    Exec(QStringLiteral(
        "insert into INSURANCE_QUESTIONS (INSURANCE_QUESTIONS_PKEY, QUESTION_TYPE, QUESTION, QUESTION_IS_ACTIVE) "
        "values ('b-q', 3, 'Booking?', -1)"));
    // Read once, so that the answers' ages and the cut-off further down are measured from the same
    // moment. TDateTime counts in days, so an Age of 3 is three days ago.
    const double now = Now().Value();
    const QString insert = QStringLiteral(
        "insert into INSURANCE_QUESTION_ANSWERS (INSURANCE_QUESTION_ANSWER_PKEY, UPDATEDAT, QUESTION_PKEY, "
        "BOOKING_NO, CLIENT_NO, ANSWER) values (:k, :t, :q, :b, :c, :a)");
    const QString defects = QStringLiteral("00000000-0000-0000-0000-000000000001");
    struct Row
    {
        const char* Key;
        double Age;
        QString Question;
        const char* Booking;
        QVariant Client;
        int Answer;
    };
    // For driver #C1003 and a cut-off of 120 days, a1 falls out with answer 0 and a3 with its 200
    // days, which leaves a2. The empty QVariant of a4 stores a null driver.
    const Row rows[] = {{"a1", 1, defects, "B1", QStringLiteral("#C1003"), 0},
                        {"a2", 3, defects, "B0", QStringLiteral("#C1003"), 2},
                        {"a3", 200, defects, "B9", QStringLiteral("#C1003"), 1},
                        {"a4", 1, QStringLiteral("b-q"), "B1", QVariant(), 1},
                        {"a5", 1, defects, "B1", QStringLiteral("#C1004"), 1}};
    for (const Row& r : rows)
        Exec(insert, {QString::fromLatin1(r.Key), QVariant::fromValue(TDateTime(now - r.Age)), r.Question,
                      QString::fromLatin1(r.Booking), r.Client, r.Answer});
    // Booking and driver must both match: a2 and a3 belong to other bookings, a4 has no driver and
    // a5 has another one.
    EXPECT_EQ(
        Rows(QStringLiteral("select INSURANCE_QUESTION_ANSWER_PKEY, QUESTION from (%1) q")
                 .arg(Text("TInsuranceQuestionAnswers.LoadAllForClient", QStringLiteral("QUESTION_TYPE in (1,4)"))),
             {QStringLiteral("B1"), QStringLiteral("#C1003")}),
        QStringLiteral("a1|Do you suffer from any physical or mental defect or infirmity, diabetes, epilepsy or a "
                       "heart condition?"));
    // The type 3 answer of B1 is a4, which has no driver, so asking for #C1003 finds nothing.
    EXPECT_EQ(Count(Text("TInsuranceQuestionAnswers.LoadAllForClient", QStringLiteral("QUESTION_TYPE in (3)")),
                    {QStringLiteral("B1"), QStringLiteral("#C1003")}),
              QStringLiteral("0"));
    // B1 has three answers, but a1 and a5 name a driver; a4 alone is the booking's own.
    EXPECT_EQ(Count(Text("TInsuranceQuestionAnswers.LoadAllForBooking"), {QStringLiteral("B1")}), QStringLiteral("1"));
    // Answered, within the days allowed, newest first: the unanswered and the old answer are left out.
    EXPECT_EQ(Rows(QStringLiteral("select BOOKING_NO, ANSWER from (%1) q")
                       .arg(Text("TDriverInsuranceQuestionAnswers.GetPreviousAnswers")),
                   {QStringLiteral("#C1003"), QVariant::fromValue(TDateTime(now - 120))}),
              QStringLiteral("B0|2"));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, InsuranceQueriesTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

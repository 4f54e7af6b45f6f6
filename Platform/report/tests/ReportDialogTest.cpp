/*
 * Sends a dialog page through its JSON form and back and checks that the answers come out as
 * report parameters. The first test reads a form, answers it in place, then writes and reads it
 * again before asking for the values. The second feeds in JSON that is no valid form and expects
 * EReport.
 */
#include "report/ReportDialog.h"
#include "report/ReportLayout.h"

#include "vcl/DateTime.h"

#include <gtest/gtest.h>

TEST(ReportDialogTest, AFilledFormTravelsAndGivesItsValuesAsParameters)
{
    // The stored 2001-01-01 of pTo must give way to autoToday.
    const QByteArray sent = R"({"title": "Takings", "controls": [
        {"type": "date", "name": "pFrom", "caption": "From", "value": "2026-03-01"},
        {"type": "date", "name": "pTo", "value": "2001-01-01", "autoToday": true},
        {"type": "sites", "name": "pSites", "caption": "Sites", "value": ["HQ", "O'Brien"]},
        {"type": "edit", "name": "pReg", "value": "AB12", "regex": "[A-Z0-9]+"},
        {"type": "checkbox", "name": "pAll", "value": true}]})";
    TReportDialog dialog = TReportDialog::FromJson(sent);
    ASSERT_EQ(dialog.Controls.size(), 5);
    EXPECT_EQ(dialog.Title, QStringLiteral("Takings"));
    EXPECT_EQ(dialog.Controls[1].Caption, QStringLiteral("pTo")) << "a control without a caption shows its name";
    // The user's answers, as the client's controls write them.
    dialog.Find(QStringLiteral("PFROM"))->Value = QVariant::fromValue(EncodeDate(2026, 4, 30));
    dialog.Find(QStringLiteral("pAll"))->Value = false;
    // Values are taken from the copy, so pFrom and pAll show that the answers travelled, not the
    // values first sent.
    const TReportDialog back = TReportDialog::FromJson(dialog.ToJson());
    const QVariantMap values = back.Values();
    EXPECT_EQ(values.value(QStringLiteral("pFrom")).value<TDateTime>(), EncodeDate(2026, 4, 30));
    EXPECT_EQ(values.value(QStringLiteral("pTo")).value<TDateTime>(), Date()) << "AutoToday starts at today";
    EXPECT_EQ(values.value(QStringLiteral("pSites")).toStringList(), (QStringList{"HQ", "O'Brien"}));
    EXPECT_EQ(values.value(QStringLiteral("pReg")).toString(), QStringLiteral("AB12"));
    EXPECT_EQ(back.Controls[3].RegEx, QStringLiteral("[A-Z0-9]+"));
    EXPECT_EQ(values.value(QStringLiteral("pAll")), QVariant(false));
    EXPECT_EQ(back.Find(QStringLiteral("nothing")), nullptr);
}

TEST(ReportDialogTest, AFormThatIsNotOneIsRefused)
{
    // In turn: no JSON at all, an unknown control type, and a control without a name.
    for (const char* json :
         {"not json", R"({"controls": [{"type": "slider", "name": "x"}]})", R"({"controls": [{"type": "edit"}]})"})
        EXPECT_THROW(TReportDialog::FromJson(json), EReport) << json;
}

/*
 * Checks how mandatory input is marked and enforced on database-bound controls. Yellow is the link
 * between the two halves: marking paints controls from the Required flag of their fields, and
 * checking then fails an enabled yellow control that has no value. Both tests build controls on
 * one frame through a shared fixture, whose in-memory table supplies the fields. The first test
 * paints controls itself, so checking is tested independently of marking.
 */
#include "Source/security/uCheckMandatory.h"

#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the frame and its child controls go before the data
// source they are bound to, and the source goes before its table. Keep the frame last.
struct TFrameFixture
{
    TFrameFixture()
    {
        table.FieldDefs().Add(QStringLiteral("Name"), ftString, 30);
        table.FieldDefs().Add(QStringLiteral("Note"), ftString, 30);
        table.FieldDefs().Add(QStringLiteral("Due"), ftDateTime);
        table.Open();
        // Name is the one field made required here, so the marking test can use Note as its
        // counterpart.
        table.FieldByName(QStringLiteral("Name"))->SetRequired(true);
        source.SetDataSet(&table);
    }
    template <class C>
    C* Bound(const char* AField)
    {
        // The frame is the parent, so it deletes the control, and a walk over the frame's children
        // can find it.
        auto* control = new C(&frame);
        control->SetDataSource(&source);
        control->SetDataField(QString::fromLatin1(AField));
        return control;
    }
    TkbmMemTable table;
    TDataSource source;
    QWidget frame;
};

} // namespace

TEST(CheckMandatoryTest, AYellowEnabledBoundControlWithoutAValueFails)
{
    struct TCase
    {
        const char* Kind;
        bool Enabled;
        bool Hidden;
        const char* Text;
        bool Filled;
    };
    // Filled is the expected answer. Whitespace counts as no value, so " " in the edit and a lone
    // line break in the memo fail just like "". A disabled edit passes although it is empty.
    const TCase cases[] = {
        {"edit", true, false, " ", false},  {"edit", true, true, "", false}, // the frame test ignores visibility
        {"edit", false, false, "", true},   {"edit", true, false, "Ann", true},
        {"memo", true, false, "\n", false}, {"memo", true, false, "text", true},
        {"date", true, false, "", false},   {"date", true, false, "02/03/2026", true},
        {"lookup", true, false, "", false}, {"plain", true, false, "", true}, // not a kind the frame test knows
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Kind << " '" << c.Text << "'");
        TFrameFixture f;
        f.table.Close(); // nor whether the dataset is open
        const QString text = QString::fromLatin1(c.Text);
        const QLatin1String kind(c.Kind);
        QWidget* control = nullptr;
        if (kind == QLatin1String("edit")) {
            auto* edit = f.Bound<TDBEdit>("Name");
            edit->setText(text);
            control = edit;
        } else if (kind == QLatin1String("memo")) {
            auto* memo = f.Bound<TDBMemo>("Name");
            memo->setPlainText(text);
            control = memo;
        } else if (kind == QLatin1String("date")) {
            auto* date = f.Bound<TDBDateTimeEdit>("Due");
            date->setText(text);
            control = date;
        } else if (kind == QLatin1String("lookup")) {
            // The lookup is given no value, so its one case is the empty one.
            control = f.Bound<TDBLookupComboBox>("Name");
        } else {
            control = new TEdit(&f.frame);
        }
        // Every case is yellow, so the outcome depends on kind, enabled state and text alone.
        SetControlColor(control, clYellow);
        control->setEnabled(c.Enabled);
        control->setHidden(c.Hidden);
        EXPECT_EQ(TCheckMandatory::CheckControl(control), c.Filled);

        // Starts as a failure with an old message, so a passing case such as "Ann" shows that both
        // Ok and Message are overwritten.
        TValidationResult result{false, QStringLiteral("stale")};
        TCheckMandatory::CheckControls(&f.frame, result);
        EXPECT_EQ(result.Ok, c.Filled);
        EXPECT_EQ(result.Message, c.Filled ? QString() : QStringLiteral("Please check mandatory Fields"));
    }
}

TEST(CheckMandatoryTest, MarkingFollowsTheRequiredFlagBothWays)
{
    TFrameFixture f;
    auto* name = f.Bound<TDBEdit>("Name");
    auto* note = f.Bound<TDBEdit>("Note");
    SetControlColor(note, clYellow); // painted back to white
    auto* memo = f.Bound<TDBMemo>("Name");
    auto* lookupName = f.Bound<TDBLookupComboBox>("Name");
    auto* lookupNote = f.Bound<TDBLookupComboBox>("Note");
    SetControlColor(lookupNote, clYellow);
    auto* comboName = f.Bound<TDBComboBox>("Name");
    auto* comboNote = f.Bound<TDBComboBox>("Note");
    SetControlColor(comboNote, clYellow); // a combo box is never painted back
    // With an empty field name there is no Required flag to follow, so the colour set beforehand
    // has to survive.
    auto* unbound = f.Bound<TDBEdit>("");
    SetControlColor(unbound, clYellow);

    // Controls on Note start yellow, otherwise repainting could not be told from doing nothing.
    // The kinds differ in how they lose the mark: an edit turns clWhite, a lookup turns clWindow
    // and a combo box stays yellow.
    TCheckMandatory::MarkRequiredFields(&f.frame);
    EXPECT_EQ(GetControlColor(name), clYellow);
    EXPECT_EQ(GetControlColor(note), clWhite);
    EXPECT_EQ(GetControlColor(memo), clYellow);
    EXPECT_EQ(GetControlColor(lookupName), clYellow);
    EXPECT_EQ(GetControlColor(lookupNote), clWindow);
    EXPECT_EQ(GetControlColor(comboName), clYellow);
    EXPECT_EQ(GetControlColor(comboNote), clYellow);
    EXPECT_EQ(GetControlColor(unbound), clYellow);
}

#include "Source/security/UfrmBaseFormClass.h"

#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

TEST(BaseFormClassTest, AMandatoryControlIsCheckedByItsColour)
{
    TkbmMemTable table;
    table.FieldDefs().Add(QStringLiteral("Name"), ftString, 30);
    table.Open();
    table.AppendRecord({QStringLiteral("   ")});
    TDataSource source;
    source.SetDataSet(&table);

    struct TCase
    {
        const char* Kind;   // "edit" bound to the table, "memo" plain
        TColor Color;
        bool Enabled;
        bool Hidden;
        bool DataSetOpen;
        const char* Text;
        bool Filled;
    };
    const TCase cases[] = {
        {"edit", clYellow, true, false, true, "   ", false},   // blanks only
        {"edit", clYellow, true, false, false, "", true},      // closed dataset
        {"edit", clYellow, false, false, true, "", true},      // disabled
        {"edit", clYellow, true, true, true, "", true},        // hidden
        {"edit", clWindow, true, false, true, "", true},       // not mandatory
        {"edit", clYellow, true, false, true, "Ann", true},
        {"memo", clYellow, true, false, true, " \n ", false},
        {"memo", clYellow, true, true, true, "", true},
        {"memo", clYellow, true, false, true, "note", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Kind << " " << c.Text << " enabled " << c.Enabled << " hidden " << c.Hidden
                                        << " open " << c.DataSetOpen);
        if (c.DataSetOpen && !table.Active()) {
            table.Open();
            table.AppendRecord({QStringLiteral("   ")});
        } else if (!c.DataSetOpen && table.Active()) {
            table.Close();
        }
        TfrmBaseFormClass form;
        QWidget* control = nullptr;
        if (QLatin1String(c.Kind) == QLatin1String("edit")) {
            auto* edit = new TDBEdit(&form);
            edit->SetDataSource(&source);
            edit->SetDataField(QStringLiteral("Name"));
            edit->setText(QString::fromLatin1(c.Text));
            control = edit;
        } else {
            auto* memo = new QPlainTextEdit(&form);
            memo->setPlainText(QString::fromLatin1(c.Text));
            control = memo;
        }
        SetControlColor(control, c.Color);
        control->setEnabled(c.Enabled);
        control->setHidden(c.Hidden);
        EXPECT_EQ(TfrmBaseFormClass::IsMandatoryFilled(control), c.Filled);

        TScriptedDialogPresenter presenter;
        TDialogPresenterScope scope(presenter);
        EXPECT_EQ(form.CheckMandatoryFields(), c.Filled);
        ASSERT_EQ(presenter.Messages.size(), c.Filled ? 0 : 1);
        if (!c.Filled)
            EXPECT_EQ(presenter.Messages[0].Text, QStringLiteral("Check Mandatory Fields"));
    }
}

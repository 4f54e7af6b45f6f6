#include "ClientTestSupport.h"

#include "Source/clients/UfrmAddDriverList.h"
#include "Source/clients/uClientWindowFactory.h"
#include "Source/controls/uQuorvelButton.h"
#include "TestSecurityManager.h"
#include "ui/DataGrid.h"

namespace {

// The hirer "#H1" with two standing drivers, picked for booking "B1".
class ClientAddDriverListTest : public ClientFixture
{
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        TTestSecurityManager::Install();
        m_registrations.Add(
            TUIManagerRegistry::Register<IClientWindowFactory>([] { return TClientWindowFactory::GetInstance(); }));
        Exec(QStringLiteral(
            "insert into \"Client\" (\"Client No\", \"Client Type\", \"Name\") values ('#H1', 'P', 'HIRER')"));
        Exec(
            QStringLiteral("insert into \"Client\" (\"Client No\", \"Client Type\", \"Name\", \"Name2\", \"Licence "
                           "No\", \"ClientStatus\", "
                           "\"Contact Address1\", \"Contact Post Code\", \"Account No\") "
                           "values ('#D1', 'P', 'DRIVER', 'Dora', 'LIC1', -1, '1 Lane', 'NR1 1AA', 'ACC2')"));
        Exec(
            QStringLiteral("insert into \"Client\" (\"Client No\", \"Client Type\", \"Name\", \"Name2\", "
                           "\"ClientStatus\", \"Account No\") "
                           "values ('#D2', 'P', 'DRIVER', 'Dave', 0, 'ACC1')"));
        for (const char* driver : {"#D1", "#D2"})
            Exec(QStringLiteral("insert into CLIENT_ADDITIONAL_DRIVERS (CLIENT_ADDITIONAL_DRIVERS_ID, CLIENT_ID, "
                                "ADD_DRIVER_CLIENT_ID) "
                                "values ('%1', '#H1', '%1')")
                     .arg(QLatin1String(driver)));
    }
    void TearDown() override
    {
        FreeSecurityManager();
        ClientFixture::TearDown();
    }
};

TEST_F(ClientAddDriverListTest, TheListShowsTheDriversAndClosesWithOkOnlyOnceADriverWasOpened)
{
    for (const bool view : {false, true}) {
        SCOPED_TRACE(view ? "viewed" : "done at once");
        QStringList opened;
        FormAnswers[QStringLiteral("frmAddDriver")] = [&](TForm&) {
            opened << QStringLiteral("driver window");
            return mrCancel;
        };
        FormAnswers[QStringLiteral("frmAddDriverList")] = [&](TForm& AForm) {
            auto& list = static_cast<TfrmAddDriverList&>(AForm);
            EXPECT_EQ(list.windowTitle(), QStringLiteral("Additional Driver List"));
            TDataGrid* grid = list.grdClients;
            QStringList captions;
            for (TGridColumn* column : grid->VisibleColumns())
                captions << column->Caption();
            EXPECT_EQ(captions.join(u','),
                      QStringLiteral("Client No,Name,Forename(s),Licence No,On Stop,Address 1,Post Code,Account No"));
            EXPECT_EQ(grid->ColumnForField(QStringLiteral("ClientStatus"))->Kind(), gckCheckBox);
            // By account number: Dave's "ACC1" first.
            grid->SetFocusedRecord(grid->DisplayRowRecord(0));
            EXPECT_EQ(grid->CellText(grid->FocusedRecord(), grid->ColumnForField(QStringLiteral("Name2"))),
                      QStringLiteral("Dave"));
            if (view)
                list.btnView->click();
            list.btnDone->click();
            return list.ModalResult();
        };
        auto dm = NewModule();
        EXPECT_EQ(dm->SelectBookingDriver(QStringLiteral("B1"), 1, QString(), QStringLiteral("#H1"), false), view);
        EXPECT_EQ(opened, view ? QStringList{QStringLiteral("driver window")} : QStringList());
    }
}

} // namespace

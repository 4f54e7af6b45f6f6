/*
 * Tests the contract type list, its editor and the lists of agreements by stage against a server
 * holding one contract type, "Retail". Run opens the list and plays the user on it and on each
 * editor opened from it, while the presenter answers the questions asked. What was saved is then
 * read back with direct statements. The last two tests call the managers without any screen, for
 * the stage lists, the refusal of a null contract type and the singleton rule.
 */
#include "AvailabilityTestSupport.h"

#include "Common/qmClasses.h"
#include "Source/tariffs/UfrmContractTypesEdit.h"
#include "Source/tariffs/UfrmContractTypesList.h"
#include "Source/tariffs/uContractTypes.h"
#include "Source/tariffs/uContractUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QTest>

#include <functional>

namespace {

const QString Retail = QStringLiteral("8e4b2c70-1a3d-4f6e-b5c9-0000000000a1");

class ContractTypesTest : public AvailabilityServerTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first: the insert below needs its running server.
        AvailabilityServerTest::SetUp();
        ui = TContractTypeUIManager::GetInstance();
        Sql(QStringLiteral(
                "INSERT INTO CONTRACT_TYPE (CONTRACT_TYPE_PKEY, CONTRACT_TYPE_NAME, TARIFF_TYPE, RIVAL_STATUS, "
                "VOR_STATUS, GENERATE_INVOICE, USE_RA_NO, ACTIVE, SYSTEM_TYPE) VALUES (?, 'Retail', 1, 1, 2, -1, -1, "
                "-1, 0)"),
            {Retail});
    }

    // Opens the list; AList runs on it, AEditor on each editor it opens.
    void Run(std::function<void(TfrmContractTypesList&)> AList,
             std::function<void(TfrmContractTypesEdit&)> AEditor = {})
    {
        // One handler serves both forms. Triggering an action in AList opens the editor while the
        // list's callback is still running, so the handler is entered again and tells the forms
        // apart by type.
        presenter.OnForm = [AList, AEditor](TForm& AForm) {
            if (auto* editor = dynamic_cast<TfrmContractTypesEdit*>(&AForm)) {
                // Calling an empty std::function throws, and AEditor is optional.
                if (AEditor)
                    AEditor(*editor);
            } else if (auto* list = dynamic_cast<TfrmContractTypesList*>(&AForm)) {
                AList(*list);
            }
            return mrNone;
        };
        ui->ShowContractTypes();
    }

    QString StoredName()
    {
        // value(0) yields an empty default when there is no row, so a lost record shows up as an
        // empty name instead of an index out of range.
        return Sql(QStringLiteral("SELECT CONTRACT_TYPE_NAME FROM CONTRACT_TYPE WHERE CONTRACT_TYPE_PKEY = ?"),
                   {Retail})
            .Rows.value(0)
            .value(0)
            .toString();
    }

    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope{presenter};
    TContractTypeUIManager* ui = nullptr;
};

TEST_F(ContractTypesTest, ANewContractTypeStartsManualWithTheSettingsDefaultsAndNoSwitches)
{
    QStringList shown;
    // Starts true, and the list of texts starts empty, so both checks fail if the editor never
    // opens.
    bool anyChecked = true;
    // Answers the question about saving that closing a changed editor brings up.
    presenter.OnMessage = [](const TMessageRequest&) { return mrYes; };
    Run(
        [](TfrmContractTypesList& AList) {
            EXPECT_EQ(AList.Caption(), QStringLiteral("Contract Types List"));
            AList.actNewContractType->trigger();
        },
        [&](TfrmContractTypesEdit& AEditor) {
            shown = {AEditor.lcbTariffType->currentText(), AEditor.lcbRivalInsurance->currentText(),
                     AEditor.lcbVOR->currentText()};
            anyChecked = AEditor.chkGenerateInvoice->isChecked() || AEditor.chkActive->isChecked()
                         || AEditor.chkUseRANo->isChecked();
            EXPECT_EQ(AEditor.lcbTariffType->count(), 2) << "Unknown is never offered";
            // The typed name is the change that makes the editor ask; everything else keeps its
            // starting value.
            QTest::keyClicks(AEditor.edtName, QStringLiteral("Courtesy car"));
            AEditor.CloseEditor();
        });
    EXPECT_EQ(shown, (QStringList{"Manual", "Use System Setting", "Use Client Setting"}));
    EXPECT_FALSE(anyChecked);
    const TResultSet stored = Sql(QStringLiteral(
        "SELECT TARIFF_TYPE, RIVAL_STATUS, VOR_STATUS, GENERATE_INVOICE, ACTIVE, USE_RA_NO, "
        "SYSTEM_TYPE, LENGTH(CONTRACT_TYPE_PKEY) FROM CONTRACT_TYPE WHERE CONTRACT_TYPE_NAME = 'Courtesy car'"));
    ASSERT_EQ(stored.Rows.size(), 1) << "Yes saved it";
    // The first three numbers are the stored codes of the texts checked above: 2 for "Manual", 3
    // for "Use System Setting", 3 for "Use Client Setting". The last is the length of a generated
    // key, 36 characters as in Retail's own.
    EXPECT_EQ(stored.Rows[0], (QVariantList{2, 3, 3, 0, 0, 0, 0, 36}));
}

TEST_F(ContractTypesTest, TheReadOnlyEditorOffersNoSaveButItsAgreements)
{
    // Each flag starts as the opposite of what is expected, so an editor that never opens fails
    // the test.
    bool panel = true, save = true, ras = false;
    Run([](TfrmContractTypesList& AList) { AList.actViewContractType->trigger(); },
        [&](TfrmContractTypesEdit& AEditor) {
            panel = AEditor.pnlFields->isEnabled();
            save = AEditor.actSave->isEnabled();
            ras = AEditor.actViewRAs->isEnabled();
            AEditor.CloseEditor();
        });
    EXPECT_FALSE(panel);
    EXPECT_FALSE(save);
    EXPECT_TRUE(ras);
}

TEST_F(ContractTypesTest, ClosingTheEditorAfterANameChangeAnsweredNoKeepsTheStoredName)
{
    // No has to come before Yes: Yes renames the stored row, after which the No pass could no
    // longer find "Retail".
    for (TModalResult answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer == mrNo ? "No" : "Yes");
        // Cleared for each pass, as the count below is for one pass only.
        presenter.Messages.clear();
        presenter.OnMessage = [answer](const TMessageRequest&) { return answer; };
        Run(
            [](TfrmContractTypesList& AList) {
                AList.actEditContractType->trigger();
                AList.actClose->trigger();
            },
            [](TfrmContractTypesEdit& AEditor) {
                AEditor.edtName->selectAll();
                QTest::keyClicks(AEditor.edtName, QStringLiteral("Retail renamed"));
                AEditor.actClose->trigger();
            });
        ASSERT_EQ(presenter.Messages.size(), 1) << "the list has nothing left to ask";
        EXPECT_EQ(presenter.Messages[0].Text, QStringLiteral("Do you wish to save the Changes?"));
        EXPECT_EQ(StoredName(), answer == mrNo ? QStringLiteral("Retail") : QStringLiteral("Retail renamed"));
    }
}

TEST_F(ContractTypesTest, EachStageListHoldsOnlyItsOwnAgreements)
{
    int row = 0;
    // Seven rows with stage 2 twice, all for the same agreement, so only the stage can decide
    // which list a row lands in.
    for (int stage : {0, 1, 2, 2, 3, 4, 5})
        Sql(QStringLiteral(
                "INSERT INTO CONTRACT_TYPE_RAS (CONTRACT_TYPE_RAS_PKEY, CONTRACT_TYPE_PKEY, RA_PKEY, RA_STATUS_TYPE) "
                "VALUES (?, ?, 'ra-1', ?)"),
            {QStringLiteral("ras-%1").arg(++row), Retail, stage});
    // Stages count from 1, so position 0 of the result belongs to stage 1.
    auto counts = [this] {
        QList<int> n;
        for (int stage = 1; stage <= TContractTypeUIManager::StageCount; ++stage)
            n << ui->RAList(stage)->RecordCount();
        return n;
    };
    std::unique_ptr<TContractTypeRAs> ras(TContractTypeManager::GetInstance()->NewContractTypeRAs());
    ras->LoadContractTypeRAs(Retail);
    ASSERT_EQ(ras->GetDataset()->RecordCount(), 7);
    ui->BuildRAStatusLists(ras.get());
    // Five of the seven rows are listed.
    EXPECT_EQ(counts(), (QList<int>{1, 2, 1, 1})) << "stages 0 and 5 are in no list";

    std::unique_ptr<TContractTypeRAs> none(TContractTypeManager::GetInstance()->NewContractTypeRAs());
    none->LoadContractTypeRAs(QStringLiteral("no-such-type"));
    // Building from an object without rows must empty the lists left by the previous build, not
    // add to them.
    ui->BuildRAStatusLists(none.get());
    EXPECT_EQ(counts(), (QList<int>{0, 0, 0, 0}));

    // The same agreement copied twice to one stage is kept twice.
    none->AddPreHireRA(Retail, QStringLiteral("ra-2"));
    // The repeated call is deliberate; the count below expects both rows, stored with status 2.
    none->AddPreHireRA(Retail, QStringLiteral("ra-2"));
    none->Save();
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT COUNT(*) FROM CONTRACT_TYPE_RAS WHERE RA_PKEY = 'ra-2' AND RA_STATUS_TYPE = 2"))
            .Rows[0][0]
            .toInt(),
        2);
}

TEST_F(ContractTypesTest, EditorsNeedAContractTypeAndManagersAreSingletons)
{
    // The three functions share one signature, so a loop over member pointers checks the same
    // refusal for each.
    for (auto open : {&TContractTypeUIManager::EditContractType, &TContractTypeUIManager::ViewContractType,
                      &TContractTypeUIManager::ShowContractTypeRAs}) {
        // Caught by hand instead of with EXPECT_THROW, so that the message text can be compared
        // too.
        try {
            (ui->*open)(nullptr);
            ADD_FAILURE() << "opened without a contract type";
        } catch (const EContractTypeUIManager& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Error : AContractType cannot be nil!"));
        }
    }
    // Makes sure the one instance exists, so that the next construction is the second. The UI
    // manager's was already fetched in SetUp.
    TContractTypeManager::GetInstance();
    try {
        TContractTypeManager second;
        ADD_FAILURE() << "a second manager was made";
    } catch (const EContractTypeManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TContractTypeManager"));
    }
    try {
        TContractTypeUIManager second;
        ADD_FAILURE() << "a second UI manager was made";
    } catch (const EContractTypeUIManager& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Singleton violation for TContractTypeUIManager"));
    }
}

} // namespace

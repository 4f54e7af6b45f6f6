/*
 * Checks that the settings form refuses a bad email address before it writes any configuration
 * value, and that picked clients are appended to a comma-separated list. Both tests drive the
 * form's own methods without showing it and read the result back from the configuration table
 * through Stored(). The client search is replaced by an object that SetUp registers and TearDown
 * releases.
 */
#include "ClientServerTest.h"
#include "RecordedDialogs.h"

#include "AccountingInterface/UfrmFODEDISetup.h"
#include "Source/clients/IClientUIManager.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "ui/Dialogs.h"
#include "vcl/Registration.h"

#include <QLineEdit>

namespace {

// The client search answers with one client each time.
class TPickedClient : public IClientUIManager
{
public:
    QString SelectClient(bool, const QString&, const QString&) override { return Chosen; }
    void EditClient(const QString&, bool) override {}
    bool EditAdditionalDrivers(TClientAdditionalDrivers*, const QString&) override { return false; }
    QString Chosen = QStringLiteral("#C1001");
};

class FODEDISetupTest : public ClientServerTest, public TRecordedDialogs
{
protected:
    bool UsesSettingGroups() const override { return true; }
    void SetUp() override
    {
        ClientServerTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so this one has to return by
        // itself.
        if (IsSkipped())
            return;
        // The lambda hands out the fixture's own object, so a test that changes m_picked.Chosen
        // changes the next search's answer.
        m_clients = TUIManagerRegistry::Register<IClientUIManager>([this] { return &m_picked; });
    }
    void TearDown() override
    {
        m_clients = TRegistration();
        ClientServerTest::TearDown();
    }
    QString Stored(const char* AKey)
    {
        const QList<QVariantList> rows = SelectRows(
            QStringLiteral("select configuration_value from configuration where configuration_name = ?"),
            {QString::fromLatin1(AKey)});
        // The marker keeps a missing row apart from a row that holds an empty value; the first
        // test relies on both.
        return rows.isEmpty() ? QStringLiteral("<none>") : rows[0].value(0).toString();
    }

    TPickedClient m_picked;
    // Declared after m_picked, so it is destroyed before the object it points at.
    TRegistration m_clients;
};

TEST_F(FODEDISetupTest, AnInvalidAddressWritesNothingAndAnEmptyOneIsStored)
{
    {
        TfrmFODEDISetup form;
        form.LoadSettings();
        form.edClientNos->setText(QStringLiteral("#C1002"));
        form.edEmail->setText(QStringLiteral("fleet@"));
        form.OK();
        EXPECT_EQ(form.ModalResult(), mrNone);
        EXPECT_EQ(Messages, (QStringList{"The email address is invalid - please correct before saving."}));
        EXPECT_EQ(Stored("FOD_EDI_CLIENT_NOS"), QStringLiteral("<none>"));
        EXPECT_EQ(Stored("FOD_EDI_DAMAGE_ITEMS"), QStringLiteral("<none>"));
        form.edEmail->clear();
        form.OK();
        EXPECT_EQ(form.ModalResult(), mrOk);
    }
    EXPECT_EQ(Stored("FOD_EDI_CLIENT_NOS"), QStringLiteral("#C1002"));
    EXPECT_EQ(Stored("FOD_EDI_EMAIL_ADDRESS"), QString());
    TfrmFODEDISetup again;
    again.LoadSettings();
    EXPECT_EQ(again.edClientNos->text(), QStringLiteral("#C1002"));
    EXPECT_TRUE(again.edDamageItems->isReadOnly());
}

TEST_F(FODEDISetupTest, AClientPickedTwiceIsListedTwice)
{
    TfrmFODEDISetup form;
    form.LoadSettings();
    form.edClientNos->setText(QStringLiteral("#C1002"));
    form.PickClient();
    form.PickClient();
    // An empty answer stands for a search without a choice: the third pick must leave the list at
    // three entries.
    m_picked.Chosen.clear();
    form.PickClient();
    EXPECT_EQ(form.edClientNos->text(), QStringLiteral("#C1002,#C1001,#C1001"));
    form.edEmail->setText(QStringLiteral("fleet@example.org"));
    form.OK();
    EXPECT_EQ(Stored("FOD_EDI_CLIENT_NOS"), QStringLiteral("#C1002,#C1001,#C1001"));
    EXPECT_EQ(Stored("FOD_EDI_EMAIL_ADDRESS"), QStringLiteral("fleet@example.org"));
}

} // namespace

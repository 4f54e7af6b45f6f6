#include "InProcessAppClient.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "Common/qmClasses.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelEnvironment.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/UfrmBookingResolveError.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/Currency.h"
#include "vcl/DateTimeFormat.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

inline void PrintTo(const QString& AText, std::ostream* AOut) { *AOut << AText.toStdString(); }

namespace {

// A logged-on in-process server on SQLite with one booking "B1" of client "#C1" on
// "DM24 ABC", its totals matching its one charge line.
class CSBookingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FreeSingletonManager();
        RegisterQuorvelClientErrorControllerUnit();
        QDir(m_dir.path()).mkdir(QStringLiteral("company"));
        TCommandLine::SetArguments({QStringLiteral("quorvel"), QStringLiteral("ishosted:1"),
                                    QStringLiteral("CompanyDataDirectory:") + m_dir.filePath(QStringLiteral("company"))});
        m_app = std::make_unique<TInProcessAppClient>(QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("server.db")));
        TQuorvelConfigManager::RegisterConfigManagerClass(TQuorvelConfigManager::ClassOf<TQuorvelAppClientConfigManager>());
        m_presenterScope = std::make_unique<TDialogPresenterScope>(m_presenter);
        m_presenter.OnMessage = [](const TMessageRequest&) { return mrOk; };
        Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\", \"Contact Name\", \"Account No\") "
                            "values ('#C1', 'Ada Hirer', 'P', 'Ada', 'ACC1')"));
        Exec(QStringLiteral("insert into \"Account\" (\"Client No\", \"Account No\", BOOKED_TOTAL) values ('#C1', 'ACC1', 0)"));
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"Contact Name\", \"Cust is an Account\", "
                            "\"Required CO Date\", \"Required CO Time\", \"Required CI Date\", \"Required CI Time\", \"Sub Total\", "
                            "\"Vat Amount\", \"Gross Total\", \"Net Total\", TARIFF_SYSTEM, \"InvoiceSite\") "
                            "values ('B1', 'BOOKING', '#C1', 'Booker', -1, 46000, '09:00', 46002, '09:00', 100, 20, 120, 100, 0, 'HQ')"));
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", \"RegistrationNo\", \"PUDate\", "
                            "\"PUTime\", \"ReturnDate\", \"ReturnTime\", \"PUSite\", \"Lock Allocated Reg No\") "
                            "values ('V1', 'B1', 1, 'BOOKING', 'DM24 ABC', 46000, '09:00', 46002, '09:00', 'HQ', 0)"));
        Exec(QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) "
                            "values ('L1', 'B1', 1, 'RENT', 100, 20)"));
    }

    void TearDown() override
    {
        m_presenterScope.reset();
        FreeQuorvelConfigManager();
        TQuorvelConfigManager::UnregisterConfigManagerClass();
        TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance();
        TCommandLine::Reset();
        m_app.reset();
        FreeSingletonManager();
    }

    std::unique_ptr<TCSBOOKING> Loaded(const QString& ANo = QStringLiteral("B1"))
    {
        auto dm = std::make_unique<TCSBOOKING>(nullptr, &m_app->Client());
        dm->getBkRecs(ANo);
        return dm;
    }

    void Exec(const QString& ASql)
    {
        TMWClientQuery q;
        q.SetClient(&m_app->Client());
        q.SetSQL(ASql);
        q.ExecSQL();
    }

    QString Value(const QString& ASql)
    {
        TMWClientQuery q;
        q.SetClient(&m_app->Client());
        q.SetSQL(ASql);
        q.Open();
        return q.IsEmpty() ? QStringLiteral("<none>") : q.Fields()[0]->AsString();
    }

    static void Set(TDataSet* ADataSet, const QString& AField, const QVariant& AValue)
    {
        TdmBaseDataClass::EditDataset(ADataSet);
        TField* field = ADataSet->FieldByName(AField);
        if (field->DataType() == ftDateTime)
            field->SetAsDateTime(TDateTime(AValue.toDouble()));
        else
            field->SetAsVariant(AValue);
        ADataSet->Post();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TInProcessAppClient> m_app;
    TScriptedDialogPresenter m_presenter;
    std::unique_ptr<TDialogPresenterScope> m_presenterScope;
};

} // namespace

TEST_F(CSBookingTest, LoadFillsTheBookingDatasetsAndTakesTheContactFromTheClient)
{
    Exec(QStringLiteral("update \"Booking\" set \"Contact Name\" = null where \"Booking No\" = 'B1'"));
    auto dm = Loaded();
    EXPECT_EQ(dm->qryBooking()->RecordCount(), 1);
    EXPECT_EQ(dm->qryBookVehicle()->RecordCount(), 1);
    EXPECT_EQ(dm->qryBKClient()->RecordCount(), 1);
    EXPECT_EQ(dm->qInvoiceClientName()->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Ada Hirer"));
    // No insurance or payments: those datasets are there and empty.
    EXPECT_TRUE(dm->qryDispBKIns()->IsEmpty());
    EXPECT_FALSE(dm->HasInsuranceRecord);
    EXPECT_TRUE(dm->qryBKPayments()->IsEmpty());
    EXPECT_EQ(dm->GetClientName(), QStringLiteral("Ada Hirer"));
    EXPECT_EQ(dm->LoadedChargeFrom().Value(), 46000.375);
    EXPECT_EQ(dm->LoadedChargeTo().Value(), 46002.375);
    EXPECT_EQ(dm->DataSyncVersionNo(), -1);
    // The empty contact came from the client and is a change to save.
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("Contact Name"))->AsString(), QStringLiteral("Ada"));
    EXPECT_TRUE(dm->GetHasChanges());

    try {
        Loaded(QStringLiteral("NOPE"));
        FAIL() << "an unknown booking loaded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Failed to load booking"));
    }
}

TEST_F(CSBookingTest, EachRefusedSaveSendsNothing)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TCSBOOKING&)> Change;
        QString Message;
    };
    const QString totals = QStringLiteral("WARNING! Booking charge item NET or VAT totals do not match overall Booking NET or VAT totals. "
                                          "View the charge details screen to recalculate and correct this error before proceeding.");
    const QList<TCase> cases{
        {"locked vehicle without memo",
         [](TCSBOOKING& b) { Set(b.qryBookVehicle(), QStringLiteral("Lock Allocated Reg No"), -1); },
         QStringLiteral("This vehicle is locked, please give reason in Memo.")},
        {"gross one hundredth over", [](TCSBOOKING& b) { Set(b.qryBooking(), QStringLiteral("Gross Total"), 120.01); }, totals},
        {"gross one hundredth over in tariff system 2",
         [](TCSBOOKING& b) {
             Set(b.qryBooking(), QStringLiteral("TARIFF_SYSTEM"), 2);
             Set(b.qryBooking(), QStringLiteral("Gross Total"), 120.01);
         },
         totals},
        {"lines not summing to the sub total",
         [](TCSBOOKING& b) {
             Set(b.qryBooking(), QStringLiteral("Sub Total"), 90);
             Set(b.qryBooking(), QStringLiteral("Gross Total"), 110);
         },
         totals},
        {"mandatory order ref",
         [](TCSBOOKING& b) { Set(b.qryBKClient(), QStringLiteral("ORDER_REF_MANDATORY"), -1); },
         QStringLiteral("Order Ref is Mandatory")},
        {"no client", [](TCSBOOKING& b) { Set(b.qryBooking(), QStringLiteral("Client No"), QString()); },
         QStringLiteral("A Client is Required to Save this Booking.")},
        {"charge-from after charge-to",
         [](TCSBOOKING& b) {
             Set(b.qryBooking(), QStringLiteral("Required CO Date"), 46002.0);
             Set(b.qryBooking(), QStringLiteral("Required CO Time"), QStringLiteral("09:01"));
         },
         QStringLiteral("Invalid Booking Dates : ChargeTo DateTime must be after ChargeFrom DateTime")},
        {"pick-up after return", [](TCSBOOKING& b) { Set(b.qryBookVehicle(), QStringLiteral("PUDate"), 46003.0); },
         QStringLiteral("Invalid Booking Dates : Return DateTime must be after Pickup DateTime")},
    };
    for (const TCase& c : cases) {
        auto dm = Loaded();
        Set(dm->qryBooking(), QStringLiteral("Second Id"), QStringLiteral("CHANGED"));
        c.Change(*dm);
        try {
            dm->SaveBooking();
            ADD_FAILURE() << c.Name << ": saved";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message) << c.Name;
        }
        EXPECT_EQ(Value(QStringLiteral("select coalesce(\"Second Id\", '') || '/' || rec_versionno from \"Booking\"")), QStringLiteral("/0"))
            << c.Name;
    }

    // Equal charge moments pass; the save raises the version on both sides.
    auto dm = Loaded();
    Set(dm->qryBooking(), QStringLiteral("Required CI Date"), 46000.0);
    Set(dm->qryBookVehicle(), QStringLiteral("ReturnDate"), 46000.0);
    EXPECT_TRUE(dm->SaveBooking());
    EXPECT_EQ(Value(QStringLiteral("select rec_versionno from \"Booking\"")), QStringLiteral("1"));
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("rec_versionno"))->AsInteger(), 1);
    EXPECT_FALSE(dm->GetHasChanges());
    EXPECT_EQ(dm->DataSyncVersionNo(), 1);
    EXPECT_TRUE(dm->GetIsDataSyncCurrent());
    // A second save right after does not collide.
    Set(dm->qryBooking(), QStringLiteral("Order Ref"), QStringLiteral("AGAIN"));
    EXPECT_TRUE(dm->SaveBooking());
    EXPECT_EQ(Value(QStringLiteral("select \"Order Ref\" || '/' || rec_versionno from \"Booking\"")), QStringLiteral("AGAIN/2"));
}

TEST_F(CSBookingTest, TheSecondOfTwoModulesOnOneBookingIsAskedToReload)
{
    for (bool reload : {true, false}) {
        Exec(QStringLiteral("update \"Booking\" set rec_versionno = 0, \"Order Ref\" = null"));
        auto first = Loaded();
        auto second = Loaded();
        int listened = 0;
        second->RegisterListener([&](int AValue) { listened += AValue == 0 ? 1 : 100; });
        m_presenter.Forms.clear();
        m_presenter.OnForm = [&](TForm& AForm) {
            if (reload)
                AForm.findChild<QPushButton*>(QStringLiteral("btnReload"))->click();
            return AForm.ModalResult();
        };
        Set(first->qryBooking(), QStringLiteral("Order Ref"), QStringLiteral("FIRST"));
        ASSERT_TRUE(first->SaveBooking());
        Set(second->qryBooking(), QStringLiteral("Order Ref"), QStringLiteral("SECOND"));
        if (reload) {
            EXPECT_FALSE(second->SaveBooking());
            EXPECT_EQ(listened, 1);
            // The reloaded booking shows the other user's change.
            EXPECT_EQ(second->qryBooking()->FieldByName(QStringLiteral("Order Ref"))->AsString(), QStringLiteral("FIRST"));
        } else {
            try {
                second->SaveBooking();
                ADD_FAILURE() << "the stale save passed";
            } catch (const EQVException& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Failed To Resolve Transaction"));
            }
            EXPECT_EQ(listened, 0);
            EXPECT_TRUE(second->GetHasChanges());
        }
        EXPECT_EQ(m_presenter.Forms, QStringList{QStringLiteral("frmBookingResolveError")}) << reload;
        EXPECT_EQ(Value(QStringLiteral("select \"Order Ref\" from \"Booking\"")), QStringLiteral("FIRST"));
    }
}

TEST_F(CSBookingTest, VehicleChangesTouchTheOldVehicleAndOnlyARemovalUpdatesItsTimes)
{
    for (const char* next : {"DM24 XYZ", ""}) {
        Exec(QStringLiteral("update \"Vehicle\" set UPDATEDAT = 1, ALLOC_CHART_UPDATEDAT = 1"));
        Exec(QStringLiteral("update \"BookVehicle\" set \"RegistrationNo\" = 'DM24 ABC'"));
        auto dm = Loaded();
        Set(dm->qryBookVehicle(), QStringLiteral("RegistrationNo"), QString::fromLatin1(next));
        ASSERT_TRUE(dm->SaveBooking());
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Vehicle\" where \"Registration No\" = 'DM24 ABC' and UPDATEDAT > 2")),
                  QStringLiteral("1"))
            << next;
        EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Vehicle\" where \"Registration No\" = 'DM24 ABC' and ALLOC_CHART_UPDATEDAT > 2")),
                  QString::fromLatin1(*next ? "0" : "1"))
            << next;
    }
}

TEST_F(CSBookingTest, ASaveWithoutChangesSendsNothingButRefreshesTheVersionAndTheAccount)
{
    Exec(QStringLiteral("update \"Booking\" set \"Contact Name\" = 'Booker', FINALINVOICED = 0"));
    auto dm = Loaded();
    Exec(QStringLiteral("insert into entity_version (entity_id, version_number) values ('B1', 7)"));
    EXPECT_TRUE(dm->SaveBooking());
    EXPECT_EQ(Value(QStringLiteral("select rec_versionno from \"Booking\"")), QStringLiteral("0"));
    EXPECT_EQ(dm->DataSyncVersionNo(), 7);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Account\" where BOOKED_TOTAL = 100")), QStringLiteral("1"));

    // -2 is sent as 0, and a status edited here never reaches the server.
    dm->SetFinalInvoiced(1);
    EXPECT_EQ(dm->qryBooking()->FieldByName(QStringLiteral("FINALINVOICED"))->AsInteger(), 0);
    dm->SetFinalInvoiced(-2);
    dm->qryBooking()->Post();
    TQuorvelDataLayer::SetReadOnlyFieldValue(dm->qryBooking(), QStringLiteral("Status"), QStringLiteral("CANCELLED"), true);
    EXPECT_TRUE(dm->SaveBooking());
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" || '/' || FINALINVOICED || '/' || rec_versionno from \"Booking\"")),
              QStringLiteral("BOOKING/0/1"));
}

TEST_F(CSBookingTest, OnlyTheFirstModuleHoldsTheEventsAndABookingNumberMatchesExactly)
{
    auto first = Loaded();
    auto second = Loaded();
    EXPECT_TRUE(first->EventHandler997() && first->EventHandler998() && first->EventHandler999());
    EXPECT_FALSE(second->EventHandler997() || second->EventHandler998() || second->EventHandler999());
    int reloads = 0;
    first->RegisterListener([&](int) { ++reloads; });
    first->HandleEvent997(QStringLiteral("{\"bookingNo\":\"b1\"}"));
    first->HandleEvent997(QString());
    EXPECT_EQ(reloads, 0);
    first->HandleEvent997(QStringLiteral("{\"bookingNo\":\"B1\"}"));
    EXPECT_EQ(reloads, 1);
    first.reset();
    EXPECT_FALSE(TEventEngine::GetInstance()->HasHandler(997));
    second.reset();
    auto third = Loaded();
    EXPECT_TRUE(third->EventHandler997());
}

TEST_F(CSBookingTest, VehicleRowsRunFromTheVehicleNowOnTheBookingAndBadTimesHaveDefaults)
{
    Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\", \"PUDate\", \"PUTime\") "
                        "values ('V2', 'B1', 2, 'DM24 XYZ', 46001, 'xx:yy')"));
    Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"RegistrationNo\") values ('V0', 'B1', -1, '')"));
    Exec(QStringLiteral("update \"Booking\" set \"Required CO Time\" = '25:99'"));
    // The load itself reads the stored charge-from time and refuses a text that is no time.
    EXPECT_THROW(Loaded(), Exception);
    Exec(QStringLiteral("update \"Booking\" set \"Required CO Time\" = '09:00'"));
    auto dm = Loaded();
    QStringList order;
    for (dm->qryBookVehicle()->First(); !dm->qryBookVehicle()->Eof(); dm->qryBookVehicle()->Next())
        order.append(dm->qryBookVehicle()->FieldByName(QStringLiteral("SeqNo"))->AsString());
    EXPECT_EQ(order, (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("-1")}));
    EXPECT_EQ(dm->GetRegistrationNo(), QStringLiteral("DM24 XYZ"));
    EXPECT_EQ(dm->GetPickupDateTime().Value(), 46001.375);
    EXPECT_TRUE(dm->GetHasPlannedChangeover());
    dm->GotoLastBookVehicle();
    EXPECT_TRUE(dm->GetIsPlannedChangeoverRow());
    Set(dm->qryBooking(), QStringLiteral("Required CO Time"), QStringLiteral("bad"));
    EXPECT_EQ(dm->GetChargeFromDateTime().Value(), 46000.0);
}

#include "BookingPaymentsStub.h"
#include "BookingModuleFixture.h"

#include "Source/booking/IBookingPayments.h"
#include "Source/booking/uBooking.h"
#include "Source/risk/uRiskCheck.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

namespace {

using BookingVehicleAssignmentTest = BookingModuleTest;

TEST_F(BookingVehicleAssignmentTest, OnlyAKnownVehicleIsPutOnTheBooking)
{
    struct TCase
    {
        const char* Registration;
        const char* Current;
        QString Refusal;
        const char* Stored;   // registration and current registration of the row afterwards
    };
    const TCase cases[] = {
        {"NO SUCH", "", QStringLiteral("Registration No is not a valid vehicle"), "DM24 ABC/"},
        {" DM24 ABC ", "DM24 ABC", QString(), "DM24 ABC/DM24 ABC"},
    };
    RegisterBookingManagerUnit();
    auto unregister = qScopeGuard([] {
        TUIManagerRegistry::Unregister<IBookingManager>();
        TUIManagerRegistry::Unregister<IBookingsOfTariff>();
    });
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ENQUIRY', Fuel_Rate_Per_Litre = 1.5"));
        auto dm = Loaded();
        QString refusal;
        try {
            dm->AssignVehicle({QString::fromLatin1(c.Registration), QString::fromLatin1(c.Current)});
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        EXPECT_EQ(refusal, c.Refusal) << c.Registration;
        TDataSet* row = dm->qryBookVehicle();
        EXPECT_EQ(row->FieldByName(QStringLiteral("RegistrationNo"))->AsString() + u'/' + row->FieldByName(QStringLiteral("CURRENT_REG_NO"))->AsString(),
                  QString::fromLatin1(c.Stored))
            << c.Registration;
    }
}

class TRunCounter : public TRiskCheck
{
public:
    explicit TRunCounter(QStringList* ALog) : TRiskCheck(QStringLiteral("B1")), m_log(ALog) {}
    std::function<QString()> ReadSaved;
    bool Check() override { return *m_log << ReadSaved(), false; }
    void Report(const QString&, const QString&) override {}

protected:
    void RunCheck(QString&) override {}
    void RunCheckAsync(const std::function<void(const QString&)>&, const TErrorHandler&) override {}

private:
    QStringList* m_log;
};

TEST_F(BookingVehicleAssignmentTest, AConfirmedBookingsNewClientIsCheckedWithTheRiskSystemOnceSaved)
{
    TBookingPaymentsStub payments;
    TUIManagerRegistry::Register<IBookingPayments>([&] { return &payments; });
    auto unregister = qScopeGuard([] { TUIManagerRegistry::Unregister<IBookingPayments>(); });
    Exec(QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#C2', 'Bo Renter', 'P')"));
    struct TCase
    {
        const char* Status;
        QStringList Checks;   // the client the database held at each risk check
    };
    const TCase cases[] = {{"BOOKING", {QStringLiteral("#C2")}}, {"ENQUIRY", {}}};
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1', \"Client No\" = '#C1'").arg(QString::fromLatin1(c.Status)));
        auto dm = Loaded();
        QStringList checks;
        dm->RiskSystemAvailable = true;
        dm->NetworkDriverRiskEnabled = true;
        dm->MakeRiskCheck = [&](const QString&) {
            auto check = std::make_shared<TRunCounter>(&checks);
            check->ReadSaved = [this] { return Value(QStringLiteral("select \"Client No\" from \"Booking\" where \"Booking No\" = 'B1'")); };
            return check;
        };
        dm->AssignClient(QStringLiteral("#C2"));
        EXPECT_EQ(checks, c.Checks) << c.Status;
    }
}

} // namespace

#include "ServerFixture.h"

#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"

namespace {

QString checkItem(TTestClient& c, const QVariantList& args)
{
    try {
        c.Client.Request(QStringLiteral("srvSecurity"), QString(), QStringLiteral("CHECKSECITEM"), args);
    } catch (const EMWServerError& e) {
        return e.Message();
    }
    return QString();
}

}  // namespace

TEST_P(ServerTest, AnUnknownSecurityItemIsRegisteredOnceWithoutDemands)
{
    auto c = NewClient();
    EXPECT_EQ(checkItem(*c, {QStringLiteral("frmBooking.Extend"), QStringLiteral("Booking"), QStringLiteral("Extend")}),
              QString());
    EXPECT_EQ(checkItem(*c, {QStringLiteral("frmBooking.Extend"), QStringLiteral("Other"), QStringLiteral("Other")}),
              QString());
    EXPECT_EQ(checkItem(*c, {QStringLiteral("frmBooking.LockVehicle"), QStringLiteral("x"), QStringLiteral("y")}),
              QString());
    EXPECT_FALSE(checkItem(*c, {QStringLiteral("  ")}).isEmpty());

    auto q = std::make_unique<TMWClientQuery>();
    q->SetClient(&c->Client);
    q->SetSQL(QStringLiteral("select * from SECCONITEMS where ITEMNAME like 'frmBooking.%' order by PKEY"));
    q->Open();
    ASSERT_EQ(q->RecordCount(), 2);
    // The seeded item keeps its demands; the new one takes the next key and none.
    EXPECT_EQ(q->FieldByName(QStringLiteral("FORMCAPTION"))->AsString(), QStringLiteral("Booking"));
    EXPECT_NE(q->FieldByName(QStringLiteral("AUDIT"))->AsInteger(), 0);
    const int seededKey = q->FieldByName(QStringLiteral("PKEY"))->AsInteger();
    q->Next();
    EXPECT_EQ(q->FieldByName(QStringLiteral("ITEMNAME"))->AsString(), QStringLiteral("frmBooking.Extend"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("COMPCAPTION"))->AsString(), QStringLiteral("Extend"));
    EXPECT_GT(q->FieldByName(QStringLiteral("PKEY"))->AsInteger(), seededKey);
    EXPECT_EQ(q->FieldByName(QStringLiteral("PWORD"))->AsInteger(), 0);
    EXPECT_EQ(q->FieldByName(QStringLiteral("notes"))->AsInteger(), 0);

    // Without a user nothing is registered.
    auto anonymous = NewClient(true, false);
    EXPECT_FALSE(checkItem(*anonymous, {QStringLiteral("frmX.Y"), QString(), QString()}).isEmpty());
}

TEST_P(ServerTest, TheLookupOfSecurityItemsKeepsThePasswordFlag)
{
    auto c = NewClient();
    const QVariantList reply = c->Client.Request(QStringLiteral("INITIALIZE"), QString(), QStringLiteral("REFRESH_DATA"),
                                                 {QStringLiteral("SECCONITEMS"), QStringLiteral("SECURITY_SECUSER")})
                                   .toList();
    TkbmMemTable items;
    items.LoadFromByteArray(reply.value(0).toByteArray());
    ASSERT_TRUE(items.Locate(QStringLiteral("ITEMNAME"), QStringLiteral("frmFrontScreen.SecuritySetup")));
    EXPECT_NE(items.FieldByName(QStringLiteral("PWORD"))->AsInteger(), 0);
    TkbmMemTable users;
    users.LoadFromByteArray(reply.value(1).toByteArray());
    EXPECT_EQ(users.FindField(QStringLiteral("PWD")), nullptr);
}

/*
 * Checks what creating an event passes to the service layer. A proxy class registered for the test
 * stores the call in a file-wide record and answers with a fixed list, so both the arguments and
 * the returned value can be compared.
 */
#include "Eventing/quorvel.eventing.servicehelper.h"
#include "vcl/DateTime.h"

#include <gtest/gtest.h>

namespace {

struct TCall
{
    QString Service, Version, Function;
    QVariantList Args;
};
// The test registers a proxy class and never holds an instance, so the recorded call lives outside
// the proxy.
TCall lastCall;

// Answers every call with "reply" and keeps what it was asked.
class TCapturingProxy : public TServiceHelperProxy
{
public:
    explicit TCapturingProxy(TqmServiceHelper* AHelper) : TServiceHelperProxy(AHelper) {}

protected:
    QVariant DoCall(const QString& AService, const QString& AVersion, const QString& AFunction,
                    const QVariantList& AArgs) override
    {
        lastCall = TCall{AService, AVersion, AFunction, AArgs};
        return QVariant(QVariantList{QStringLiteral("reply"), 1});
    }
};

} // namespace

TEST(EventingServiceHelper, CreateEventSendsSixArgumentsAndReturnsTheReply)
{
    RegisterServiceHelperProxyClass(ServiceHelperProxyClassOf<TCapturingProxy>());
    const TDateTime due = EncodeDateTime(2031, 1, 2, 3, 4, 0, 0);
    const QVariant reply =
        TQuorvelEventing_ServiceHelper::GetInstance()->CreateEvent(21000, 2, true, QStringLiteral("TX"), due);
    // Cleanup comes before the first check: a failing ASSERT leaves the test at once and would
    // otherwise keep the capturing proxy registered for later tests.
    TQuorvelEventing_ServiceHelper::FreeInstance();
    RegisterServiceHelperProxyClass(TServiceHelperProxyClass());
    EXPECT_EQ(reply, QVariant(QVariantList{QStringLiteral("reply"), 1}));
    EXPECT_EQ(lastCall.Service, QStringLiteral("QUORVEL_EVENTING_SERVICE_NAME"));
    EXPECT_EQ(lastCall.Version, QString());
    EXPECT_EQ(lastCall.Function, QStringLiteral("CREATE_EVENT_FUNCTION_NAME"));
    // Fatal, because the indexing below needs all six elements.
    ASSERT_EQ(lastCall.Args.size(), 6);
    EXPECT_EQ(lastCall.Args[0].toInt(), 21000);
    EXPECT_EQ(lastCall.Args[1].toInt(), 2);
    // The stored type is checked as well, since toBool would also accept an integer 1.
    EXPECT_EQ(lastCall.Args[2].metaType().id(), QMetaType::Bool);
    EXPECT_TRUE(lastCall.Args[2].toBool());
    EXPECT_EQ(lastCall.Args[3].toString(), QStringLiteral("TX"));
    EXPECT_TRUE(SameDateTime(lastCall.Args[4].value<TDateTime>(), due));
    // CreateEvent was given five values; the sixth argument travels as an invalid variant.
    EXPECT_FALSE(lastCall.Args[5].isValid());
}

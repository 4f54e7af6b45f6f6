#include "ClientCommon/CommunicationService.h"
#include "ClientCommon/UserWebService.h"

#include <QPointer>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

namespace {

QString Xml(const TRemotable& AObject, const QString& AElement)
{
    QString text;
    QXmlStreamWriter w(&text);
    AObject.WriteXml(w, AElement);
    return text;
}

class WebServiceTypesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterCommunicationServiceUnit();
        RegisterUserWebServiceUnit();
    }
    void TearDown() override
    {
        UnregisterUserWebServiceUnit();
        UnregisterCommunicationServiceUnit();
    }
};

} // namespace

TEST_F(WebServiceTypesTest, OptionalFieldsAreWrittenOnlyOnceGivenAndBaseFieldsComeFirst)
{
    QvNetworkUser::loginTokenRQ rq;
    EXPECT_EQ(Xml(rq, QStringLiteral("arg0")),
              QStringLiteral("<arg0><hireCompanyId></hireCompanyId><username></username><password></password></arg0>"));
    rq.setHireCompanyId(QStringLiteral("HC1"));
    rq.setAction(QStringLiteral("LOGIN"));
    rq.setCompanyId(QString());
    EXPECT_TRUE(rq.IsSpecified("companyId")) << "an empty value given is still given";
    EXPECT_EQ(Xml(rq, QStringLiteral("arg0")),
              QStringLiteral("<arg0><hireCompanyId>HC1</hireCompanyId><companyId></companyId><username></username>"
                             "<password></password><action>LOGIN</action></arg0>"));

    QvNetworkUser::authenticatedToken token;
    EXPECT_EQ(Xml(token, QStringLiteral("t")), QStringLiteral("<t/>"));
    token.setValid(false);
    EXPECT_EQ(Xml(token, QStringLiteral("t")), QStringLiteral("<t><valid>false</valid></t>"));
}

TEST_F(WebServiceTypesTest, NestedObjectsArraysAndTheNameField)
{
    using namespace QvCommunication;
    auto* request = new sendCommunicationRequestDTO;
    auto* communication = new communicationDTO;
    auto* location = new locationDTO;
    location->setName_(QStringLiteral("Leeds"));
    communication->setLocation(location);
    communication->setBccRecipients({QStringLiteral("a@x.example"), QStringLiteral("b@x.example")});
    auto* to = new toRecipientDTO;
    to->setAddress(QStringLiteral("ann@client.example"));
    communication->setToRecipients({to});
    request->setCommunication(communication);
    request->setTemplateID(QStringLiteral("T7"));
    EXPECT_EQ(Xml(*request, QStringLiteral("arg0")),
              QStringLiteral("<arg0><communication><bccRecipients><string>a@x.example</string><string>b@x.example</string>"
                             "</bccRecipients><communicationPerToRecipient>false</communicationPerToRecipient>"
                             "<location><name>Leeds</name></location><toRecipients><toRecipientDTO>"
                             "<address>ann@client.example</address></toRecipientDTO></toRecipients></communication>"
                             "<templateID>T7</templateID></arg0>"));

    // Objects belong to their container: a replaced one and, at the end, all of them are freed.
    QPointer<locationDTO> first = location;
    QPointer<toRecipientDTO> recipient = to;
    communication->setLocation(new locationDTO);
    EXPECT_TRUE(first.isNull());
    delete request;
    EXPECT_TRUE(recipient.isNull());
}

TEST_F(WebServiceTypesTest, RegistrationKeepsEachServicesOwnTypesApart)
{
    TInvokableRegistry& r = InvRegistry();
    const TInvokableInterface* comm = r.FindInterface(QStringLiteral("CommunicationService"));
    const TInvokableInterface* user = r.FindInterface(QStringLiteral("UserWebService"));
    ASSERT_TRUE(comm && user);
    EXPECT_EQ(comm->Style, TSOAPStyle::Document);
    EXPECT_EQ(user->Style, TSOAPStyle::RPC);
    EXPECT_EQ(user->Operations.first(), QStringLiteral("getLoginToken"));

    const TRemotableClass* commUser = r.FindClass(QStringLiteral("CommunicationService.userDTO"));
    const TRemotableClass* netUser = r.FindClass(QStringLiteral("UserWebService.userDTO"));
    ASSERT_TRUE(commUser && netUser);
    EXPECT_NE(commUser->Namespace, netUser->Namespace);
    EXPECT_EQ(r.FindClass(QStringLiteral("UserWebService.Array_Of_string"))->Namespace, XMLSchemaNamespace);
    EXPECT_EQ(r.FindClass(QStringLiteral("UserWebService.EQuorvelException2"))->ExternalName,
              QStringLiteral("EQuorvelException"));
    EXPECT_TRUE(r.FindClass(QStringLiteral("CommunicationService.Array_Of_recipientCommunicationStatusDTO"))->InlineArray);
    EXPECT_EQ(r.FindClass(QStringLiteral("CommunicationService.return"))->XMLTypeName, QStringLiteral("return"));
    EXPECT_THROW(RegisterUserWebServiceUnit(), Exception);
}

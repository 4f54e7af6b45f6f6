#include "ClientCommon/CommunicationService.h"
#include "ClientCommon/UserWebService.h"

#include <QMetaProperty>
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
    EXPECT_EQ(
        Xml(*request, QStringLiteral("arg0")),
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

// Every data class keeps the fields it had, in the order they are written.
TEST_F(WebServiceTypesTest, EachDataClassKeepsItsFieldsInTheirWireOrder)
{
    using namespace QvCommunication;
    namespace U = QvNetworkUser;
    const struct
    {
        const QMetaObject* Meta;
        const char* Fields;
    } cases[] = {
        {&entry::staticMetaObject, "key value"},
        {&templateValueDTO::staticMetaObject, "key value"},
        {&toRecipientDTO::staticMetaObject, "address reference"},
        {&locationDTO::staticMetaObject, "id name_"},
        {&hireCompanyDTO::staticMetaObject, "id name_ phoneNumber"},
        {&QvCommunication::userDTO::staticMetaObject, "firstName hireCompany id lastName"},
        {&communicationDTO::staticMetaObject,
         "bccRecipients ccRecipients communicationMethod communicationPerToRecipient content fromAddress location "
         "sentBy subject toRecipients"},
        {&sendCommunicationRequestDTO::staticMetaObject, "communication templateID templateValues"},
        {&sendCommunicationResponseDTO::staticMetaObject, "communicationReference recipientReferences"},
        {&communicationStatusDTO::staticMetaObject, "id name_"},
        {&recipientCommunicationStatusDTO::staticMetaObject, "recipientReference status"},
        {&return_::staticMetaObject, "recipientReference status"},
        {&U::quorvelRQ::staticMetaObject, "hireCompanyId"},
        {&U::loginTokenRQ::staticMetaObject, "hireCompanyId companyId username password action"},
        {&U::alterPasswordRQ::staticMetaObject, "hireCompanyId companyId username oldPassword newPassword"},
        {&U::addressDTO::staticMetaObject, "county line1 line2 postcode town"},
        {&U::userDTO::staticMetaObject,
         "addressDTO dateOfBirth firstName lastName password status userEmail userId userName"},
        {&U::registerUserRQ::staticMetaObject, "hireCompanyId companyId userDTO roleIds sourceOfPartyName"},
        {&U::authenticatedToken::staticMetaObject, "tokenId userId valid"},
    };
    for (const auto& c : cases) {
        QStringList fields;
        for (int i = QObject::staticMetaObject.propertyCount(); i < c.Meta->propertyCount(); ++i) {
            const QMetaProperty p = c.Meta->property(i);
            EXPECT_TRUE(p.isReadable() && p.isWritable()) << c.Meta->className() << "." << p.name();
            fields << QLatin1String(p.name());
        }
        EXPECT_EQ(fields.join(u' '), QLatin1String(c.Fields)) << c.Meta->className();
    }
}

// A value set through its setter reads back through its getter and through the property, and
// the whole object is written in the form the network reads.
TEST_F(WebServiceTypesTest, AUserRoundTripsAndIsWrittenInItsWireForm)
{
    namespace U = QvNetworkUser;
    U::registerUserRQ rq;
    rq.setHireCompanyId(QStringLiteral("HC1"));
    rq.setCompanyId(QStringLiteral("C9"));
    auto* user = new U::userDTO;
    auto* address = new U::addressDTO;
    address->setLine1(QStringLiteral("1 High Street"));
    address->setTown(QStringLiteral("Northam"));
    user->setAddressDTO(address);
    user->setDateOfBirth(QDateTime(QDate(1980, 5, 1), QTime(0, 0), Qt::UTC));
    user->setFirstName(QStringLiteral("Ada"));
    user->setUserName(QStringLiteral("ada"));
    rq.setUserDTO(user);
    rq.setRoleIds({QStringLiteral("R1"), QStringLiteral("R2")});

    EXPECT_EQ(rq.userDTO(), user);
    EXPECT_EQ(user->parent(), &rq) << "the container owns what it is given";
    EXPECT_EQ(user->addressDTO()->town(), QStringLiteral("Northam"));
    EXPECT_EQ(rq.property("roleIds").toStringList(), (QStringList{QStringLiteral("R1"), QStringLiteral("R2")}));
    EXPECT_EQ(user->property("firstName").toString(), QStringLiteral("Ada"));
    EXPECT_TRUE(user->setProperty("lastName", QStringLiteral("Lovelace")));
    EXPECT_EQ(user->lastName(), QStringLiteral("Lovelace"));
    EXPECT_TRUE(user->IsSpecified("lastName")) << "a value written through the property is given too";
    EXPECT_FALSE(user->IsSpecified("password"));

    const QString written = Xml(rq, QStringLiteral("arg0"));
    EXPECT_EQ(
        written,
        QStringLiteral(
            "<arg0><hireCompanyId>HC1</hireCompanyId><companyId>C9</companyId><userDTO>"
            "<addressDTO><line1>1 High Street</line1><town>Northam</town></addressDTO>"
            "<dateOfBirth>1980-05-01T00:00:00.000Z</dateOfBirth><firstName>Ada</firstName><lastName>Lovelace</lastName>"
            "<userName>ada</userName></userDTO><roleIds><string>R1</string><string>R2</string></roleIds></arg0>"))
        << written.toStdString();

    // A required field is written even when never set; the replaced address is freed.
    U::alterPasswordRQ alter;
    EXPECT_EQ(Xml(alter, QStringLiteral("a")),
              QStringLiteral("<a><hireCompanyId></hireCompanyId><username></username><oldPassword></"
                             "oldPassword><newPassword></newPassword></a>"));
    QPointer<U::addressDTO> old = address;
    user->setAddressDTO(nullptr);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(user->addressDTO(), nullptr);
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
    EXPECT_TRUE(
        r.FindClass(QStringLiteral("CommunicationService.Array_Of_recipientCommunicationStatusDTO"))->InlineArray);
    EXPECT_EQ(r.FindClass(QStringLiteral("CommunicationService.return"))->XMLTypeName, QStringLiteral("return"));
    EXPECT_THROW(RegisterUserWebServiceUnit(), Exception);
}

} // namespace

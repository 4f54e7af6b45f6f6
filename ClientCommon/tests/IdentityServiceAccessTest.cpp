/*
 * Reads and writes an identity service's access document through typed objects laid over its XML.
 * Getaccess parses a reply and Newaccess starts an empty document; from either, chained getters
 * lead down to the tokens, services and endpoints. Values are converted when they are read, so a
 * bad attribute does not stop the parsing. What is set through the objects goes into the
 * underlying DOM document.
 */
#include "ClientCommon/uIdentityServiceAccess.h"

#include <gtest/gtest.h>

namespace {

// The tests depend on two details here: the tenant has a numeric id but a name that is no number,
// and the first service has two endpoints.
const QByteArray Reply = R"(<?xml version="1.0" encoding="UTF-8"?>
<access xmlns="http://docs.example/identity/api/v2.0">
  <token id="tok-123" expires="2026-12-16T12:00:00Z">
    <tenant id="4711" name="tenant-x"/>
    <authenticatedBy><credential>APIKEY</credential></authenticatedBy>
  </token>
  <user id="u1" name="hireco" defaultRegion="LON">
    <roles><role id="3" name="object-store:default" description="Object store"/></roles>
  </user>
  <serviceCatalog>
    <service type="object-store" name="cloudFiles">
      <endpoint region="LON" tenantId="MossoCloudFS_1" publicURL="https://storage.example/v1/MossoCloudFS_1"/>
      <endpoint region="ORD" tenantId="MossoCloudFS_2" publicURL="https://ord.storage.example/v1/MossoCloudFS_2"/>
    </service>
    <service type="rax:object-cdn" name="cloudFilesCDN">
      <endpoint region="LON" tenantId="MossoCloudFS_1" publicURL="https://cdn.example/v1/MossoCloudFS_1">
        <version id="1" info="https://cdn.example/v1" list="https://cdn.example/"/>
      </endpoint>
    </service>
  </serviceCatalog>
</access>)";

} // namespace

TEST(IdentityServiceAccessTest, TheFieldsTheCloudClientReads)
{
    auto access = Getaccess(Reply);
    EXPECT_EQ(access->Get_Xmlns(), QStringLiteral("http://docs.example/identity/api/v2.0"));
    EXPECT_EQ(access->Get_Token()->Get_Id(), QStringLiteral("tok-123"));
    TXMLServiceCatalogType* catalog = access->Get_ServiceCatalog();
    // Fatal, because the services are read by index next.
    ASSERT_EQ(catalog->Count(), 2);
    EXPECT_EQ(catalog->Get_Service(0)->Get_Name(), QStringLiteral("cloudFiles"));
    // Of several endpoints, the first.
    EXPECT_EQ(catalog->Get_Service(0)->Get_Endpoint()->Get_TenantId(), QStringLiteral("MossoCloudFS_1"));
    EXPECT_EQ(catalog->Get_Service(1)->Get_Endpoint()->Get_PublicURL(),
              QStringLiteral("https://cdn.example/v1/MossoCloudFS_1"));
    EXPECT_EQ(catalog->Get_Service(1)->Get_Endpoint()->Get_Version()->Get_Id(), 1);
    EXPECT_EQ(access->Get_User()->Get_Roles()->Get_Role(0)->Get_Name(), QStringLiteral("object-store:default"));
    EXPECT_EQ(access->Get_Token()->Get_AuthenticatedBy()->Get_Credential(), QStringLiteral("APIKEY"));
    // Two services mean the indexes 0 and 1. One past the end raises instead of giving null.
    EXPECT_THROW(catalog->Get_Service(2), EListError);
}

TEST(IdentityServiceAccessTest, AnIntegerAttributeFailsOnlyWhenRead)
{
    auto access = Getaccess(Reply);
    TXMLTenantType* tenant = access->Get_Token()->Get_Tenant();
    EXPECT_EQ(tenant->Get_Id(), 4711);
    // The name is exposed as an integer, so "tenant-x" cannot be converted. Getaccess accepted the
    // same document, and the id 4711 beside it still reads well.
    EXPECT_THROW(tenant->Get_Name(), EConvertError);
    // A wrong root element and text that is no XML fail at once, with the same exception type as a
    // bad number.
    EXPECT_THROW(Getaccess("<token/>"), EConvertError);
    EXPECT_THROW(Getaccess("not xml"), EConvertError);
}

TEST(IdentityServiceAccessTest, CollectionsGrowAndShrinkInPlace)
{
    auto access = Getaccess(R"(<access><serviceCatalog/></access>)");
    TXMLServiceCatalogType* catalog = access->Get_ServiceCatalog();
    EXPECT_EQ(catalog->Count(), 0);
    // Add appends and Insert(0) puts in front, so the list grows from b to a, b and then a, b, c.
    catalog->Add()->Set_Name(QStringLiteral("b"));
    catalog->Insert(0)->Set_Name(QStringLiteral("a"));
    catalog->Add()->Set_Name(QStringLiteral("c"));
    ASSERT_EQ(catalog->Count(), 3);
    EXPECT_EQ(catalog->Get_Service(0)->Get_Name(), QStringLiteral("a"));
    // This service was added without an endpoint, yet the getter gives one that can be written to.
    catalog->Get_Service(1)->Get_Endpoint()->Set_PublicURL(QStringLiteral("https://b.example/"));
    // Remove returns the index the item had. Then b moves from 1 to 0 and keeps its endpoint.
    EXPECT_EQ(catalog->Remove(catalog->Get_Service(0)), 0);
    EXPECT_EQ(catalog->Get_Service(0)->Get_Endpoint()->Get_PublicURL(), QStringLiteral("https://b.example/"));
    // Only b and c are left, so index 1 is c.
    catalog->Delete(1);
    EXPECT_EQ(catalog->Count(), 1);
    catalog->Clear();
    EXPECT_EQ(catalog->Count(), 0);

    // Written values land in the document.
    auto fresh = Newaccess();
    // The new document has no token yet; the chained getters supply the elements that are missing.
    fresh->Get_Token()->Set_Id(QStringLiteral("t9"));
    fresh->Get_Token()->Get_Tenant()->Set_Name(42);
    fresh->Get_Token()->Get_AuthenticatedBy()->Set_Credential(QStringLiteral("PASSWORD"));
    // An indent of -1 makes Qt write no line breaks or spaces, so the text can be compared
    // exactly. The elements follow the order of the writes above.
    const QString xml = fresh->DOMElement().ownerDocument().toString(-1);
    EXPECT_EQ(xml.toStdString(),
              std::string("<access><token id=\"t9\"><tenant name=\"42\"/><authenticatedBy><credential>PASSWORD"
                          "</credential></authenticatedBy></token></access>"));
    EXPECT_EQ(fresh->Get_Token()->Get_Tenant()->Get_Name(), 42);
}

/*
 * Uploads, fetches and deletes stored files against a double that plays the token, storage and CDN
 * services on one local server. The helper gets its account, clock and, where there is no key, its
 * token through callbacks; it keeps the token and hands it to the RackSpace object, which makes
 * the requests. The double's public members decide how it answers, so a test sets them before the
 * call concerned. The fixture points TMPDIR at a folder of its own, so that temporary copies left
 * behind by an upload can be seen.
 */
#include "LocalHttpServer.h"

#include "ClientCommon/uOnlineStorageHelper.h"
#include "ClientCommon/uRackSpace.h"
#include "ui/JPEGImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The identity, object-storage and CDN services of one account on 127.0.0.1.
class TStorageDouble
{
public:
    bool CatalogueHasCDN = true;
    // When not empty, this replaces the catalogue that Answer would build. TokenStatus applies to
    // either.
    QByteArray TokenReplyOverride;
    int TokenStatus = 200;
    // Closes the connection on an object upload and stores nothing, as if the line had broken.
    bool DropObjectUpload = false;
    int DeleteStatus = 204;
    // Any value but 200 also replaces the object's bytes with "gone".
    int GetStatus = 200;
    QMap<QByteArray, QByteArray> Objects; // target -> body
    QMap<QByteArray, QByteArray> Types;   // target -> content type

    TStorageDouble() : m_server([this](const TLocalHttpServer::Request& ARequest) { return Answer(ARequest); }) {}
    QString Url(const QString& APath = QString()) const { return m_server.Url(APath); }
    QList<TLocalHttpServer::Request> Requests() const { return m_server.Requests(); }
    int Count(const QByteArray& AMethod, const QByteArray& APrefix) const
    {
        int n = 0;
        // Each comparison adds 0 or 1. The target is matched by its beginning, so "/cdn/" counts
        // every request to the CDN service.
        for (const auto& r : m_server.Requests())
            n += r.Method == AMethod && r.Target.startsWith(APrefix);
        return n;
    }

private:
    // The order of the cases matters. The token request comes first because it cannot carry a
    // token yet; all others must. The CDN path comes before the PUT cases because
    // "/cdn/acct/comp-1" has three slashes too and would otherwise be taken for the creation of a
    // container.
    TLocalHttpServer::Reply Answer(const TLocalHttpServer::Request& ARequest)
    {
        // One request is answered at a time, since an upload changes both maps.
        QMutexLocker lock(&m_lock);
        if (ARequest.Target == "/tokens") {
            if (!TokenReplyOverride.isEmpty())
                return TLocalHttpServer::Text(TokenReplyOverride, TokenStatus);
            // The compute service stands first on purpose: a client that took the first service
            // instead of looking for the storage one would get the wrong address.
            QByteArray xml =
                "<?xml version=\"1.0\"?><access xmlns=\"x\"><token id=\"tok-1\" expires=\"never\"/>"
                "<serviceCatalog>"
                "<service type=\"compute\" name=\"other\"><endpoint tenantId=\"o\" publicURL=\"http://o\"/></service>"
                "<service type=\"object-store\" name=\"cloudFiles\"><endpoint tenantId=\"t1\" publicURL=\""
                + Url(QStringLiteral("v1/acct")).toUtf8() + "\"/></service>";
            if (CatalogueHasCDN)
                xml += "<service type=\"rax:object-cdn\" name=\"cloudFilesCDN\"><endpoint tenantId=\"t2\" publicURL=\""
                       + Url(QStringLiteral("cdn/acct")).toUtf8() + "\"/></service>";
            xml += "</serviceCatalog></access>";
            return TLocalHttpServer::Text(xml, TokenStatus);
        }
        if (ARequest.Headers.value("x-auth-token") != "tok-1")
            return TLocalHttpServer::Text("no token", 401);
        // The number of slashes tells a container from an object: "/v1/acct/comp-1" has three,
        // "/v1/acct/comp-1/x.jpg" has four, and a folder in the name adds another.
        const int slashes = ARequest.Target.count('/');
        if (ARequest.Target.startsWith("/cdn/acct/")) {
            TLocalHttpServer::Reply r = TLocalHttpServer::Text("", 204);
            // The public address that the client must put in front of an object's name.
            r.Headers.append(qMakePair(QByteArray("X-Cdn-Uri"), QByteArray("http://cdn.example/c1")));
            return r;
        }
        if (ARequest.Method == "PUT" && slashes == 3)
            return TLocalHttpServer::Text("", 201); // the container
        if (ARequest.Method == "PUT") {
            if (DropObjectUpload) {
                TLocalHttpServer::Reply r;
                r.DropConnection = true;
                return r;
            }
            Objects.insert(ARequest.Target, ARequest.Body);
            Types.insert(ARequest.Target, ARequest.Headers.value("content-type"));
            return TLocalHttpServer::Text("", 201);
        }
        // Only the status is given. Objects keeps its entry, so a deletion cannot be checked
        // there.
        if (ARequest.Method == "DELETE")
            return TLocalHttpServer::Text("", DeleteStatus);
        // With status 200, a target that was never stored gives an empty body and not a 404.
        if (ARequest.Method == "GET")
            return TLocalHttpServer::Text(GetStatus == 200 ? Objects.value(ARequest.Target) : "gone", GetStatus);
        return TLocalHttpServer::Text("", 400);
    }

    QMutex m_lock;
    // Declared after the lock and the maps, so it is destroyed before them; Answer uses them while
    // the server runs.
    TLocalHttpServer m_server;
};

// Gives each test its own folder, storage double and helper. The helper's account leads to the
// double's token address, and its clock is a member that a test can move.
class OnlineStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        // A folder below the test's own, so that the pictures a test makes beside it are not
        // counted as leftovers.
        ASSERT_TRUE(QDir().mkpath(Scratch()));
        // Kept for TearDown, because the environment belongs to the whole process.
        m_savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", Scratch().toUtf8());
        m_helper.Account = [this] {
            return TRackspaceAccount{QStringLiteral("quorvel"), QStringLiteral("k"),
                                     m_double.Url(QStringLiteral("tokens"))};
        };
        // Reads the member at every call, so changing m_now later moves the helper's time.
        m_helper.Clock = [this] { return m_now; };
    }
    void TearDown() override { qputenv("TMPDIR", m_savedTmp); }
    QString Scratch() const { return m_temp.path() + QStringLiteral("/tmp"); }
    QString Picture(const QString& AName, int AWidth, int AHeight)
    {
        QImage image(AWidth, AHeight, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        TJPEGImage jpeg;
        jpeg.Assign(image);
        const QString path = m_temp.path() + u'/' + AName;
        jpeg.SaveToFile(path);
        return path;
    }
    // The content is the same whatever the extension, so a "png" made here is no image. It can
    // only arrive intact if the upload does not try to decode it.
    QString TextFile(const QString& AName)
    {
        const QString path = m_temp.path() + u'/' + AName;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("plain bytes");
        return path;
    }
    // Decodes the bytes that the double stored, and so measures what was really sent.
    QSize UploadedSize(const QByteArray& ATarget)
    {
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(m_double.Objects.value(ATarget));
        return QSize(jpeg.Width(), jpeg.Height());
    }
    QStringList ScratchFiles() const { return QDir(Scratch()).entryList(QDir::Files); }

    QTemporaryDir m_temp;
    QByteArray m_savedTmp;
    TStorageDouble m_double;
    TRackspaceFileStorageHelper m_helper;
    // A fixed start. The value counts in days, so a test moves on by adding fractions of one.
    TDateTime m_now = EncodeDateTime(2026, 5, 1, 9, 0, 0, 0);
};

TEST(RackSpaceTest, CredentialsDocumentAndTokenReplies)
{
    // The key holds an "&", which must come out as "&amp;" for the document to stay valid XML.
    EXPECT_EQ(TRackSpace::CredentialsXml(QStringLiteral("ann"), QStringLiteral("k&1")),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<auth>\n    <apiKeyCredentials "
                             "xmlns=\"http://docs.rackspace.com/identity/api/ext/RAX-KSKEY/v1.0\" username=\"ann\" "
                             "apiKey=\"k&amp;1\"/>\n</auth>\n"));

    TStorageDouble storage;
    TRackSpace rack;
    TRackSpaceTokenDetails details;
    rack.GetToken(QStringLiteral("ann"), QStringLiteral("k"), storage.Url(QStringLiteral("tokens")), details);
    EXPECT_EQ(details.Token, QStringLiteral("tok-1"));
    // The values come from the storage and CDN services; the compute service listed before them is
    // passed over.
    EXPECT_EQ(details.StorageTenantId, QStringLiteral("t1"));
    EXPECT_EQ(details.StorageURL, storage.Url(QStringLiteral("v1/acct")));
    EXPECT_EQ(details.CDNTenantId, QStringLiteral("t2"));
    EXPECT_EQ(details.CDNManagementURL, storage.Url(QStringLiteral("cdn/acct")));
    ASSERT_EQ(storage.Requests().size(), 1);
    EXPECT_EQ(storage.Requests()[0].Headers.value("content-type"), "application/xml");
    EXPECT_EQ(storage.Requests()[0].Headers.value("accept"), "application/xml");
    EXPECT_TRUE(storage.Requests()[0].Body.contains("username=\"ann\""));

    // A word "error" anywhere, a refusal, a reply that is no access document: no token.
    struct
    {
        QByteArray Reply;
        // The first reply has status 200 and names a token, yet must give none.
        int Status;
    } failures[] = {{"<access><token id=\"tok-1\"/><serviceCatalog/><note>ERROR-free</note></access>", 200},
                    {"Unauthorized", 401},
                    {"<html>hello</html>", 200}};
    for (const auto& f : failures) {
        storage.TokenReplyOverride = f.Reply;
        storage.TokenStatus = f.Status;
        // Set to an old value, so the check shows that a failure clears the token and does not
        // merely leave it alone. StorageURL still holds the address from the first reply for the
        // same reason.
        details.Token = QStringLiteral("stale");
        rack.GetToken(QStringLiteral("ann"), QStringLiteral("k"), storage.Url(QStringLiteral("tokens")), details);
        EXPECT_TRUE(details.Token.isEmpty()) << f.Reply.toStdString();
        EXPECT_TRUE(details.StorageURL.isEmpty());
    }
}

TEST(RackSpaceTest, ContentTypeByExtension)
{
    // The extension is matched without regard to case. An unknown one and a name without any get
    // the general binary type.
    struct
    {
        const char* Name;
        const char* Type;
    } cases[] = {{"a.JPG", "image/jpeg"},
                 {"b.pdf", "application/pdf"},
                 {"c.png", "image/png"},
                 {"d.unknownext", "application/octet-stream"},
                 {"noext", "application/octet-stream"}};
    for (const auto& c : cases)
        EXPECT_EQ(GetMimeTypeForFile(QString::fromLatin1(c.Name)), QString::fromLatin1(c.Type)) << c.Name;
}

TEST_F(OnlineStorageTest, JpegIsShrunkWithAThumbnailAndOtherFilesGoAsTheyAre)
{
    const QString photo = Picture(QStringLiteral("photo.JPG"), 40, 20);
    // Read before the upload, for the comparison that shows the source file was not changed.
    const QByteArray original = [&] {
        QFile f(photo);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    TFileStorageResponse response;
    // 16 and 8 are the widths of the picture and its thumbnail. The height follows in proportion:
    // 40 by 20 becomes 16 by 8 and 8 by 4.
    m_helper.UploadFile(QStringLiteral("comp-1"), photo, QStringLiteral("scans"), 16, 8, response);
    EXPECT_FALSE(response.Failed);
    ASSERT_TRUE(response.ObjectName.startsWith(QStringLiteral("scans/")));
    EXPECT_TRUE(response.ObjectName.endsWith(QStringLiteral(".JPG")));
    // Six characters for "scans/", 36 for the generated name and four for ".JPG", whose capitals
    // are kept.
    EXPECT_EQ(response.ObjectName.size(), 6 + 36 + 4);
    EXPECT_EQ(response.URL, QStringLiteral("http://cdn.example/c1/") + response.ObjectName);
    // Cuts off ".JPG"; the thumbnail has the same stem with "_thumb" before the extension.
    const QString base = response.ObjectName.chopped(4);
    EXPECT_EQ(response.ThumbnailURL, QStringLiteral("http://cdn.example/c1/") + base + QStringLiteral("_thumb.JPG"));
    const QByteArray target = "/v1/acct/comp-1/" + response.ObjectName.toUtf8();
    EXPECT_EQ(UploadedSize(target), QSize(16, 8));
    EXPECT_EQ(UploadedSize("/v1/acct/comp-1/" + base.toUtf8() + "_thumb.JPG"), QSize(8, 4));
    EXPECT_EQ(m_double.Types.value(target), "image/jpeg");
    // Three requests a file plus one token request; the temporary copies are gone, the
    // original untouched.
    EXPECT_EQ(m_double.Requests().size(), 7);
    // Two files at three requests each and one for the token make the seven above. The shrunk
    // copies were written to this folder and must be gone again.
    EXPECT_TRUE(ScratchFiles().isEmpty()) << ScratchFiles().join(u' ').toStdString();
    EXPECT_EQ(
        [&] {
            QFile f(photo);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }(),
        original);

    // Narrower than the width: sent at its own size. A PNG goes unchanged without a thumbnail.
    const QString small = Picture(QStringLiteral("small.jpeg"), 10, 10);
    m_helper.UploadFile(QStringLiteral("comp-1"), small, QString(), 16, 8, response);
    EXPECT_EQ(UploadedSize("/v1/acct/comp-1/" + response.ObjectName.toUtf8()), QSize(10, 10));
    const QString png = TextFile(QStringLiteral("doc.png"));
    m_helper.UploadFile(QStringLiteral("comp-1"), png, QString(), 16, 8, response);
    EXPECT_TRUE(response.ThumbnailURL.isEmpty());
    EXPECT_EQ(m_double.Objects.value("/v1/acct/comp-1/" + response.ObjectName.toUtf8()), "plain bytes");
    // Three uploads so far, and still one token request: the helper keeps the token between them.
    EXPECT_EQ(m_double.Count("POST", "/tokens"), 1);

    // The token is asked for again after 12 hours.
    m_now = m_now + 0.51;
    // 0.51 of a day is a little over 12 hours 14 minutes, so the kept token has just run out and
    // this upload fetches a new one.
    m_helper.UploadFile(QStringLiteral("comp-1"), png, QString(), 16, 0, response);
    EXPECT_EQ(m_double.Count("POST", "/tokens"), 2);
}

TEST_F(OnlineStorageTest, AnInterruptedUploadLeavesTheLocalFileAndReportsFailure)
{
    const QString photo = Picture(QStringLiteral("photo.jpg"), 40, 20);
    struct
    {
        const char* Case;
        bool Drop;
        // The two cases fail at different points: one while the object is being sent, the other
        // because the token reply names no CDN service.
        bool NoCDN;
    } cases[] = {{"dropped", true, false}, {"no cdn", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        m_double.DropObjectUpload = c.Drop;
        m_double.CatalogueHasCDN = !c.NoCDN;
        // A new helper for each case. One that was used before could still hold the token and
        // addresses of the earlier catalogue.
        TRackspaceFileStorageHelper helper;
        helper.Account = m_helper.Account;
        TFileStorageResponse response;
        // A failure shows twice: the call raises, and the response is marked as failed for a
        // caller that looks at it afterwards.
        EXPECT_THROW(helper.UploadFile(QStringLiteral("comp-1"), photo, QString(), 16, 8, response), Exception);
        EXPECT_TRUE(response.Failed);
        EXPECT_TRUE(QFile::exists(photo));
        // The shrunk copy is removed on failure as well.
        EXPECT_TRUE(ScratchFiles().isEmpty());
    }
    // Holds for both cases. The dropped upload is never stored, and without a CDN service no
    // object is sent.
    EXPECT_TRUE(m_double.Objects.isEmpty());

    // One that never answers runs into its time-out.
    TLocalHttpServer silent([](const TLocalHttpServer::Request&) {
        TLocalHttpServer::Reply r;
        r.NoReply = true;
        return r;
    });
    TRackSpace rack;
    // 300 ms keeps the test short; the server below never replies, so the wait always runs its
    // full length.
    rack.SetTimeOut(300);
    // Filled in by hand, so no token request comes first and the silent server is met by the
    // upload itself.
    TRackSpaceTokenDetails details{QStringLiteral("tok-1"), QString(), silent.Url(QStringLiteral("v1")), QString(),
                                   silent.Url(QStringLiteral("cdn"))};
    TRackSpaceResponse response;
    EXPECT_THROW(rack.UploadFile(details, QStringLiteral("c"), photo, QStringLiteral("x"), response), Exception);
    EXPECT_TRUE(response.Failed);
    EXPECT_TRUE(QFile::exists(photo));
}

// A workstation holds no storage key (the server keeps it): the token is the server's, and the
// workstation asks the identity service for nothing; without a server to ask, the upload says
// storage is not available and asks the storage for nothing.
TEST_F(OnlineStorageTest, WithoutTheAccountKeyTheTokenIsTheServers)
{
    const QString file = TextFile(QStringLiteral("terms.txt"));
    TRackspaceFileStorageHelper helper;
    helper.Clock = [this] { return m_now; };
    // The account has a name and a token address but no key. This is what makes the helper turn to
    // ServerToken.
    helper.Account = [this] {
        return TRackspaceAccount{QStringLiteral("quorvel"), QString(), m_double.Url(QStringLiteral("tokens"))};
    };
    int asked = 0;
    // Counts how often the helper asks, and returns the same values that the double's catalogue
    // would have given.
    helper.ServerToken = [this, &asked] {
        ++asked;
        TRackSpaceTokenDetails details;
        details.Token = QStringLiteral("tok-1");
        details.StorageTenantId = QStringLiteral("t1");
        details.StorageURL = m_double.Url(QStringLiteral("v1/acct"));
        details.CDNTenantId = QStringLiteral("t2");
        details.CDNManagementURL = m_double.Url(QStringLiteral("cdn/acct"));
        return details;
    };
    TFileStorageResponse response;
    helper.UploadFile(QStringLiteral("comp-1"), file, QString(), 16, 0, response);
    EXPECT_FALSE(response.Failed);
    EXPECT_TRUE(response.URL.startsWith(QStringLiteral("http://cdn.example/c1/"))) << response.URL.toStdString();
    EXPECT_EQ(m_double.Count("POST", "/tokens"), 0);
    // One object only: a text file gets no thumbnail.
    EXPECT_EQ(m_double.Objects.size(), 1);
    // The server's token is kept like one of the workstation's own.
    helper.UploadFile(QStringLiteral("comp-1"), file, QString(), 16, 0, response);
    // The clock has not moved, so the second upload uses the kept token.
    EXPECT_EQ(asked, 1);

    TRackspaceFileStorageHelper unserved;
    unserved.Account = helper.Account;
    // Neither a key nor a server to ask, so there is no way left to get a token.
    unserved.ServerToken = nullptr;
    TFileStorageResponse refused;
    // Taken before the attempt and compared after it, to show that the refusal comes before any
    // request.
    const int requests = int(m_double.Requests().size());
    try {
        unserved.UploadFile(QStringLiteral("comp-1"), file, QString(), 16, 0, refused);
        ADD_FAILURE() << "uploaded without a key";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("File storage is not available: the storage account's key is kept by the server"));
    }
    EXPECT_TRUE(refused.Failed);
    EXPECT_EQ(m_double.Requests().size(), requests);
}

TEST_F(OnlineStorageTest, PrivateScansStayOffTheCDN)
{
    const QString scan = Picture(QStringLiteral("licence.jpg"), 20, 10);
    TFileStorageResponse response;
    m_helper.UploadFile(QStringLiteral("comp-1"), scan, QStringLiteral("id"), 16, 8, response,
                        TStorageVisibility::Private);
    // A private upload skips the CDN step altogether, so no public address is ever made for the
    // container.
    EXPECT_EQ(m_double.Count("PUT", "/cdn/"), 0);
    // The address is the storage service's own, in a container with "_private" added to its name.
    // Reading from it takes the token.
    EXPECT_EQ(response.URL, m_double.Url(QStringLiteral("v1/acct/comp-1_private/")) + response.ObjectName);
    EXPECT_TRUE(response.ThumbnailURL.startsWith(m_double.Url(QStringLiteral("v1/acct/comp-1_private/"))));

    // Fetched back with the token; a failed fetch keeps the file that was there.
    TRackSpaceTokenDetails details;
    // The download below works on the RackSpace object directly and so needs the token details
    // passed in.
    m_helper.GetTokenDetails(details);
    const QString copy = m_temp.path() + QStringLiteral("/copy.jpg");
    m_helper.RackSpace().DownloadObject(details, QStringLiteral("comp-1"), response.ObjectName, copy,
                                        TStorageVisibility::Private);
    // The scan was 20 wide and is stored at 16, so the copy fetched must be 16 wide too.
    EXPECT_EQ(UploadedSize("/v1/acct/comp-1_private/" + response.ObjectName.toUtf8()), QSize(16, 8));
    TJPEGImage fetched;
    fetched.LoadFromFile(copy);
    EXPECT_EQ(fetched.Width(), 16);
    m_double.GetStatus = 500;
    // The target file already exists. A failed fetch has to raise without writing over it, which
    // the reload below shows: the picture is still whole and 16 wide.
    EXPECT_THROW(m_helper.RackSpace().DownloadObject(details, QStringLiteral("comp-1"), response.ObjectName, copy,
                                                     TStorageVisibility::Private),
                 Exception);
    fetched.LoadFromFile(copy);
    EXPECT_EQ(fetched.Width(), 16);
}

TEST_F(OnlineStorageTest, DeleteIsTrueOnlyFor204)
{
    TRackSpaceTokenDetails details;
    m_helper.GetTokenDetails(details);
    // Nothing was uploaded under this name. The double answers a DELETE by its status alone, and
    // 204 is what makes the result true.
    EXPECT_TRUE(m_helper.RackSpace().DeleteObject(details, QStringLiteral("comp-1"), QStringLiteral("a.jpg")));
    m_double.DeleteStatus = 404;
    EXPECT_FALSE(m_helper.RackSpace().DeleteObject(details, QStringLiteral("comp-1"), QStringLiteral("missing.jpg")));
    // Nothing is expected to listen at this port, so the connection itself fails. That too gives
    // false and raises nothing.
    details.StorageURL = QStringLiteral("http://127.0.0.1:1/none");
    EXPECT_FALSE(m_helper.RackSpace().DeleteObject(details, QStringLiteral("comp-1"), QStringLiteral("a.jpg")));
}

} // namespace

/*
 * Tests the help windows, the help system and the web pane against an in-process server with its
 * own SQLite file. The fixture replaces two shared hooks, the browser's opener and the pane's
 * fetcher, with lambdas that record each address; pages come from m_pages. A test first stores
 * settings and pages, then shows a form or calls a function, and compares the recorded addresses
 * with what the form displays. The order matters, because the forms read settings in their
 * constructor or on the first show. TearDown restores the hooks and releases the shared objects,
 * so that the next test starts afresh.
 */
#include "InProcessAppClient.h"
#include "TestSqliteFile.h"
#include "LocalHttpServer.h"

#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uLateModule.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "ClientCommon/uQuorvelHelpConfigGroup.h"
#include "ClientCommon/uWEX.h"
#include "Common/qmClasses.h"
#include "Common/qmUtils.h"
#include "Common/uMobileConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelEnvironment.h"
#include "Source/help/UfrmAbout.h"
#include "Source/help/UfrmQuorvelManual.h"
#include "Source/help/UfrmQuorvelVideoHelp.h"
#include "Source/help/UfrmWebBrowser.h"
#include "Source/help/uHelpSystem.h"
#include "Source/help/uWebPane.h"
#include "middleware/mwClientQuery.h"
#include "multimedia/MultimediaModule.h"
#include "ui/Dialogs.h"
#include "vcl/IniFiles.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// An in-process server, the client's configuration manager over it, pages served from a
// table and the system's browser recorded.
class HelpTest : public ::testing::Test
{
protected:
    // The directories and the ini file are made before the command line names them, and the client
    // is created after that. All files lie under m_dir, which removes them when the fixture goes.
    void SetUp() override
    {
        FreeSingletonManager();
        RegisterQuorvelClientErrorControllerUnit();
        TLateModule::SetFolder(QStringLiteral(QUORVEL_MODULE_DIR));
        QDir(m_dir.path()).mkdir(QStringLiteral("company"));
        QDir(m_dir.path()).mkdir(QStringLiteral("user"));
        TIniFile(m_dir.filePath(QStringLiteral("company/quorvel.ini")))
            .WriteString(QStringLiteral("General"), QStringLiteral("OverrideUserIniFilePath"),
                         m_dir.filePath(QStringLiteral("user")));
        TCommandLine::SetArguments(
            {QStringLiteral("quorvel"), QStringLiteral("ishosted:1"),
             QStringLiteral("CompanyDataDirectory:") + m_dir.filePath(QStringLiteral("company"))});
        m_app = std::make_unique<TInProcessAppClient>(TestSqliteUrl(m_dir.filePath(QStringLiteral("server.db"))));
        RegisterQuorvelAppClientConfigManagerClass();
        // Kept for TearDown: the replacement below captures this fixture and must not stay
        // installed after it is destroyed.
        m_savedOpener = TWEXBrowser::Opener();
        TWEXBrowser::Opener() = [this](const QUrl& AUrl) {
            m_opened.append(AUrl.toString());
            return true;
        };
        m_savedFetcher = TWebPane::Fetcher();
        TWebPane::Fetcher() = [this](const QString& AURL) -> QByteArray {
            // Recorded before the lookup, so an address without a page counts as fetched too. The
            // exception stands for a server's refusal, and its text is what a test later looks for
            // in the pane.
            m_fetched.append(AURL);
            if (!m_pages.contains(AURL))
                throw Exception(QStringLiteral("404 Not Found"));
            return m_pages.value(AURL);
        };
    }
    // The hooks go back first. The help system, the configuration manager and its repository are
    // released while the in-process server still exists, and m_app goes after them.
    void TearDown() override
    {
        TWEXBrowser::Opener() = m_savedOpener;
        TWebPane::Fetcher() = m_savedFetcher;
        FreeHelpSystem();
        FreeQuorvelConfigManager();
        TQuorvelConfigManager::UnregisterConfigManagerClass();
        TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance();
        TCommandLine::Reset();
        m_app.reset();
        FreeSingletonManager();
        TLateModule::SetFolder(QString());
    }
    // Runs a statement that returns no rows, straight on the database. The raw query belongs to
    // the caller, hence the unique_ptr.
    static void Exec(const QString& ASQL)
    {
        std::unique_ptr<TMWClientQuery> query(QuorvelDataLayer()->CreateRawQuery(true));
        query->SetSQL(ASQL);
        query->ExecSQL();
    }

    // Declared before m_app and so destroyed after it: the directory outlasts the server whose
    // database file it holds.
    QTemporaryDir m_dir;
    std::unique_ptr<TInProcessAppClient> m_app;
    QStringList m_opened;
    QStringList m_fetched;
    // Keyed by the full address, exactly as the pane asks for it; an address that is not in here
    // fails with the 404 exception.
    QMap<QString, QByteArray> m_pages;

private:
    TWEXBrowser::TOpener m_savedOpener;
    TWebPane::TFetcher m_savedFetcher;
};

} // namespace

TEST_F(HelpTest, HelpOpensTheRegisteredPageOrTheBaseAddress)
{
    QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->SetHelpRootLocation(
        QStringLiteral("https://help.example/index.html"));
    // The stored address is only the query part: the help system joins it to the root with "?",
    // giving "index.html?topic=booking". A component without a row gets the root alone.
    Exec(QStringLiteral("insert into help_system (component_name, address) values ('frmBooking', 'topic=booking')"));
    HelpSystem()->ShowHelp(QStringLiteral("frmBooking"));
    HelpSystem()->ShowHelp(QStringLiteral("frmUnknown"));
    // Matched exactly, as stored.
    HelpSystem()->ShowHelp(QStringLiteral("FRMBOOKING"));
    EXPECT_EQ(m_opened, (QStringList{QStringLiteral("https://help.example/index.html?topic=booking"),
                                     QStringLiteral("https://help.example/index.html"),
                                     QStringLiteral("https://help.example/index.html")}));

    // Only web addresses reach the browser.
    FreeHelpSystem();
    // The old help system was freed just before, so the next HelpSystem() call works with this
    // root.
    QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->SetHelpRootLocation(
        QStringLiteral("file:///etc/passwd"));
    EXPECT_THROW(HelpSystem()->ShowHelp(QStringLiteral("frmBooking")), Exception);
    // Still the three addresses from above: the refused one did not reach the opener.
    EXPECT_EQ(m_opened.size(), 3);
}

TEST_F(HelpTest, WebsiteAndUpdatesOpenTheCompanysAddressesOrSayWhichSettingIsEmpty)
{
    // The demonstration company's addresses.
    THelpSystem::OpenWebsite();
    // Both calls need no HelpSystem() instance; they are static and read their addresses from the
    // configuration.
    THelpSystem::OpenUpdates();
    EXPECT_EQ(m_opened, (QStringList{QStringLiteral("https://www.quorvel.example/"),
                                     QStringLiteral("https://www.quorvel.example/updates/")}));
    // The rows are emptied and not deleted, so this covers a setting that exists without a value.
    Exec(
        QStringLiteral("update configuration set configuration_value = '' where configuration_name in "
                       "('GENERAL_WEBSITE_ADDRESS', 'GENERAL_UPDATES_ADDRESS')"));
    // Pairs each static function with the setting its message has to name.
    for (const auto& [open, key] : {std::pair{&THelpSystem::OpenWebsite, "GENERAL_WEBSITE_ADDRESS"},
                                    std::pair{&THelpSystem::OpenUpdates, "GENERAL_UPDATES_ADDRESS"}}) {
        // Stays empty if open() does not throw, and the check for the key then fails, so a missing
        // exception is noticed as well.
        QString refusal;
        try {
            open();
        } catch (const Exception& e) {
            refusal = e.Message();
        }
        EXPECT_TRUE(refusal.contains(QString::fromLatin1(key))) << refusal.toStdString();
    }
    // The two addresses opened before the settings were emptied; neither refusal added one.
    EXPECT_EQ(m_opened.size(), 2);
}

TEST_F(HelpTest, BrowserFormHandsPdfAndMarkedLinksToTheSystemAndKeepsItsPage)
{
    // One link of each kind: an ordinary page, a PDF, a marked address, and a local file that
    // carries the mark too.
    m_pages.insert(QStringLiteral("https://site.example/a.html"),
                   "<a href=\"b.html\">next</a> <a href=\"manual.pdf\">pdf</a> <a href=\"x?launch_external=1\">out</a>"
                   " <a href=\"file:///etc/passwd?launch_external\">bad</a>");
    m_pages.insert(QStringLiteral("https://site.example/b.html"), "<p>second page</p>");
    TfrmWebBrowser form(nullptr, true, QStringLiteral("https://site.example/a.html"));
    // The form navigates in its showEvent, so the pane has no address to compare before this call.
    form.show();
    TWebPane* pane = form.WebBrowser();
    EXPECT_EQ(pane->LocationURL(), QStringLiteral("https://site.example/a.html"));
    EXPECT_TRUE(pane->toPlainText().contains(QLatin1String("next")));

    for (const char* link : {"manual.pdf", "x?launch_external=1", "file:///etc/passwd?launch_external"})
        emit pane->anchorClicked(QUrl(QString::fromLatin1(link)));
    EXPECT_EQ(pane->LocationURL(), QStringLiteral("https://site.example/a.html"));
    EXPECT_EQ(m_opened, (QStringList{QStringLiteral("https://site.example/manual.pdf"),
                                     QStringLiteral("https://site.example/x?launch_external=1")}));

    emit pane->anchorClicked(QUrl(QStringLiteral("b.html")));
    EXPECT_EQ(pane->LocationURL(), QStringLiteral("https://site.example/b.html"));
    EXPECT_TRUE(pane->toPlainText().contains(QLatin1String("second page")));
    // After a.html and b.html there is a page behind and none ahead; GoBack below turns that round
    // for the forward action.
    EXPECT_TRUE(form.acBack->isEnabled());
    EXPECT_FALSE(form.acForward->isEnabled());
    pane->GoBack();
    EXPECT_EQ(pane->LocationURL(), QStringLiteral("https://site.example/a.html"));
    EXPECT_TRUE(form.acForward->isEnabled());
    // The fetches are a.html, b.html and a.html once more: going back asks for the page again. The
    // three diverted links were not fetched.
    EXPECT_EQ(m_fetched.size(), 3);

    // A page that cannot be fetched says so; a local file is never read.
    pane->Navigate(QStringLiteral("https://site.example/missing.html"));
    EXPECT_TRUE(pane->toPlainText().contains(QLatin1String("404")));
    pane->Navigate(QStringLiteral("file:///etc/hostname"));
    // Only missing.html was added to the three from before; the local address did not get as far
    // as the fetcher.
    EXPECT_EQ(m_fetched.size(), 4);
}

TEST_F(HelpTest, OpenURLUsesTheSystemBrowserOrTheForm)
{
    m_pages.insert(QStringLiteral("https://site.example/d.html"), "<p>damage</p>");
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    // Takes the place of the user: the modal form is answered with mrCancel at once, and the
    // presenter notes its object name in Forms.
    presenter.OnForm = [](TForm&) { return mrCancel; };
    OpenURL(QStringLiteral("https://site.example/d.html"), false);
    EXPECT_EQ(presenter.Forms, QStringList{QStringLiteral("frmWebBrowser")});
    EXPECT_TRUE(m_opened.isEmpty());
    // With the setting on, the same call has to add to m_opened and leave the count of forms at
    // one.
    QuorvelAppClientConfigManager()->MobileConfigGroup()->MobileDamageUIExternalBrowserSetting.Set(true);
    OpenURL(QStringLiteral("https://site.example/d.html"), false);
    EXPECT_EQ(m_opened, QStringList{QStringLiteral("https://site.example/d.html")});
    EXPECT_EQ(presenter.Forms.size(), 1);
}

TEST_F(HelpTest, VideoMenuGroupsTheListAndPlaysTheChosenVideo)
{
    TQuorvelHelpConfigGroup* help = QuorvelAppClientConfigManager()->QuorvelHelpConfigGroup();
    // Given without a trailing slash, while the pages below lie under "help/": the slash has to be
    // added before the form joins the names.
    help->SetQuorvelHelpSystemVideoLocation(QStringLiteral("https://videos.example/help"));
    // The fields are name, link, NodeId, NodeParent and image, and the closing comma makes a sixth
    // that is not read. NodeParent -1 marks a group. The rows cover an item before the first
    // group, a comma inside quotes, an empty group in the middle and one at the end.
    m_pages.insert(QStringLiteral("https://videos.example/help/movies.csv"),
                   "\"Intro\",\"https://videos.example/intro\",9,0,0,\r\n"
                   "\"Bookings\",\"\",1,-1,0,\r\n"
                   "\"New booking\",\"https://videos.example/new\",2,1,0,\r\n"
                   "\"Extend, then save\",\"https://videos.example/extend\",3,1,0,\r\n"
                   "\"Empty group\",\"\",4,-1,0,\r\n"
                   "\"Fleet\",\"\",5,-1,0,\r\n");
    m_pages.insert(QStringLiteral("https://videos.example/help/quorvelhelpsystem.html"), "<p>home</p>");
    m_pages.insert(QStringLiteral("https://videos.example/new"), "<p>new booking video</p>");
    // On the heap, since close() below deletes the form.
    auto* form = new TfrmQuorvelVideoHelp();
    form->show();
    const QList<QAction*> groups = form->VideoMenu()->actions();
    // Three rows open a group but two are left: "Fleet" is the last one and has no items, so it is
    // removed, while "Empty group" stays because another group follows it.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0]->text(), QStringLiteral("Bookings"));
    EXPECT_EQ(groups[1]->text(), QStringLiteral("Empty group"));
    QStringList items;
    for (QAction* a : groups[0]->menu()->actions())
        items.append(a->text());
    // "Intro" stood before any group and waited, so it comes first in "Bookings".
    EXPECT_EQ(items, (QStringList{QStringLiteral("Intro"), QStringLiteral("New booking"),
                                  QStringLiteral("Extend, then save")}));
    EXPECT_EQ(form->WebBrowser()->LocationURL(), QStringLiteral("https://videos.example/help/quorvelhelpsystem.html"));

    // Choosing an item only fills the edit field; the page changes when the play action runs.
    groups[0]->menu()->actions()[1]->trigger();
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("New booking"));
    form->Edit1->setText(QStringLiteral("NEW BOOKING"));
    form->actAcceptInterimBill->trigger();
    EXPECT_EQ(form->WebBrowser()->LocationURL(), QStringLiteral("https://videos.example/new"));
    // A name that is not in the list leaves the pane where it was.
    form->Edit1->setText(QStringLiteral("no such video"));
    form->actAcceptInterimBill->trigger();
    EXPECT_EQ(form->WebBrowser()->LocationURL(), QStringLiteral("https://videos.example/new"));
    form->close(); // frees itself

    // No list: an empty menu and the home page all the same.
    m_pages.remove(QStringLiteral("https://videos.example/help/movies.csv"));
    TfrmQuorvelVideoHelp empty;
    // Called directly, without showing the form: loading does not depend on the window being
    // visible. The fetcher throws for the removed list, the menu stays empty and the navigation to
    // the home page still follows.
    empty.LoadVideos();
    EXPECT_TRUE(empty.VideoMenu()->actions().isEmpty());
    EXPECT_EQ(empty.WebBrowser()->LocationURL(), QStringLiteral("https://videos.example/help/quorvelhelpsystem.html"));
    // The settings were written back.
    EXPECT_EQ(TQuorvelDBConfigRepositoryServiceHelper::GetInstance()
                  ->ReadSetting(QStringLiteral("QUORVEL_HELP_SYSTEM_VIDEO_FILENAME"), QStringLiteral("<none>"))
                  .toString(),
              QStringLiteral("movies.csv"));
}

TEST_F(HelpTest, VideoFilesPlayInThePlayerAndPagesInThePane)
{
    // The video server knows no film: the player says so.
    TLocalHttpServer server([](const TLocalHttpServer::Request&) { return TLocalHttpServer::Text("not here", 404); });
    // A real local server is needed here, because the player loads films itself and does not use
    // the pane's fetcher.
    const QString missing = server.Url(QStringLiteral("films/missing.mp4"));
    TQuorvelHelpConfigGroup* help = QuorvelAppClientConfigManager()->QuorvelHelpConfigGroup();
    help->SetQuorvelHelpSystemVideoLocation(QStringLiteral("https://videos.example/help"));
    // One row for each way a link can go: a film on the web, a local file with a film's suffix,
    // and a page.
    m_pages.insert(QStringLiteral("https://videos.example/help/movies.csv"),
                   "\"Bookings\",\"\",1,-1,0,\r\n"
                   "\"Missing film\",\"" + missing.toUtf8() + "\",2,1,0,\r\n"
                   "\"Local film\",\"file:///etc/passwd.mp4\",3,1,0,\r\n"
                   "\"Page\",\"https://videos.example/page\",4,1,0,\r\n");
    m_pages.insert(QStringLiteral("https://videos.example/help/quorvelhelpsystem.html"), "<p>home</p>");
    m_pages.insert(QStringLiteral("https://videos.example/page"), "<p>a page</p>");
    TfrmQuorvelVideoHelp form;
    form.show();
    EXPECT_EQ(form.CurrentView(), form.WebBrowser());
    ASSERT_NE(form.VideoPlayer(), nullptr);
    auto* player = form.VideoView()->findChild<QMediaPlayer*>();
    ASSERT_NE(player, nullptr);

    // Attached before the film is started, so that an early error is caught too.
    QSignalSpy failed(player, &QMediaPlayer::errorOccurred);
    form.Edit1->setText(QStringLiteral("Missing film"));
    form.actAcceptInterimBill->trigger();
    EXPECT_EQ(form.CurrentView(), form.VideoView());
    EXPECT_EQ(player->source(), QUrl(missing));
    // The pane keeps its page: the film is not fetched as one.
    EXPECT_EQ(form.WebBrowser()->LocationURL(), QStringLiteral("https://videos.example/help/quorvelhelpsystem.html"));
    // The hook cancelled the navigation, so the address did not reach the pane's fetcher.
    EXPECT_FALSE(m_fetched.contains(missing));
    // wait() sees only signals that come after it is called, so the count is checked first.
    // Otherwise the player has up to 20 seconds to report the error.
    ASSERT_TRUE(failed.count() > 0 || failed.wait(20000));
    EXPECT_FALSE(form.VideoPlayer()->StatusText().isEmpty());
    EXPECT_NE(form.VideoPlayer()->StatusText(), missing);
    // The player itself asked the video server for the film.
    ASSERT_FALSE(server.Requests().isEmpty());
    // Url() was given "films/missing.mp4"; the request carries the path with its leading slash.
    EXPECT_EQ(server.Requests().first().Target, QByteArray("/films/missing.mp4"));

    // Nothing but a web address is played.
    form.Edit1->setText(QStringLiteral("Local film"));
    // IsVideo goes by the suffix of the path alone, so this address is sent to the player as well.
    // The player refuses it and drops the source of the film before.
    form.actAcceptInterimBill->trigger();
    EXPECT_TRUE(player->source().isEmpty());
    EXPECT_EQ(form.VideoPlayer()->StatusText(), QStringLiteral("Cannot play file:///etc/passwd.mp4"));

    // A page goes back to the pane.
    form.Edit1->setText(QStringLiteral("Page"));
    form.actAcceptInterimBill->trigger();
    EXPECT_EQ(form.CurrentView(), form.WebBrowser());
    EXPECT_EQ(form.WebBrowser()->LocationURL(), QStringLiteral("https://videos.example/page"));
    // The hook stops the player before it brings the pane to the front.
    EXPECT_EQ(player->playbackState(), QMediaPlayer::StoppedState);
}

TEST_F(HelpTest, WithoutTheMultimediaModuleAVideoShowsWhyItCannotPlay)
{
    const QTemporaryDir noModules;
    // The empty folder has to be set before the form is built, since the constructor asks for the
    // module. TearDown resets it.
    TLateModule::SetFolder(noModules.path());
    TQuorvelHelpConfigGroup* help = QuorvelAppClientConfigManager()->QuorvelHelpConfigGroup();
    help->SetQuorvelHelpSystemVideoLocation(QStringLiteral("https://videos.example/help"));
    m_pages.insert(QStringLiteral("https://videos.example/help/movies.csv"),
                   "\"Bookings\",\"\",1,-1,0,\r\n"
                   "\"Film\",\"https://videos.example/film.mp4\",2,1,0,\r\n");
    m_pages.insert(QStringLiteral("https://videos.example/help/quorvelhelpsystem.html"), "<p>home</p>");
    TfrmQuorvelVideoHelp form;
    form.show();
    EXPECT_EQ(form.VideoPlayer(), nullptr);
    form.Edit1->setText(QStringLiteral("Film"));
    form.actAcceptInterimBill->trigger();
    // The hook switches the view before it tests for a player, so the reason appears where the
    // film would.
    EXPECT_EQ(form.CurrentView(), form.VideoView());
    // Without a player the view is itself the label that MakeVideoView filled with the exception's
    // text.
    auto* reason = qobject_cast<QLabel*>(form.VideoView());
    ASSERT_NE(reason, nullptr);
    // Only the beginning is compared, because the text after the colon is not fixed by this test.
    EXPECT_TRUE(reason->text().startsWith(QStringLiteral("The video player cannot be loaded from %1: ")
                                              .arg(TLateModule::FileName(QStringLiteral("multimedia")))))
        << reason->text().toStdString();
    // The pages still show.
    EXPECT_EQ(form.WebBrowser()->LocationURL(), QStringLiteral("https://videos.example/help/quorvelhelpsystem.html"));
}

TEST(VideoHelp, VideoFilesAreKnownByTheirPath)
{
    // The cases turn on what belongs to the path: "?t=3" and "#x" are cut off before the suffix is
    // compared, "mp4.html" has the letters but not at the end, and "?file=a.mp4" lies in the
    // query. An empty address has an empty path and is no video.
    const struct
    {
        const char* Url;
        bool Video;
    } cases[] = {
        {"https://v.example/a/intro.mp4", true},
        {"https://v.example/a/INTRO.WEBM?t=3", true},
        {"http://v.example/b.ogv#x", true},
        {"https://v.example/intro", false},
        {"https://v.example/mp4.html", false},
        {"https://v.example/?file=a.mp4", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfrmQuorvelVideoHelp::IsVideo(QString::fromLatin1(c.Url)), c.Video) << c.Url;
}

TEST_F(HelpTest, ManualShowsItsAddressAndAPdfGoesToTheSystem)
{
    // Owns the manual and destroys it at the latest when the test ends, should the deletion that
    // closing asks for still be pending.
    QWidget main;
    TfrmQuorvelManual* manual = ShowQuorvelManual(&main);
    // The default manual is a PDF: handed on, the pane stays empty.
    EXPECT_EQ(m_opened,
              QStringList{QuorvelAppClientConfigManager()->QuorvelHelpConfigGroup()->GetQuorvelHelpMenuLocation()});
    // The hook cancelled the very first navigation, so the pane has had no page yet.
    EXPECT_TRUE(manual->WebBrowser()->LocationURL().isEmpty());
    manual->acClose->trigger();
}

TEST_F(HelpTest, AboutBoxNamesTheVersions)
{
    // Built directly, because ShowAbout keeps its form to itself and its labels could not be read.
    TfrmAbout about;
    EXPECT_EQ(about.Caption(), QStringLiteral("About ") + GetApplicationTitle());
    // Only the prefix is compared; the numbers come from the server data.
    EXPECT_TRUE(about.lblMiddlewareVersion->text().startsWith(QStringLiteral("kbmMW v")));
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    ShowAbout();
    // The form is gone when ShowAbout returns, so the name noted by the presenter is what shows
    // that it appeared.
    EXPECT_EQ(presenter.Forms, QStringList{QStringLiteral("frmAbout")});
}

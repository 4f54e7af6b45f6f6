/*
 * Lists training videos from a CSV file in a popup menu and shows the chosen one, as a page in a
 * web pane or as a film in the multimedia module's player. The constructor reads the settings; the
 * first show fetches the list, builds the menu and opens the home page. A menu item only puts its
 * name into Edit1, and Play looks that name up in m_movies and navigates the pane. The pane's
 * BeforeNavigate hook then chooses between pane and player and switches m_views to match.
 */
#include "UfrmQuorvelVideoHelp.h"

#include "uWebPane.h"

#include "ClientCommon/uLateModule.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelHelpConfigGroup.h"
#include "Common/quorvel.common.logging.h"
#include "multimedia/MultimediaModule.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The player of the multimedia module, or in its place a line that says why there is none.
QWidget* MakeVideoView(QWidget* AParent, IVideoPlayer*& APlayer)
{
    try {
        // APlayer is assigned only when both calls succeed; if either throws, it keeps the null it
        // came with, which the form's other methods test for.
        APlayer =
            TLateModule::Interface<IMultimediaModule>(QStringLiteral("multimedia"), QStringLiteral("The video player"))
                ->NewVideoPlayer(AParent);
        return APlayer->Widget();
    } catch (const Exception& e) {
        TQuorvelLogger::GetLogger()->Error(e.Message());
        auto* reason = new QLabel(e.Message(), AParent);
        reason->setObjectName(QStringLiteral("lblNoVideoPlayer"));
        reason->setAlignment(Qt::AlignCenter);
        reason->setWordWrap(true);
        return reason;
    }
}

// One line's fields; quotes group a field and "" inside quotes is one quote.
QStringList SplitCsvLine(const QString& ALine)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < ALine.size(); ++i) {
        const QChar c = ALine[i];
        if (quoted) {
            // Looks one character ahead, so a doubled quote is taken before a closing one: "say
            // ""hi""" gives say "hi". A comma inside quotes stays text, so "Extend, then save" is
            // one field.
            if (c == u'"' && i + 1 < ALine.size() && ALine[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no comma behind it. A line that ends in "," therefore yields one more,
    // empty field.
    fields.append(field);
    return fields;
}

} // namespace

// Members are initialized in the order the class declares them. m_video has to stay declared
// before m_videoView: its null is set first and MakeVideoView then fills it in, while the other
// order would wipe the player's pointer.
TfrmQuorvelVideoHelp::TfrmQuorvelVideoHelp(QWidget* AOwner)
    : TForm(AOwner),
      Edit1(new QLineEdit(this)),
      btnOpen(new QToolButton(this)),
      m_menu(new QMenu(this)),
      m_pane(new TWebPane(this)),
      m_videoView(MakeVideoView(this, m_video)),
      m_views(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("frmQuorvelVideoHelp"));
    SetCaption(QStringLiteral("Quorvel Video Help"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* toolBar = new QToolBar(this);
    actEdit = new QAction(QStringLiteral("&Open"), this);
    actEdit->setObjectName(QStringLiteral("actEdit"));
    actAcceptInterimBill = new QAction(QStringLiteral("&Play"), this);
    actAcceptInterimBill->setObjectName(QStringLiteral("actAcceptInterimBill"));
    btnOpen->setDefaultAction(actEdit);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    toolBar->addWidget(btnOpen);
    toolBar->addWidget(Edit1);
    toolBar->addAction(actAcceptInterimBill);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    m_views->addWidget(m_pane);
    m_views->addWidget(m_videoView);
    layout->addWidget(m_views);
    // The view is switched even without a player, because m_videoView is then the label with the
    // reason. Going to a page stops the player first, so that a film does not run on behind it.
    m_pane->BeforeNavigate = [this](const QString& AURL, bool& ACancel) {
        if (IsVideo(AURL)) {
            ACancel = true;
            m_views->setCurrentWidget(m_videoView);
            if (m_video)
                m_video->Play(AURL);
        } else {
            if (m_video)
                m_video->Stop();
            m_views->setCurrentWidget(m_pane);
        }
    };
    connect(actEdit, &QAction::triggered, this,
            [this] { m_menu->popup(btnOpen->mapToGlobal(QPoint(1, btnOpen->height() + 1))); });
    connect(actAcceptInterimBill, &QAction::triggered, this, &TfrmQuorvelVideoHelp::Play);

    // The settings are written back so that their values appear on the server.
    TQuorvelHelpConfigGroup* help = QuorvelAppClientConfigManager()->QuorvelHelpConfigGroup();
    // LoadVideos works with these copies, so a setting changed later takes effect only in a new
    // form.
    m_location = help->GetQuorvelHelpSystemVideoLocation();
    help->SetQuorvelHelpSystemVideoLocation(m_location);
    m_fileName = help->GetQuorvelHelpSystemVideoFilename();
    help->SetQuorvelHelpSystemVideoFilename(m_fileName);
    m_homePage = help->GetQuorvelHelpSystemVideoHomePageName();
    help->SetQuorvelHelpSystemVideoHomePageName(m_homePage);
    resize(1000, 700);
}

bool TfrmQuorvelVideoHelp::IsVideo(const QString& AURL)
{
    static const QStringList suffixes{QStringLiteral(".mp4"), QStringLiteral(".m4v"), QStringLiteral(".webm"),
                                      QStringLiteral(".ogv"), QStringLiteral(".mkv"), QStringLiteral(".mov"),
                                      QStringLiteral(".avi"), QStringLiteral(".mpg"), QStringLiteral(".mpeg"),
                                      QStringLiteral(".wmv")};
    // Only the path counts, in lower case: "/a/INTRO.WEBM?t=3" ends in ".webm" and is a video,
    // while "/?file=a.mp4" has the path "/" and is not.
    const QString path = QUrl(AURL).path().toLower();
    for (const QString& suffix : suffixes)
        if (path.endsWith(suffix))
            return true;
    return false;
}

QList<TfrmQuorvelVideoHelp::TMovie> TfrmQuorvelVideoHelp::ReadMovies(const QByteArray& ACsv)
{
    QList<TMovie> movies;
    // Records are cut at line ends before quotes are looked at, so a quoted text cannot span
    // lines. Trimming also takes off the "\r" of a CRLF file.
    for (const QString& raw : QString::fromUtf8(ACsv).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const QStringList f = SplitCsvLine(line);
        TMovie m;
        // value() gives an empty text for a field that is not there and toInt() gives 0 for one
        // that is no number, so a short row is kept with defaults.
        m.item_name = f.value(0).left(100);
        m.link = f.value(1).left(300);
        m.NodeId = f.value(2).trimmed().toInt();
        m.NodeParent = f.value(3).trimmed().toInt();
        m.image = f.value(4).trimmed().toInt();
        movies.append(m);
    }
    return movies;
}

void TfrmQuorvelVideoHelp::showEvent(QShowEvent* AEvent)
{
    TForm::showEvent(AEvent);
    if (!m_loaded) {
        m_loaded = true;
        LoadVideos();
    }
}

void TfrmQuorvelVideoHelp::LoadVideos()
{
    m_movies.clear();
    try {
        // The two parts are joined as they stand; the slash between them has to come with the
        // location.
        m_movies = ReadMovies(TWebPane::Fetcher()(m_location + m_fileName));
    } catch (const Exception& e) {
        // No list: an empty menu, the home page still shows.
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("Video list : %1").arg(e.Message()));
    }
    BuildMenu();
    m_pane->Navigate(m_location + m_homePage);
}

void TfrmQuorvelVideoHelp::BuildMenu()
{
    m_menu->clear();
    QMenu* group = nullptr;
    QList<const TMovie*> waiting; // items before the first group join it
    auto addItem = [this](QMenu* AGroup, const TMovie& AMovie) {
        // The caption is captured by value, since the action can outlive the TMovie it was made
        // from.
        AGroup->addAction(AMovie.item_name, this, [this, caption = AMovie.item_name] { Edit1->setText(caption); });
    };
    // Grouping goes by the order of the rows: NodeParent -1 opens a group, and the rows after it
    // join that group whatever their NodeParent says. The pointers in waiting refer into m_movies,
    // which must not change during this loop.
    for (const TMovie& movie : m_movies) {
        if (movie.NodeParent == -1) {
            group = m_menu->addMenu(movie.item_name);
            for (const TMovie* w : waiting)
                addItem(group, *w);
            waiting.clear();
        } else if (group) {
            addItem(group, movie);
        } else {
            waiting.append(&movie);
        }
    }
    // Still filled only when the list has no group at all; its items then go under one entry
    // without a caption.
    if (!waiting.isEmpty()) {
        group = m_menu->addMenu(QString());
        for (const TMovie* w : waiting)
            addItem(group, *w);
    }
    // The last group appears only with items.
    if (group && group->actions().isEmpty())
        m_menu->removeAction(group->menuAction());
}

void TfrmQuorvelVideoHelp::Play()
{
    // The first row with the name wins, whatever the case of the letters. Without a match nothing
    // happens and the current view stays.
    for (const TMovie& movie : m_movies) {
        if (movie.item_name.compare(Edit1->text(), Qt::CaseInsensitive) == 0) {
            m_pane->Navigate(movie.link);
            return;
        }
    }
}

QWidget* TfrmQuorvelVideoHelp::CurrentView() const
{
    return m_views->currentWidget();
}

TfrmQuorvelVideoHelp* ShowVideoHelp()
{
    // On the heap because closing deletes it.
    auto* form = new TfrmQuorvelVideoHelp();
    form->show();
    return form;
}

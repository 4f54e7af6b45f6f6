#pragma once

#include "ui/Forms.h"

#include <QList>

class IVideoPlayer;
class QAction;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QToolButton;
class TWebPane;

// The training videos listed in the CSV file on the video server, grouped in a menu; the
// chosen video plays in the pane. The pane shows pages itself and hands links to video files to
// its player.
class TfrmQuorvelVideoHelp : public TForm
{
    Q_OBJECT
public:
    struct TMovie
    {
        QString item_name;
        QString link;
        int NodeId = 0;
        int NodeParent = 0;
        int image = 0;
    };

    explicit TfrmQuorvelVideoHelp(QWidget* AOwner = nullptr);

    // The rows of the list: double-quoted texts, "," between fields; a record may end in ",".
    static QList<TMovie> ReadMovies(const QByteArray& ACsv);
    // True for a web address whose path names a video file (".mp4", ".webm" and the like).
    static bool IsVideo(const QString& AURL);
    // Fetches the list, builds the menu and shows the home page.
    void LoadVideos();
    void Play();

    const QList<TMovie>& mtMovies() const { return m_movies; }
    QMenu* VideoMenu() const { return m_menu; }
    TWebPane* WebBrowser() const { return m_pane; }
    // Null when the multimedia module cannot be loaded: its view then says why.
    IVideoPlayer* VideoPlayer() const { return m_video; }
    QWidget* VideoView() const { return m_videoView; }
    // The page or the player, whichever the last navigation showed.
    QWidget* CurrentView() const;
    QAction* actEdit;
    QAction* actAcceptInterimBill;
    QLineEdit* Edit1;
    QToolButton* btnOpen;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void BuildMenu();

    QList<TMovie> m_movies;
    QMenu* m_menu;
    TWebPane* m_pane;
    IVideoPlayer* m_video = nullptr;
    QWidget* m_videoView;
    QStackedWidget* m_views;
    QString m_location;
    QString m_fileName;
    QString m_homePage;
    bool m_loaded = false;
};

// Shows the video help without owner; it frees itself when closed.
TfrmQuorvelVideoHelp* ShowVideoHelp();

/*
 * Plays a video from a web address and keeps the button, slider and status line in step with the
 * player. Play and the controls only give orders to the media player; its signals come back to
 * move the slider and to call ShowState, which derives the button and the text from the player's
 * state and m_error. An error text stays until the next Play clears it.
 */
#include "VideoPane.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QSlider>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

TVideoPane::TVideoPane(QWidget* AParent)
    : QWidget(AParent),
      m_player(new QMediaPlayer(this)),
      m_audio(new QAudioOutput(this)),
      m_video(new QVideoWidget(this)),
      m_playPause(new QToolButton(this)),
      m_position(new QSlider(Qt::Horizontal, this)),
      m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("VideoPane"));
    m_player->setAudioOutput(m_audio);
    m_player->setVideoOutput(m_video);
    m_playPause->setObjectName(QStringLiteral("btnPlayPause"));
    m_position->setObjectName(QStringLiteral("trkPosition"));
    m_status->setObjectName(QStringLiteral("lblVideoStatus"));
    m_status->setWordWrap(true);
    auto* controls = new QHBoxLayout();
    controls->addWidget(m_playPause);
    controls->addWidget(m_position, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_video, 1);
    layout->addLayout(controls);
    layout->addWidget(m_status);
    connect(m_playPause, &QToolButton::clicked, this, [this] {
        // With no source there is nothing to start, so a click then does nothing.
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
        else if (!m_player->source().isEmpty())
            m_player->play();
    });
    connect(m_player, &QMediaPlayer::durationChanged, this,
            [this](qint64 ADuration) { m_position->setRange(0, int(ADuration)); });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 APosition) {
        // While the user drags the handle, playback must not pull it back.
        if (!m_position->isSliderDown())
            m_position->setValue(int(APosition));
    });
    // sliderMoved comes only from the user's dragging, so the setValue above does not turn into a
    // seek.
    connect(m_position, &QSlider::sliderMoved, m_player, [this](int APosition) { m_player->setPosition(APosition); });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &TVideoPane::ShowState);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &TVideoPane::ShowState);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& AMessage) {
        m_error = AMessage.isEmpty() ? tr("The video cannot be played.") : AMessage;
        ShowState();
    });
    // Sets the first button text and disables the button, as no source is loaded yet.
    ShowState();
}

void TVideoPane::Play(const QString& AURL)
{
    m_player->stop();
    // Cleared before the new source is set, so that an error raised while setting it is kept.
    m_error.clear();
    const QUrl url(AURL);
    const QString scheme = url.scheme().toLower();
    // The same rule as the web pane: nothing local is opened from a list on a server.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Dropping the old source disables the button, so the previous video cannot be resumed
        // under the refusal message. An address without a scheme ends here too.
        m_player->setSource(QUrl());
        m_error = tr("Cannot play %1").arg(AURL);
        ShowState();
        return;
    }
    m_player->setSource(url);
    m_player->play();
    ShowState();
}

void TVideoPane::Stop()
{
    m_player->stop();
}

QString TVideoPane::StatusText() const
{
    return m_status->text();
}

void TVideoPane::ShowState()
{
    const bool playing = m_player->playbackState() == QMediaPlayer::PlayingState;
    m_playPause->setText(playing ? tr("Pause") : tr("Play"));
    m_playPause->setEnabled(!m_player->source().isEmpty());
    // An error outranks the loading text and the address, whatever state the player reports.
    if (!m_error.isEmpty())
        m_status->setText(m_error);
    else if (m_player->mediaStatus() == QMediaPlayer::LoadingMedia)
        m_status->setText(tr("Loading %1").arg(m_player->source().toString()));
    else
        m_status->setText(m_player->source().toString());
}

#pragma once

#include <QWidget>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoWidget;

// The player of the help's training videos: a video picture with a play/pause button, a
// position slider and a line that says what is playing or why it cannot play. Only web
// addresses are played.
class TVideoPane : public QWidget
{
    Q_OBJECT
public:
    explicit TVideoPane(QWidget* AParent = nullptr);

    // True for a web address whose path names a video file (".mp4", ".webm" and the like).
    static bool IsVideo(const QString& AURL);
    // Starts the address; anything but http(s) is refused with a message.
    void Play(const QString& AURL);
    void Stop();

    QMediaPlayer* Player() const { return m_player; }
    QString StatusText() const;

private:
    void ShowState();

    QMediaPlayer* m_player;
    QAudioOutput* m_audio;
    QVideoWidget* m_video;
    QToolButton* m_playPause;
    QSlider* m_position;
    QLabel* m_status;
    QString m_error;
};

/*
 * Declares the video player widget, whose parts are its own Qt children and are deleted with it.
 */
#pragma once

#include "MultimediaModule.h"

#include <QWidget>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoWidget;

// The player of the help's training videos. Only web addresses are played.
class TVideoPane : public QWidget, public IVideoPlayer
{
    Q_OBJECT
public:
    explicit TVideoPane(QWidget* AParent = nullptr);

    QWidget* Widget() override { return this; }
    void Play(const QString& AURL) override;
    void Stop() override;
    QString StatusText() const override;

private:
    void ShowState();

    QMediaPlayer* m_player;
    QAudioOutput* m_audio;
    QVideoWidget* m_video;
    QToolButton* m_playPause;
    QSlider* m_position;
    QLabel* m_status;
    // Empty when there is nothing to report; otherwise ShowState shows it in place of the address.
    QString m_error;
};

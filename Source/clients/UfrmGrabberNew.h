#pragma once

#include "uCaptureSource.h"
#include "uDragBox.h"

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QListWidget;
class QMimeData;
class QPushButton;
class QStackedWidget;
class TCameraPreview;
class TCapturePhoto;

// "Grabber New": a webcam photo of a chosen camera and picture format, from which the user
// draws a free selection of height to width 12 : 11; the selection goes on the clipboard as
// a JPEG. "Save" keeps the camera and format for next time and closes with OK.
class TfrmGrabberNew : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    ~TfrmGrabberNew() override;
    static constexpr int VideoWidth = 320;
    static constexpr int VideoHeight = 240;

    explicit TfrmGrabberNew(QWidget* AParent = nullptr);

    // Selects the stored camera and format when they are listed; then shows the camera page.
    void Prepare();
    void ChooseDevice(int ARow);
    void Start();
    void Stop();
    // Takes a picture and shows the picture page.
    void Grab();
    void Press(QPoint APoint);
    void Move(QPoint APoint);
    void Release(QPoint APoint);
    void BackToCamera();
    void SaveSelection();
    void CancelGrab();
    QRect Selection() const { return m_selection.Rect(); }

    QListWidget* lbDevices = nullptr;
    QListWidget* lbFormats = nullptr;
    QStackedWidget* pcPages = nullptr;
    QWidget* tsCamera = nullptr;
    QWidget* tsPicture = nullptr;
    TCapturePhoto* imgPhoto = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnGrab = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    // The camera's live picture while it is started.
    TCameraPreview* pnlPreview = nullptr;

private:
    QString Device() const;
    TCaptureRequest Request() const;

    TGrabberSelection m_selection;
    // What the clipboard held when the window opened; Cancel puts it back.
    std::unique_ptr<QMimeData> m_clipboardBefore;
};

// Shows "Grabber New"; its modal result.
TModalResult ShowGrabberNew();

#pragma once

#include "uDragBox.h"

#include "Source/security/UfrmBaseFormClass.h"

class QListWidget;
class TCameraPreview;
class QPushButton;
class TCapturePhoto;

// "Grabber": a webcam photo cut to the fixed 130 x 146 crop box the user drags over it. The
// cut photo goes on the clipboard and the window closes with OK. The camera last used is
// kept in the program's ini file ("AppSvr", "WebCamDriver").
class TfrmGrabber : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    enum TMode { gmIdle = 0, gmDragging = 1, gmPlaced = 2 };
    static constexpr int PhotoWidth = 245;
    static constexpr int PhotoHeight = 220;

    explicit TfrmGrabber(const QString& AIniFileName = DefaultIniFileName(), QWidget* AParent = nullptr);

    static QString DefaultIniFileName();
    // The last list item whose text occurs in the stored text, else the first; -1 for none.
    static int PickDriver(const QStringList& AItems, const QString& AStored);

    // Takes a frame of the chosen camera into the photo and resets the crop box.
    void Grab();
    void Press(QPoint APoint);
    void Move(QPoint APoint);
    void Release(QPoint APoint);
    // The box's part of the photo onto the clipboard, then OK.
    void SavePhoto();
    TMode Mode() const { return m_mode; }
    QRect CropRect() const { return m_box.Rect(); }

    QListWidget* lbDrivers = nullptr;
    TCapturePhoto* imgPhoto = nullptr;
    QPushButton* btnGrab = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    // The chosen camera's live picture beside the photo.
    TCameraPreview* pnlPreview = nullptr;

protected:
    void done(int AResult) override;

private:
    void SetMode(TMode AMode);
    QString DriverName() const;
    QString DeviceName() const;
    void StartPreview();

    QString m_iniFileName;
    TDragBox m_box;
    TMode m_mode = gmIdle;
};

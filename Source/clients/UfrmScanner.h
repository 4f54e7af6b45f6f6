#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <QImage>

class QComboBox;
class QLabel;
class QPushButton;

// "Scanner": one page from a scanner, previewed and, on OK, saved as a JPEG under a new name
// in the "Scans" folder of the program's data folder.
class TfrmScanner : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmScanner(const QString& AScansFolder = DefaultScansFolder(), QWidget* AParent = nullptr);

    static QString DefaultScansFolder();

    // Fills "List Of Scanners" and selects PREFERRED_SCANNER when listed, else the first. Without
    // scanning on this machine: "Twain is not installed." and an empty list.
    void RefreshScanners();
    // "Scan" and "Scan with Dialog": the chosen scanner becomes PREFERRED_SCANNER and its page
    // is previewed.
    void Scan(bool AWithDialog);
    // Saves the previewed page and closes with OK; without a page the file name stays empty.
    void Accept();
    void CancelScan();
    QString FileName() const { return m_fileName; }
    QImage Page() const { return m_page; }

    QComboBox* cbScanners = nullptr;
    QLabel* imgPreview = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnScan = nullptr;
    QPushButton* btnScanWithDialog = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QString m_scansFolder;
    QString m_fileName;
    QImage m_page;
    bool m_refreshed = false;
};

// Shows "Scanner"; AFileName is the saved page's path, empty unless one was saved.
TModalResult ShowScanner(QString& AFileName);

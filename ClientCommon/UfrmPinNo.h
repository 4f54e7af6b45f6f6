#pragma once

#include "uClientUpgrade.h"
#include "uServerSettings.h"
#include "uWatchguard.h"

#include "ui/Forms.h"

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

// The site PIN form: finds the site's server by its PIN and installs what the site
// requires (a new client, extra files, the firewall log-on) before the program goes on.
// It is shown only when the stored PIN does not do.
class TfrmPinNo : public TForm
{
    Q_OBJECT
public:
    enum TPendingAction { paClientUpdate = 1, paFirewallLogon = 2, paFilesToDownload = 4 };

    // An empty program folder is the executable's.
    explicit TfrmPinNo(QWidget* AParent = nullptr, const QString& AProgramFolder = QString());
    ~TfrmPinNo() override;

    // 1 when the site is known; any other outcome ends the process.
    int Execute();
    // Stops the main form from showing, terminates the application and halts the process.
    void Terminate();
    // Ends the process at once; tests replace it.
    static std::function<void()> Halt;
    // Starts a program file (the upgraded client); tests replace it.
    static std::function<bool(const QString& AProgram)> StartProgram;

    TServerSettings& Settings() { return *m_settings; }
    int PendingFlags() const { return m_pendingFlags; }

    bool PendingActions();
    void RunPendingActions();
    bool UpgradeClient();
    void DownloadFiles();
    void FirewallResponse(const TWatchguardResponse& AResponse);
    void acOKExecute();
    void acCancelExecute();

    QAction* acOK;
    QAction* acCancel;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QLabel* Image1;
    QLineEdit* edPinNo;
    QProgressBar* clProgressBarDC1;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    QWidget* layoutControl;
    QTimer* timProcess;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    // True when the stored PIN binds the site and nothing has to be done on the form.
    bool TryStoredPin();
    // A failed discovery falls back on the last good address only when there is one.
    bool HasLastGoodAddress() const;
    QPushButton* ButtonFor(QAction* AAction, const QString& AName);
    TClientUpgrade Upgrade() const;

    QString m_programFolder;
    TIntf<TServerSettings> m_settingsRef;
    TServerSettings* m_settings;
    TWatchguard m_watchguard;
    int m_pendingFlags = 0;
};

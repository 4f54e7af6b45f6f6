#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;

class QStatusBar;
class QTextBrowser;
class QToolBar;
class QWidget;
class TGenericThreadTimer;
class TqmMenuBar;
class TqmSecurityAction;

// The program's main window: the menus and tool bar that open every other screen, the logon
// loop, the lookups loaded on show, the event engine and the advert pane's display timer.
// Screens of other subsystems are opened through the entry-point registry; an action without
// an entry stays disabled.
class TfrmFrontScreen : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    static constexpr int DisplayTimerIntervalMs = 900000;
    static constexpr int PrintHotKeyId = 2;
    // Whether the signed-in site uses the mobile application; set by the composition root.
    static std::function<bool()>& MobileSiteTest();

    explicit TfrmFrontScreen(QWidget* AOwner = nullptr);
    ~TfrmFrontScreen() override;

    // The show sequence; the first show runs it once the window is on screen.
    void FormShow();
    void LogonLoop();
    void LogOff();
    void MenusOn();
    void MenusOff();
    void RemoteSupport();
    // Activation of the window; a click activates by mouse.
    void Activated(bool AActive, bool AByMouse);
    // The display timer's work: fresh settings and the advert address (on the timer's thread).
    void OnDisplayTimer();

    bool LoggedOn() const { return m_loggedOn; }
    TqmSecurityAction* Action(const QString& AName) const { return m_actions.value(AName); }
    QList<TqmSecurityAction*> Actions() const { return m_actionList; }
    QMenu* Menu(const QString& AName) const { return m_menus.value(AName); }
    QMenuBar* MainMenu() const { return mnuMain; }
    QString SiteText() const;
    QString VersionText() const;
    TGenericThreadTimer* DisplayTimer() const { return m_displayTimer; }
    // The helper process remote support started; none until then.
    QProcess* RemoteSupportProcess() const { return m_remoteSupport; }

    QMenuBar* mnuMain;
    TqmMenuBar* qmMenuBar1;
    QToolBar* ToolBar1;
    QWidget* Panel1;
    QLabel* imgBrandingLogo;
    QTextBrowser* WebBrowser1;
    QStatusBar* StatusBar1;
    QLabel* lblVersionNo;
    QLabel* lblSite;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    // Escape does not end the program: the main window closes only through its close sequence.
    void keyPressEvent(QKeyEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    void HotKey(int AId) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreatePanel();
    TqmSecurityAction* AddAction(const char* AName, const QString& ACaption, bool ACheckSecurity = true);
    void Perform(TqmSecurityAction* AAction);
    bool HasHandler(const QString& AName) const;
    bool IsGranted(TqmSecurityAction* AAction) const;
    void SetAccess(TqmSecurityAction* AAction, bool AEnabled);
    void ApplySettingsVisibility();
    void HideEmptySubmenus();
    bool HasVisibleEntry(QMenu* AMenu);
    void ShowAdvert(const QString& AHtml);
    void ReportFailure(const QString& AWhat, const QString& AMessage);
    void UpdateAllAccounts();
    void RivalScorings();
    void DisplayQvlweb();

    QHash<QString, TqmSecurityAction*> m_actions;
    QList<TqmSecurityAction*> m_actionList;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, std::function<void()>> m_ownHandlers;
    bool m_loggedOn = false;
    bool m_shown = false;
    QList<QPointer<QAction>> m_hiddenAsEmpty;
    bool m_logOnAgain = false;
    QMutex m_advertLock;
    QString m_lastAdvert;
    bool m_advertShown = false;
    TGenericThreadTimer* m_displayTimer = nullptr;
    QPointer<QProcess> m_remoteSupport;
};

// The program's main window; nullptr when none exists.
TfrmFrontScreen* FrontScreen();

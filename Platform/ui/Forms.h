#pragma once

#include "ui/Controls.h"

#include <QDialog>
#include <QHash>
#include <QKeySequence>
#include <QPointer>

class QAbstractButton;
class QShortcut;

// The platform's form: a window with a numeric modal result, form-level key handling that
// runs before the focused control sees the key (KeyPreview), and application shortcuts
// standing in for registered hot keys. Modal showing always goes through the dialog
// presenter.
class TForm : public QDialog
{
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    // Setting a result other than mrNone while the form runs modally closes it.
    TModalResult ModalResult() const { return m_modalResult; }
    void SetModalResult(TModalResult result);
    TModalResult ShowModal();
    bool IsModalRunning() const { return m_modalRunning; }

    // With KeyPreview on, FormKeyDown sees every key press aimed at a control of the form
    // before the control does; setting the key to 0 swallows it.
    bool KeyPreview() const { return m_keyPreview; }
    void SetKeyPreview(bool on);

    // Registers an application-wide shortcut for this window under the program's
    // identifier. False when another live window holds the same key sequence.
    bool RegisterHotKey(int id, const QKeySequence& keys);
    bool UnregisterHotKey(int id);
    bool IsHotKeyRegistered(int id) const { return m_hotKeys.contains(id); }

    // Runs the presenter's modal loop; only the Qt presenter calls it.
    TModalResult ExecModal();

signals:
    void HotKeyPressed(int id);

protected:
    virtual void FormKeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void HotKey(int id);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
    void reject() override;

private:
    TModalResult m_modalResult = mrNone;
    bool m_modalRunning = false;
    bool m_keyPreview = false;
    QHash<int, QShortcut*> m_hotKeys;
    // The key press being previewed: Qt hands the same event to each parent in turn when
    // a control ignores it, and the form must see it once.
    const QEvent* m_previewEvent = nullptr;
    QPointer<QObject> m_previewReceiver;
};

// Clicking the button sets the modal result of the form it sits on (Delphi's
// TButton.ModalResult).
void SetModalResultOnClick(QAbstractButton* button, TModalResult result);

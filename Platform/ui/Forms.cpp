/*
 * Runs a dialog whose answer is a number, lets the form look at key presses before its controls
 * do, and holds application-wide shortcuts by identifier. Closing goes through done(), which
 * stores the answer that ExecModal returns once exec() ends. Key preview is an event filter on the
 * whole application, so eventFilter has to pick out the form's own widgets. Hot keys are recorded
 * twice, by id in the form and by key text in a table shared between forms, and the two must
 * change together.
 */
#include "ui/Forms.h"

#include "ui/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>

namespace {

// Key sequences held by live windows; Windows refuses a hot key another window holds.
QHash<QString, QPointer<TForm>>& HotKeyOwners()
{
    static QHash<QString, QPointer<TForm>> owners;
    return owners;
}

bool IsStrictAncestor(const QObject* ancestor, const QObject* child)
{
    for (const QObject* o = child ? child->parent() : nullptr; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

} // namespace

TForm::TForm(QWidget* parent) : QDialog(parent) {}

TForm::~TForm()
{
    if (m_keyPreview)
        qApp->removeEventFilter(this);
    for (auto it = HotKeyOwners().begin(); it != HotKeyOwners().end();) {
        if (it.value() == this || it.value().isNull())
            it = HotKeyOwners().erase(it);
        else
            ++it;
    }
}

void TForm::SetModalResult(TModalResult result)
{
    m_modalResult = result;
    // Through the form's own done(): a form that must ask before closing is asked.
    if (result != mrNone && m_modalRunning)
        done(result);
}

TModalResult TForm::ShowModal()
{
    m_modalResult = mrNone;
    return DialogPresenter().ShowModalForm(*this);
}

TModalResult TForm::ExecModal()
{
    m_modalResult = mrNone;
    m_modalRunning = true;
    exec();
    m_modalRunning = false;
    return m_modalResult;
}

void TForm::done(int result)
{
    m_modalResult = result;
    QDialog::done(result);
}

void TForm::reject()
{
    // Escape and the window's close box answer Cancel, through the form's own done().
    m_modalResult = mrCancel;
    done(mrCancel);
}

void TForm::SetKeyPreview(bool on)
{
    if (on == m_keyPreview)
        return;
    m_keyPreview = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void TForm::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    Q_UNUSED(key);
    Q_UNUSED(shift);
}

void TForm::HotKey(int id)
{
    emit HotKeyPressed(id);
}

bool TForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        m_previewEvent = nullptr;
        m_previewReceiver = nullptr;
    }
    if (event->type() != QEvent::KeyPress || !m_keyPreview)
        return QDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return QDialog::eventFilter(watched, event);
    // Say an edit on a panel ignores a press: the edit is the recorded receiver and the panel its
    // ancestor, so the form is not asked again. The event pointer alone would not do, because a
    // later event can have the same address.
    if (event == m_previewEvent && IsStrictAncestor(watched, m_previewReceiver))
        return QDialog::eventFilter(watched, event); // the same press passed on to a parent
    m_previewEvent = event;
    m_previewReceiver = watched;

    auto* keyEvent = static_cast<QKeyEvent*>(event);
    // FormKeyDown works on a copy of the code: 0 stops the press here, while another changed value
    // does not reach the control.
    int key = keyEvent->key();
    FormKeyDown(key, keyEvent->modifiers());
    if (key == 0) {
        keyEvent->accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TForm::RegisterHotKey(int id, const QKeySequence& keys)
{
    const QString text = keys.toString(QKeySequence::PortableText);
    auto& owners = HotKeyOwners();
    const auto held = owners.constFind(text);
    if (held != owners.constEnd() && !held.value().isNull() && held.value() != this)
        return false;
    // The refusal above comes first, so a taken sequence leaves the id's old shortcut working.
    // This call must precede the insert into owners, or registering the same keys again would
    // remove the new entry.
    UnregisterHotKey(id);
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::ApplicationShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, id] { HotKey(id); });
    m_hotKeys.insert(id, shortcut);
    owners.insert(text, this);
    return true;
}

bool TForm::UnregisterHotKey(int id)
{
    QShortcut* shortcut = m_hotKeys.take(id);
    if (!shortcut)
        return false;
    // The key text has to be read before the shortcut is deleted.
    HotKeyOwners().remove(shortcut->key().toString(QKeySequence::PortableText));
    delete shortcut;
    return true;
}

void SetModalResultOnClick(QAbstractButton* button, TModalResult result)
{
    // The window is looked up at the click, so the button may be placed on its form after this
    // call.
    QObject::connect(button, &QAbstractButton::clicked, button, [button, result] {
        if (auto* form = qobject_cast<TForm*>(button->window()))
            form->SetModalResult(result);
    });
}

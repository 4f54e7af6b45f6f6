/*
 * Shows message boxes, file prompts, text prompts and modal forms through one replaceable
 * presenter. The free routines pass their arguments to whatever DialogPresenter() returns, which
 * is the installed presenter or else a shared Qt one. The installed pointer is a single static
 * that is not owned, so a presenter must outlive its installation and nested scopes must end in
 * reverse order. The Qt presenter translates button sets, dialog types and filters into Qt terms
 * and runs a modal loop, while the scripted one records what it was asked and answers from its
 * queue or handlers.
 */
#include "ui/Dialogs.h"

#include "ui/Forms.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Returns a reference to the pointer itself, so SetDialogPresenter can assign through it. The
// function-local static is null before the first use, and null means the Qt presenter.
TDialogPresenter*& InstalledPresenter()
{
    static TDialogPresenter* presenter = nullptr;
    return presenter;
}

// Buttons() walks this table, so a button left out of it would never appear in a box even when the
// set contains it.
constexpr TMsgDlgBtn kButtonOrder[] = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                       mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,  mbClose};

QMessageBox::Icon IconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

// The order comes from the table, not from how the set was written: mbYesAllNoAllCancel gives Yes,
// No, Cancel, NoToAll, YesToAll.
QList<TMsgDlgBtn> TMsgDlgButtons::Buttons() const
{
    QList<TMsgDlgBtn> result;
    for (TMsgDlgBtn b : kButtonOrder)
        if (Contains(b))
            result.append(b);
    return result;
}

TModalResult ModalResultOf(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    // Help has no result of its own, so it shares mrNone with "no answer"; ShowMessageBox has to
    // allow for that when it picks the default button.
    case mbHelp: return mrNone;
    case mbClose: return mrClose;
    }
    return mrNone;
}

QString ButtonCaption(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes: return QStringLiteral("&Yes");
    case mbNo: return QStringLiteral("&No");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Cancel");
    case mbAbort: return QStringLiteral("&Abort");
    case mbRetry: return QStringLiteral("&Retry");
    case mbIgnore: return QStringLiteral("&Ignore");
    case mbAll: return QStringLiteral("&All");
    // The accelerator is O because N belongs to "&No"; the set mbYesAllNoAllCancel thus uses Y, A,
    // N and O without a clash.
    case mbNoToAll: return QStringLiteral("N&o to All");
    case mbYesToAll: return QStringLiteral("Yes to &All");
    case mbHelp: return QStringLiteral("&Help");
    case mbClose: return QStringLiteral("&Close");
    }
    return {};
}

QString DialogTypeCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    case mtCustom: break;
    }
    // A custom dialog has no type name to show, so the application name serves as its title.
    return QCoreApplication::applicationName();
}

TModalResult DefaultResultFor(TMsgDlgButtons buttons)
{
    if (buttons.Contains(mbOK))
        return mrOk;
    if (buttons.Contains(mbYes))
        return mrYes;
    if (buttons.Contains(mbRetry))
        return mrRetry;
    return mrNone;
}

TModalResult CancelResultFor(TMsgDlgButtons buttons)
{
    if (buttons.Contains(mbCancel))
        return mrCancel;
    if (buttons.Contains(mbNo))
        return mrNo;
    if (buttons.Contains(mbOK))
        return mrOk;
    // Returned even though no Cancel button is offered, as for mbAbortRetryIgnore; it then matches
    // no button and only serves as the answer when none was clicked.
    return mrCancel;
}

// --- presenter in force -------------------------------------------------------------

TDialogPresenter::~TDialogPresenter() = default;

TDialogPresenter& DialogPresenter()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid between calls.
    static TQtDialogPresenter qtPresenter;
    TDialogPresenter* installed = InstalledPresenter();
    return installed ? *installed : qtPresenter;
}

// The caller keeps ownership of both presenters. Passing the returned pointer back later restores
// the earlier state, including null for the Qt presenter.
TDialogPresenter* SetDialogPresenter(TDialogPresenter* presenter)
{
    TDialogPresenter* previous = InstalledPresenter();
    InstalledPresenter() = presenter;
    return previous;
}

TDialogPresenterScope::TDialogPresenterScope(TDialogPresenter& presenter) : m_previous(SetDialogPresenter(&presenter))
{}

TDialogPresenterScope::~TDialogPresenterScope()
{
    SetDialogPresenter(m_previous);
}

// --- Qt presenter -------------------------------------------------------------------

TModalResult TQtDialogPresenter::ShowModalForm(TForm& form)
{
    return form.ExecModal();
}

TModalResult TQtDialogPresenter::ShowMessageBox(const TMessageRequest& request)
{
    QMessageBox box(IconOf(request.DlgType),
                    request.Caption.isEmpty() ? DialogTypeCaption(request.DlgType) : request.Caption, request.Text,
                    QMessageBox::NoButton, QApplication::activeWindow());
    // Maps each created button to its modal result, because the box reports the clicked button as
    // a pointer.
    QHash<QAbstractButton*, TModalResult> results;
    const TModalResult cancelResult = CancelResultFor(request.Buttons);
    for (TMsgDlgBtn b : request.Buttons.Buttons()) {
        // Giving every button the same role keeps Qt from regrouping Yes, No and Cancel by role,
        // which would override the order of Buttons().
        QPushButton* button = box.addButton(ButtonCaption(b), QMessageBox::ActionRole);
        const TModalResult result = ModalResultOf(b);
        results.insert(button, result);
        // The mrNone test keeps Help from becoming the default: for {mbAbort, mbHelp}
        // DefaultResultFor gives mrNone, which is also the result of Help. The other buttons lose
        // auto-default, since a Qt dialog without a default button would otherwise promote one of
        // them.
        if (result == request.DefaultResult && result != mrNone)
            box.setDefaultButton(button);
        else
            button->setAutoDefault(false);
        if (result == cancelResult)
            box.setEscapeButton(button);
    }
    box.exec();
    // Without a clicked button that is in the map, the answer is the same as for Escape.
    return results.value(box.clickedButton(), cancelResult);
}

// Turns "description|patterns" pairs into Qt's ";;" list, with the patterns in parentheses. "Text
// files (*.csv)|*.CSV" becomes "Text files (*.csv) (*.CSV *.csv)".
QString TQtDialogPresenter::QtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Steps over whole pairs; a trailing description without patterns is dropped, and an empty
    // filter yields no entries.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            // Adds lower and upper case forms for file systems that distinguish case. Duplicates
            // are skipped, so "*.CSV" gives two patterns and "*.Csv" three.
            for (const QString& variant : {pattern, pattern.toLower(), pattern.toUpper()})
                if (!patterns.contains(variant))
                    patterns.append(variant);
        }
        entries.append(parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;"));
}

QString TQtDialogPresenter::PromptForFile(const TFileDialogRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.Title, request.InitialDir, QtFilter(request.Filter));
    dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.Folder ? QFileDialog::Directory
                                      : (request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile));
    if (request.Folder)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDefaultSuffix(request.DefaultExt);
    if (!request.FileName.isEmpty())
        dialog.selectFile(request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool TQtDialogPresenter::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    // On cancel the caller's value stays as it was.
    if (ok)
        value = text;
    return ok;
}

// --- scripted presenter -------------------------------------------------------------

TModalResult TScriptedDialogPresenter::ShowModalForm(TForm& form)
{
    Forms.append(form.objectName());
    // Shown before any answer is chosen, so the form's show handling runs even when the answer
    // comes from the queue.
    form.show();
    TModalResult result = mrCancel;
    // A queued answer wins and OnForm is not called. Forms and message boxes draw from the same
    // queue, so answers must be queued in the order the dialogs appear.
    if (!Answers.isEmpty()) {
        result = Answers.takeFirst();
    } else if (OnForm) {
        result = OnForm(form);
        if (result == mrNone)
            result = form.ModalResult();
    }
    form.hide();
    // Stores the answer in the form too, so that code reading ModalResult() afterwards agrees with
    // the returned value.
    form.SetModalResult(result);
    return result;
}

TModalResult TScriptedDialogPresenter::ShowMessageBox(const TMessageRequest& request)
{
    Messages.append(request);
    if (!Answers.isEmpty())
        return Answers.takeFirst();
    if (OnMessage)
        return OnMessage(request);
    return mrCancel;
}

QString TScriptedDialogPresenter::PromptForFile(const TFileDialogRequest& request)
{
    FileRequests.append(request);
    // Answers is not consulted here or in InputQuery, because it holds modal results rather than
    // names or text.
    return OnFile ? OnFile(request) : QString();
}

bool TScriptedDialogPresenter::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    Q_UNUSED(caption);
    Prompts.append(prompt);
    return OnInput ? OnInput(prompt, value) : false;
}

// --- routines -----------------------------------------------------------------------

TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext)
{
    // The empty caption leaves the title to the presenter; the Qt one replaces it with the caption
    // of the dialog type.
    return MessageDlgWithDefault(QString(), text, type, buttons, DefaultResultFor(buttons), helpContext);
}

TModalResult MessageDlgWithDefault(const QString& caption, const QString& text, TMsgDlgType type,
                                   TMsgDlgButtons buttons, TModalResult defaultResult, int helpContext)
{
    TMessageRequest request;
    request.Caption = caption;
    request.Text = text;
    request.DlgType = type;
    request.Buttons = buttons;
    request.DefaultResult = defaultResult;
    request.HelpContext = helpContext;
    return DialogPresenter().ShowMessageBox(request);
}

void ShowMessage(const QString& text)
{
    MessageDlgWithDefault(QCoreApplication::applicationName(), text, mtCustom, {mbOK}, mrOk);
}

QString PromptForFileName(const TFileDialogRequest& request)
{
    QString name = DialogPresenter().PromptForFile(request);
    // Applied after the presenter returns, so names from any presenter are completed alike: with
    // DefaultExt "csv", "report" becomes "report.csv" while "report.txt" is kept. A cancelled
    // prompt stays empty.
    if (!name.isEmpty() && !request.DefaultExt.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QLatin1Char('.') + request.DefaultExt;
    return name;
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    return DialogPresenter().InputQuery(caption, prompt, value);
}

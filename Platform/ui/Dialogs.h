#pragma once

#include "ui/Controls.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>

class TForm;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};

// A set of message-box buttons, written as Delphi writes a set: {mbYes, mbNo}.
class TMsgDlgButtons
{
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            m_bits |= 1u << b;
    }
    constexpr bool Contains(TMsgDlgBtn b) const { return (m_bits & (1u << b)) != 0; }
    constexpr bool IsEmpty() const { return m_bits == 0; }
    constexpr bool operator==(const TMsgDlgButtons&) const = default;
    QList<TMsgDlgBtn> Buttons() const; // in the order the box shows them

private:
    unsigned m_bits = 0;
};

inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline constexpr TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

TModalResult ModalResultOf(TMsgDlgBtn button);
QString ButtonCaption(TMsgDlgBtn button);    // "&Yes", "OK", "N&o to All" …
QString DialogTypeCaption(TMsgDlgType type); // "Warning", "Error", "Information", "Confirm"

// The default button of a message box: OK when offered, else Yes, else Retry (mrNone when
// none of them is offered). The cancel button (Escape): Cancel, else No, else OK.
TModalResult DefaultResultFor(TMsgDlgButtons buttons);
TModalResult CancelResultFor(TMsgDlgButtons buttons);

// What a message box shows. DefaultResult names the default button by its modal result;
// a result that no button has leaves the box without a default button.
struct TMessageRequest
{
    QString Caption; // empty: the caption of the dialog type
    QString Text;
    TMsgDlgType DlgType = mtInformation;
    TMsgDlgButtons Buttons{mbOK};
    TModalResult DefaultResult = mrOk;
    int HelpContext = 0;
};

// An open or save file dialog. Filter is written as the program writes it:
// "Daily Diary grid files (*.dgd)|*.DGD" (description|patterns, pairs joined by "|").
struct TFileDialogRequest
{
    bool Save = false;
    QString Title;
    QString Filter;
    QString DefaultExt; // without the dot; added to a chosen name that has none
    QString InitialDir;
    QString FileName;
    // An existing folder is chosen instead of a file (Filter and DefaultExt unused).
    bool Folder = false;
};

// The one way modal windows, message boxes and the standard input dialogs reach the
// user. The program installs nothing; tests install their own presenter and answer
// without a modal loop.
class TDialogPresenter
{
public:
    virtual ~TDialogPresenter();
    virtual TModalResult ShowModalForm(TForm& form) = 0;
    virtual TModalResult ShowMessageBox(const TMessageRequest& request) = 0;
    // The chosen file, or an empty text when the user cancels.
    virtual QString PromptForFile(const TFileDialogRequest& request) = 0;
    // True with the entered value when the user confirms.
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
};

// The presenter in force; the Qt presenter when none is installed.
TDialogPresenter& DialogPresenter();
// Installs a presenter (nullptr restores the Qt one) and returns the previous one installed.
TDialogPresenter* SetDialogPresenter(TDialogPresenter* presenter);

// Installs a presenter for the lifetime of the scope.
class TDialogPresenterScope
{
public:
    explicit TDialogPresenterScope(TDialogPresenter& presenter);
    ~TDialogPresenterScope();
    TDialogPresenterScope(const TDialogPresenterScope&) = delete;
    TDialogPresenterScope& operator=(const TDialogPresenterScope&) = delete;

private:
    TDialogPresenter* m_previous;
};

// Shows real Qt dialogs with a modal loop.
class TQtDialogPresenter : public TDialogPresenter
{
public:
    TModalResult ShowModalForm(TForm& form) override;
    TModalResult ShowMessageBox(const TMessageRequest& request) override;
    QString PromptForFile(const TFileDialogRequest& request) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;

    // "Text files (*.csv)|*.CSV" -> the Qt filter list, patterns matched in either case.
    static QString QtFilter(const QString& filter);
};

// A presenter for tests: records what was shown and answers from a queue of results, then
// from the handlers, then with mrCancel (an empty file name, a refused input). A form is
// shown without a modal loop while its handler runs, so that its show handling takes place;
// a handler that answers mrNone leaves the form's own ModalResult as the answer.
class TScriptedDialogPresenter : public TDialogPresenter
{
public:
    QList<TModalResult> Answers;
    std::function<TModalResult(const TMessageRequest&)> OnMessage;
    std::function<TModalResult(TForm&)> OnForm;
    std::function<QString(const TFileDialogRequest&)> OnFile;
    std::function<bool(const QString& prompt, QString& value)> OnInput;

    QList<TMessageRequest> Messages;
    QStringList Forms; // object names of the forms shown
    QList<TFileDialogRequest> FileRequests;
    QStringList Prompts;

    TModalResult ShowModalForm(TForm& form) override;
    TModalResult ShowMessageBox(const TMessageRequest& request) override;
    QString PromptForFile(const TFileDialogRequest& request) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
};

// Message routines through the presenter. MessageDlg takes the default button by the
// rule of DefaultResultFor; the caption is the dialog type's.
TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);
TModalResult MessageDlgWithDefault(const QString& caption, const QString& text, TMsgDlgType type,
                                   TMsgDlgButtons buttons, TModalResult defaultResult, int helpContext = 0);
void ShowMessage(const QString& text);
QString PromptForFileName(const TFileDialogRequest& request);
bool InputQuery(const QString& caption, const QString& prompt, QString& value);

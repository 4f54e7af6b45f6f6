/*
 * Checks the dialog layer without a user at the screen. A scripted presenter is installed through
 * a scope object, the ordinary calls for messages, forms and file names are made, and the requests
 * are read back from the presenter's lists. The presenter is declared before its scope, so the
 * scope ends first and never leaves a destroyed presenter installed. The last two tests use the Qt
 * presenter itself.
 */
#include "ui/Dialogs.h"
#include "ui/Forms.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(ModalResults, KeepTheProgramsNumbers)
{
    // Pins each constant to its number, so inserting or reordering one fails here even if
    // everything still compiles.
    const std::pair<TModalResult, int> table[] = {{mrNone, 0},  {mrOk, 1},      {mrCancel, 2},    {mrAbort, 3},
                                                  {mrRetry, 4}, {mrIgnore, 5},  {mrYes, 6},       {mrNo, 7},
                                                  {mrAll, 8},   {mrNoToAll, 9}, {mrYesToAll, 10}, {mrClose, 11}};
    for (auto [result, number] : table)
        EXPECT_EQ(result, number);
    EXPECT_EQ(ModalResultOf(mbYes), mrYes);
    EXPECT_EQ(ModalResultOf(mbNoToAll), mrNoToAll);
}

TEST(MessageDlg, DefaultButtonIsOkThenYesThenRetry)
{
    struct Case
    {
        TMsgDlgButtons buttons;
        TModalResult expected;
    };
    // OK wins over Yes even when Yes is listed first, as the last case shows. A set with none of
    // the three, such as abort and ignore, has no default and gives mrNone.
    const Case cases[] = {{mbYesNoCancel, mrYes},
                          {mbAbortRetryIgnore, mrRetry},
                          {mbOKCancel, mrOk},
                          {mbAbortIgnore, mrNone},
                          {{mbYes, mbOK}, mrOk}};
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    for (const Case& c : cases) {
        // The answer is set again for each pass. It comes back even for the set of Yes and OK,
        // which has no Ignore button, so answers are not limited to the buttons offered.
        presenter.Answers = {mrIgnore};
        EXPECT_EQ(MessageDlg(QStringLiteral("Proceed?"), mtConfirmation, c.buttons), mrIgnore);
        ASSERT_FALSE(presenter.Messages.isEmpty());
        EXPECT_EQ(presenter.Messages.last().DefaultResult, c.expected);
        EXPECT_EQ(presenter.Messages.last().Buttons, c.buttons);
    }
}

TEST(MessageDlg, AnsweredByHandlerAndRecorded)
{
    TScriptedDialogPresenter presenter;
    presenter.OnMessage = [](const TMessageRequest& r) {
        return r.Text.contains(QStringLiteral("delete")) ? mrNo : mrYes;
    };
    TDialogPresenterScope scope(presenter);
    EXPECT_EQ(MessageDlg(QStringLiteral("Really delete?"), mtWarning, mbYesNo), mrNo);
    // The default is mrNo but the handler answers mrYes: the default is recorded and does not
    // decide the result.
    EXPECT_EQ(MessageDlgWithDefault(QStringLiteral("Title"), QStringLiteral("Keep?"), mtConfirmation, mbYesNo, mrNo),
              mrYes);
    ASSERT_EQ(presenter.Messages.size(), 2);
    EXPECT_EQ(presenter.Messages[1].Caption, QStringLiteral("Title"));
    EXPECT_EQ(presenter.Messages[1].DefaultResult, mrNo);
    EXPECT_EQ(presenter.Messages[0].DlgType, mtWarning);
}

TEST(DialogPresenter, ScopeRestoresThePreviousPresenter)
{
    TDialogPresenter* before = &DialogPresenter();
    {
        TScriptedDialogPresenter presenter;
        TDialogPresenterScope scope(presenter);
        EXPECT_EQ(&DialogPresenter(), &presenter);
    }
    EXPECT_EQ(&DialogPresenter(), before);
}

TEST(ShowModal, FormAnsweredByTestWithoutModalLoop)
{
    TForm form;
    form.setObjectName(QStringLiteral("frmQuestion"));
    auto* layout = new QVBoxLayout(&form);
    auto* ok = new QPushButton(QStringLiteral("&OK"), &form);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), &form);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    SetModalResultOnClick(ok, mrOk);
    SetModalResultOnClick(cancel, mrCancel);

    TScriptedDialogPresenter presenter;
    bool wasVisible = false;
    // Runs while the form is shown, so the click can set the form's modal result before ShowModal
    // returns.
    presenter.OnForm = [&](TForm& shown) {
        wasVisible = shown.isVisible();
        QTest::mouseClick(ok, Qt::LeftButton);
        return mrNone; // the form's own result answers
    };
    TDialogPresenterScope scope(presenter);
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(presenter.Forms, QStringList{QStringLiteral("frmQuestion")});

    // OnForm is still set and its click would give mrOk, so 42 proves that the queued answer
    // decides.
    presenter.Answers = {42}; // the program's own result value
    EXPECT_EQ(form.ShowModal(), 42);
    EXPECT_EQ(form.ModalResult(), 42);
}

TEST(ShowModal, UnansweredFormAndFileDialogAreCancelled)
{
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    TForm form;
    // With no queued answer and no handler the call returns mrCancel instead of waiting.
    EXPECT_EQ(form.ShowModal(), mrCancel);
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Text files (*.csv)|*.CSV");
    EXPECT_TRUE(PromptForFileName(request).isEmpty());
    ASSERT_EQ(presenter.FileRequests.size(), 1);

    presenter.OnFile = [](const TFileDialogRequest&) { return QStringLiteral("/tmp/export"); };
    // The extension is given without a dot and is added after the handler has answered:
    // "/tmp/export" becomes "/tmp/export.csv".
    request.DefaultExt = QStringLiteral("csv");
    EXPECT_EQ(PromptForFileName(request), QStringLiteral("/tmp/export.csv"));
}

TEST(QtDialogPresenter, FilterMatchesEitherCase)
{
    EXPECT_EQ(TQtDialogPresenter::QtFilter(QStringLiteral("Daily Diary grid files (*.dgd)|*.DGD")),
              QStringLiteral("Daily Diary grid files (*.dgd) (*.DGD *.dgd)"));
    // The text is read as pairs of label and patterns. Semicolons between patterns become spaces,
    // and the resulting filters are joined with ";;", as Qt expects.
    EXPECT_EQ(TQtDialogPresenter::QtFilter(QStringLiteral("A|*.a|B|*.b;*.c")),
              QStringLiteral("A (*.a *.A);;B (*.b *.B *.c *.C)"));
}

TEST(QtDialogPresenter, ModalFormClosesOnModalResult)
{
    TForm form;
    auto* ok = new QPushButton(QStringLiteral("OK"), &form);
    SetModalResultOnClick(ok, mrOk);
    // Queued before the modal call blocks, so the click arrives inside the modal loop and ends it.
    QTimer::singleShot(0, ok, [ok] { ok->click(); });
    EXPECT_EQ(TQtDialogPresenter().ShowModalForm(form), mrOk);
}

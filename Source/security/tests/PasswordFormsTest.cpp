/*
 * Exercises the two password dialogs: one asks for a user and password again, the other sets a new
 * password. Some tests work on the widgets of a form directly, while Execute runs under a scripted
 * presenter whose OnForm callback plays the user. Message boxes are answered the same way through
 * OnMessage, and the presenter keeps them for later checks.
 */
#include "Source/security/UfrmNewPassword.h"
#include "Source/security/UfrmPassword.h"

#include "ClientCommon/uUser.h"
#include "ui/ControlColor.h"
#include "vcl/Graphics.h"
#include "ui/Dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(PasswordFormsTest, TheReentryFormEnablesOKOnlyWithAUserAndAPassword)
{
    // The names are passed unsorted on purpose; after sorting, index 0 is "admin" and index 1 is
    // "branch".
    TfrmPassword form({QStringLiteral("branch"), QStringLiteral("admin")}, QString());
    form.show();
    EXPECT_EQ(form.lblMessage->text(), QStringLiteral("Please Enter Password: "));
    EXPECT_EQ(form.cbUserNames->itemText(0), QStringLiteral("admin")) << "the list is sorted";
    EXPECT_EQ(GetControlColor(form.edPassword), clYellow);
    EXPECT_FALSE(form.pkOK->isEnabled());
    form.edPassword->setText(QStringLiteral("x"));
    EXPECT_FALSE(form.pkOK->isEnabled()) << "no user chosen";
    // The password is already typed, so choosing a user is the last condition missing for OK.
    form.cbUserNames->setCurrentIndex(1);
    EXPECT_TRUE(form.pkOK->isEnabled());
    form.edPassword->clear();
    EXPECT_FALSE(form.pkOK->isEnabled());

    // A non-empty message replaces the default prompt.
    TfrmPassword told({QStringLiteral("admin")}, QStringLiteral("Edit other Sites"));
    told.show();
    EXPECT_EQ(told.lblMessage->text(), QStringLiteral("Edit other Sites"));
}

TEST(PasswordFormsTest, ReentryExecuteAnswersTheChosenUserAndTypedPasswordOnlyOnOK)
{
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    // Returning mrNone leaves the outcome to the click on OK, so the test covers the button's own
    // result and not one made up by the script.
    presenter.OnForm = [](TForm& AForm) {
        auto& form = static_cast<TfrmPassword&>(AForm);
        EXPECT_EQ(form.cbUserNames->currentText(), QStringLiteral("branch")) << "the preset user";
        form.edPassword->setText(QStringLiteral("secret"));
        form.pkOK->click();
        return mrNone;
    };
    // The user name goes both ways: it preselects an entry on the way in and receives the chosen
    // one on the way out.
    QString user = QStringLiteral("branch");
    QString password;
    EXPECT_TRUE(TfrmPassword::Execute({QStringLiteral("admin"), QStringLiteral("branch")}, QString(), password, user));
    EXPECT_EQ(user, QStringLiteral("branch"));
    EXPECT_EQ(password, QStringLiteral("secret"));

    presenter.OnForm = [](TForm&) { return mrCancel; };
    // Emptied first, so that any password written back on the cancelled path would show.
    password.clear();
    EXPECT_FALSE(TfrmPassword::Execute({QStringLiteral("admin")}, QString(), password, user));
    EXPECT_TRUE(password.isEmpty());
}

TEST(PasswordFormsTest, TheNewPasswordFormRejectsEmptyAndDifferentPasswords)
{
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    presenter.OnMessage = [](const TMessageRequest&) { return mrOk; };
    TIntf<IUser> user(new TAuthenticatedUser());
    user->SetId(QStringLiteral("USR-1"));
    user->SetUserName(QStringLiteral("branch"));
    TfrmNewPassword form(user);
    EXPECT_EQ(form.edUsername->text(), QStringLiteral("branch"));
    EXPECT_FALSE(form.edUsername->isEnabled());
    // Two empty entries are equal and still rejected, so a match alone is not enough.
    const std::pair<const char*, const char*> cases[] = {{"", ""}, {"one", "two"}, {"", "two"}};
    for (const auto& [first, second] : cases) {
        form.edNewPassword->setText(QString::fromLatin1(first));
        form.edConNewPassword->setText(QString::fromLatin1(second));
        form.pbOK->click();
        // mrNone means the form has not been closed. Both entries are wiped, so the user has to
        // type the pair again.
        EXPECT_EQ(form.ModalResult(), mrNone) << first << "/" << second;
        EXPECT_TRUE(form.edNewPassword->text().isEmpty());
        EXPECT_TRUE(form.edConNewPassword->text().isEmpty());
    }
    // Exactly one message for each of the three rejected pairs; filling and clearing the edits
    // must not raise more.
    ASSERT_EQ(presenter.Messages.size(), 3);
    for (const TMessageRequest& m : presenter.Messages)
        EXPECT_EQ(m.Text, QStringLiteral("Please ensure password match"));
}

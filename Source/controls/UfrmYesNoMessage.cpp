/*
 * Asks a question in a small modal window and reports the answer as a bool. The answer travels in
 * m_answer and not in the modal result: the Yes button sets it, and AskYesNo reads it after
 * ShowModal has returned. As it starts out false, every other way of closing the window counts as
 * "No".
 */
#include "Source/controls/UfrmYesNoMessage.h"

#include "Source/controls/uQuorvelButton.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmYesNoMessage::TfrmYesNoMessage(QWidget* AParent) : TForm(AParent)
{
    setObjectName(QStringLiteral("frmYesNoMessage"));
    SetCaption(QStringLiteral("Message"));
    // The title bar is requested without a close button, which leaves the two buttons as the
    // visible ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(305, 127);

    mmoQuestion = new QPlainTextEdit(this);
    mmoQuestion->setObjectName(QStringLiteral("mmoQuestion"));
    mmoQuestion->setReadOnly(true);
    // Without frame and background the read-only editor looks like a label.
    mmoQuestion->setFrameShape(QFrame::NoFrame);
    mmoQuestion->setStyleSheet(QStringLiteral("background: transparent;"));

    btnYes = new TSecurityButton(this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnYes->setText(QStringLiteral("Yes"));
    btnNo = new TSecurityButton(this);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    btnNo->setText(QStringLiteral("No"));
    connect(btnYes, &TQuorvelButton::Click, this, [this] {
        // Stored before the modal result is set, so the answer is in place when the dialog ends.
        m_answer = true;
        SetModalResult(mrOk);
    });
    connect(btnNo, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mmoQuestion);
    layout->addLayout(buttons);
}

QString TfrmYesNoMessage::Question() const
{
    return mmoQuestion->toPlainText();
}

void TfrmYesNoMessage::SetQuestion(const QString& AQuestion)
{
    mmoQuestion->setPlainText(AQuestion);
    QTextCursor cursor(mmoQuestion->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(centred);
}

bool AskYesNo(const QString& AQuestion)
{
    TfrmYesNoMessage form;
    form.SetQuestion(AQuestion);
    // The returned result is not needed, since Answer already tells Yes from everything else.
    form.ShowModal();
    return form.Answer();
}

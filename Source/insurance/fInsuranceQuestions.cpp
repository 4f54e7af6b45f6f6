/*
 * Wraps the insurance questions frame in a window with OK and Cancel. The frame edits through the
 * manager, which also decides whether the answers are complete and gathers what has to be stored.
 * Ok therefore goes in a fixed order: post the edits, check, collect, store, close.
 */
#include "fInsuranceQuestions.h"

#include "fraInsuranceQuestions.h"
#include "uInsuranceQuestionsUIManager.h"

#include "Common/uQuorvelDataLayer.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInsuranceQuestions::TfrmInsuranceQuestions(TInsuranceQuestionsUIManager* AManager, const QString& AName,
                                               QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_manager(AManager)
{
    setObjectName(QStringLiteral("frmInsuranceQuestions"));
    SetCaption(QStringLiteral("Insurance questions for ") + AName);
    frameQuestions = new TframeInsuranceQuestions(this);
    frameQuestions->SetManager(AManager);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &TfrmInsuranceQuestions::Ok);
    connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frameQuestions, 1);
    layout->addLayout(buttons);
    resize(640, 640);
}

void TfrmInsuranceQuestions::Ok()
{
    // Moving the focus takes it off the editor in use, so that its focus-out handling runs before
    // the edits are posted.
    frameQuestions->chkAccidentsDone->setFocus();
    frameQuestions->PostEdits();
    // Checked after posting, so the answer entered last counts too.
    if (!m_manager->AllQuestionsAnswered()) {
        ShowMessage(QStringLiteral("Please ensure all questions are answered."));
        return;
    }
    // The manager fills this with the datasets to store; if it stays empty, the transaction is
    // skipped and the window still closes with OK.
    TResolveArray resolve;
    m_manager->SaveInsuranceAnswers(resolve);
    // A refused transaction raises; the window stays open with the answers as entered.
    if (!resolve.isEmpty())
        QuorvelDataLayer()->ResolveDatasetArray(resolve);
    SetModalResult(mrOk);
}

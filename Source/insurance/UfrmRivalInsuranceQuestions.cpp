/*
 * Asks three yes/no questions and closes with OK only when each has an answer. Question builds one
 * titled box and hands its two radio buttons back through reference parameters, which is how the
 * constructor fills the six button members. OK checks the pairs, and the three accessors then read
 * the "Yes" buttons directly, so their results mean something only after OK has accepted.
 */
#include "UfrmRivalInsuranceQuestions.h"
#include "uDialogButtons.h"

#include "ui/Dialogs.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// AYes and ANo are references to the caller's pointers and are assigned here; the buttons belong
// to the returned box.
QGroupBox* Question(QWidget* AOwner, const QString& ATitle, const QString& AText, QRadioButton*& AYes,
                    QRadioButton*& ANo)
{
    auto* box = new QGroupBox(ATitle, AOwner);
    // The texts carry their own line breaks.
    auto* text = new QLabel(AText, box);
    AYes = new QRadioButton(QStringLiteral("Yes"), box);
    ANo = new QRadioButton(QStringLiteral("No"), box);
    // No choice at first: an exclusive group would not let both start clear in every style.
    auto* group = new QButtonGroup(box);
    // Each question has its own group, so answering one leaves the others alone. Once a button is
    // checked, clicking can switch to the other but cannot return to no answer.
    group->addButton(AYes);
    group->addButton(ANo);
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(text, 1);
    layout->addWidget(AYes);
    layout->addWidget(ANo);
    return box;
}

} // namespace

TfrmRivalInsuranceQuestions::TfrmRivalInsuranceQuestions(QWidget* AOwner) : TfrmBaseFormClass(AOwner)
{
    setObjectName(QStringLiteral("frmRivalInsuranceQuestions"));
    SetCaption(QStringLiteral("Rival Insurance Questions"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Question(this, QStringLiteral("Towing"), QStringLiteral("Is this vehicle to be used for towing?"),
                               rbTowingYes, rbTowingNo));
    layout->addWidget(Question(this, QStringLiteral("Profit"),
                               QStringLiteral("Is this vehicle to be used for carriage of passengers for hire or \n"
                                              "reward?"),
                               rbProfitYes, rbProfitNo));
    layout->addWidget(Question(this, QStringLiteral("Occupation"),
                               QStringLiteral("Do any of the Drivers have one of the following occupations?\n"
                                              "Armed Forces\nEntertainers\nProfessional Sports Person\nStudents"),
                               rbOccupationYes, rbOccupationNo));
    const TOkCancelRow row = OkCancelRow(this);
    QPushButton *ok = row.Ok, *cancel = row.Cancel;
    QHBoxLayout* buttons = row.Layout;
    layout->addLayout(buttons);
    setMinimumWidth(480);
    // The minimum width set just before still applies: a size hint 400 wide gives a window 480
    // wide.
    resize(sizeHint());
    connect(ok, &QPushButton::clicked, this, [this] { OK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

// Stops at the first unanswered pair, with one message for all questions. With Towing "No", Profit
// "Yes" and Occupation blank, the third round shows it and the window stays open.
void TfrmRivalInsuranceQuestions::OK()
{
    for (const QRadioButton* yes : {rbTowingYes, rbProfitYes, rbOccupationYes}) {
        // Finds the "No" button that belongs to the current "Yes"; a further question needs a
        // branch here as well as an entry in the loop list.
        const auto* no = yes == rbTowingYes ? rbTowingNo : yes == rbProfitYes ? rbProfitNo : rbOccupationNo;
        if (!yes->isChecked() && !no->isChecked()) {
            ShowMessage(QStringLiteral("Please answer all questions."));
            return;
        }
    }
    SetModalResult(mrOk);
}

// False stands for "No" but also for no answer yet; the same goes for the next two accessors.
bool TfrmRivalInsuranceQuestions::Towing() const
{
    return rbTowingYes->isChecked();
}

bool TfrmRivalInsuranceQuestions::HireOrReward() const
{
    return rbProfitYes->isChecked();
}

bool TfrmRivalInsuranceQuestions::ListedOccupation() const
{
    return rbOccupationYes->isChecked();
}

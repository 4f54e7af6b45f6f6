/*
 * Asks six insurance questions about one person and gathers the answers in m_answers. Questions 1,
 * 2, 5 and 6 go through Choose, while Done answers 3 and 4 from the rows in their lists. The
 * constructor builds the controls first and then restores the stored answers into them. Ok saves
 * through the questions module once everything is answered; cancelling sets a flag on that module
 * instead. Accident and conviction rows are edited directly in the module's datasets, apart from
 * m_answers.
 */
#include "UfrmClientInsuranceQuestions.h"

#include "IClientNeighbours.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/insurance/UdmInsuranceQuestions.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>
#include <tuple>

namespace {

// Explicit positive ids, because QButtonGroup uses -1 for "no button" and hands out negative ids
// itself.
constexpr int YesId = 1;
constexpr int NoId = 2;

// Reads the wording of a question from the setup settings, with AField as the key. An empty result
// matters for questions 5 and 6, which the constructor then hides.
QString QuestionText(const char* AField)
{
    return QuorvelConfigManager()->SetupTableSettingsGroup()->ReadString(QString::fromLatin1(AField));
}

QLabel* TextLabel(const QString& AText, QWidget* AParent)
{
    auto* label = new QLabel(AText, AParent);
    label->setWordWrap(true);
    return label;
}

// Stores a row that is still being edited or inserted; a null, closed or merely browsed dataset is
// left alone.
void PostIfEditing(TDataSet* ADataSet)
{
    if (ADataSet && ADataSet->Active() && (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert))
        ADataSet->Post();
}

} // namespace

TfrmClientInsuranceQuestions::TfrmClientInsuranceQuestions(TdmInsuranceQuestions* AQuestions, QWidget* AParent)
    : TfrmBaseFormClass(AQuestions, AParent),
      m_questions(AQuestions),
      m_accidents(std::make_unique<TDataSource>()),
      m_convictions(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmClientInsuranceQuestions"));
    SetCaption(QStringLiteral("Insurance Questions for ") + AQuestions->PersonName);
    m_accidents->SetDataSet(AQuestions->qAccidents());
    // AutoEdit lets typing in the grid put a row into edit state, which is why Done has to post
    // before it looks at the list.
    m_accidents->SetAutoEdit(true);
    m_convictions->SetDataSet(AQuestions->qConvictions());
    m_convictions->SetAutoEdit(true);

    auto* layout = new QVBoxLayout(this);
    rgQuestion1 = YesNoGroup(1, QuestionText("Proposals Declined Text"));
    rgQuestion2 = YesNoGroup(2, QuestionText("Physical Mental Text"));
    layout->addWidget(rgQuestion1);
    layout->addWidget(rgQuestion2);

    // Builds the box for one list question. AGrid and ADone are references to the form's members,
    // so the call itself sets grdAccidents or grdConvictions, and the columns can be added only
    // after it.
    auto list = [this, layout](int AQuestionNo, const QString& AText, TDataSource* ASource, TDataGrid*& AGrid,
                               QRadioButton*& ADone, const std::function<void()>& AAdd,
                               const std::function<void()>& ADelete) {
        auto* box = new QGroupBox(this);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(TextLabel(AText, box));
        AGrid = new TDataGrid(box);
        AGrid->SetDataSource(ASource);
        AGrid->SetFilterRowVisible(false);
        auto* add = new QPushButton(QStringLiteral("New"), box);
        auto* remove = new QPushButton(QStringLiteral("Delete"), box);
        ADone = new QRadioButton(QStringLiteral("Done"), box);
        connect(add, &QPushButton::clicked, this, AAdd);
        connect(remove, &QPushButton::clicked, this, ADelete);
        // clicked comes from a click and not from setChecked(), so restoring the buttons below
        // does not run Done.
        connect(ADone, &QRadioButton::clicked, this, [this, AQuestionNo] { Done(AQuestionNo); });
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(add);
        buttons->addWidget(remove);
        buttons->addStretch();
        buttons->addWidget(ADone);
        boxLayout->addLayout(buttons);
        boxLayout->addWidget(AGrid);
        layout->addWidget(box);
    };
    list(
        3, QuestionText("Motoring Accidents Text"), m_accidents.get(), grdAccidents, rbAccidentsDone,
        [this] { m_questions->AddAccident(); }, [this] { m_questions->DeleteAccident(); });
    grdAccidents->setObjectName(QStringLiteral("grdAccidents"));
    grdAccidents->AddColumn(QStringLiteral("Date"), QStringLiteral("Date"), 90);
    grdAccidents->AddColumn(QStringLiteral("Amount Own Damage"), QStringLiteral("Own Damage"), 90);
    grdAccidents->AddColumn(QStringLiteral("Third Party Damage"), QStringLiteral("Third Party"), 90);
    grdAccidents->AddColumn(QStringLiteral("Outstanding Claim"), QStringLiteral("Outstanding"), 90);
    list(
        4, QuestionText("Previous Convictions Text"), m_convictions.get(), grdConvictions, rbConvictionsDone,
        [this] { m_questions->AddConviction(); }, [this] { m_questions->DeleteConviction(); });
    grdConvictions->setObjectName(QStringLiteral("grdConvictions"));
    grdConvictions->AddColumn(QStringLiteral("CONVICTION_DATE"), QStringLiteral("Date"), 90);
    grdConvictions->AddColumn(QStringLiteral("Code"), QStringLiteral("Code"), 90);
    grdConvictions->AddColumn(QStringLiteral("Fine"), QStringLiteral("Fine"), 70);
    grdConvictions->AddColumn(QStringLiteral("Points"), QStringLiteral("Points"), 60);

    const QString text5 = QuestionText("Booking Question 5 Text");
    const QString text6 = QuestionText("Booking Question 6 Text");
    rgQuestion5 = YesNoGroup(5, text5);
    rgQuestion6 = YesNoGroup(6, text6);
    layout->addWidget(rgQuestion5);
    layout->addWidget(rgQuestion6);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &TfrmClientInsuranceQuestions::Ok);
    connect(cancel, &QPushButton::clicked, this, &TfrmClientInsuranceQuestions::CancelQuestions);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The stored answers first; a question without a text is answered no and not asked.
    m_answers.SetText(m_questions->LoadAnswers());
    // An answer other than "Y" or "N" leaves both buttons clear, so the question shows as open.
    // Questions 3 and 4 are left out because they have no Yes/No group.
    for (int question : {1, 2, 5, 6}) {
        const QString answer = m_answers.Answer(Slot(question));
        if (answer == QLatin1String("Y") || answer == QLatin1String("N"))
            ButtonsOf(question)->button(answer == QLatin1String("Y") ? YesId : NoId)->setChecked(true);
    }
    // The Done buttons show only that the question was answered; a stored no checks them just like
    // a stored yes.
    rbAccidentsDone->setChecked(m_answers.IsAnswered(TInsuranceAnswers::Accidents));
    rbConvictionsDone->setChecked(m_answers.IsAnswered(TInsuranceAnswers::Convictions));
    for (auto [question, text, group] : {std::tuple{5, text5, rgQuestion5}, std::tuple{6, text6, rgQuestion6}})
        if (text.isEmpty()) {
            // Replaces any stored answer: a "Y" to question 5 becomes "N" once its text is empty.
            // Without an answer here, a hidden question could keep AllAnswered() false with no way
            // for the user to answer it.
            m_answers.SetAnswer(Slot(question), QStringLiteral("N"));
            group->setVisible(false);
        }
    // The height follows the last visible question: 562 with a text for question 6, even if 5 has
    // none, 490 with only question 5, and 421 with neither.
    resize(640, !text6.isEmpty() ? 562 : !text5.isEmpty() ? 490 : 421);
    // Only now: a loaded yes to question 2 must not ask for the medical condition again.
    m_loading = false;
}

TfrmClientInsuranceQuestions::~TfrmClientInsuranceQuestions()
{
    // The datasets belong to the questions module, so the sources let go of them before they are
    // destroyed with the form.
    m_accidents->SetDataSet(nullptr);
    m_convictions->SetDataSet(nullptr);
}

QGroupBox* TfrmClientInsuranceQuestions::YesNoGroup(int AQuestionNo, const QString& AText)
{
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("rgQuestion%1").arg(AQuestionNo));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(TextLabel(AText, group));
    auto* buttons = new QButtonGroup(group);
    auto* yes = new QRadioButton(QStringLiteral("Yes"), group);
    auto* no = new QRadioButton(QStringLiteral("No"), group);
    buttons->addButton(yes, YesId);
    buttons->addButton(no, NoId);
    auto* row = new QHBoxLayout;
    row->addWidget(yes);
    row->addWidget(no);
    row->addStretch();
    groupLayout->addLayout(row);
    // Slot() turns the question number into an array index, so question 6 uses element 5. Elements
    // 2 and 3 stay null, as questions 3 and 4 never come through here.
    m_buttons[Slot(AQuestionNo)] = buttons;
    // idClicked reports clicks only, so the setChecked() in Choose does not call Choose again.
    connect(buttons, &QButtonGroup::idClicked, this, [this, AQuestionNo](int AId) {
        if (!m_loading)
            Choose(AQuestionNo, AId == YesId);
    });
    return group;
}

QButtonGroup* TfrmClientInsuranceQuestions::ButtonsOf(int AQuestionNo) const
{
    // The range test guards the array index. For 3 and 4 the result is still null, from their
    // empty slots, and Choose then does nothing.
    return AQuestionNo >= 1 && AQuestionNo <= 6 ? m_buttons[Slot(AQuestionNo)] : nullptr;
}

void TfrmClientInsuranceQuestions::Choose(int AQuestionNo, bool AYes)
{
    QButtonGroup* buttons = ButtonsOf(AQuestionNo);
    if (!buttons)
        return;
    // Changes nothing after a click, but keeps the buttons in step when Choose is called directly.
    buttons->button(AYes ? YesId : NoId)->setChecked(true);
    if (AQuestionNo == 2 && AYes) {
        // Without the check-out screens' window the yes stands without a condition.
        if (IMedicalConditionsWindow* window = TUIManagerRegistry::Find<IMedicalConditionsWindow>()) {
            // The list must be open while the window picks from qMedical.
            m_questions->OpenMedicalConditions();
            const bool chosen = window->PickMedicalCondition(m_questions->qMedical());
            // Read before CloseMedicalConditions(), while the chosen row is still at hand. Without
            // a choice the id is cleared.
            m_answers.MedicalConditionID = chosen ? m_questions->GetMedicalConditionID() : QString();
            m_questions->CloseMedicalConditions();
            if (!chosen) {
                // An exclusive group does not let its checked button be unchecked, so exclusivity
                // is lifted for a moment. Neither button is checked afterwards, even if No was
                // chosen before.
                buttons->setExclusive(false);
                buttons->button(YesId)->setChecked(false);
                buttons->setExclusive(true);
                // The empty answer makes Ok refuse until the user chooses again.
                m_answers.SetAnswer(Slot(2), QString());
                return;
            }
        }
    }
    m_answers.SetAnswer(Slot(AQuestionNo), AYes ? QStringLiteral("Y") : QStringLiteral("N"));
}

void TfrmClientInsuranceQuestions::Done(int AQuestionNo)
{
    // Any number but 3 or 4 gives null and is ignored.
    TDataSet* list = AQuestionNo == 3   ? m_questions->qAccidents()
                     : AQuestionNo == 4 ? m_questions->qConvictions()
                                        : nullptr;
    if (!list)
        return;
    // Posted first, so that a row still being typed in is stored and counts in the test below.
    PostIfEditing(list);
    (AQuestionNo == 3 ? rbAccidentsDone : rbConvictionsDone)->setChecked(true);
    // A closed list counts as empty. Two accidents give "Y" and none gives "N"; the answer
    // reflects the list at the time of this click, so later changes to the rows need another one.
    m_answers.SetAnswer(Slot(AQuestionNo),
                        list->Active() && !list->IsEmpty() ? QStringLiteral("Y") : QStringLiteral("N"));
}

void TfrmClientInsuranceQuestions::Ok()
{
    if (!m_answers.AllAnswered()) {
        ShowMessage(QStringLiteral("Please answer all the questions"));
        return;
    }
    // Saved before the modal result is set, so an exception while saving keeps the form open.
    m_questions->SaveAnswers(m_answers);
    SetModalResult(mrOk);
}

void TfrmClientInsuranceQuestions::CancelQuestions()
{
    // Tells the module itself about the cancel, in addition to the modal result the caller gets.
    m_questions->SetCancelled();
    SetModalResult(mrCancel);
}

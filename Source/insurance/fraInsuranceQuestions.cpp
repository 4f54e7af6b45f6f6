/*
 * Shows one driver's insurance questionnaire and carries what is entered into the answers of the
 * questions manager. SetManager binds the grids to the manager's datasets, then RefreshQuestions
 * shows the stored answers and filters the two list-based questions out of the question grid.
 * Answers arrive by two routes: the Yes and No buttons go through SetCurrentAnswer, while the
 * "Done" boxes derive theirs from the accident and conviction lists, and the FollowList watches
 * keep those current. The filter and the watches sit on the manager's datasets rather than on the
 * frame, so a change of manager has to pass through SetManager, which takes them off again.
 */
#include "fraInsuranceQuestions.h"

#include "UdmInsuranceQuestions.h"
#include "fCheckOutMedical.h"
#include "uInsuranceQuestionsUIManager.h"

#include "ClientCommon/uGlobalCC.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "vcl/Graphics.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Posts a pending edit or insert. A missing, closed or merely browsed dataset is left alone, so
// callers need not check the state first.
void PostIfEditing(TDataSet* ADataSet)
{
    if (ADataSet && ADataSet->Active() && (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert))
        ADataSet->Post();
}

// Turns a stored answer into its label. Anything other than yes or no, including text that is not
// a number (toInt gives 0 for it), should read as unanswered, which the question grid shows as an
// empty red cell.
QString AnswerText(const QVariant& AValue)
{
    const int answer = AValue.toInt();
    return answer == iqatYes ? QStringLiteral("Yes") : answer == iqatNo ? QStringLiteral("No") : QString();
}

} // namespace

// Builds the widgets once, without any driver's data. The data sources exist before the grids that
// are attached to them, and only the conviction codes get a dataset here; the other three wait for
// SetManager.
TframeInsuranceQuestions::TframeInsuranceQuestions(QWidget* AParent)
    : QWidget(AParent),
      m_accidents(std::make_unique<TDataSource>()),
      m_convictions(std::make_unique<TDataSource>()),
      m_questions(std::make_unique<TDataSource>()),
      m_codes(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameInsuranceQuestions"));
    m_accidents->SetAutoEdit(true);
    m_convictions->SetAutoEdit(true);

    // Accidents and convictions share one shape: the question, New and Delete, the list and "Done".
    const auto list = [this](const QString& ACaption, QPlainTextEdit*& AMemo, TDataGrid*& AGrid, QCheckBox*& ADone,
                             TDataSource* ASource, const std::function<void()>& AAdd,
                             const std::function<void()>& ADelete) {
        // The memo, grid and box parameters are references to the frame's own pointers, so each
        // call of this helper fills in a different set of members. Those members are null until it
        // has run, which is why columns are added only after the call.
        auto* box = new QGroupBox(ACaption, this);
        auto* layout = new QVBoxLayout(box);
        AMemo = new QPlainTextEdit(box);
        AMemo->setReadOnly(true);
        AMemo->setMaximumHeight(48);
        AMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* add = new QPushButton(QStringLiteral("New"), box);
        auto* remove = new QPushButton(QStringLiteral("Delete"), box);
        connect(add, &QPushButton::clicked, this, AAdd);
        connect(remove, &QPushButton::clicked, this, ADelete);
        AGrid = new TDataGrid(box);
        AGrid->SetFilterRowVisible(false);
        AGrid->SetDataSource(ASource);
        ADone = new QCheckBox(QStringLiteral("Done"), box);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(add);
        buttons->addWidget(remove);
        buttons->addStretch();
        buttons->addWidget(ADone);
        layout->addWidget(AMemo);
        layout->addLayout(buttons);
        layout->addWidget(AGrid, 1);
        return box;
    };
    // The button handlers look up m_manager at the moment of the click instead of capturing it,
    // because the manager can be replaced or destroyed while the buttons live on.
    QGroupBox* accidents = list(
        QStringLiteral("Motoring Accidents"), memAccidents, grdAccidents, chkAccidentsDone, m_accidents.get(),
        [this] {
            if (m_manager)
                m_manager->Answers()->AddAccident();
        },
        [this] { DeleteCurrent(m_accidents.get()); });
    grdAccidents->setObjectName(QStringLiteral("grdAccidents"));
    grdAccidents->AddColumn(QStringLiteral("Date"), QStringLiteral("Date"), 90);
    grdAccidents->AddColumn(QStringLiteral("Amount Own Damage"), QStringLiteral("Own Damage"), 90);
    grdAccidents->AddColumn(QStringLiteral("Third Party Damage"), QStringLiteral("3rd Party"), 90)
        ->SetSortOrder(soAscending);
    grdAccidents->AddColumn(QStringLiteral("Outstanding Claim"), QStringLiteral("Outstanding"), 90);
    QGroupBox* convictions = list(
        QStringLiteral("Previous Convictions"), memConvictions, grdConvictions, chkConvictionsDone, m_convictions.get(),
        [this] {
            if (m_manager)
                m_manager->Answers()->AddConviction();
        },
        [this] { DeleteCurrent(m_convictions.get()); });
    grdConvictions->setObjectName(QStringLiteral("grdConvictions"));
    grdConvictions->AddColumn(QStringLiteral("CONVICTION_DATE"), QStringLiteral("Date"), 90);
    grdConvictions->AddColumn(QStringLiteral("Code"), QStringLiteral("Code"), 220);
    grdConvictions->AddColumn(QStringLiteral("Fine"), QStringLiteral("Fine"), 70);
    grdConvictions->AddColumn(QStringLiteral("Points"), QStringLiteral("Points"), 60);
    grdConvictions->AddColumn(QStringLiteral("BAN"), QStringLiteral("Ban (months)"), 90);
    // The conviction's code is chosen from the conviction codes and shown with its description.
    m_codes->SetDataSet(GlobalCC() ? GlobalCC()->mtConvictionCodes : nullptr);
    // Lists the codes by their Code text but stores CODE_PKEY in the conviction's Code field. The
    // field therefore holds a key, not the printed code, and has to be translated wherever it is
    // displayed.
    cbConvictionCode = new TDBLookupComboBox(convictions);
    cbConvictionCode->setObjectName(QStringLiteral("cbConvictionCode"));
    cbConvictionCode->SetListSource(m_codes.get());
    cbConvictionCode->SetKeyField(QStringLiteral("CODE_PKEY"));
    cbConvictionCode->SetListField(QStringLiteral("Code"));
    cbConvictionCode->SetDataField(QStringLiteral("Code"));
    cbConvictionCode->SetDataSource(m_convictions.get());
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("Code"), convictions));
    codeRow->addWidget(cbConvictionCode, 1);
    // The cast holds because the list helper gave this box a QVBoxLayout; changing the layout type
    // there would break this line.
    static_cast<QVBoxLayout*>(convictions->layout())->addLayout(codeRow);
    // Draws the Code column as "code - description" in place of the stored key. When the lookup
    // gives the key back unchanged, AHandled is not set and the grid paints the cell itself.
    grdConvictions->OnCustomDrawCell = [this](QPainter* APainter, const QRect& ARect, const TGridCellInfo& ACell,
                                              bool& AHandled) {
        if (!ACell.Column || ACell.Column->FieldName() != QLatin1String("Code"))
            return;
        const QString text = CodeText(ACell.Text);
        if (text == ACell.Text)
            return;
        APainter->fillRect(ARect, ACell.Selected ? QColor(0xcc, 0xe0, 0xff) : QColor(Qt::white));
        APainter->setPen(Qt::black);
        APainter->drawText(ARect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        AHandled = true;
    };
    // A click ticks the box; the list decides the answer.
    connect(chkAccidentsDone, &QCheckBox::clicked, this, [this] { AccidentsDone(); });
    // Connected to clicked and not to toggled: setChecked does not emit clicked, so
    // RefreshQuestions can tick the boxes from stored answers without answering the questions
    // again.
    connect(chkConvictionsDone, &QCheckBox::clicked, this, [this] { ConvictionsDone(); });

    auto* questions = new QGroupBox(QStringLiteral("Questions"), this);
    auto* questionsLayout = new QVBoxLayout(questions);
    grdQuestions = new TDataGrid(questions);
    grdQuestions->setObjectName(QStringLiteral("grdQuestions"));
    // No typing in the grid: an answer goes through SetCurrentAnswer, which also posts the row and
    // handles the follow-up for the defects question.
    grdQuestions->SetEditing(false);
    grdQuestions->SetFilterRowVisible(false);
    grdQuestions->AddColumn(QStringLiteral("QUESTION"), QStringLiteral("Question"), 420);
    grdQuestions->AddColumn(QStringLiteral("ANSWER"), QStringLiteral("Answer"), 70);
    grdQuestions->SetDataSource(m_questions.get());
    grdQuestions->OnCustomDrawCell = [](QPainter* APainter, const QRect& ARect, const TGridCellInfo& ACell,
                                        bool& AHandled) {
        if (!ACell.Column || ACell.Column->FieldName() != QLatin1String("ANSWER"))
            return;
        // Red is tested before the selection, so an unanswered row stays red even while it is
        // selected.
        const QString text = AnswerText(ACell.Text);
        // An unanswered question stands out in red.
        APainter->fillRect(ARect, text.isEmpty()   ? QColor(Qt::red)
                                  : ACell.Selected ? QColor(0xcc, 0xe0, 0xff)
                                                   : QColor(Qt::white));
        APainter->setPen(Qt::black);
        APainter->drawText(ARect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
        AHandled = true;
    };
    btnYes = new QPushButton(QStringLiteral("Yes"), questions);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnNo = new QPushButton(QStringLiteral("No"), questions);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    connect(btnYes, &QPushButton::clicked, this, [this] { SetCurrentAnswer(iqatYes); });
    connect(btnNo, &QPushButton::clicked, this, [this] { SetCurrentAnswer(iqatNo); });
    auto* answerButtons = new QHBoxLayout;
    answerButtons->addStretch();
    answerButtons->addWidget(btnYes);
    answerButtons->addWidget(btnNo);
    questionsLayout->addWidget(grdQuestions, 1);
    questionsLayout->addLayout(answerButtons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(accidents, 1);
    layout->addWidget(convictions, 1);
    layout->addWidget(questions, 1);
}

// Passing null takes the watches and the row filter off the manager's datasets, which may live
// longer than the frame. The codes source is released as well, since its table belongs to
// GlobalCC.
TframeInsuranceQuestions::~TframeInsuranceQuestions()
{
    SetManager(nullptr);
    m_codes->SetDataSet(nullptr);
}

QString TframeInsuranceQuestions::CodeText(const QString& AKey) const
{
    return ConvictionCodeText(m_codes->DataSet(), AKey);
}

// Looks the key up twice, once for each half of the text. For a row with CODE_PKEY "7", Code
// "SP30" and Description "Speeding", the key "7" gives "SP30 - Speeding". An empty key, or a list
// that is absent or closed, returns the key as it came.
QString TframeInsuranceQuestions::ConvictionCodeText(TDataSet* ACodes, const QString& AKey)
{
    TDataSet* codes = ACodes;
    if (AKey.isEmpty() || !codes || !codes->Active())
        return AKey;
    const QVariant code = codes->Lookup(QStringLiteral("CODE_PKEY"), AKey, QStringLiteral("Code"));
    const QVariant description = codes->Lookup(QStringLiteral("CODE_PKEY"), AKey, QStringLiteral("Description"));
    return code.isNull() ? AKey : code.toString() + QStringLiteral(" - ") + description.toString();
}

// Deletes the current row at once, without asking. An empty or closed list is ignored, so Delete
// does nothing when there is no row.
void TframeInsuranceQuestions::DeleteCurrent(TDataSource* ASource)
{
    TDataSet* list = ASource->DataSet();
    if (list && list->Active() && !list->IsEmpty())
        list->Delete();
}

// The insert state is tested separately because the first row being added is not yet posted, and
// the list may still count as empty at that point.
TInsuranceQuestionAnswerType TframeInsuranceQuestions::AnswerOfList(TDataSet* AList)
{
    return AList && AList->Active() && (!AList->IsEmpty() || AList->State() == dsInsert) ? iqatYes : iqatNo;
}

// Keeps a list's question in step with its rows while "Done" is ticked. For example, with "Done"
// ticked on an empty list the answer is no; adding a row turns it to yes, and deleting that row
// turns it back.
void TframeInsuranceQuestions::FollowList(TDataSet* AList, QCheckBox* ADone, int AQuestionNo)
{
    const auto follow = [this, AList, ADone, AQuestionNo] {
        // The stored answer is compared first so that the many signals of one edit write only when
        // the outcome really changes. An unticked box means the driver has not finished the list,
        // and its question is left alone.
        if (m_manager && ADone->isChecked() && m_manager->StandardAnswer(AQuestionNo) != AnswerOfList(AList))
            m_manager->SetStandardAnswer(AQuestionNo, AnswerOfList(AList));
    };
    // Every connection is kept in m_listWatch so that SetManager can cut it when another driver is
    // shown.
    for (auto signal : {&TDataSet::StateChanged, &TDataSet::DataSetChanged})
        m_listWatch << connect(AList, signal, this, follow);
    for (auto signal : {&TDataSet::RowInserted, &TDataSet::RowRemoved})
        m_listWatch << connect(AList, signal, this, follow);
}

// Moves the frame to another manager, or to none when null. The old watches go first, so that
// rebinding the sources cannot write an answer on the strength of the former driver's ticks.
void TframeInsuranceQuestions::SetManager(TInsuranceQuestionsUIManager* AManager)
{
    for (const QMetaObject::Connection& watch : std::as_const(m_listWatch))
        disconnect(watch);
    m_listWatch.clear();
    // The filter belongs to the dataset, not to the grid, so it would go on hiding two questions
    // from other users of the old manager's answers. A manager that is already destroyed reads as
    // null here and is skipped.
    if (m_manager) {
        TDataSet* answers = m_manager->Answers()->GetDataset();
        answers->SetFiltered(false);
        answers->SetOnFilterRecord(nullptr);
    }
    m_manager = AManager;
    m_accidents->SetDataSet(AManager ? AManager->Answers()->Accidents() : nullptr);
    m_convictions->SetDataSet(AManager ? AManager->Answers()->Convictions() : nullptr);
    m_questions->SetDataSet(AManager ? AManager->Answers()->GetDataset() : nullptr);
    if (AManager) {
        // Must come before FollowList: until the refresh, the "Done" boxes still show the previous
        // driver's state, and the watches act on that state.
        RefreshQuestions();
        FollowList(AManager->Answers()->Accidents(), chkAccidentsDone, 4);
        FollowList(AManager->Answers()->Convictions(), chkConvictionsDone, 2);
    }
}

// Reloads the question texts, the ticks and the filter from the manager. A box is ticked when its
// question has any answer, yes or no; only iqatUnknown leaves it clear.
void TframeInsuranceQuestions::RefreshQuestions()
{
    if (!m_manager)
        return;
    memAccidents->setPlainText(m_manager->AccidentsQuestionText());
    memConvictions->setPlainText(m_manager->ConvictionsQuestionText());
    chkAccidentsDone->setChecked(m_manager->AccidentClaimsAnswer() != iqatUnknown);
    chkConvictionsDone->setChecked(m_manager->PreviousConvictionsAnswer() != iqatUnknown);
    // Convictions and accidents are answered only through their lists.
    TDataSet* answers = m_manager->Answers()->GetDataset();
    const QString convictions = StandardQuestionKey(2);
    const QString accidents = StandardQuestionKey(4);
    // The two keys are captured by value, so the filter does not reach into the frame when the
    // dataset calls it. They are compared without regard to case.
    answers->SetOnFilterRecord([convictions, accidents](TDataSet* ADataSet, bool& AAccept) {
        const QString key = ADataSet->FieldByName(QStringLiteral("QUESTION_PKEY"))->AsString();
        AAccept =
            key.compare(convictions, Qt::CaseInsensitive) != 0 && key.compare(accidents, Qt::CaseInsensitive) != 0;
    });
    answers->SetFiltered(true);
    answers->First();
}

// Covers the two editable lists only; answers to the question grid are posted by SetCurrentAnswer
// itself.
void TframeInsuranceQuestions::PostEdits()
{
    PostIfEditing(m_accidents->DataSet());
    PostIfEditing(m_convictions->DataSet());
}

// Posts open rows before the manager reads the list, so that a row still being typed is part of
// the result.
void TframeInsuranceQuestions::AccidentsDone()
{
    if (!m_manager)
        return;
    PostEdits();
    // The click has already flipped the box. Ticking it again means a second click repeats the
    // answer from the list instead of clearing "Done".
    chkAccidentsDone->setChecked(true);
    m_manager->SetAccidentClaimsFromList();
}

// Works as AccidentsDone does, for the convictions list and its question.
void TframeInsuranceQuestions::ConvictionsDone()
{
    if (!m_manager)
        return;
    PostEdits();
    chkConvictionsDone->setChecked(true);
    m_manager->SetPreviousConvictionsFromList();
}

// Writes to the row the answers dataset stands on, which is the one chosen in the grid. Without a
// manager or a row, the click has no effect.
void TframeInsuranceQuestions::SetCurrentAnswer(int AAnswer)
{
    if (!m_manager)
        return;
    TDriverInsuranceQuestionAnswers* answers = m_manager->Answers();
    TDataSet* ds = answers->GetDataset();
    if (!ds->Active() || ds->IsEmpty())
        return;
    // Read before the change, because only a move to yes should open the medical dialog: no to yes
    // asks for the condition, yes to yes does not.
    const TInsuranceQuestionAnswerType before = answers->GetAnswer();
    answers->SetAnswer(TInsuranceQuestionAnswerType(AAnswer));
    // Posted before the dialog opens, so the yes is already stored whatever the user does there.
    answers->Post();
    const bool defects =
        answers->GetFieldAsString(QStringLiteral("QUESTION_PKEY")).compare(StandardQuestionKey(1), Qt::CaseInsensitive)
        == 0;
    if (defects && AAnswer == iqatYes && before != iqatYes)
        PickMedicalCondition();
}

// Lets the user choose the condition behind a yes and stores its ID in the manager. It uses
// m_manager unchecked and relies on SetCurrentAnswer having tested it.
void TframeInsuranceQuestions::PickMedicalCondition()
{
    TdmInsuranceQuestions questions;
    // The dialog works on the local questions object and is declared after it, so it is destroyed
    // first. The guard below is declared last and closes the conditions before either of them
    // goes, also when an exception leaves the function.
    std::unique_ptr<TfrmCheckOutMedical> dialog(TfrmCheckOutMedical::CreateWithQuestions(&questions));
    questions.OpenMedicalConditions();
    const auto close = qScopeGuard([&questions] { questions.CloseMedicalConditions(); });
    // Starts the dialog on the condition chosen earlier, if there is one.
    if (!m_manager->MedicalConditionID().isEmpty())
        questions.qMedical()->Locate(QStringLiteral("ID"), m_manager->MedicalConditionID());
    // Cancel keeps the yes but forgets the condition.
    m_manager->SetMedicalConditionID(dialog->ShowModal() == mrOk ? questions.GetMedicalConditionID() : QString());
}

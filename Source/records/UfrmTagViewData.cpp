/*
 * Shows the tag questions of one entity in a modal window and takes a yes, no or don't-know answer
 * for each. The grid and the three radio buttons work on the same qTags dataset: moving to another
 * row sets the buttons through ShowAnswer, and clicking a button writes TAG_VALUE to that row
 * through SetAnswer. Answers are posted to the dataset at once, but storing them is left to
 * AcceptAnswers, which Continue calls. The data module is borrowed, so it must outlive the window.
 */
#include "Source/records/UfrmTagViewData.h"

#include "Source/records/dTags.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmTagViewData::TfrmTagViewData(TdmTags* ATags, const QString& ACaption, QWidget* AOwner)
    : TfrmToolBarForm(AOwner), m_tags(ATags), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmTagViewData"));
    SetCaption(QStringLiteral("Tags"));
    resize(800, 400);
    actContinue = new QAction(QStringLiteral("    Continue    "), this);
    actContinue->setObjectName(QStringLiteral("actContinue"));
    actCancel = new QAction(QStringLiteral("Cancel"), this);
    actCancel->setObjectName(QStringLiteral("actCancel"));
    ToolBar1->AddToolButton(actContinue);
    ToolBar1->AddToolButton(actCancel);
    connect(actContinue, &QAction::triggered, this, &TfrmTagViewData::Continue);
    connect(actCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });

    lblCaption = new QLabel(ACaption, this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    m_source->SetDataSet(m_tags->qTags());
    grdTags = new TDataGrid(this);
    grdTags->setObjectName(QStringLiteral("grdTags"));
    grdTags->SetEditing(false);
    grdTags->SetDataSource(m_source.get());
    // The set-up's texts of each answer row.
    auto lookup = [this](const char* AField) {
        // AText comes in as the row's TAG_SETUP_ID and goes out as the text found for it, which is
        // how three columns can share one field. The handler outlives the constructor and keeps
        // only the pointer AField, so pass string literals here.
        return [this, AField](TGridColumn*, int, QString& AText) {
            TDataSet* setups = m_tags->qTagSetupForEntity();
            AText = setups->Active()
                        ? setups->Lookup(QStringLiteral("ID"), AText, QString::fromLatin1(AField)).toString()
                        : QString();
        };
    };
    grdTags->AddColumn(QStringLiteral("TAG_SETUP_ID"), QStringLiteral("Name"), 150, true, QStringLiteral("colName"))
        ->OnGetDisplayText = lookup("TAG_NAME");
    grdTags
        ->AddColumn(QStringLiteral("TAG_SETUP_ID"), QStringLiteral("Description"), 200, true,
                    QStringLiteral("colDescription"))
        ->OnGetDisplayText = lookup("DESCRIPTION");
    grdTags
        ->AddColumn(QStringLiteral("TAG_SETUP_ID"), QStringLiteral("Question"), 250, true,
                    QStringLiteral("colQuestion"))
        ->OnGetDisplayText = lookup("QUESTION_TEXT");
    grdTags->AddColumn(QStringLiteral("TAG_VALUE"), QStringLiteral("Response"), 100);
    rbYes = new QRadioButton(QStringLiteral("Yes"), this);
    rbNo = new QRadioButton(QStringLiteral("No"), this);
    rbDontKnow = new QRadioButton(QStringLiteral("Don't Know"), this);
    // The buttons use clicked and not toggled because setChecked in ShowAnswer does not emit
    // clicked. Showing a row therefore never writes an answer back.
    connect(rbYes, &QRadioButton::clicked, this, [this] { SetAnswer(QStringLiteral("YES")); });
    connect(rbNo, &QRadioButton::clicked, this, [this] { SetAnswer(QStringLiteral("NO")); });
    connect(rbDontKnow, &QRadioButton::clicked, this, [this] { SetAnswer(QStringLiteral("DONT_KNOW")); });
    connect(grdTags, &TDataGrid::FocusedRecordChanged, this, [this] { ShowAnswer(); });

    auto* answers = new QHBoxLayout;
    answers->addWidget(rbYes);
    answers->addWidget(rbNo);
    answers->addWidget(rbDontKnow);
    answers->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 60, 9, 9);
    layout->addWidget(lblCaption);
    layout->addWidget(grdTags);
    layout->addLayout(answers);
    ShowAnswer();
}

TfrmTagViewData::~TfrmTagViewData()
{
    // The dataset belongs to the data module and lives on, so it is detached before m_source is
    // freed.
    m_source->SetDataSet(nullptr);
}

void TfrmTagViewData::ShowAnswer()
{
    TDataSet* tags = m_tags->qTags();
    // Without an open dataset or a row the value is empty, which leaves all three buttons off.
    const QString value =
        tags->Active() && !tags->IsEmpty() ? tags->FieldByName(QStringLiteral("TAG_VALUE"))->AsString() : QString();
    // Qt keeps one button of an exclusive group checked once it has been checked. Without this
    // switch an unanswered row would go on showing the answer of the row before.
    for (QRadioButton* b : {rbYes, rbNo, rbDontKnow})
        b->setAutoExclusive(false);
    rbYes->setChecked(value == QLatin1String("YES"));
    rbNo->setChecked(value == QLatin1String("NO"));
    rbDontKnow->setChecked(value == QLatin1String("DONT_KNOW"));
    for (QRadioButton* b : {rbYes, rbNo, rbDontKnow})
        b->setAutoExclusive(true);
}

void TfrmTagViewData::SetAnswer(const QString& AValue)
{
    TDataSet* tags = m_tags->qTags();
    if (!tags->Active() || tags->IsEmpty())
        return;
    // A row already being edited or inserted keeps its state, and the Post below then also stores
    // its other pending changes.
    if (tags->State() != dsEdit && tags->State() != dsInsert)
        tags->Edit();
    tags->FieldByName(QStringLiteral("TAG_VALUE"))->SetAsString(AValue);
    tags->Post();
    ShowAnswer();
}

void TfrmTagViewData::Continue()
{
    grdTags->setFocus();
    QString missing;
    // AcceptAnswers lets "Don't Know" pass, so only required questions left blank stop the window
    // from closing. On failure it stays open with the answers kept, and the grid is back on its
    // first row.
    if (m_tags->AcceptAnswers(missing)) {
        SetModalResult(mrOk);
        return;
    }
    ::MessageDlg(QStringLiteral("Please provide answers for : ") + QStringLiteral("\r\n") + missing, mtError, {mbOK});
}

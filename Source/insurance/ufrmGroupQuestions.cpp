/*
 * Shows a modal window with two grids over the datasets of the module it is given: the group's
 * links on the left and the question pool on the right. Each button passes its click to the
 * module, which changes the data, and then works out again which of the two move buttons may be
 * used. The module must already have a group loaded, because the window opens no data itself.
 * Edits stay in the module until Done saves them, and the window closes with mrOk only when that
 * save raises nothing.
 */
#include "ufrmGroupQuestions.h"

#include "udmGroupQuestions.h"

#include "Common/qmUtils.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/Variants.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// AModule is used at once and kept as a plain pointer, so it must not be null and must outlive the
// window.
TfrmGroupQuestions::TfrmGroupQuestions(TdmGroupQuestions* AModule, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_module(AModule),
      m_linked(std::make_unique<TDataSource>()),
      m_available(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmGroupQuestions"));
    SetCaption(QStringLiteral("Group Questions"));
    m_linked->SetDataSet(m_module->qQuestionsLink());
    m_available->SetDataSet(m_module->qQuestions());
    lblLinked = new QLabel(QStringLiteral("Questions for this <group>"), this);
    lblLinked->setObjectName(QStringLiteral("lblLinked"));
    lblLinked->setWordWrap(true);
    grdLinked = new TDataGrid(this);
    grdLinked->setObjectName(QStringLiteral("grdLinked"));
    // The column is bound to the link's key, not to a text, because the link row holds only
    // GROUP_QUESTIONS_PKEY.
    TGridColumn* linked = grdLinked->AddColumn(QStringLiteral("GROUP_QUESTIONS_PKEY"), QStringLiteral("Question"), 320);
    // The linked question's text, from the module's copy of the pool.
    linked->OnGetDisplayText = [this](TGridColumn*, int, QString& AText) {
        // AText comes in as the key and goes out as the question. A key the lookup table lacks
        // gives an empty cell rather than a bare key.
        const QVariant text = m_module->mtQuestionsLookup()->Lookup(QStringLiteral("GROUP_QUESTIONS_PKEY"), AText,
                                                                    QStringLiteral("QUESTION"));
        AText = text.isValid() && !VarIsNull(text) ? text.toString() : QString();
    };
    // The cell shows a looked-up text while its field holds a key, so typing here would write
    // question text into the key field.
    linked->SetReadOnly(true);
    grdLinked->SetEditing(false);
    grdLinked->SetDefaultRowHeight(54);
    grdLinked->SetDataSource(m_linked.get());
    auto* available = new QLabel(QStringLiteral("All available questions"), this);
    grdAvailable = new TDataGrid(this);
    grdAvailable->setObjectName(QStringLiteral("grdAvailable"));
    grdAvailable->AddColumn(QStringLiteral("QUESTION"), QStringLiteral("Question"), 320);
    // Three lines of text show in each row.
    grdAvailable->SetDefaultRowHeight(54);
    // Unlike the left grid, this one is not made read-only: the text of a new question is typed
    // straight into its row.
    grdAvailable->SetDataSource(m_available.get());
    btnLink = new QPushButton(QStringLiteral("<"), this);
    btnLink->setObjectName(QStringLiteral("btnLink"));
    btnUnlink = new QPushButton(QStringLiteral(">"), this);
    btnUnlink->setObjectName(QStringLiteral("btnUnlink"));
    btnNewQuestion = new QPushButton(QStringLiteral("New Question"), this);
    btnNewQuestion->setObjectName(QStringLiteral("btnNewQuestion"));
    btnDone = new QPushButton(QStringLiteral("Done"), this);
    btnDone->setObjectName(QStringLiteral("btnDone"));
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(btnLink);
    middle->addWidget(btnUnlink);
    middle->addStretch(1);
    auto* grids = new QGridLayout;
    grids->addWidget(lblLinked, 0, 0);
    grids->addWidget(available, 0, 2);
    grids->addWidget(grdLinked, 1, 0);
    grids->addLayout(middle, 1, 1);
    grids->addWidget(grdAvailable, 1, 2);
    // Columns 0 and 2 share the spare width equally; column 1, with the move buttons, has no
    // stretch and stays narrow.
    grids->setColumnStretch(0, 1);
    grids->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNewQuestion);
    buttons->addStretch(1);
    buttons->addWidget(btnDone);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
    resize(820, 480);
    connect(btnLink, &QPushButton::clicked, this, [this] { Link(); });
    connect(btnUnlink, &QPushButton::clicked, this, [this] { Unlink(); });
    connect(btnNewQuestion, &QPushButton::clicked, this, [this] { NewQuestion(); });
    connect(btnDone, &QPushButton::clicked, this, [this] { Done(); });
}

// The data sources are members and die before the base class deletes the child grids. Detaching
// the grids first keeps them from holding pointers to freed sources; the sources then let go of
// the module's datasets, which live on.
TfrmGroupQuestions::~TfrmGroupQuestions()
{
    grdLinked->SetDataSource(nullptr);
    grdAvailable->SetDataSource(nullptr);
    m_linked->SetDataSet(nullptr);
    m_available->SetDataSet(nullptr);
}

// Replaces the placeholder label text with the real group key, read at each showing, and sets the
// buttons for the rows loaded by then.
void TfrmGroupQuestions::showEvent(QShowEvent* AEvent)
{
    TfrmBaseFormClass::showEvent(AEvent);
    lblLinked->setText(QStringLiteral("Questions for Group ") + m_module->GroupKey()
                       + QStringLiteral(". These questions will be asked at Check Out."));
    UpdateButtons();
}

// Active is tested before IsEmpty, so a closed dataset simply disables its button. Nothing calls
// this when rows change by other means, so each handler that adds or removes rows has to call it.
void TfrmGroupQuestions::UpdateButtons()
{
    TDataSet* available = m_module->qQuestions();
    TDataSet* linked = m_module->qQuestionsLink();
    btnLink->setEnabled(available->Active() && !available->IsEmpty());
    btnUnlink->setEnabled(linked->Active() && !linked->IsEmpty());
}

void TfrmGroupQuestions::Link()
{
    m_module->AddQuestionToGroup();
    UpdateButtons();
}

void TfrmGroupQuestions::Unlink()
{
    m_module->RemoveQuestionFromGroup();
    UpdateButtons();
}

void TfrmGroupQuestions::NewQuestion()
{
    m_module->NewQuestion();
    UpdateButtons();
}

// A failed save shows its message and returns before the modal result is set, so the window stays
// open and the user can correct the data and try again.
void TfrmGroupQuestions::Done()
{
    try {
        m_module->SaveChanges();
    } catch (const std::exception& e) {
        MessageDlg(ExceptionMessage(e), mtError, {mbOK});
        return;
    }
    SetModalResult(mrOk);
}

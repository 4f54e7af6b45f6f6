/*
 * Edits the list of insurance questions together with the settings that decide who is asked and
 * how long the COI cover must last. LoadSettings attaches the questions' dataset and fills the
 * controls, FocusChanged adapts the buttons and the grid to the current row's type, and Save
 * writes the questions and the settings back. Scheme questions are shown but kept read-only, both
 * in the grid and by a hook on the dataset itself. The settings stay in the controls until Save,
 * so changing one has no effect on the configuration before that.
 */
#include "fraInsuranceQuestionsSetup.h"

#include "uInsuranceQuestions.h"

#include "ClientCommon/uInsuranceSettingsConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "Source/controls/uQuorvelCheckBox.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "ui/StdCtrls.h"
#include "vcl/Exceptions.h"
#include "vcl/Graphics.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// A cover length is stored as one integer: -1 for the entire booking, 0 for no check, and any
// other value is a minimum number of days.
constexpr int EntireLength = -1;
constexpr int NoCheck = 0;

// Type of the dataset's current row. A null or closed dataset, or one without the field, gives 0,
// so callers can ask before anything is loaded.
int QuestionTypeOf(TDataSet* ADataSet)
{
    TField* type = ADataSet && ADataSet->Active() ? ADataSet->FindField(QStringLiteral("QUESTION_TYPE")) : nullptr;
    return type ? type->AsInteger() : 0;
}

} // namespace

// Sets the three buttons and the day box from the stored integer: 5 selects the minimum with 5 in
// the box, while -1 selects the entire length and leaves the box disabled at 0. One button always
// receives true, which matters because Qt will not untick the checked button of an exclusive set;
// it is cleared when another is ticked.
void TframeInsuranceQuestionsSetup::TCoverLength::Show(int AValue) const
{
    rbEntireLength->setChecked(AValue == EntireLength);
    rbNoCheck->setChecked(AValue == NoCheck);
    rbMinDays->setChecked(AValue != EntireLength && AValue != NoCheck);
    // Set here as well as by the toggled connection, since toggled is not emitted when the
    // button's state stays the same, as on a first load with -1.
    edtDays->setEnabled(rbMinDays->isChecked());
    edtDays->setValue(rbMinDays->isChecked() ? AValue : 0);
}

// The reverse of Show. The day count is read only when neither special choice is ticked, so a
// number left in the disabled box is ignored.
int TframeInsuranceQuestionsSetup::TCoverLength::Value() const
{
    if (rbEntireLength->isChecked())
        return EntireLength;
    if (rbNoCheck->isChecked())
        return NoCheck;
    return int(edtDays->value());
}

// Builds the controls without data; the grid stays empty until LoadSettings supplies a dataset.
// The small in-memory table of type names is created first because the Type column looks its
// captions up there.
TframeInsuranceQuestionsSetup::TframeInsuranceQuestionsSetup(QWidget* AParent)
    : QWidget(AParent), m_source(std::make_unique<TDataSource>()), m_types(std::make_unique<TkbmMemTable>())
{
    setObjectName(QStringLiteral("frameInsuranceQuestionsSetup"));
    m_types->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    m_types->FieldDefs().Add(QStringLiteral("question_type"), ftString, 20);
    m_types->Open();

    grdQuestions = new TDataGrid(this);
    grdQuestions->setObjectName(QStringLiteral("grdQuestions"));
    grdQuestions->SetFilterRowVisible(false);
    grdQuestions->SetDataSource(m_source.get());
    TGridColumn* type = grdQuestions->AddColumn(QStringLiteral("QUESTION_TYPE"), QStringLiteral("Type"), 120);
    // Replaces the numeric type by its name from m_types. A number without a row there is
    // displayed as it is.
    type->OnGetDisplayText = [this](TGridColumn* AColumn, int, QString& AText) {
        const QVariant name = m_types->Lookup(QStringLiteral("ID"), AText.toInt(), QStringLiteral("question_type"));
        if (!name.isNull() && name.isValid())
            AText = name.toString();
        (void)AColumn;
    };
    type->SetGroupIndex(0);
    grdQuestions->AddColumn(QStringLiteral("question_title"), QStringLiteral("Title"), 160);
    grdQuestions->AddColumn(QStringLiteral("QUESTION"), QStringLiteral("Question"), 420);
    TGridColumn* active = grdQuestions->AddColumn(QStringLiteral("QUESTION_IS_ACTIVE"), QStringLiteral("Active"), 60);
    active->SetKind(gckCheckBox);
    TGridColumn* desired =
        grdQuestions->AddColumn(QStringLiteral("QUESTION_SUCCESS_ANSWER"), QStringLiteral("Desired Response"), 100);
    // Display only: the field keeps its number, 1 for yes and 2 for no, and any other value shows
    // as blank.
    desired->OnGetDisplayText = [](TGridColumn*, int, QString& AText) {
        AText = AText == QLatin1String("1")   ? QStringLiteral("Yes")
                : AText == QLatin1String("2") ? QStringLiteral("No")
                                              : QString();
    };
    desired->SetVisible(false);
    // The scheme's rows in grey.
    grdQuestions->OnGetCellStyle = [this](const TGridCellInfo& ACell, TColor& ABackground, TColor&, QFont&) {
        // Reads the type of the row being painted by its index, not from the current record,
        // because painting covers many rows while the dataset stands on one. A negative index
        // names no record and is skipped.
        TDataSet* ds = m_source->DataSet();
        if (!ds || !ds->Active() || ACell.Record < 0)
            return;
        TField* field = ds->FindField(QStringLiteral("QUESTION_TYPE"));
        if (field && IsSchemeQuestion(ds->RowValue(ACell.Record, field).toInt()))
            ABackground = clSilver;
    };
    // Moving through the grid refreshes the buttons here; LoadSettings adds the same reaction for
    // moves made on the dataset itself.
    connect(grdQuestions, &TDataGrid::FocusedRecordChanged, this, [this] { FocusChanged(); });

    btnNewQuestion = new QPushButton(QStringLiteral("New Question"), this);
    btnNewQuestion->setObjectName(QStringLiteral("btnNewQuestion"));
    btnActive = new QPushButton(QStringLiteral("Make Inactive"), this);
    btnActive->setObjectName(QStringLiteral("btnActive"));
    btnActive->setEnabled(false);
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    connect(btnNewQuestion, &QPushButton::clicked, this, [this] { NewQuestion(); });
    connect(btnActive, &QPushButton::clicked, this, [this] { ToggleActive(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });

    chkAskClientQuestions = new TQuorvelCheckBox(this);
    chkAskClientQuestions->setObjectName(QStringLiteral("chkAskClientQuestions"));
    chkAskClientQuestions->setText(QStringLiteral("Ask Client Insurance Questions"));
    chkAskClientQuestions->SetForceAudit(true);
    chkAskAdditionalDriverQuestions = new TQuorvelCheckBox(this);
    chkAskAdditionalDriverQuestions->setObjectName(QStringLiteral("chkAskAdditionalDriverQuestions"));
    chkAskAdditionalDriverQuestions->setText(QStringLiteral("Ask Additional Drivers Insurance Questions"));
    chkAskAdditionalDriverQuestions->SetForceAudit(true);

    // Builds one set of cover choices in the TCoverLength passed in. Radio buttons exclude each
    // other within one parent, so giving each set its own group box keeps the booking and
    // extension choices independent.
    const auto lengthGroup = [this](TCoverLength& ALength, const QString& ACaption, const QString& AName) {
        ALength.Group = new QGroupBox(ACaption, this);
        ALength.Group->setObjectName(AName);
        ALength.rbMinDays = new QRadioButton(QStringLiteral("Min No of Days Covered"), ALength.Group);
        ALength.rbEntireLength = new QRadioButton(QStringLiteral("Cover Entire Length of Booking"), ALength.Group);
        ALength.rbNoCheck = new QRadioButton(QStringLiteral("Don't Check for COI Cover"), ALength.Group);
        ALength.edtDays = new TNumericEdit(ALength.Group);
        ALength.edtDays->setDecimals(0);
        ALength.edtDays->setRange(0, 9999);
        auto* layout = new QGridLayout(ALength.Group);
        layout->addWidget(ALength.rbMinDays, 0, 0);
        layout->addWidget(ALength.edtDays, 0, 1);
        layout->addWidget(ALength.rbEntireLength, 1, 0, 1, 2);
        layout->addWidget(ALength.rbNoCheck, 2, 0, 1, 2);
        // Plain pointers are copied out so that the connection below does not hold on to the
        // reference parameter, which ends with this call.
        TNumericEdit* days = ALength.edtDays;
        QRadioButton* minDays = ALength.rbMinDays;
        // The day box is the context object, so the connection ends with it.
        connect(minDays, &QRadioButton::toggled, days, [days](bool AOn) { days->setEnabled(AOn); });
    };
    lengthGroup(Booking, QStringLiteral("Minimum Length of COI Cover for Booking"), QStringLiteral("grpCOIBooking"));
    lengthGroup(Extension, QStringLiteral("Minimum Length of COI Cover for Booking Extension"),
                QStringLiteral("grpCOIExtension"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNewQuestion);
    buttons->addWidget(btnActive);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    auto* settings = new QHBoxLayout;
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(chkAskClientQuestions);
    boxes->addWidget(chkAskAdditionalDriverQuestions);
    boxes->addStretch();
    settings->addLayout(boxes);
    settings->addWidget(Booking.Group);
    settings->addWidget(Extension.Group);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(grdQuestions, 1);
    layout->addLayout(settings);
}

// The dataset belongs to the questions object handed to LoadSettings, so the frame takes its edit
// hook back and detaches the data source. Both are skipped or harmless when nothing was loaded.
TframeInsuranceQuestionsSetup::~TframeInsuranceQuestionsSetup()
{
    if (m_questions && m_questions->GetDataset())
        m_questions->GetDataset()->BeforeEdit = nullptr;
    m_source->SetDataSet(nullptr);
}

// Attaches the questions, which must not be null, and shows the stored settings. Neither the
// questions object nor its dataset is copied, so edits in the grid act on the caller's data.
void TframeInsuranceQuestionsSetup::LoadSettings(TInsuranceQuestion* AQuestions)
{
    m_questions = AQuestions;
    TDataSet* questions = AQuestions->GetDataset();
    // The scheme's questions are the scheme's: no edit reaches them from here.
    questions->BeforeEdit = [](TDataSet* ADataSet) {
        // Turning off grid editing covers only the grid. This hook also stops an edit started from
        // code, and EAbort ends it before the row enters the edit state.
        if (IsSchemeQuestion(QuestionTypeOf(ADataSet)))
            throw EAbort(QStringLiteral("The insurance scheme's questions cannot be changed"));
    };
    m_source->SetDataSet(questions);
    // Drops the connection of an earlier load, so that a second call does not leave the old
    // dataset driving the buttons.
    disconnect(m_scrolled);
    m_scrolled = connect(questions, &TDataSet::Scrolled, this, [this] { FocusChanged(); });

    const QString product = QuorvelConfigManager()->VISSettingsConfigGroup()->GetVISProductName();
    // Emptied before filling, since a repeated load would otherwise add each type twice. The names
    // are built here and not in the constructor because two of them contain the configured product
    // name.
    m_types->EmptyTable();
    const std::pair<int, QString> types[] = {{1, QStringLiteral("Quorvel Default")},
                                             {2, product + QStringLiteral(" Driver")},
                                             {3, product + QStringLiteral(" Booking")},
                                             {4, QStringLiteral("Hire Company")}};
    for (const auto& [id, text] : types)
        m_types->AppendRecord({id, text});

    TInsuranceSettingsConfigGroup* insurance = QuorvelAppClientConfigManager()->InsuranceSettingsConfigGroup();
    chkAskClientQuestions->setChecked(insurance->GetAskClientInsuranceQuestions());
    // Despite its name, this getter returns the setting's value, which is used directly as the
    // tick.
    chkAskAdditionalDriverQuestions->setChecked(insurance->GetAskAddDriverInsuranceQuestionsSettingName());
    TBookingConfigGroup* booking = QuorvelConfigManager()->BookingConfigGroup();
    Booking.Show(booking->GetMinimumLengthOfCOI());
    Extension.Show(booking->GetMinLengthOfCOIExtension());
    grdQuestions->FullExpand();
    // Brings the buttons in line with the row the dataset already stands on, as attaching it need
    // not produce a move.
    FocusChanged();
}

// Follows the dataset's current record, the same row that IsActive and SetActive are used on.
// Without questions the type is 0.
int TframeInsuranceQuestionsSetup::FocusedType()
{
    return m_questions ? QuestionTypeOf(m_questions->GetDataset()) : 0;
}

// Applies the rules for the current row: scheme questions cannot be edited, other types can, and
// only iqtUser questions can be made active or inactive.
void TframeInsuranceQuestionsSetup::FocusChanged()
{
    const int type = FocusedType();
    grdQuestions->SetEditing(m_questions && !IsSchemeQuestion(type));
    btnActive->setEnabled(type == iqtUser);
    // The caption names what the button will do, not the present state: an inactive user question
    // offers "Make Active". Rows of other types show "Make Inactive" on a disabled button.
    btnActive->setText(type == iqtUser && !m_questions->IsActive() ? QStringLiteral("Make Active")
                                                                   : QStringLiteral("Make Inactive"));
}

// Adds a question through the questions object and then refreshes the buttons, because the current
// row may now be of another type.
void TframeInsuranceQuestionsSetup::NewQuestion()
{
    if (!m_questions)
        return;
    m_questions->NewQuestion();
    FocusChanged();
}

// Checks the type again instead of relying on the disabled button, so a call from code cannot
// switch a question of another type.
void TframeInsuranceQuestionsSetup::ToggleActive()
{
    if (!m_questions || FocusedType() != iqtUser)
        return;
    m_questions->SetActive(!m_questions->IsActive());
    // Switching the flag does not move to another row, so the caption has to be refreshed
    // explicitly.
    FocusChanged();
}

// Stores the questions first and the settings after them. If saving the questions throws, the
// configuration is left as it was.
void TframeInsuranceQuestionsSetup::Save()
{
    if (m_questions)
        m_questions->Save();
    TBookingConfigGroup* booking = QuorvelConfigManager()->BookingConfigGroup();
    // Value turns the chosen button back into the stored integer, for instance -1 for the entire
    // length or 14 for a minimum of 14 days.
    booking->SetMinimumLengthOfCOI(Booking.Value());
    booking->SetMinLengthOfCOIExtension(Extension.Value());
    TInsuranceSettingsConfigGroup* insurance = QuorvelAppClientConfigManager()->InsuranceSettingsConfigGroup();
    insurance->SetAskClientInsuranceQuestions(chkAskClientQuestions->isChecked());
    insurance->SetAskAddDriverInsuranceQuestionsSettingName(chkAskAdditionalDriverQuestions->isChecked());
}

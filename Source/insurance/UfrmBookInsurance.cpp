/*
 * Dialog for the insurance details of a booking, editing the caller's dataset row in place. Text,
 * date and memo controls are bound to the row through one data source, while the four time boxes
 * are not bound and are copied by hand: showEvent loads them from the row and WriteTime puts them
 * back. The constructor's cover note flag decides which cover note fields are tagged as mandatory;
 * showEvent marks the tagged fields and Ok checks them before closing. Nothing here posts the row,
 * so that remains with the caller.
 */
#include "UfrmBookInsurance.h"

#include "uInsurancePolicyForm.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TfrmBookInsurance::TfrmBookInsurance(TDataSet* AInsurance, bool ACoverNoteRequired, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_insurance(AInsurance), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmBookInsurance"));
    SetCaption(QStringLiteral("Booking Insurance"));
    m_source->SetDataSet(AInsurance);
    // Lets typing in a bound control put the row into edit state by itself. The time boxes have no
    // such link, which is why WriteTime calls Edit on its own.
    m_source->SetAutoEdit(true);
    const TInsurancePolicyForm policy = TInsurancePolicyForm::Build(this, m_source.get(), true, true);
    // These pointers, and the two cover note ones set further down, must be assigned before the
    // first call to Times(), which copies them into its list.
    edtStartTime = policy.StartTime;
    edtEndTime = policy.EndTime;
    // The booking decides whether cover notes are asked for; the box only shows it.
    policy.CoverNoteRequired->SetReadOnly(true);

    auto* coverNote = new QGroupBox(QStringLiteral("Cover Note Details"), this);
    auto* coverGrid = new QGridLayout(coverNote);
    auto* number = new TDBEdit(coverNote);
    number->setObjectName(QStringLiteral("edtCoverNoteNo"));
    number->SetDataField(QStringLiteral("CoverNoteNo"));
    number->SetDataSource(m_source.get());
    number->SetCharCase(ecUpperCase);
    edtCoverNoteStartTime = TInsurancePolicyForm::NewTimeEdit(coverNote, "edtCoverNoteStartTime", ACoverNoteRequired);
    edtCoverNoteEndTime = TInsurancePolicyForm::NewTimeEdit(coverNote, "edtCoverNoteEndTime", ACoverNoteRequired);
    number->setAccessibleName(QStringLiteral("Cover Note No"));
    const auto date = [&](const char* AName, const char* AField, const QString& ACaption) {
        auto* e = new TDBDateTimeEdit(coverNote);
        e->setObjectName(QString::fromLatin1(AName));
        e->setAccessibleName(ACaption);
        e->SetDataField(QString::fromLatin1(AField));
        e->SetDataSource(m_source.get());
        // Tag 1 is the mark that showEvent passes to MarkTaggedMandatoryFields. Without a required
        // cover note the date stays untagged and so optional, as does the number below.
        if (ACoverNoteRequired)
            e->setProperty("Tag", 1);
        return e;
    };
    if (ACoverNoteRequired)
        number->setProperty("Tag", 1);
    coverGrid->addWidget(new QLabel(QStringLiteral("Cover Note No"), coverNote), 0, 0);
    coverGrid->addWidget(number, 0, 1, 1, 3);
    coverGrid->addWidget(new QLabel(QStringLiteral("Starting from: Date"), coverNote), 1, 0);
    coverGrid->addWidget(
        date("edtCoverNoteStartDate", "CoverNoteStartingDate", QStringLiteral("Cover Note Starting Date")), 1, 1);
    coverGrid->addWidget(new QLabel(QStringLiteral("Time"), coverNote), 1, 2);
    coverGrid->addWidget(edtCoverNoteStartTime, 1, 3);
    coverGrid->addWidget(new QLabel(QStringLiteral("Ending at: Date"), coverNote), 2, 0);
    coverGrid->addWidget(date("edtCoverNoteEndDate", "CoverNoteEndingDate", QStringLiteral("Cover Note Ending Date")),
                         2, 1);
    coverGrid->addWidget(new QLabel(QStringLiteral("Time"), coverNote), 2, 2);
    coverGrid->addWidget(edtCoverNoteEndTime, 2, 3);

    auto* notesBox = new QGroupBox(QStringLiteral("Notes"), this);
    auto* notesLayout = new QHBoxLayout(notesBox);
    for (const auto& [name, field] :
         {std::pair{"memNotes", "Notes"}, std::pair{"memCoverNoteNotes", "CoverNoteNotes"}}) {
        auto* memo = new TDBMemo(notesBox);
        memo->setObjectName(QString::fromLatin1(name));
        memo->SetDataField(QString::fromLatin1(field));
        memo->SetDataSource(m_source.get());
        notesLayout->addWidget(memo);
    }
    // Leaving a time box writes its time to its column at once.
    for (const TTimeColumn& t : Times())
        connect(t.Edit, &QTimeEdit::editingFinished, this, [this, t] { WriteTime(t.Edit, t.Field); });

    auto* policies = new QHBoxLayout;
    policies->addWidget(policy.Policy);
    policies->addWidget(coverNote);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(policy.Parties());
    layout->addLayout(policies);
    layout->addWidget(notesBox, 1);
    layout->addLayout(TInsurancePolicyForm::OkCancel(this, [this] { Ok(); }));
    resize(820, 560);
}

TfrmBookInsurance::~TfrmBookInsurance()
{
    // The dataset belongs to the caller and outlives the dialog, so it is only detached from the
    // data source, never deleted.
    m_source->SetDataSet(nullptr);
}

// The single table pairing each time box with its column. The constructor, showEvent and Ok all
// loop over it, so a further time box needs just an entry here to be loaded, written on leaving
// and written on OK. The column names must match the dataset exactly, spaces included: two have
// them and two do not.
QList<TfrmBookInsurance::TTimeColumn> TfrmBookInsurance::Times() const
{
    return {{edtStartTime, "Starting Time"},
            {edtEndTime, "Ending Time"},
            {edtCoverNoteStartTime, "CoverNoteStartingTime"},
            {edtCoverNoteEndTime, "CoverNoteEndingTime"}};
}

void TfrmBookInsurance::showEvent(QShowEvent* AEvent)
{
    // Reloads the boxes from the row at each showing. A blank column leaves its box at the time it
    // already has, and with a closed dataset no box is touched.
    if (m_insurance && m_insurance->Active())
        for (const TTimeColumn& t : Times()) {
            const QString text = m_insurance->FieldByName(QString::fromLatin1(t.Field))->AsString();
            if (!text.trimmed().isEmpty())
                t.Edit->setTime(StrToTimeOrDefault(text).ToQTime());
        }
    // Has to follow the constructor, where the tags are set, and comes before the base class
    // handles the event.
    MarkTaggedMandatoryFields(1);
    TfrmBaseFormClass::showEvent(AEvent);
}

// Stores one box's time in its column as text. The row is switched to edit state only if it is
// neither being edited nor inserted, so a row under insertion stays one. Without an open dataset
// the call does nothing.
void TfrmBookInsurance::WriteTime(QTimeEdit* AEdit, const char* AField)
{
    if (!m_insurance || !m_insurance->Active())
        return;
    // The time columns hold five characters: hours and minutes.
    if (m_insurance->State() != dsEdit && m_insurance->State() != dsInsert)
        m_insurance->Edit();
    // HH is the 24-hour form with a leading zero, so five past nine in the morning becomes "09:05"
    // and always fills the five characters; seconds are dropped.
    m_insurance->FieldByName(QString::fromLatin1(AField))->SetAsString(AEdit->time().toString(QStringLiteral("HH:mm")));
}

void TfrmBookInsurance::Ok()
{
    // A missing mandatory field keeps the dialog open, and the time columns are not written by
    // this call.
    if (!CheckMandatoryFields())
        return;
    // Writes all four times, including boxes the user never left or touched. A column that was
    // blank on opening therefore receives the time its box shows, for example "00:00".
    for (const TTimeColumn& t : Times())
        WriteTime(t.Edit, t.Field);
    SetModalResult(mrOk);
}

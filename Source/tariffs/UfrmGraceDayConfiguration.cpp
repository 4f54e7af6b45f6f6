/*
 * Lets a user view or edit one grace-day configuration record in a modal window, with one
 * hidden-tab page for each type of grace day. Execute keeps the caller's record, LoadFromRecord
 * copies it into the controls, and nothing flows back until OKClick has validated the input. The
 * index of the active page doubles as the stored type, and it also decides which type extension is
 * cast to and read or written. IsChanged compares the controls with the untouched record, so
 * CancelClick can tell whether to ask. The m_canClose flag is shared by OKClick, CancelClick and
 * reject, to mark a close that has already been settled.
 */
#include "Source/tariffs/UfrmGraceDayConfiguration.h"

#include "Source/tariffs/uGraceDayConfiguration.h"
#include "Source/tariffs/uGraceDayConfigurationTypeExtension.h"
#include "Source/tariffs/uCategorisedDate.h"
#include "memtable/DataSet.h"
#include "ui/ControlColor.h"
#include "ui/Dialogs.h"
#include "ui/PageControl.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Graphics.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Monday first on the page; the extension numbers Sunday 0.
const int PageDayOrder[7] = {1, 2, 3, 4, 5, 6, 0};
// Indexed by day number, not by page position. The names serve both as captions and as the tail of
// the object names, so day 1 gives "Monday" and "chkMonday".
const char* const DayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Builds a spin box for the periodic page. The lower limit of 1 rules out day 0 and a period of
// zero days, and the start value is set before any handler is connected, so building it triggers
// no cross-check.
QSpinBox* NewUpDown(const QString& AName, int AValue, QWidget* AParent)
{
    auto* edit = new QSpinBox(AParent);
    edit->setObjectName(AName);
    edit->setRange(1, 32767);
    edit->setValue(AValue);
    return edit;
}

} // namespace

// Builds all controls in code and leaves them with defaults; record values arrive later through
// Execute. Read-only mode is applied last because SetReadOnly touches controls from every section
// above it.
TfrmGraceDayConfiguration::TfrmGraceDayConfiguration(bool AReadOnly, QWidget* AOwner) : TfrmQuorvelForm(AOwner)
{
    setObjectName(QStringLiteral("frmGraceDayConfiguration"));
    SetCaption(QStringLiteral("Grace Day Configuration"));
    setSizeGripEnabled(false);

    edtGraceDayConfigurationName = new TEdit(this);
    edtGraceDayConfigurationName->setObjectName(QStringLiteral("edtGraceDayConfigurationName"));
    // The name is the one field OKClick requires for every type.
    SetControlColor(edtGraceDayConfigurationName, clYellow);
    memGraceDayConfigDescription = new QPlainTextEdit(this);
    memGraceDayConfigDescription->setObjectName(QStringLiteral("memGraceDayConfigDescription"));

    pcGraceDayTypes = new TPageControl(this);
    pcGraceDayTypes->setObjectName(QStringLiteral("pcGraceDayTypes"));

    // The pages must be added in the order of the TGraceDayConfiguration type constants, because
    // ActivePageIndex is compared with those constants and stored as the type. Inserting or moving
    // a page would change what existing records show and what new ones save.
    TTabSheet* tsDays = pcGraceDayTypes->AddPage(QStringLiteral("Day Of The Week"), QStringLiteral("tsDayOfTheWeek"));
    auto* daysLayout = new QGridLayout(tsDays);
    for (int i = 0; i < 7; ++i) {
        // The position i sets only the place on the page, while the box is stored under its day
        // number. For i = 6 the day is 0, so Sunday's box goes into chkDays[0] yet appears last.
        const int day = PageDayOrder[i];
        chkDays[day] = new TCheckBox(tsDays);
        chkDays[day]->setObjectName(QStringLiteral("chk") + QLatin1String(DayNames[day]));
        chkDays[day]->setText(QLatin1String(DayNames[day]));
        // Fills downwards, four to a column: Monday to Thursday take rows 0 to 3 of column 0, and
        // Friday (i = 4) starts column 1 at row 0. Row 4 stays free for the note below.
        daysLayout->addWidget(chkDays[day], i % 4, i / 4);
    }
    daysLayout->addWidget(new QLabel(QStringLiteral("* at least one day needs to be selected"), tsDays), 4, 0, 1, 2);

    TTabSheet* tsSpecial = pcGraceDayTypes->AddPage(QStringLiteral("Special Date"), QStringLiteral("tsSpecialDate"));
    auto* specialLayout = new QFormLayout(tsSpecial);
    cmbSpecialDates = new TComboBox(tsSpecial);
    cmbSpecialDates->setObjectName(QStringLiteral("cmbSpecialDates"));
    specialLayout->addRow(QStringLiteral("Special Dates"), cmbSpecialDates);

    TTabSheet* tsRange = pcGraceDayTypes->AddPage(QStringLiteral("Date Range"), QStringLiteral("tsDateRange"));
    auto* rangeLayout = new QFormLayout(tsRange);
    dtpFromDate = new TDateTimePicker(tsRange);
    dtpFromDate->setObjectName(QStringLiteral("dtpFromDate"));
    dtpFromDate->SetLongDateFormat();
    dtpToDate = new TDateTimePicker(tsRange);
    dtpToDate->setObjectName(QStringLiteral("dtpToDate"));
    dtpToDate->SetLongDateFormat();
    rangeLayout->addRow(QStringLiteral("From Date"), dtpFromDate);
    rangeLayout->addRow(QStringLiteral("To Date"), dtpToDate);

    TTabSheet* tsPeriodic = pcGraceDayTypes->AddPage(QStringLiteral("Periodic"), QStringLiteral("tsPeriodic"));
    auto* periodicLayout = new QHBoxLayout(tsPeriodic);
    // The starting index of 1 matches the initial value of m_graceDayIndex, which
    // GraceDayIndexChanged falls back to when it refuses an entry.
    edtGraceDayIndex = NewUpDown(QStringLiteral("edtGraceDayIndex"), 1, tsPeriodic);
    edtPeriodDayCount = NewUpDown(QStringLiteral("edtPeriodDayCount"), 7, tsPeriodic);
    periodicLayout->addWidget(new QLabel(QStringLiteral("Day"), tsPeriodic));
    periodicLayout->addWidget(edtGraceDayIndex);
    periodicLayout->addWidget(new QLabel(QStringLiteral("every"), tsPeriodic));
    periodicLayout->addWidget(edtPeriodDayCount);
    periodicLayout->addWidget(new QLabel(QStringLiteral("Days"), tsPeriodic));
    periodicLayout->addStretch();
    // The two handlers together keep the index no larger than the period: one refuses an index
    // that is too high, the other lowers the index when the period shrinks.
    connect(edtGraceDayIndex, &QSpinBox::valueChanged, this, &TfrmGraceDayConfiguration::GraceDayIndexChanged);
    connect(edtPeriodDayCount, &QSpinBox::valueChanged, this, &TfrmGraceDayConfiguration::PeriodDayCountChanged);

    // With the tabs hidden, the type combo box is what the user switches pages with.
    pcGraceDayTypes->SetTabsVisible(false);
    pcGraceDayTypes->SetActivePageIndex(0);
    // Connected after the first page is selected. The special dates are fetched when their page is
    // first shown, so configurations of other types do not pay for the load.
    connect(pcGraceDayTypes, &TPageControl::Changed, this, [this] {
        if (pcGraceDayTypes->ActivePageIndex() == TGraceDayConfiguration::TypeSpecialDate)
            LoadSpecialDatesOnce();
    });

    cmbType = new TTabSheetComboBox(this);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    // Attached once all four pages exist, so the combo box is given a complete page control.
    cmbType->SetPageControl(pcGraceDayTypes);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmGraceDayConfiguration::OKClick);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmGraceDayConfiguration::CancelClick);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Name"), edtGraceDayConfigurationName);
    fields->addRow(QStringLiteral("Description"), memGraceDayConfigDescription);
    fields->addRow(QStringLiteral("Type"), cmbType);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(pcGraceDayTypes, 1);
    layout->addLayout(buttons);
    // Ties the window to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (AReadOnly)
        SetReadOnly();
}

// Defined here rather than in the header because unique_ptr needs the full TSpecialDate type to
// delete it, and the header only forward-declares that class.
TfrmGraceDayConfiguration::~TfrmGraceDayConfiguration() = default;

// Disables the controls on every page, not just the active one, since the page is chosen only
// later by LoadFromRecord. Disabled controls can still be filled from code, so loading works as
// usual. The cancel button stays usable as the way out, and for an existing record CancelClick
// then finds no change and closes without asking.
void TfrmGraceDayConfiguration::SetReadOnly()
{
    for (int i = 0; i < pcGraceDayTypes->PageCount(); ++i)
        for (QWidget* control : pcGraceDayTypes->Page(i)->findChildren<QWidget*>())
            control->setEnabled(false);
    btnOK->hide();
    btnCancel->setText(QStringLiteral("&Close"));
    edtGraceDayConfigurationName->setEnabled(false);
    memGraceDayConfigDescription->setEnabled(false);
    cmbType->setEnabled(false);
}

int TfrmGraceDayConfiguration::Execute(TGraceDayConfiguration* AConfiguration)
{
    if (!AConfiguration || !AConfiguration->HasCurrentRecord())
        throw EfrmGraceDayConfiguration(QStringLiteral("Unable to open empty TGraceDayConfiguration"));
    // Only the pointer is kept, so the caller's object must live until the modal loop ends. It has
    // to be set before LoadFromRecord, which reads through it.
    m_configuration = AConfiguration;
    LoadFromRecord();
    return ShowModal();
}

// Copies the record into the controls. The stored type selects both the page and the class the
// extension is cast to, so GetTypeExtension must return the extension that belongs to that type;
// the static casts do not check it.
void TfrmGraceDayConfiguration::LoadFromRecord()
{
    edtGraceDayConfigurationName->SetText(m_configuration->GetGraceDayConfigurationName());
    memGraceDayConfigDescription->setPlainText(m_configuration->GetGraceDayConfigDescription());
    const int type = m_configuration->GetGraceDayConfigurationType();
    pcGraceDayTypes->SetActivePageIndex(type);
    TGraceDayConfigurationTypeExtension* extension = m_configuration->GetTypeExtension();
    switch (type) {
    case TGraceDayConfiguration::TypeDayOfTheWeek: {
        const auto* days = static_cast<TDayOfWeekGraceDayConfigurationTypeExtension*>(extension);
        for (int d = 0; d < 7; ++d)
            chkDays[d]->setChecked(days->Days.Contains(d));
        break;
    }
    case TGraceDayConfiguration::TypeSpecialDate: {
        // The list must be filled before findData can find the stored key. Switching the page may
        // already have loaded it, in which case this call returns at once.
        LoadSpecialDatesOnce();
        const QString id = static_cast<TSpecialDateGraceDayConfigurationTypeExtension*>(extension)->SpecialDateID;
        // A key that is not in the list gives index -1, which shows no selection, and OKClick then
        // demands a choice.
        cmbSpecialDates->setCurrentIndex(cmbSpecialDates->findData(id));
        break;
    }
    case TGraceDayConfiguration::TypeDateRange: {
        const auto* range = static_cast<TDateRangeGraceDayConfigurationTypeExtension*>(extension);
        dtpFromDate->SetDateValue(range->StartDate);
        dtpToDate->SetDateValue(range->EndDate);
        break;
    }
    case TGraceDayConfiguration::TypePeriodic: {
        const auto* periodic = static_cast<TPeriodicGraceDayConfigurationTypeExtension*>(extension);
        // With signals blocked neither cross-check runs, so the stored pair is shown as it is and
        // not corrected halfway through loading.
        const QSignalBlocker blockIndex(edtGraceDayIndex), blockPeriod(edtPeriodDayCount);
        edtPeriodDayCount->setValue(periodic->PeriodDayCount);
        edtGraceDayIndex->setValue(periodic->GraceDayIndex);
        // The blocked handler could not record the index, so it is copied by hand. For a stored
        // day 10 of 14, a later entry of 20 then falls back to 10 and not to the initial 1.
        m_graceDayIndex = edtGraceDayIndex->value();
        break;
    }
    default: break;
    }
}

// Fills the combo box on the first call and does nothing on later ones, which lets both the page
// change and LoadFromRecord call it freely. Each item shows the date and category and carries the
// record's key as its data, which SelectedSpecialDateID reads back.
void TfrmGraceDayConfiguration::LoadSpecialDatesOnce()
{
    if (m_specialDatesLoaded)
        return;
    m_specialDatesLoaded = true;
    m_specialDate = TSpecialDateManager::GetInstance()->NewSpecialDate();
    m_specialDate->LoadSpecialDates();
    const QSignalBlocker block(cmbSpecialDates);
    cmbSpecialDates->clear();
    for (m_specialDate->First(); !m_specialDate->Eof(); m_specialDate->Next())
        cmbSpecialDates->addItem(
            DateToStr(m_specialDate->GetSpecialDate()) + QStringLiteral(", ") + m_specialDate->GetCategory(),
            m_specialDate->GetPkey());
    // Adding the first item to an empty combo box selects it. Clearing the selection makes the
    // user pick a date; otherwise the check in OKClick would pass on a date nobody chose.
    cmbSpecialDates->setCurrentIndex(-1);
}

// Gives an empty string when nothing is selected. In Qt a null string equals an empty one, so
// IsChanged sees no difference between no selection and a record without a key.
QString TfrmGraceDayConfiguration::SelectedSpecialDateID() const
{
    return cmbSpecialDates->currentIndex() < 0 ? QString() : cmbSpecialDates->currentData().toString();
}

// Keeps the last accepted index in m_graceDayIndex so that a refused one can be undone. With day 3
// every 7 days, entering 9 puts 3 back, while entering 7 is accepted and remembered. The blocker
// stops the restoring call from entering this handler again.
void TfrmGraceDayConfiguration::GraceDayIndexChanged(int AValue)
{
    if (AValue > edtPeriodDayCount->value()) {
        // The free day lies within the period.
        const QSignalBlocker block(edtGraceDayIndex);
        edtGraceDayIndex->setValue(m_graceDayIndex);
        return;
    }
    m_graceDayIndex = AValue;
}

void TfrmGraceDayConfiguration::PeriodDayCountChanged(int AValue)
{
    // Signals stay on here, so the lowered index passes through GraceDayIndexChanged and is
    // remembered. With day 5 every 7 days, a new period of 3 moves the index to 3; 3 is not above
    // 3, so m_graceDayIndex becomes 3 as well.
    if (AValue < edtGraceDayIndex->value())
        edtGraceDayIndex->setValue(AValue);
}

void TfrmGraceDayConfiguration::OKClick()
{
    const int type = pcGraceDayTypes->ActivePageIndex();
    // The name is needed for every type, and the day and special date pages add their own
    // condition. The periodic page needs none, since its spin boxes always hold a number.
    bool filled = !edtGraceDayConfigurationName->text().isEmpty();
    if (type == TGraceDayConfiguration::TypeDayOfTheWeek) {
        bool anyDay = false;
        for (TCheckBox* day : chkDays)
            anyDay = anyDay || day->isChecked();
        filled = filled && anyDay;
    } else if (type == TGraceDayConfiguration::TypeSpecialDate) {
        filled = filled && cmbSpecialDates->currentIndex() >= 0;
    }
    if (!filled)
        throw EfrmGraceDayConfiguration(QStringLiteral("Manditory field(s) missing"));
    // Checked before anything is written, so that a refused range leaves the record as it was.
    if (type == TGraceDayConfiguration::TypeDateRange && dtpToDate->DateValue() < dtpFromDate->DateValue())
        throw Exception(QStringLiteral("\"From Date\" cannot be after \"To Date\""));

    m_configuration->SetGraceDayConfigurationName(edtGraceDayConfigurationName->text());
    m_configuration->SetGraceDayConfigDescription(memGraceDayConfigDescription->toPlainText());
    // The type is set before the extension is fetched, because the casts below rely on the
    // extension matching the type chosen on the page, not the one the record had before.
    m_configuration->SetGraceDayConfigurationType(type);
    TGraceDayConfigurationTypeExtension* extension = m_configuration->GetTypeExtension();
    switch (type) {
    case TGraceDayConfiguration::TypeDayOfTheWeek: {
        auto* days = static_cast<TDayOfWeekGraceDayConfigurationTypeExtension*>(extension);
        // Starts from an empty set, so days that were unticked drop out instead of lingering from
        // the earlier value.
        days->Days = TDaySet();
        for (int d = 0; d < 7; ++d)
            if (chkDays[d]->isChecked())
                days->Days.Include(d);
        break;
    }
    case TGraceDayConfiguration::TypeSpecialDate:
        static_cast<TSpecialDateGraceDayConfigurationTypeExtension*>(extension)->SpecialDateID =
            SelectedSpecialDateID();
        break;
    case TGraceDayConfiguration::TypeDateRange: {
        auto* range = static_cast<TDateRangeGraceDayConfigurationTypeExtension*>(extension);
        range->StartDate = dtpFromDate->DateValue();
        range->EndDate = dtpToDate->DateValue();
        break;
    }
    case TGraceDayConfiguration::TypePeriodic: {
        auto* periodic = static_cast<TPeriodicGraceDayConfigurationTypeExtension*>(extension);
        periodic->GraceDayIndex = edtGraceDayIndex->value();
        periodic->PeriodDayCount = edtPeriodDayCount->value();
        break;
    }
    default: break;
    }
    m_configuration->Post();
    m_configuration->Save(true);
    // Reached only when Post and Save have both returned. If either throws, the flag stays false
    // and the window does not count as settled.
    m_canClose = true;
    SetModalResult(mrOk);
}

// Compares the controls with the record, which still holds its old values because only OKClick
// writes to it. Just choosing another type counts as a change, even if no parameter was touched.
bool TfrmGraceDayConfiguration::IsChanged()
{
    const int type = pcGraceDayTypes->ActivePageIndex();
    if (edtGraceDayConfigurationName->text() != m_configuration->GetGraceDayConfigurationName()
        || memGraceDayConfigDescription->toPlainText() != m_configuration->GetGraceDayConfigDescription()
        || type != m_configuration->GetGraceDayConfigurationType())
        return true;
    // From here on the page and the record have the same type, so the extension can be cast by the
    // page's type. Without the early return above, a switched type would lead to a cast to the
    // wrong class.
    TGraceDayConfigurationTypeExtension* extension = m_configuration->GetTypeExtension();
    switch (type) {
    case TGraceDayConfiguration::TypeDayOfTheWeek: {
        const auto* days = static_cast<TDayOfWeekGraceDayConfigurationTypeExtension*>(extension);
        for (int d = 0; d < 7; ++d)
            if (chkDays[d]->isChecked() != days->Days.Contains(d))
                return true;
        return false;
    }
    case TGraceDayConfiguration::TypeSpecialDate:
        return SelectedSpecialDateID()
               != static_cast<TSpecialDateGraceDayConfigurationTypeExtension*>(extension)->SpecialDateID;
    case TGraceDayConfiguration::TypeDateRange: {
        const auto* range = static_cast<TDateRangeGraceDayConfigurationTypeExtension*>(extension);
        return dtpFromDate->DateValue() != double(range->StartDate) || dtpToDate->DateValue() != double(range->EndDate);
    }
    case TGraceDayConfiguration::TypePeriodic: {
        const auto* periodic = static_cast<TPeriodicGraceDayConfigurationTypeExtension*>(extension);
        return edtGraceDayIndex->value() != periodic->GraceDayIndex
               || edtPeriodDayCount->value() != periodic->PeriodDayCount;
    }
    default: return false;
    }
}

void TfrmGraceDayConfiguration::CancelClick()
{
    const bool isNew = m_configuration->GetDataset()->State() == dsInsert;
    // A new record is never dropped silently, even if untouched, because it is still pending in
    // the dataset and has to be cancelled. An unchanged existing record closes with mrOk, so
    // callers cannot take mrOk as proof that something was saved.
    if (!IsChanged() && !isNew) {
        m_canClose = true;
        SetModalResult(mrOk);
        return;
    }
    if (MessageDlg(QStringLiteral("Are you sure you would like to cancel changes?"), mtConfirmation, {mbYes, mbCancel})
        != mrYes)
        return;
    // An edited existing record needs no undo, since the edits live only in the controls.
    if (isNew)
        m_configuration->Cancel();
    m_canClose = true;
    SetModalResult(mrCancel);
}

void TfrmGraceDayConfiguration::reject()
{
    // Escape and the close box take the same way as Cancel.
    if (m_canClose)
        return;
    // Without a record there is nothing to compare or cancel, and CancelClick would dereference a
    // null pointer, so the base class closes the window.
    if (!m_configuration) {
        TfrmQuorvelForm::reject();
        return;
    }
    CancelClick();
}

/*
 * Edits one tariff period: description, unit, limit, and for the specific unit a range of days and
 * time windows. Description, unit, limit and days are bound to the period's row and change it
 * directly, while the four time editors are unbound: Execute loads them and ApplyTimes writes them
 * back after OK. In the stored row a negative time and a day of 0 mean "not set", which the two
 * check boxes stand for. UpdateControls derives the boxes from the unit and the row, EnableGroups
 * follows the boxes, and Confirm checks the input before the dialog may end with OK.
 */
#include "Source/tariffs/UfrmEditTariffTemplatePeriod.h"

#include "Source/tariffs/uTariffManager.h"
#include "Source/tariffs/uTariffPeriod.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"
#include "vcl/Graphics.h"
#include "vcl/Variants.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Times are stored as a fraction of a day, and a negative value, meaning no time, is shown as
// 00:00. Adding 0.5 rounds to the nearest minute: 0.75 gives 1080 minutes, so 18:00. The remainder
// keeps a value just under 1 valid, as 1440 minutes would otherwise make hour 24; it becomes
// 00:00.
QTime TimeOf(double AFraction)
{
    if (AFraction < 0)
        return QTime(0, 0);
    const int minutes = int(AFraction * 1440.0 + 0.5) % 1440;
    return QTime(minutes / 60, minutes % 60);
}

// The reverse of TimeOf, to the minute: 18:30 is 1110 minutes, and 1110 / 1440 is about 0.7708.
// Dividing by 1440.0 rather than 1440 avoids integer division, which would always give 0.
double FractionOf(const QTime& ATime)
{
    return (ATime.hour() * 60 + ATime.minute()) / 1440.0;
}

QTimeEdit* NewTime(QWidget* AParent, const char* AName)
{
    auto* edit = new QTimeEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    return edit;
}

} // namespace

TfrmEditTariffTemplatePeriod::TfrmEditTariffTemplatePeriod(QWidget* AOwner)
    : TfrmBaseFormClass(AOwner),
      m_source(std::make_unique<TDataSource>()),
      m_unitSource(std::make_unique<TDataSource>()),
      m_fromDaySource(std::make_unique<TDataSource>()),
      m_toDaySource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmEditTariffTemplatePeriod"));
    SetCaption(QStringLiteral("Tariff Period"));
    TTariffManager* manager = TTariffManager::GetInstance();
    m_unitSource->SetDataSet(manager->GetPeriodUnitTable());
    // Both day combos choose from the same table, each through a source of its own.
    m_fromDaySource->SetDataSet(manager->GetPeriodDayTable());
    m_toDaySource->SetDataSet(manager->GetPeriodDayTable());

    edtDescription = new TDBEdit(this);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtDescription->SetDataField(QStringLiteral("Description"));
    edtDescription->SetColor(clYellow);
    cboUnitType = new TDBLookupComboBox(this);
    cboUnitType->setObjectName(QStringLiteral("cboUnitType"));
    cboUnitType->SetListSource(m_unitSource.get());
    cboUnitType->SetKeyField(QStringLiteral("UnitID"));
    cboUnitType->SetListField(QStringLiteral("UnitDescription"));
    cboUnitType->SetDataField(QStringLiteral("Unit_Type"));
    cboUnitType->SetColor(clYellow);
    edtUpto = new TDBEdit(this);
    edtUpto->setObjectName(QStringLiteral("edtUpto"));
    edtUpto->SetDataField(QStringLiteral("Upto_No_Units"));

    auto* days = new QGroupBox(QStringLiteral("Days"), this);
    chkDaysValid = new QCheckBox(QStringLiteral("Days Valid"), days);
    chkDaysValid->setObjectName(QStringLiteral("chkDaysValid"));
    cboFromDay = new TDBLookupComboBox(days);
    cboFromDay->setObjectName(QStringLiteral("cboFromDay"));
    cboToDay = new TDBLookupComboBox(days);
    cboToDay->setObjectName(QStringLiteral("cboToDay"));
    for (auto [combo, source, field] : {std::tuple{cboFromDay, m_fromDaySource.get(), "From_Day"},
                                        std::tuple{cboToDay, m_toDaySource.get(), "To_Day"}}) {
        combo->SetListSource(source);
        combo->SetKeyField(QStringLiteral("DayID"));
        combo->SetListField(QStringLiteral("Day"));
        combo->SetDataField(QString::fromLatin1(field));
    }
    auto* daysLayout = new QFormLayout(days);
    daysLayout->addRow(chkDaysValid);
    daysLayout->addRow(QStringLiteral("From"), cboFromDay);
    daysLayout->addRow(QStringLiteral("To"), cboToDay);

    auto* times = new QGroupBox(QStringLiteral("Time"), this);
    chkTimeValid = new QCheckBox(QStringLiteral("Time Valid"), times);
    chkTimeValid->setObjectName(QStringLiteral("chkTimeValid"));
    tmFromStart = NewTime(times, "tmFromStart");
    tmFromEnd = NewTime(times, "tmFromEnd");
    tmToStart = NewTime(times, "tmToStart");
    tmToEnd = NewTime(times, "tmToEnd");
    auto* timesLayout = new QFormLayout(times);
    timesLayout->addRow(chkTimeValid);
    auto pair = [times](QTimeEdit* AFirst, QTimeEdit* ASecond) {
        auto* row = new QHBoxLayout;
        row->addWidget(AFirst);
        row->addWidget(new QLabel(QStringLiteral("and"), times));
        row->addWidget(ASecond);
        return row;
    };
    timesLayout->addRow(QStringLiteral("From between"), pair(tmFromStart, tmFromEnd));
    timesLayout->addRow(QStringLiteral("To between"), pair(tmToStart, tmToEnd));

    for (TDBControl* control :
         std::initializer_list<TDBControl*>{edtDescription, cboUnitType, edtUpto, cboFromDay, cboToDay})
        control->SetDataSource(m_source.get());
    // The activated signal comes only from a choice made by the user, not from a value set in
    // code, so Execute has to call UpdateControls itself for the first display.
    connect(cboUnitType, qOverload<int>(&QComboBox::activated), this, [this](int) { UpdateControls(); });
    connect(chkDaysValid, &QCheckBox::toggled, this, &TfrmEditTariffTemplatePeriod::EnableGroups);
    connect(chkTimeValid, &QCheckBox::toggled, this, &TfrmEditTariffTemplatePeriod::EnableGroups);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // OK is not given a modal result directly, because Confirm may refuse to close; Cancel needs
    // no check and ends the dialog at once.
    connect(btnOK, &QPushButton::clicked, this, &TfrmEditTariffTemplatePeriod::Confirm);
    SetModalResultOnClick(btnCancel, mrCancel);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Description"), edtDescription);
    form->addRow(QStringLiteral("Unit Type"), cboUnitType);
    form->addRow(QStringLiteral("Upto"), edtUpto);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(days);
    layout->addWidget(times);
    layout->addLayout(buttons);
}

TfrmEditTariffTemplatePeriod::~TfrmEditTariffTemplatePeriod()
{
    // The row's source is a member and is destroyed before the child controls, so the bound
    // controls are detached from it first.
    for (TDBControl* control :
         std::initializer_list<TDBControl*>{edtDescription, cboUnitType, edtUpto, cboFromDay, cboToDay})
        control->SetDataSource(nullptr);
}

// The period is borrowed and has to stay alive during the call. When the result is not mrOk, the
// times are not written and the row is neither posted nor cancelled here, so its state is left to
// the caller, who gets the modal result.
int TfrmEditTariffTemplatePeriod::Execute(TTariffPeriod* APeriod)
{
    // Must be set before UpdateControls, which reads the unit, times and days from it.
    m_period = APeriod;
    m_source->SetDataSet(APeriod->GetDataset());
    // "From between" runs from GetFromTime to GetFromTimeEndOfPeriod, and "To between" from
    // GetToTime to GetToTimeEndOfPeriod. So the Start editors take the plain values and the End
    // editors the EndOfPeriod ones.
    tmFromStart->setTime(TimeOf(APeriod->GetFromTime()));
    tmToStart->setTime(TimeOf(APeriod->GetToTime()));
    tmFromEnd->setTime(TimeOf(APeriod->GetFromTimeEndOfPeriod()));
    tmToEnd->setTime(TimeOf(APeriod->GetToTimeEndOfPeriod()));
    UpdateControls();
    const int result = ShowModal();
    if (result == mrOk)
        ApplyTimes();
    return result;
}

// Runs on opening and after each choice of unit. Day and time ranges apply only to the specific
// unit and the limit to the others, except extra days, which has neither.
void TfrmEditTariffTemplatePeriod::UpdateControls()
{
    const int index = TTariffManager::UnitIndexOf(m_period->GetUnitTypeCode());
    // Setting the boxes would otherwise call EnableGroups at each step; it is called once at the
    // end, when both have their final state.
    const QSignalBlocker daysBlock(chkDaysValid), timeBlock(chkTimeValid);
    if (index != TTariffManager::utSpecific) {
        chkDaysValid->setChecked(false);
        chkTimeValid->setChecked(false);
        chkDaysValid->setEnabled(false);
        chkTimeValid->setEnabled(false);
        edtUpto->setEnabled(index != TTariffManager::utExtraDays);
    } else {
        chkDaysValid->setEnabled(true);
        chkTimeValid->setEnabled(true);
        edtUpto->setEnabled(false);
        // The boxes are ticked from the stored row, not from what they showed before. A stored
        // time of 0 is midnight and counts as set, so the test is >= 0, whereas day 0 means none.
        chkTimeValid->setChecked(m_period->GetFromTime() >= 0);
        chkDaysValid->setChecked(m_period->GetFromDay() != 0);
    }
    EnableGroups();
}

// Only enables or disables the editors and keeps their values, so a box unticked by mistake can be
// ticked again without loss. Unticked ranges are cleared later, in ApplyTimes.
void TfrmEditTariffTemplatePeriod::EnableGroups()
{
    cboFromDay->setEnabled(chkDaysValid->isChecked());
    cboToDay->setEnabled(chkDaysValid->isChecked());
    for (QTimeEdit* edit : {tmFromStart, tmFromEnd, tmToStart, tmToEnd})
        edit->setEnabled(chkTimeValid->isChecked());
}

// The order matters: mandatory fields first, then pending input is moved into the row, and only
// then are the unit and days read back from the row for the range check.
void TfrmEditTariffTemplatePeriod::Confirm()
{
    if (!CheckMandatoryFields())
        return;
    // Pending input of the focused control reaches the row first.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // A specific period needs a time range or a complete day range. With the time box clear, a
    // from day of 1 and a to day of 0 is refused; with it ticked, the days are not checked. The
    // exception leaves before the modal result is set.
    if (m_period->GetUnitType() == TTariffManager::utSpecific && !chkTimeValid->isChecked()
        && (!chkDaysValid->isChecked() || m_period->GetFromDay() == 0 || m_period->GetToDay() == 0))
        throw EfrmEditTariffTemplatePeriod(
            QStringLiteral("Specific period unit type requires at least a valid time or day range be configured."));
    SetModalResult(mrOk);
}

void TfrmEditTariffTemplatePeriod::ApplyTimes()
{
    TDataSet* ds = m_period->GetDataset();
    // A row already being inserted or edited takes the values as it is; only a row in browse state
    // has to be opened for editing first.
    if (ds->State() == dsBrowse)
        ds->Edit();
    if (chkTimeValid->isChecked()) {
        m_period->SetFromTime(FractionOf(tmFromStart->time()));
        m_period->SetFromTimeEndOfPeriod(FractionOf(tmFromEnd->time()));
        m_period->SetToTime(FractionOf(tmToStart->time()));
        m_period->SetToTimeEndOfPeriod(FractionOf(tmToEnd->time()));
    } else {
        // All four values are reset together, since -1 marks a time as not set and UpdateControls
        // would tick the box again for a from time of 0 or more.
        m_period->SetFromTime(-1);
        m_period->SetFromTimeEndOfPeriod(-1);
        m_period->SetToTime(-1);
        m_period->SetToTimeEndOfPeriod(-1);
    }
    // Ticked days need no writing, as the bound combos have already put them in the row; only an
    // unticked range has to be cleared.
    if (!chkDaysValid->isChecked()) {
        m_period->SetFromDay(0);
        m_period->SetToDay(0);
    }
    // Posts the bound fields along with the times and days set above, so this comes last.
    m_period->Post();
}

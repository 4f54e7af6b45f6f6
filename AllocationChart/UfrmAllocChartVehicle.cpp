/*
 * Runs the vehicle chart's window: its filters, colours, automatic refresh, and the list from
 * which a booking is viewed or moved. Prepare must run first, since it loads the colours, fills
 * the combos and connects the chart's data. Filter controls write to the data module and flag the
 * change, and Refresh then fetches. Mouse events on the day grid reach eventFilter, which passes
 * them to the inherited drawing methods, or completes a move begun by StartMove. The timer, the
 * Auto Refresh box, m_pauses and m_mouseBusy together decide whether a timed refresh happens.
 */
#include "AllocationChart/UfrmAllocChartVehicle.h"

#include "AllocationChart/UdmAllocChartVehicle.h"
#include "AllocationChart/uCXSettings.h"
#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uVehicleAllocationChartConfigGroup.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Common/uSharedConfig.h"
#include "Source/booking-screens/uColourLegend.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/FieldAccess.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/ShowingErrors.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/IniFiles.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <QShortcut>

#include <cmath>
#include <cstring>

namespace {

// The legend boxes in the order shown, with the legend item each takes its colour from.
const char* const Boxes[12][2] = {{"VOR", "VOR"},
                                  {"Unknown", "Unknown"},
                                  {"UnConfirmed", "UnConfirmed"},
                                  {"Booking", "Booking"},
                                  {"Checking Out", "CheckingOut"},
                                  {"On Hire", "OnHire"},
                                  {"Possible Ext", "PossibleExt"},
                                  {"Returned", "Returned"},
                                  {"Checked In", "CheckedIn"},
                                  {"Locked Vehicle", "Locked"},
                                  {"Off Fleet", "Off_Fleet"},
                                  {"Out of Group", "OutOfGroup"}};

// Sunday to Saturday.
const TColor DefaultDayColours[7] = {0x008000, 0x00FFFF, clScrollBar, 0x00FFFF, clScrollBar, 0x00FFFF, clScrollBar};

// The text colour is worked out from the background, so a caption stays readable whatever colour
// the legend gives.
void SetBoxColour(QLabel* ABox, TColor AColour)
{
    QPalette palette = ABox->palette();
    palette.setColor(QPalette::Window, TColorToQColor(AColour));
    palette.setColor(QPalette::WindowText, TColorToQColor(TColourLegend::TextColourFor(AColour)));
    ABox->setPalette(palette);
}

// An empty combo, such as one not yet filled, means no restriction and is passed on as "All".
QString ComboValue(const QComboBox* ACombo)
{
    return ACombo->currentText().isEmpty() ? QStringLiteral("All") : ACombo->currentText();
}

} // namespace

// Builds the controls and connects them, but loads no data; Prepare does that. The inherited
// lblMaxRecords and btnVehicle are given their place in the legend layout here.
TfrmAllocChartVehicle::TfrmAllocChartVehicle(TdmAllocChartVehicle* AData, QWidget* AParent)
    : TfrmAllocChartBooking(AData, AParent), m_legend(std::make_unique<TColourLegend>(this, QStringLiteral("VehAllocLegend"))),
      m_listSource(std::make_unique<TDataSource>())
{
    // Filter panel.
    fraSite->SetSingleSite(!QuorvelConfigManager()->SetupTableSettingsGroup()->GetAllowAllAllocChart());
    fraGroup = new TframeQuorvelCriteriaGroupMultiSelector(pnlFilter);
    fraGroup->setObjectName(QStringLiteral("fraGroup"));
    cbModel = new QComboBox(pnlFilter);
    cbModel->setObjectName(QStringLiteral("cbModel"));
    cbCategory = new QComboBox(pnlFilter);
    cbCategory->setObjectName(QStringLiteral("cbCategory"));
    cbBaseSite = new QComboBox(pnlFilter);
    cbBaseSite->setObjectName(QStringLiteral("cbBaseSite"));
    cbVehicleType = new QComboBox(pnlFilter);
    cbVehicleType->setObjectName(QStringLiteral("cbVehicleType"));
    cbVehicleType->addItems({QStringLiteral("All"), QStringLiteral("Rental"), QStringLiteral("Courtesy"),
                             QStringLiteral("Demo")});
    cbVehicleType->setEnabled(false);
    cbVehicleType->hide();
    edtRegNo = new QLineEdit(pnlFilter);
    edtRegNo->setObjectName(QStringLiteral("edtRegNo"));
    btnRefresh = new QPushButton(QStringLiteral("Refresh"), pnlFilter);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    cbAutoRefresh = new QCheckBox(QStringLiteral("Auto Refresh"), pnlFilter);
    cbAutoRefresh->setObjectName(QStringLiteral("cbAutoRefresh"));
    cbAutoRefresh->setChecked(true);
    auto* filter = new QGridLayout(pnlFilter);
    filter->setContentsMargins(0, 0, 0, 0);
    // The captions go in row 0 and the controls below them in row 1, in this order. The buttons
    // added afterwards continue from the same column counter.
    const std::pair<const char*, QWidget*> filters[] = {
        {"Date", edtDate}, {"Current Site", fraSite}, {"Group", fraGroup}, {"Model", cbModel},
        {"Category", cbCategory}, {"Base Site", cbBaseSite}, {"Reg No", edtRegNo}};
    int at = 0;
    for (const auto& [caption, control] : filters) {
        filter->addWidget(new QLabel(QString::fromLatin1(caption), pnlFilter), 0, at);
        filter->addWidget(control, 1, at++);
    }
    filter->addWidget(btnRefresh, 1, at++);
    filter->addWidget(cbAutoRefresh, 1, at++);
    filter->addWidget(cbVehicleType, 1, at);

    // Legend panel.
    auto* legend = new QHBoxLayout(pnlLegend);
    legend->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 12; ++i) {
        LegendBoxes[i] = new QLabel(QString::fromLatin1(Boxes[i][0]), pnlLegend);
        LegendBoxes[i]->setObjectName(QStringLiteral("pnlLegend%1").arg(i + 1));
        LegendBoxes[i]->setAutoFillBackground(true);
        LegendBoxes[i]->setAlignment(Qt::AlignCenter);
        LegendBoxes[i]->setFixedHeight(22);
        LegendBoxes[i]->setMinimumWidth(LegendBoxes[i]->fontMetrics().horizontalAdvance(LegendBoxes[i]->text()) + 10);
        LegendBoxes[i]->setFrameShape(QFrame::Box);
        legend->addWidget(LegendBoxes[i]);
    }
    legend->addWidget(lblMaxRecords);
    legend->addStretch();
    btnDailyDiary = new QPushButton(QStringLiteral("Daily Diary"), pnlLegend);
    btnDailyDiary->setObjectName(QStringLiteral("btnDailyDiary"));
    cbContractHire = new QCheckBox(QStringLiteral("Contract Hire"), pnlLegend);
    cbContractHire->setObjectName(QStringLiteral("cbContractHire"));
    cbContractHire->hide();
    btnColours = new QPushButton(QStringLiteral("Colours"), pnlLegend);
    btnColours->setObjectName(QStringLiteral("btnColours"));
    btnColours->hide();
    legend->addWidget(btnDailyDiary);
    legend->addWidget(btnVehicle);
    legend->addWidget(cbContractHire);
    legend->addWidget(btnColours);

    // Control panel.
    btnOK = new QPushButton(QStringLiteral("OK"), pnlControl);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlControl);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    rgStatus = new QGroupBox(QStringLiteral("Status"), pnlControl);
    rgStatus->setObjectName(QStringLiteral("rgStatus"));
    // The button ids run 0, 1, 2 in the order added. The idClicked handler takes the text of the
    // button with that id as the status, so these captions are also the values the data module
    // receives.
    m_status = new QButtonGroup(rgStatus);
    auto* statuses = new QHBoxLayout(rgStatus);
    int id = 0;
    for (const char* status : {"All", "Available", "VOR"}) {
        auto* button = new QRadioButton(QString::fromLatin1(status), rgStatus);
        m_status->addButton(button, id++);
        statuses->addWidget(button);
    }
    m_status->button(0)->setChecked(true);
    auto* control = new QGridLayout(pnlControl);
    control->setContentsMargins(0, 0, 0, 0);
    control->addWidget(btnOK, 0, 0);
    control->addWidget(btnCancel, 0, 1);
    control->addWidget(rgWeeks, 1, 0, 1, 2);
    control->addWidget(rgStatus, 2, 0, 1, 2);

    // Booking list.
    gvBookings = new TDataGrid(pnlBookingList);
    gvBookings->setObjectName(QStringLiteral("gvBookings"));
    gvBookings->SetEditing(false);
    gvBookings->SetGroupByBoxVisible(false);
    gvBookings->SetFilterRowVisible(false);
    gvBookings->SetDataSource(m_listSource.get());
    btnMove = new QPushButton(QStringLiteral("Move"), pnlBookingList);
    btnMove->setObjectName(QStringLiteral("btnMove"));
    btnBLCancel = new QPushButton(QStringLiteral("Cancel"), pnlBookingList);
    btnBLCancel->setObjectName(QStringLiteral("btnBLCancel"));
    btnView = new QPushButton(QStringLiteral("View"), pnlBookingList);
    btnView->setObjectName(QStringLiteral("pbBLView"));
    auto* list = new QHBoxLayout(pnlBookingList);
    list->setContentsMargins(0, 0, 0, 0);
    list->addWidget(gvBookings, 1);
    auto* listButtons = new QVBoxLayout;
    for (QPushButton* button : {btnMove, btnBLCancel, btnView})
        listButtons->addWidget(button);
    listButtons->addStretch();
    list->addLayout(listButtons);
    pnlBookingList->setMaximumHeight(160);

    // Hidden columns: what the cells are coloured by.
    for (const char* field : {"VStatus", "pool_car", "cross_hire", "prioritiser_value"})
        grdVehicles->AddColumn(QString::fromLatin1(field), QString::fromLatin1(field), 0, false);
    // Holds the letters of a whole row's half-days; DayCellColour reads it for each cell it
    // colours.
    grdDays->AddColumn(QStringLiteral("SegmentBKStatus"), QStringLiteral("SegmentBKStatus"), 0, false);

    grdDays->OnGetCellStyle = [this](const TGridCellInfo& ACell, TColor& ABackground, TColor& AText, QFont&) {
        if (!ACell.Column || ACell.Record < 0)
            return;
        ABackground = DayCellColour(ACell.Record, ACell.Column->Index());
        AText = TColourLegend::TextColourFor(ABackground);
    };
    grdVehicles->OnGetCellStyle = [this](const TGridCellInfo& ACell, TColor& ABackground, TColor& AText, QFont&) {
        if (!ACell.Column || ACell.Record < 0)
            return;
        AText = clBlack;
        // The focused cell is cream so that it stands out from the status colours. The test comes
        // first, so the cell's own colour is not looked up then.
        ABackground = ACell.Focused ? clCream : VehicleCellColour(ACell.Record, ACell.Column->FieldName());
    };
    // Colours the Status column alone. The row's status is compared, ignoring case, with the
    // legend captions, so "on hire" takes the colour of the On Hire box. FINALISED has no box and
    // borrows the one for Returned.
    gvBookings->OnGetCellStyle = [this](const TGridCellInfo& ACell, TColor& ABackground, TColor& AText, QFont&) {
        if (!ACell.Column || ACell.Record < 0 || ACell.Column->FieldName().compare(u"Status", Qt::CaseInsensitive) != 0)
            return;
        const QString status = gvBookings->CellText(ACell.Record, ACell.Column).trimmed();
        AText = clWhite;
        ABackground = clCream;
        for (const auto& box : Boxes)
            if (status.compare(QString::fromLatin1(box[0]), Qt::CaseInsensitive) == 0) {
                ABackground = BoxColour(QString::fromLatin1(box[0]));
                if (status.compare(u"Booking", Qt::CaseInsensitive) == 0 || status.compare(u"On Hire", Qt::CaseInsensitive) == 0)
                    AText = TColourLegend::TextColourFor(ABackground);
            }
        if (status.compare(u"FINALISED", Qt::CaseInsensitive) == 0)
            ABackground = BoxColour(QStringLiteral("Returned"));
    };

    timAutoRefresh = new QTimer(this);
    timAutoRefresh->setObjectName(QStringLiteral("timAutoRefresh"));
    connect(timAutoRefresh, &QTimer::timeout, this, &TfrmAllocChartVehicle::AutoRefreshTick);

    // A table view's mouse events arrive at its viewport, so the filter must sit there and not on
    // the view. The two count panes are labels, which have no double-click signal, and so need the
    // filter as well.
    grdDays->View()->viewport()->installEventFilter(this);
    pnlCRes->installEventFilter(this);
    pnlUnallocated->installEventFilter(this);
    cbAutoRefresh->installEventFilter(this);

    connect(btnRefresh, &QPushButton::clicked, this, ShowingErrors([this] { Refresh(); }));
    // clicked comes from the user and not from setChecked. Code that ticks or clears this box must
    // therefore start or stop the timer itself, as CheckDate and Prepare do.
    connect(cbAutoRefresh, &QCheckBox::clicked, this, [this](bool AOn) {
        AOn ? timAutoRefresh->start() : timAutoRefresh->stop();
    });
    connect(m_status, &QButtonGroup::idClicked, this, [this](int AId) {
        // ShowingErrors returns a callable. Here it is built and called at once because the
        // handler needs the id that came with the signal.
        ShowingErrors([this, AId] {
            m_data->SetStatus(m_status->button(AId)->text());
            m_data->SetFilterChanged(true);
            Refresh();
        })();
    });
    // The selectors' own "..." handlers run first.
    connect(fraSite->btnSelect, &QAbstractButton::clicked, this, ShowingErrors([this] {
                m_data->SetFilterChanged(true);
                Refresh();
            }));
    // Unlike the site selector, this one doesn't refresh: the choice waits for the Refresh button,
    // F5 or the next timed refresh. The combos below work the same way.
    connect(fraGroup->btnSelect, &QAbstractButton::clicked, this, [this] {
        m_data->SetGroups(fraGroup->Value());
        m_data->SetFilterChanged(true);
    });
    // activated is emitted for the user's choice only, so Prepare can set the combos from the
    // stored filters without flagging a change.
    connect(cbModel, &QComboBox::activated, this, [this] {
        m_data->SetModel(ComboValue(cbModel));
        m_data->SetFilterChanged(true);
    });
    connect(cbBaseSite, &QComboBox::activated, this, [this] {
        m_data->SetBaseSite(ComboValue(cbBaseSite));
        m_data->SetFilterChanged(true);
    });
    connect(cbVehicleType, &QComboBox::activated, this, [this] {
        m_data->SetVehicleType(ComboValue(cbVehicleType));
        m_data->SetFilterChanged(true);
    });
    // The combo shows descriptions while the data module wants the ID, so the chosen description
    // is looked up. If the categories are closed or the description isn't found, the filter falls
    // back to "All" rather than keeping the previous category.
    connect(cbCategory, &QComboBox::activated, this, [this] {
        QString category = QStringLiteral("All");
        TDataSet* categories = m_data->qCategories();
        if (cbCategory->currentText() != u"All" && categories->Active()
            && categories->Locate(QStringLiteral("Description"), cbCategory->currentText()))
            category = FieldText(categories, "Category ID");
        m_data->SetCategory(category);
        m_data->SetFilterChanged(true);
    });
    // setText doesn't emit textEdited, so writing the capitals back can't call this handler again.
    connect(edtRegNo, &QLineEdit::textEdited, this, [this](const QString& AText) {
        const QString upper = AText.toUpper();
        if (upper != AText)
            edtRegNo->setText(upper);
        m_data->SetRegistration(upper);
    });
    // Typing a date can change it several times. The first change remembers the state of the box;
    // later ones must not, because the box has been cleared by then and the user's setting would
    // be lost. The timer stops so that no refresh uses a half-entered date.
    connect(edtDate, &QDateEdit::dateChanged, this, [this] {
        if (!m_dateChanging) {
            m_dateChanging = true;
            m_autoRemembered = cbAutoRefresh->isChecked();
        }
        cbAutoRefresh->setChecked(false);
        timAutoRefresh->stop();
    });
    // editingFinished also comes when the field merely loses focus, and m_dateChanging filters
    // those cases out. CheckDate runs before Refresh because it may put the date back into the
    // allowed period.
    connect(edtDate, &QDateEdit::editingFinished, this, ShowingErrors([this] {
                if (!m_dateChanging)
                    return;
                CheckDate();
                Refresh();
            }));
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, ShowingErrors([this] { Refresh(); }));
    connect(btnMove, &QPushButton::clicked, this, [this] { StartMove(); });
    connect(btnBLCancel, &QPushButton::clicked, this, [this] { CancelList(); });
    connect(btnView, &QPushButton::clicked, this, ShowingErrors([this] { ViewListBooking(true); }));
    connect(gvBookings, &TDataGrid::RecordDoubleClicked, this, ShowingErrors([this] { ViewListBooking(false); }));
    connect(btnDailyDiary, &QPushButton::clicked, this, ShowingErrors([this] {
                PauseAutoRefresh(true);
                const auto resume = qScopeGuard([this] { PauseAutoRefresh(false); });
                m_return.ReturnType = TReturn::rtDailyDiary;
                m_return.StartDate = ChartDate();
                m_data->ShowDailyDiary(m_return);
            }));
    // The error is caught inside the handler, so the message appears while the automatic refresh
    // is still paused; the guard resumes it after the user has closed the message.
    connect(btnVehicle, &QPushButton::clicked, this, [this] {
        PauseAutoRefresh(true);
        const auto resume = qScopeGuard([this] { PauseAutoRefresh(false); });
        m_return.ReturnType = TReturn::rtVehicle;
        m_return.RegNo = m_data->GetRegNo();
        try {
            m_data->ShowVehicle(m_return);
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, {mbOK});
        }
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { CloseWithNothing(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CloseWithNothing(); });
}

// The override cursor belongs to the whole application and would outlive the window if a move were
// still open. The grid must let go of m_listSource here, because members are destroyed before the
// child widgets, and the grid would otherwise be left with a dead source.
TfrmAllocChartVehicle::~TfrmAllocChartVehicle()
{
    RestoreCursor();
    gvBookings->SetDataSource(nullptr);
    m_listSource->SetDataSet(nullptr);
}

// Finds the letter's position and maps it to a row of Boxes. The two orders differ near the end: L
// is at position 10 and gives row 9, "Locked Vehicle", while F at position 9 gives row 10, "Off
// Fleet". An unknown letter, or text that isn't exactly one character, gives an empty string.
QString TfrmAllocChartVehicle::BoxOfLetter(const QString& ALetter)
{
    static const char* const letters = "VKUBTOXRNFLG";
    static const int boxes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 9, 11};
    if (ALetter.size() != 1)
        return QString();
    const char* at = std::strchr(letters, ALetter.at(0).toLatin1());
    // strchr also finds the closing zero of the string. A character outside Latin-1 is converted
    // to 0 and would match there, so the end is tested as well as null.
    if (!at || !*at)
        return QString();
    return QString::fromLatin1(Boxes[boxes[at - letters]][0]);
}

TColor TfrmAllocChartVehicle::PriorityColour(int APrioritiser)
{
    return TCXSettings::PriorityColour(APrioritiser, clCream);
}

QString TfrmAllocChartVehicle::DayColoursFile()
{
    return TGlobalCC::GetUserFilesPath() + QStringLiteral("VehicleAllocChartBackgroundCols.ini");
}

// Starts from the defaults and replaces a day only when its entry can be read, so a missing file
// or a bad line costs no more than that day's own setting. Keys run from 1 for Sunday to 7 for
// Saturday.
std::array<TColor, 7> TfrmAllocChartVehicle::ReadDayColours(const QString& AFileName)
{
    std::array<TColor, 7> colours;
    std::copy(std::begin(DefaultDayColours), std::end(DefaultDayColours), colours.begin());
    if (!QFileInfo::exists(AFileName))
        return colours;
    TMemIniFile ini(AFileName);
    for (int day = 0; day < 7; ++day) {
        const QString text = ini.ReadString(QStringLiteral("cols-1isSunday"), QString::number(day + 1), QStringLiteral("0"))
                                 .trimmed();
        // A missing key reads as "0", which fails the length test and leaves the default. toUInt
        // then sets ok to false if the six characters are no hexadecimal number.
        bool ok = text.size() == 7 && text.at(0) == u'#';
        const uint rgb = ok ? text.mid(1).toUInt(&ok, 16) : 0;
        if (ok)
            colours[day] = TColor(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    }
    return colours;
}

// Both ends of the period are allowed, and times of day are cut off first. The last start lies 28
// days before the future limit, so that a four-week chart ends within it. With 2 weeks back and 8
// ahead, day 45000 allows 44986 to 45028. AMessage may be null and is written only on refusal.
bool TfrmAllocChartVehicle::DateAllowed(TDateTime ADate, TDateTime AToday, int AWeeksInPast, int AWeeksInFuture,
                                        QString* AMessage)
{
    const double today = std::floor(AToday.Value());
    const TDateTime from(today - 7.0 * AWeeksInPast);
    const TDateTime to(today + 7.0 * AWeeksInFuture - 28);
    const double day = std::floor(ADate.Value());
    if (day >= from.Value() && day <= to.Value())
        return true;
    if (AMessage)
        *AMessage = QStringLiteral("Sorry, this Allocation Chart only displays the period ")
                    + FormatDateTime(QStringLiteral("ddddd"), from) + QStringLiteral(" - ")
                    + FormatDateTime(QStringLiteral("ddddd"), to) + QStringLiteral(".") + u'\n'
                    + QStringLiteral("To enter bookings beyond these dates, draw a booking of any time period against "
                                     "the required vehicles and adjust the dates in the Booking/Rental Screen.");
    return false;
}

// Goes from the caption shown to the legend's own item name, for example "Off Fleet" to
// "Off_Fleet". The caption must match exactly, including case; one that is not in Boxes gives
// clCream.
TColor TfrmAllocChartVehicle::BoxColour(const QString& ACaption) const
{
    for (int i = 0; i < 12; ++i)
        if (QString::fromLatin1(Boxes[i][0]) == ACaption)
            return m_legend->ColourOf(QString::fromLatin1(Boxes[i][1]));
    return clCream;
}

// A special date's colour goes before the weekday's, and -1 means that the day has none. DayOfWeek
// starts at 1 for Sunday and the array at 0.
TColor TfrmAllocChartVehicle::DayBackground(TDateTime ADay)
{
    const TColor special = m_data->SpecialDateColour(ADay);
    return special != -1 ? special : m_dayColours[DayOfWeek(ADay) - 1];
}

// The row's statuses are one string with a letter for each half-day column, so the column number
// is the position in it. With "BBOO", column 3 gives O and the On Hire colour. A position past the
// end, or a character without a box, shows the day's background.
TColor TfrmAllocChartVehicle::DayCellColour(int ARecord, int AColumn)
{
    try {
        const QString statuses = grdDays->CellText(ARecord, grdDays->ColumnForField(QStringLiteral("SegmentBKStatus")));
        const QString box = BoxOfLetter(statuses.mid(AColumn, 1));
        return box.isEmpty() ? DayBackground(DayOfColumn(AColumn)) : BoxColour(box);
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
        return DayBackground(DayOfColumn(AColumn));
    }
}

// Each coloured column takes its colour from another, hidden one: the description from the status,
// the group from the two flags, the registration from the priority. A flag counts as set only when
// it is exactly -1. A vehicle with both flags set takes the pool_car colour, since that is tested
// first.
TColor TfrmAllocChartVehicle::VehicleCellColour(int ARecord, const QString& AFieldName)
{
    auto value = [&](const char* AField) {
        return grdVehicles->CellValue(ARecord, grdVehicles->ColumnForField(QString::fromLatin1(AField)));
    };
    if (AFieldName == u"VDescription") {
        const QString status = value("VStatus").toString().trimmed().toUpper();
        if (status == u"ON HIRE")
            return BoxColour(QStringLiteral("On Hire"));
        if (status == u"VOR")
            return BoxColour(QStringLiteral("VOR"));
        if (status == u"POSX")
            return BoxColour(QStringLiteral("Possible Ext"));
        return clCream;
    }
    if (AFieldName == u"VGroup") {
        if (value("pool_car").toInt() == -1)
            return BoxColour(QStringLiteral("Returned"));
        if (value("cross_hire").toInt() == -1)
            return BoxColour(QStringLiteral("On Hire"));
        return clCream;
    }
    if (AFieldName == u"RegistrationNo")
        return PriorityColour(value("prioritiser_value").toInt());
    return clCream;
}

void TfrmAllocChartVehicle::ColourLegendBoxes()
{
    for (int i = 0; i < 12; ++i)
        SetBoxColour(LegendBoxes[i], BoxColour(QString::fromLatin1(Boxes[i][0])));
}

// A combo that already has items is left alone, so a second Prepare doesn't add them twice. A
// query that is already open is read again from its first row without being fetched, and blank
// names are left out.
void TfrmAllocChartVehicle::FillLists()
{
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    const auto fill = [layer](QComboBox* ACombo, TMWClientQuery* AQuery, const char* AField) {
        if (ACombo->count() > 0)
            return;
        ACombo->addItem(QStringLiteral("All"));
        if (!AQuery->Active())
            layer->OpenQuery(AQuery, {}, true, rlkFromComment);
        for (AQuery->First(); !AQuery->Eof(); AQuery->Next())
            if (!FieldText(AQuery, AField).isEmpty())
                ACombo->addItem(FieldText(AQuery, AField));
    };
    fill(cbModel, m_data->qModels(), "Model");
    fill(cbCategory, m_data->qCategories(), "Description");
    m_data->FillSiteCombo(cbBaseSite, true);
}

// The steps depend on each other. Legend colours are loaded before the boxes are painted, the
// combos are filled before the stored filters are looked up in them, and the chart date is set
// before DrawHeaders writes the days.
void TfrmAllocChartVehicle::Prepare()
{
    // The configured interval is in seconds and QTimer wants milliseconds.
    timAutoRefresh->setInterval(
        QuorvelAppClientConfigManager()->VehicleAllocationChartConfigGroup()->GetAllocVehicleInterval() * 1000);
    m_legend->SetItems({QStringLiteral("VOR"), QStringLiteral("Unknown"), QStringLiteral("UnConfirmed"),
                        QStringLiteral("Booking"), QStringLiteral("OverDue_PU"), QStringLiteral("CheckingOut"),
                        QStringLiteral("OnHire"), QStringLiteral("PossibleExt"), QStringLiteral("Overdue_CI"),
                        QStringLiteral("Returned"), QStringLiteral("CheckedIn"), QStringLiteral("Off_Fleet"),
                        QStringLiteral("Locked"), QStringLiteral("OutOfGroup")});
    m_legend->LoadColours();
    ColourLegendBoxes();
    FillLists();
    m_return = TReturn();
    ClearStatusPanels();
    m_source->SetDataSet(m_data->qAllocChart());
    // Before the first fetch the module has no start date: the chart starts on today.
    const TDateTime start = m_data->GetStartDate();
    SetChartDate(start.Value() == 0 ? Date() : start);
    m_dayColours = ReadDayColours(DayColoursFile());
    DrawHeaders();
    // Opening the window goes back to group order, whatever was chosen in the menu before.
    ChooseSort(soGroupAsc);
    // Without the global object the site stays empty.
    const QString thisSite = GlobalCC() ? GlobalCC()->GetThisSiteID() : QString();
    QString site = thisSite;
    if (QuorvelAppClientConfigManager()->GeneralClientConfigGroup()->GetDefaultAllSitesOnAllocChart()) {
        // The IDs are quoted and joined with commas, such as 'A','B'. Refresh recognises a list by
        // its comma and keeps the quotes.
        QStringList ids;
        TMWClientQuery* sites = m_data->qSites();
        for (sites->First(); !sites->Eof(); sites->Next())
            ids << u'\'' + FieldText(sites, "Site ID") + u'\'';
        site = ids.join(u',');
    }
    fraSite->SetValue(site);
    m_prepared = true;
    ShowWeeks(4);
    cbAutoRefresh->setChecked(m_data->AutoRefresh());
    m_autoRemembered = cbAutoRefresh->isChecked();
    // setChecked above doesn't emit clicked, so the timer has to be brought in line with the box
    // by hand.
    cbAutoRefresh->isChecked() ? timAutoRefresh->start() : timAutoRefresh->stop();
    const TChartFilters filters = m_data->GetFilters();
    // A stored value that is no longer among a combo's items is passed over, and the combo stays
    // where it was.
    for (const auto& [combo, value] : {std::pair{cbModel, filters.Model}, std::pair{cbCategory, QString()},
                                       std::pair{cbVehicleType, filters.VehicleType}})
        if (!value.isEmpty() && combo->findText(value) >= 0)
            combo->setCurrentIndex(combo->findText(value));
    // An item may be the bare site or a longer text ending in ", " and the site, so both forms are
    // compared.
    for (int i = 0; i < cbBaseSite->count(); ++i)
        if (cbBaseSite->itemText(i) == filters.BaseSite || cbBaseSite->itemText(i).endsWith(QStringLiteral(", ") + filters.BaseSite))
            cbBaseSite->setCurrentIndex(i);
    btnVehicle->setEnabled(m_data->qAllocChart()->Active() && !m_data->qAllocChart()->IsEmpty());
}

// Asked by DayRelease when a drawing ends, so the state of the box at that moment decides which
// kind of booking is made.
bool TfrmAllocChartVehicle::ContractHire() const
{
    return cbContractHire->isChecked();
}

// Pauses are counted, because one action may pause inside another: with two nested pauses m_pauses
// goes 1, 2, 1, 0 and the timer starts again only at 0. Each call with true therefore needs one
// with false, which the callers ensure with a scope guard. A box cleared in the meantime keeps the
// timer off.
void TfrmAllocChartVehicle::PauseAutoRefresh(bool APause)
{
    m_pauses += APause ? 1 : -1;
    if (m_pauses > 0)
        timAutoRefresh->stop();
    else if (cbAutoRefresh->isChecked())
        timAutoRefresh->start();
}

// A tick is skipped while a mouse button is held on the day grid, since Refresh sorts the rows and
// goes to the first one, which would pull the vehicle away from under a drawing.
void TfrmAllocChartVehicle::AutoRefreshTick()
{
    if (m_mouseBusy || !isVisible())
        return;
    try {
        Refresh();
    } catch (const Exception& e) {
        // A message every few seconds would stop the user: the periodic refresh logs.
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("Vehicle Allocation Chart refresh: ") + e.Message());
    }
}

// Ends an edit of the date. A refused date is replaced by the last fetched start date, or by today
// if there is none, and the result tells whether the entered date was allowed.
bool TfrmAllocChartVehicle::CheckDate()
{
    QString message;
    TSharedConfigGroup* shared = QuorvelConfigManager()->SharedConfigGroup();
    const bool allowed =
        DateAllowed(ChartDate(), Date(), shared->GetAllocChartWeeksInPast(), shared->GetAllocChartWeeksInFuture(), &message);
    if (!allowed) {
        cbAutoRefresh->setChecked(false);
        MessageDlg(message, mtError, {mbOK});
        const TDateTime start = m_data->GetStartDate();
        SetChartDate(start.Value() == 0 ? Date() : start);
        edtDate->setFocus();
    }
    // This comes after SetChartDate, so if that emits dateChanged and clears the box again, the
    // user's setting is still restored. Clearing the flag lets the next edit remember a new state.
    if (m_dateChanging) {
        cbAutoRefresh->setChecked(m_autoRemembered);
        m_dateChanging = false;
    }
    cbAutoRefresh->isChecked() ? timAutoRefresh->start() : timAutoRefresh->stop();
    return allowed;
}

// The booking list takes the place of the legend, padding and filter panels, so one is visible
// when the others are not. The Move button is controlled separately, because not every list allows
// a move.
void TfrmAllocChartVehicle::ShowList(bool AShown, bool AMoveShown)
{
    pnlBookingList->setVisible(AShown);
    for (QWidget* panel : {pnlLegend, pnlPadding, pnlFilter})
        panel->setVisible(!AShown);
    btnMove->setVisible(AMoveShown);
    if (AShown) {
        // The same grid shows lists from different queries, so the columns are built anew from the
        // fields of the one now attached.
        gvBookings->ClearColumns();
        gvBookings->CreateAllColumns();
    }
}

// A day without bookings closes the list instead of showing it empty. m_vehicleList records where
// the rows came from, and MoveSelectedBooking checks their status only for this kind of list.
void TfrmAllocChartVehicle::OpenVehicleBookings(TDateTime ADay)
{
    const bool rows = m_data->OpenVehicleBookings(m_listSource.get(), ADay);
    m_vehicleList = rows;
    ShowList(rows, rows);
}

// The first character decides: "12 Requested Bookings" opens the list, while "0 Requested
// Bookings" or an empty pane does not. The counts are asked for on every way out, so a double
// click on a zero still brings them up to date.
void TfrmAllocChartVehicle::OpenListOfPane(QLabel* APane)
{
    const QString text = APane->text();
    const auto counts = qScopeGuard([this] { AskCounts(true); });
    if (text.isEmpty() || !text.at(0).isDigit() || text.at(0) == u'0')
        return;
    m_vehicleList = false;
    // Requested bookings are shown without the Move button; unallocated ones have it.
    if (APane == pnlCRes)
        ShowList(m_data->OpenCResBookings(m_listSource.get()), false);
    else
        ShowList(m_data->OpenUnallocatedBookings(m_listSource.get()), true);
}

// Override cursors are stacked, so a second click on Move must not push another one: RestoreCursor
// takes off only one. The move itself happens when the mouse is released on the day grid.
void TfrmAllocChartVehicle::StartMove()
{
    if (!m_moveMode)
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
    m_moveMode = true;
}

// Ends move mode and may be called at any time, since without a move it leaves the cursor alone.
// The order matters, because the flag tells whether there is a cursor to take off.
void TfrmAllocChartVehicle::RestoreCursor()
{
    if (m_moveMode)
        QApplication::restoreOverrideCursor();
    m_moveMode = false;
}

void TfrmAllocChartVehicle::CancelList()
{
    ShowList(false, false);
    RestoreCursor();
}

// Moves the list's current booking to the vehicle row that DayPress has focused. The checks run
// before the data is touched, and the first that fails ends the attempt. The guard leaves move
// mode on success, refusal and error alike, so another try needs a new click on Move.
void TfrmAllocChartVehicle::MoveSelectedBooking()
{
    const auto restore = qScopeGuard([this] { RestoreCursor(); });
    TDataSet* row = m_listSource->DataSet();
    if (!row || !row->Active() || row->IsEmpty())
        return;
    // The user is asked only if the groups differ; refusing leaves the list open for another
    // choice.
    if (!m_data->GroupMatches(m_listSource.get()) && !TdmAllocChartVehicle::ConfirmOtherGroup())
        return;
    if (m_data->IsRemoteBooking(m_listSource.get())
        && !TdmAllocChartVehicle::MayMoveRemote(FieldText(row, "BookingNo"), QString()))
        return;
    // A vehicle's own list can also hold bookings in later stages, such as those on hire, so the
    // status is checked. The list of unallocated bookings skips this test.
    if (m_vehicleList) {
        const QString status = FieldText(row, "Status").trimmed().toUpper();
        if (status != u"BOOKING" && status != u"OVERDUE_PU" && status != u"CHECKING OUT" && status != u"UNCONFIRMED") {
            MessageDlg(QStringLiteral("Cannot move booking. Only Bookings, OverDue Pickups and Unconfirmed Bookings "
                                      "may be moved"),
                       mtError, {mbOK});
            return;
        }
    }
    // Unlike the other refusals, a locked booking also closes the list.
    if (TdmAllocChartVehicle::IsAllocationLocked(row)) {
        MessageDlg(QStringLiteral("Error vehicle is locked for this booking. Cannot move"), mtError, {mbOK});
        ShowList(false, false);
        return;
    }
    if (m_data->MoveBooking(m_listSource.get())) {
        ShowList(false, false);
        AskCounts(true);
    } else {
        TdmAllocChartVehicle::SayMoveFailed();
    }
}

// The button and a double click open the same booking, but only the button closes the list and
// asks for the counts afterwards. After a double click the list stays open for the next one.
void TfrmAllocChartVehicle::ViewListBooking(bool AFromButton)
{
    TDataSet* row = m_listSource->DataSet();
    if (!row || !row->Active() || row->IsEmpty())
        return;
    PauseAutoRefresh(true);
    const auto resume = qScopeGuard([this] { PauseAutoRefresh(false); });
    m_return.ReturnType = TReturn::rtViewBooking;
    m_return.BookingNo = FieldText(row, "BookingNo");
    m_data->ViewBooking(m_return);
    ClearStatusPanels();
    if (AFromButton) {
        AskCounts(true);
        ShowList(false, false);
    }
}

// Serves both OK and Cancel. The registration is emptied in the module and in the field together,
// and the filter is flagged as changed, so the old registration does not limit a later fetch.
// close() leads to closeEvent, which does the remaining tidying.
void TfrmAllocChartVehicle::CloseWithNothing()
{
    m_return.ReturnType = TReturn::rtNothing;
    m_data->SetFilterChanged(true);
    m_data->SetRegistration(QString());
    edtRegNo->clear();
    close();
}

// Returning true keeps an event from the grid. That happens while a bar is being drawn, so the
// grid doesn't react to the same drag, and for double clicks, which are handled completely here.
bool TfrmAllocChartVehicle::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == grdDays->View()->viewport()) {
        // The cast is made for any event type, so mouse may be used only inside the mouse cases
        // below.
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        switch (AEvent->type()) {
        case QEvent::MouseButtonPress: DayPress(mouse->position().toPoint()); return !MoveMode() && Drawing();
        case QEvent::MouseMove:
            DayMove(mouse->position().toPoint(), mouse->buttons());
            return Drawing();
        case QEvent::MouseButtonRelease: {
            // Move mode must be read before the move, because MoveSelectedBooking switches it off.
            const bool moving = MoveMode();
            DayRelease(mouse->position().toPoint());
            ShowingErrors([this, moving] {
                // The guard runs last, after a move and its refresh, and also when there was no
                // move, so the counts follow a newly drawn booking too.
                const auto counts = qScopeGuard([this] { AskCounts(true); });
                if (moving) {
                    MoveSelectedBooking();
                    Refresh();
                }
            })();
            return false;
        }
        case QEvent::MouseButtonDblClick: {
            // The position is copied first and the unfinished drawing dropped before the list
            // opens. A double click outside the cells opens nothing.
            const QPoint at = mouse->position().toPoint();
            DayDoubleClick();
            const int column = ColumnAt(at);
            if (column >= 0)
                ShowingErrors([this, column] { OpenVehicleBookings(DayOfColumn(column)); })();
            return true;
        }
        default: return false;
        }
    }
    if ((AWatched == pnlCRes || AWatched == pnlUnallocated) && AEvent->type() == QEvent::MouseButtonDblClick) {
        ShowingErrors([this, AWatched] { OpenListOfPane(static_cast<QLabel*>(AWatched)); })();
        return true;
    }
    // A change made with the keyboard becomes the remembered setting, so a date edit that ends
    // later restores this state and not an older one. The event itself goes on to the base class.
    if (AWatched == cbAutoRefresh && AEvent->type() == QEvent::KeyRelease) {
        m_autoRemembered = cbAutoRefresh->isChecked();
        cbAutoRefresh->isChecked() ? timAutoRefresh->start() : timAutoRefresh->stop();
    }
    return TfrmAllocChartBooking::eventFilter(AWatched, AEvent);
}

// Stops the timer so that a closed window doesn't go on fetching, ends an open move, and hands the
// state of the box to the data module, from which Prepare reads it next time.
void TfrmAllocChartVehicle::closeEvent(QCloseEvent* AEvent)
{
    timAutoRefresh->stop();
    RestoreCursor();
    m_data->SetAutoRefresh(cbAutoRefresh->isChecked());
    TfrmAllocChartBooking::closeEvent(AEvent);
}

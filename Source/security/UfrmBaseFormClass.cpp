/*
 * Gives data windows their common behaviour: a side bar of grid actions, mandatory field checks,
 * keyboard handling, grid layouts and helpers for dates and enabling. Both constructors go through
 * CreateWithDataModule, which makes the data source and side bar; the bar's actions look up their
 * grid only when triggered. Showing the window places the side bar, registers its hot key and
 * fills it, and hiding gives the key back. Mandatory fields rest on one shared sign, the yellow
 * control colour: the marking methods set it, and the check and the Ctrl+Tab navigation read it.
 */
#include "UfrmBaseFormClass.h"

#include "ClientCommon/UdmBaseDataClass.h"
#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "Common/qmUtils.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/controls/uQuorvelMessage.h"
#include "Source/help/uHelpSystem.h"
#include "Source/uimanagers/uSummaryFooterDemoEditSummary.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/DataGrid.h"
#include "ui/LayoutGroups.h"
#include "ui/PageControl.h"
#include "ui/SideBar.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTimeFormat.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHideEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QGroupBox>
#include <QLabel>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QWindow>

namespace {

constexpr int kSideBarHotKey = 1;
constexpr int kSideBarShownWidth = 82;

// The data source, its dataset and the open state are tested in this order, so an unbound control
// gives false instead of a null access.
bool HasOpenDataSet(const TDBControl* AControl)
{
    return AControl->DataSource() && AControl->DataSource()->DataSet() && AControl->DataSource()->DataSet()->Active();
}

// The field a bound control shows, also while its dataset is closed.
TField* BoundField(const TDBControl* AControl)
{
    if (TField* field = AControl->Field())
        return field;
    if (AControl->DataField().isEmpty() || !AControl->DataSource() || !AControl->DataSource()->DataSet())
        return nullptr;
    return AControl->DataSource()->DataSet()->FindField(AControl->DataField());
}

// A date edit without a date; a time edit is empty when its text is.
bool HasNoDate(const TDBDateTimeEdit* AEdit)
{
    // The whole part of a date value counts days and the fraction is the time, so 0.5 is noon
    // without a date and counts as empty.
    if (AEdit->Kind() == dtkDate)
        return AEdit->Value() < 1;
    return AEdit->text().trimmed().isEmpty();
}

// Group boxes, panels and page controls (with their pages), which DisableAllControls
// passes through instead of disabling.
bool IsContainer(const QWidget* AWidget)
{
    // Plain widgets and frames are recognised by their exact class. A cast would accept far too
    // much, as every widget is a QWidget and a QLabel is also a QFrame.
    const QMetaObject* meta = AWidget->metaObject();
    return qobject_cast<const QGroupBox*>(AWidget) || qobject_cast<const QTabWidget*>(AWidget)
           || qobject_cast<const QStackedWidget*>(AWidget) || qobject_cast<const TTabSheet*>(AWidget)
           || qobject_cast<const QScrollArea*>(AWidget) || meta == &QWidget::staticMetaObject
           || meta == &QFrame::staticMetaObject;
}

void DisableControlsIn(QWidget* AContainer)
{
    // A page control keeps its tabs; only the controls on its pages go.
    if (auto* pages = qobject_cast<QTabWidget*>(AContainer)) {
        for (int i = 0; i < pages->count(); ++i)
            DisableControlsIn(pages->widget(i));
        return;
    }
    // A scroll area keeps scrolling; only the controls of the widget it scrolls go.
    if (auto* scroll = qobject_cast<QScrollArea*>(AContainer)) {
        // A scroll area may have no widget set yet, and then there is nothing to disable.
        if (scroll->widget())
            DisableControlsIn(scroll->widget());
        return;
    }
    for (QWidget* child : AContainer->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Child dialogs are windows of their own and stay usable. Labels are skipped so that their
        // text is not greyed.
        if (child->isWindow() || qobject_cast<QLabel*>(child))
            continue;
        // Containers are entered and not disabled themselves, because disabling a parent would
        // also disable the tabs and scroll bars inside it.
        if (IsContainer(child))
            DisableControlsIn(child);
        else
            child->setEnabled(false);
    }
}

QList<QWidget*> DirectChildWidgets(QWidget* AContainer)
{
    return AContainer->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

// Makes the pages holding a control the current ones, so that it can take the focus.
void ShowPagesOf(QWidget* AControl)
{
    // The walk goes up from the control to its window, so with nested stacks each level turns to
    // the page that holds the control.
    for (QWidget* w = AControl; w && !w->isWindow(); w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()); stack && stack->indexOf(w) >= 0)
            stack->setCurrentWidget(w);
}

// The control the user works in: the owner of a focus proxy (a combo box's line edit).
QWidget* ActiveControl(QWidget* AFocus)
{
    QWidget* w = AFocus;
    // Climbs only while the parent names this widget as its focus proxy, so a line edit inside a
    // combo box gives the combo box and a free-standing one gives itself.
    while (w && w->parentWidget() && !w->isWindow() && w->parentWidget()->focusProxy() == w)
        w = w->parentWidget();
    return w;
}

// "Daily Diary grid files (*.dgd)|*.DGD" offers "dgd".
QString DefaultExtension(const QString& AFilter)
{
    const QStringList parts = AFilter.split(u'|');
    if (parts.size() < 2)
        return QString();
    // Only the first pattern counts: "*.dgd;*.bak" gives "dgd".
    const QString pattern = parts[1].split(u';').first().trimmed();
    // "*.*" is refused for its second star and a bare "*." for its length, so neither is offered
    // as an extension.
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.mid(2).contains(u'*') || pattern.size() < 3)
        return QString();
    return pattern.mid(2).toLower();
}

} // namespace

TfrmBaseFormClass::TfrmBaseFormClass(QWidget* AOwner) : TfrmQuorvelForm(AOwner)
{
    CreateWithDataModule(nullptr);
}

TfrmBaseFormClass::TfrmBaseFormClass(TdmBaseDataClass* ADataModule, QWidget* AParent) : TfrmQuorvelForm(AParent)
{
    CreateWithDataModule(ADataModule);
}

TfrmBaseFormClass::~TfrmBaseFormClass() = default;

void TfrmBaseFormClass::CreateWithDataModule(TdmBaseDataClass* ADataModule)
{
    setFont(QFont(QStringLiteral("Tahoma"), font().pointSize()));
    resize(1082, 479);
    // Without the global settings object the window behaves as if automatic popup were on.
    m_popupModeAuto = GlobalCC() ? GlobalCC()->ForceFormAutoPopup() : true;
    SetKeyPreview(true);
    m_createdWithDataModule = true;
    m_ds1 = new TDataSource();
    m_ds1->setParent(this); // freed with the window
    m_ds1->setObjectName(QStringLiteral("ds1"));
    m_dataModule = ADataModule;
    if (ADataModule) {
        // Without a module the data source has no dataset, and ReopenDataSet then does nothing.
        m_ds1->SetDataSet(ADataModule->ClientQuery1());
        // The module owns its window.
        connect(ADataModule, &QObject::destroyed, this, [this] { delete this; });
    }
    dxSideBar1 = new TSideBar(this);
    dxSideBar1->setObjectName(QStringLiteral("dxSideBar1"));
    // Hidden to match a bar width of 0; ToggleSideBar changes both together.
    dxSideBar1->hide();
    CreateSideBarActions();
}

void TfrmBaseFormClass::CreateSideBarActions()
{
    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    // Builds one side bar action. The grid is looked up when the action is triggered, not here, as
    // the constructor runs before a derived window has set its grid. Without a grid the action
    // does nothing.
    auto action = [this](const char* AName, const char* ACaption, const char* AHint, auto ARun) {
        auto* a = new QAction(QString::fromLatin1(ACaption), ActionList1);
        a->setObjectName(QString::fromLatin1(AName));
        a->setToolTip(QString::fromLatin1(AHint));
        a->setStatusTip(QString::fromLatin1(AHint));
        connect(a, &QAction::triggered, this, [this, ARun] {
            if (TDataGrid* view = SideBarView())
                ARun(view);
        });
        return a;
    };
    // Load, save and summary ignore the grid they are given, because the methods they call look it
    // up again themselves.
    acLoadGrid = action("acLoadGrid", "Load", "Load Layout", [this](TDataGrid*) { PromptLayoutFile(false); });
    acSaveGrid = action("acSaveGrid", "Save", "Save Layout", [this](TDataGrid*) { PromptLayoutFile(true); });
    acExpand = action("acExpand", "Expand", "Expand Groups", [](TDataGrid* v) { v->FullExpand(); });
    acCollapse = action("acCollapse", "Collapse", "Collapse Groups", [](TDataGrid* v) { v->FullCollapse(); });
    acGroups = action("acGroups", "Groups", "Show Hide Groups",
                      [](TDataGrid* v) { v->SetGroupByBoxVisible(!v->GroupByBoxVisible()); });
    acFooters = action("acFooters", "Footers", "Show Hide Footers",
                       [](TDataGrid* v) { v->SetFooterVisible(!v->FooterVisible()); });
    acColumns = action("acColumns", "Columns", "Column Customization",
                       [](TDataGrid* v) { v->SetColumnsCustomizing(!v->ColumnsCustomizing()); });
    acSummary = action("acSummary", "Summary", "Add Summary", [this](TDataGrid*) { EditSummaries(); });
}

TdmBaseDataClass* TfrmBaseFormClass::DataModule() const
{
    return m_dataModule.data();
}

TDataGrid* TfrmBaseFormClass::SideBarView() const
{
    // GridView wins when both are set; Grid is the fallback.
    return GridView ? GridView.data() : Grid.data();
}

QObject* TfrmBaseFormClass::GetOwnerForm()
{
    // A window without a data module answers with its ordinary parent, which may be null.
    return m_dataModule ? static_cast<QObject*>(m_dataModule.data()) : parent();
}

// --- mandatory fields

bool TfrmBaseFormClass::IsMandatoryFilled(QObject* AComponent)
{
    auto* widget = qobject_cast<QWidget*>(AComponent);
    // Yellow is what makes a control mandatory, so recolouring one changes the validation. A
    // disabled control passes, as the user could not fill it.
    if (!widget || GetControlColor(widget) != clYellow || !widget->isEnabled())
        return true;
    // Visible means the control's own flag, as a hidden page's controls still count.
    const bool visible = !widget->isHidden();
    if (auto* date = dynamic_cast<TDBDateTimeEdit*>(widget))
        return !(HasNoDate(date) && visible && HasOpenDataSet(date));
    // For bound controls an empty text counts only while the dataset is open; with a closed one
    // there is no record to fill in.
    if (auto* edit = dynamic_cast<TDBEdit*>(widget))
        return !(edit->text().trimmed().isEmpty() && visible && HasOpenDataSet(edit));
    if (auto* combo = dynamic_cast<TDBComboBox*>(widget))
        return !(combo->currentText().trimmed().isEmpty() && visible && HasOpenDataSet(combo));
    if (auto* lookup = dynamic_cast<TDBLookupComboBox*>(widget))
        return !(lookup->currentText().trimmed().isEmpty() && visible && HasOpenDataSet(lookup));
    // This branch is for memos that are not bound to data, so no dataset is asked about.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget); memo && !dynamic_cast<TDBControl*>(widget))
        return !(memo->toPlainText().trimmed().isEmpty() && visible);
    if (auto* plain = qobject_cast<TEdit*>(widget))
        return !(plain->text().trimmed().isEmpty() && visible);
    // Other kinds of widget count as filled, whatever their colour.
    return true;
}

namespace {

// The caption a person reads beside a control: its label or accessible name, else its field's name.
QString MandatoryCaption(const QWidget* AWindow, QWidget* AControl)
{
    for (const QLabel* label : AWindow->findChildren<QLabel*>())
        if (label->buddy() == AControl) {
            // Drops the shortcut mark and a final colon, so "&Surname:" is reported as "Surname".
            const QString text = label->text().remove(u'&').simplified();
            if (!text.isEmpty())
                return text.endsWith(u':') ? text.chopped(1).trimmed() : text;
        }
    if (!AControl->accessibleName().isEmpty())
        return AControl->accessibleName();
    if (auto* bound = dynamic_cast<TDBControl*>(AControl)) {
        // A bound control gives its field's display label, or the bare field name while no field
        // is attached. The object name is the last resort.
        if (const TField* field = bound->Field())
            return field->DisplayLabel();
        if (!bound->DataField().isEmpty())
            return bound->DataField();
    }
    return AControl->objectName();
}

} // namespace

bool TfrmBaseFormClass::CheckMandatoryFields()
{
    // Every empty one is named, so that the clerk fills them all at one go.
    QStringList empty;
    QWidget* first = nullptr;
    for (QObject* component : findChildren<QObject*>())
        if (!IsMandatoryFilled(component)) {
            // The cast holds because IsMandatoryFilled returns true for anything that is not a
            // widget, so only widgets get here.
            auto* control = static_cast<QWidget*>(component);
            if (!first)
                first = control;
            const QString caption = MandatoryCaption(this, control);
            // Two controls with the same caption are listed once.
            if (!caption.isEmpty() && !empty.contains(caption))
                empty.append(caption);
        }
    // Decided by the control and not by the list of names, as an empty control without a caption
    // must still fail the check.
    if (!first)
        return true;
    ShowMessage(empty.isEmpty()
                    ? QStringLiteral("Check Mandatory Fields")
                    : QStringLiteral("Check Mandatory Fields\r\n\r\n") + empty.join(QStringLiteral("\r\n")));
    // The first empty control may sit on a page that is not shown. It is then named in the message
    // but does not get the focus.
    if (first && first->isVisible())
        first->setFocus(Qt::OtherFocusReason);
    return false;
}

void TfrmBaseFormClass::MarkRequiredFields()
{
    for (QWidget* widget : findChildren<QWidget*>()) {
        auto* control = dynamic_cast<TDBControl*>(widget);
        if (!control || !control->DataSource())
            continue;
        const bool marked = dynamic_cast<TDBEdit*>(widget) || dynamic_cast<TDBComboBox*>(widget)
                            || dynamic_cast<TDBLookupComboBox*>(widget);
        if (!marked)
            continue;
        // The field is also found by name while the dataset is closed, so a window can mark its
        // fields before it opens the data.
        if (TField* field = BoundField(control); field && field->Required())
            SetControlColor(widget, clYellow);
    }
}

void TfrmBaseFormClass::MarkTaggedMandatoryFields(int ALevel)
{
    for (QWidget* widget : findChildren<QWidget*>()) {
        // A widget without the property reads as 0 and is left alone. Levels add up: with ALevel 2
        // the tags 1 and 2 are marked and 3 is not. Existing yellow marks are not removed.
        const int tag = widget->property("Tag").toInt();
        if (tag >= 1 && tag <= ALevel)
            SetControlColor(widget, clYellow);
    }
}

void TfrmBaseFormClass::FocusNextMandatory(bool AForward)
{
    QWidget* active = ActiveControl(focusWidget());
    if (!active || active == this)
        return;
    // isHidden looks at the control's own flag, so one on a page that is not current can still be
    // the next stop.
    QWidget* next = FindNextByTabPath(this, active, AForward, [this](QWidget* w) {
        return w != this && w->focusPolicy() != Qt::NoFocus && w->isEnabled() && !w->isHidden()
               && GetControlColor(w) == clYellow;
    });
    if (!next)
        return;
    // The pages are turned before the focus is set, as a control on a hidden page could not take
    // it yet.
    ShowPagesOf(next);
    next->setFocus(AForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// --- keys, show and activation

void TfrmBaseFormClass::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // The base class goes first and gets the key by reference, so the tests below see whatever it
    // leaves there.
    TfrmQuorvelForm::FormKeyDown(key, shift);
    const bool ctrl = shift & Qt::ControlModifier;
    // With Shift held, Qt normally reports Tab as Key_Backtab, so both codes are accepted and the
    // direction comes from the code and the modifier together.
    if (ctrl && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
        if (QWidget* active = ActiveControl(focusWidget()); active && active != this) {
            FocusNextMandatory(key == Qt::Key_Tab && !(shift & Qt::ShiftModifier));
            // Zero marks the key as used up. Without an active control it is left as it was.
            key = 0;
        }
    } else if (ctrl && key == Qt::Key_A) {
        SelectAll();
    } else if (key == Qt::Key_F5) {
        RefreshData();
    }
}

void TfrmBaseFormClass::HotKey(int id)
{
    if (id == kSideBarHotKey)
        ToggleSideBar();
    TfrmQuorvelForm::HotKey(id);
}

void TfrmBaseFormClass::ToggleSideBar()
{
    // The width doubles as the shown state: 0 is hidden, and toggling goes between 0 and 82.
    m_sideBarWidth = m_sideBarWidth > 0 ? 0 : kSideBarShownWidth;
    dxSideBar1->setVisible(m_sideBarWidth > 0);
    PlaceChrome();
}

void TfrmBaseFormClass::PlaceChrome()
{
    const int top = SideBarTop();
    // Margins a window set itself stay until a bar needs room.
    if (top > 0 || m_sideBarWidth > 0 || m_chromeMargins) {
        setContentsMargins(0, top, m_sideBarWidth, 0);
        // Remembers that the margins were set here. When the last bar goes, the flag is still
        // true, so the margins are reset to 0 once; after that, resizing leaves them alone again.
        m_chromeMargins = top > 0 || m_sideBarWidth > 0;
    }
    // At a window width of 1082 the shown bar starts at 1082 - 82 = 1000. The height is held at 0
    // or more for windows lower than the bar's top.
    dxSideBar1->setGeometry(width() - m_sideBarWidth, top, m_sideBarWidth, std::max(0, height() - top));
}

void TfrmBaseFormClass::FormShow()
{
    // A window without Grid gets neither the hot key nor a filled side bar.
    if (!Grid)
        return;
    RegisterHotKey(kSideBarHotKey, QKeySequence(Qt::ALT | Qt::Key_F12));
    FillSideBar();
}

void TfrmBaseFormClass::FillSideBar()
{
    // Cleared first because this runs at each showing by the program; otherwise a reopened window
    // would list its items twice.
    dxSideBar1->Clear();
    TSideBarGroup* group = dxSideBar1->AddGroup(QString());
    for (QAction* a : {acLoadGrid, acSaveGrid, acExpand, acCollapse, acGroups, acFooters, acColumns, acSummary})
        dxSideBar1->AddItem(group, a->text(), 0, a, a->toolTip());
}

void TfrmBaseFormClass::showEvent(QShowEvent* AEvent)
{
    TfrmQuorvelForm::showEvent(AEvent);
    // Spontaneous events come from the window system, for instance on restoring a minimised
    // window. The set-up was already done when the program showed it.
    if (AEvent->spontaneous())
        return;
    if (m_popupModeAuto && !parentWidget()) {
        QWidget* active = QApplication::activeWindow();
        // Both windows need a native handle before one can be tied to the other. The tie keeps
        // this window above the one it was opened from.
        if (active && active != this && windowHandle() && active->windowHandle())
            windowHandle()->setTransientParent(active->windowHandle());
    }
    PlaceChrome();
    FormShow();
}

void TfrmBaseFormClass::hideEvent(QHideEvent* AEvent)
{
    // A closed window gives the key back for the next one.
    if (!AEvent->spontaneous())
        UnregisterHotKey(kSideBarHotKey);
    TfrmQuorvelForm::hideEvent(AEvent);
}

void TfrmBaseFormClass::resizeEvent(QResizeEvent* AEvent)
{
    TfrmQuorvelForm::resizeEvent(AEvent);
    PlaceChrome();
}

void TfrmBaseFormClass::changeEvent(QEvent* AEvent)
{
    TfrmQuorvelForm::changeEvent(AEvent);
    // The event comes on losing activation as well as on gaining it, so the active state is
    // tested. A mouse button still held down is taken to mean that a click activated the window.
    if (AEvent->type() == QEvent::ActivationChange && isActiveWindow())
        Activated(QGuiApplication::mouseButtons() != Qt::NoButton);
}

void TfrmBaseFormClass::Activated(bool AByMouse)
{
    // The form timeout is applied only when the window was activated without a mouse button down.
    if (AByMouse)
        return;
    if (TdmSecurity* security = GetSecurity())
        security->ApplyFormTimeout(objectName());
}

// --- grid layouts

void TfrmBaseFormClass::LoadGridLayout(const QString& AFileName)
{
    if (TDataGrid* view = SideBarView())
        view->LoadLayout(AFileName);
}

void TfrmBaseFormClass::SaveGridLayout(const QString& AFileName)
{
    if (TDataGrid* view = SideBarView())
        view->SaveLayout(AFileName);
}

void TfrmBaseFormClass::LoadDefaultGridLayout()
{
    const QString name = GetGridLayoutFileName();
    // An empty name means that the window has no default layout. A missing file is no error
    // either; the grid stays as it was set up.
    if (name.isEmpty())
        return;
    // The parts are joined without a separator, so the application path has to end with one.
    const QString path = GetApplicationPath() + name;
    if (QFile::exists(path))
        LoadGridLayout(path);
}

void TfrmBaseFormClass::PromptLayoutFile(bool ASave)
{
    TFileDialogRequest request;
    request.Save = ASave;
    request.Title = ASave ? QStringLiteral("Save Layout") : QStringLiteral("Load Layout");
    request.Filter = GetGridLayoutFileFilter();
    request.DefaultExt = DefaultExtension(request.Filter);
    const QString file = PromptForFileName(request);
    // An empty name means that nothing was chosen, and the layout stays untouched.
    if (file.isEmpty())
        return;
    if (ASave)
        SaveGridLayout(file);
    else
        LoadGridLayout(file);
}

void TfrmBaseFormClass::EditSummaries()
{
    // The preference is the reverse of SideBarView: here Grid comes first, so with both set the
    // summaries edited are those of Grid.
    TDataGrid* grid = Grid ? Grid.data() : SideBarView();
    if (!grid)
        return;
    TSummaryFooterDemoEditSummaryForm editor(this);
    editor.SetGrid(grid);
    editor.ShowModal();
}

// --- messages and help

void TfrmBaseFormClass::ShowError(const QString& AText)
{
    TQuorvelMessage::ShowError(AText);
}

TModalResult TfrmBaseFormClass::MessageDlgWithDefault(const QString& AText, TMsgDlgType ADlgType,
                                                      TMsgDlgButtons AButtons, TMsgDlgBtn ADefaultButton)
{
    return TQuorvelMessage::ShowMessageDialog(AText, ADlgType, AButtons, ADefaultButton);
}

TModalResult TfrmBaseFormClass::MessageDlg(const QString& AText, TMsgDlgType ADlgType, TMsgDlgButtons AButtons)
{
    return TQuorvelMessage::MessageDlg(AText, ADlgType, AButtons);
}

void TfrmBaseFormClass::ShowInformation(const QString& AText)
{
    TQuorvelMessage::ShowInformation(AText);
}

void TfrmBaseFormClass::ShowHelp()
{
    // The object name selects the help topic, so renaming a window's object also changes the help
    // it asks for.
    HelpSystem()->ShowHelp(objectName());
}

// --- datasets, dates and times

void TfrmBaseFormClass::ReopenDataSet()
{
    TDataSet* dataSet = m_ds1->DataSet();
    if (!dataSet)
        return;
    // A dataset that is still closed is simply opened, so this serves for the first opening too.
    if (dataSet->Active())
        dataSet->Close();
    dataSet->Open();
}

void TfrmBaseFormClass::EnsureEditState(TDataSource* ADataSource)
{
    TDataSet* dataSet = ADataSource ? ADataSource->DataSet() : nullptr;
    // A record already being edited or inserted is left in its state, so the user's pending
    // changes go on. A missing source or dataset is ignored.
    if (dataSet && dataSet->State() != dsEdit && dataSet->State() != dsInsert)
        dataSet->Edit();
}

void TfrmBaseFormClass::SetFieldTime(TDataSet* ADataSet, const QString& AFieldName, TDateTime ATime)
{
    if (ADataSet->State() != dsEdit && ADataSet->State() != dsInsert)
        ADataSet->Edit();
    // The value passes through text, so just the time part is written, at the precision TimeToStr
    // gives. The record is not posted; that is left to the caller.
    ADataSet->FieldByName(AFieldName)->SetAsString(TimeToStr(ATime));
}

TDateTime TfrmBaseFormClass::StrToDateOrToday(const QString& AText)
{
    // Only blank text means today. Any other text goes to StrToDate, and its verdict on bad input
    // reaches the caller.
    return AText.trimmed().isEmpty() ? Date() : StrToDate(AText);
}

TDateTime TfrmBaseFormClass::StrToTimeOrNow(const QString& AText)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return Time();
    // The last minute of the day is stretched to 23:59:59, so that 23:59:30 still falls within a
    // range ending there.
    if (text == QLatin1String("23:59"))
        return EncodeTime(23, 59, 59, 0);
    return StrToTime(text);
}

TDateTime TfrmBaseFormClass::StrToTimeOrDefault(const QString& AText)
{
    // Passed as a function so that the configuration is read only when the text is neither empty
    // nor a readable time.
    return StrToTimeOrDefault(AText, [] { return QuorvelConfigManager()->SetupTableSettingsGroup()->GetDefaultAM(); });
}

TDateTime TfrmBaseFormClass::StrToTimeOrDefault(const QString& AText, const std::function<TDateTime()>& ADefaultTime)
{
    const QString text = AText.trimmed();
    // Empty text gives 0, not the default: "" gives 0, "23:59" gives 23:59:59, "08:30" is parsed
    // and "abc" gives the default.
    if (text.isEmpty())
        return TDateTime(0);
    if (text == QLatin1String("23:59"))
        return EncodeTime(23, 59, 59, 0);
    TDateTime value;
    if (TryStrToTime(text, value))
        return value;
    return ADefaultTime();
}

// --- enabling

void TfrmBaseFormClass::DisableAllControls()
{
    DisableControlsIn(this);
}

void TfrmBaseFormClass::DisableChildControls(QWidget* AContainer)
{
    // Unlike DisableAllControls this does not look inside containers. It disables the direct
    // children, labels included, and Qt extends that to whatever they contain.
    for (QWidget* child : DirectChildWidgets(AContainer))
        child->setEnabled(false);
}

void TfrmBaseFormClass::EnableChildControls(QWidget* AContainer)
{
    // In Qt, a deeper control that was disabled on its own stays disabled when its container is
    // enabled again.
    for (QWidget* child : DirectChildWidgets(AContainer))
        child->setEnabled(true);
}

void TfrmBaseFormClass::HideDisabledChildControls(QWidget* AGroupBox)
{
    // The state is judged relative to the box, so a disabled box or window does not by itself hide
    // the children. Enabled children are shown again, which lets this be called after each change.
    for (QWidget* child : DirectChildWidgets(AGroupBox))
        child->setVisible(child->isEnabledTo(AGroupBox));
}

void TfrmBaseFormClass::DisableLayoutGroupControls(TLayoutGroup* AGroup)
{
    SetLayoutGroupEnabled(AGroup, false);
}

void TfrmBaseFormClass::EnableLayoutGroupControls(TLayoutGroup* AGroup)
{
    SetLayoutGroupEnabled(AGroup, true);
}

void TfrmBaseFormClass::SetLayoutGroupEnabled(TLayoutGroup* AGroup, bool AEnabled)
{
    AGroup->SetControlsEnabled(AEnabled);
}

void TfrmBaseFormClass::ShowEnabledLayoutItems(TLayoutGroup* AGroup)
{
    // Items without a control, and so without an enabled state to follow, keep their visibility.
    for (TLayoutItem* item : AGroup->Items())
        if (QWidget* control = item->Control()) {
            // Asked relative to this group, so disabling the group as a whole hides nothing.
            const bool enabled = control->isEnabledTo(AGroup);
            item->SetVisible(enabled);
        }
    // Nested groups are handled the same way, each judging its controls against itself and not
    // against the outer group.
    for (TLayoutGroup* group : AGroup->Groups())
        ShowEnabledLayoutItems(group);
}

void TfrmBaseFormClass::AddToolButtonForAction(TToolBar* AToolBar, QAction* AAction)
{
    // The fixed width keeps the buttons the same size whatever the length of their captions.
    AToolBar->AddToolButton(AAction, 100)->setFixedWidth(100);
}

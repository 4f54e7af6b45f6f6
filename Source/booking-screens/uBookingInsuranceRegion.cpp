/*
 * Runs the booking's insurance tab, from building its panels to changing the cover and validating
 * it. Deciding what is available is split in three: CurrentState gathers the facts, Offer turns
 * them into flags without touching a control, and UpdateInsurancePanel applies the flags. Two tick
 * boxes share the booking's rival_insurance field, and AllowCoverChange stands between the user
 * and the removal of a cover. Button actions refuse by throwing, and those started through Run are
 * followed by a new panel pass. Build has to be called before the controls can be used.
 */
#include "Source/booking-screens/uBookingInsuranceRegion.h"

#include "Common/uQuorvelConfigManager.h"
#include "Common/uRivalConfigGroup.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "Source/booking-screens/uBookingWindow.h"
#include "ClientCommon/UdmSecurity.h"
#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/booking-screens/uVehicleRowControls.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/PageControl.h"
#include "vcl/Graphics.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace BookingScreenControls;

const QString TBookingInsuranceRegion::PassedText = QStringLiteral("This booking has passed the validation.");
const QString TBookingInsuranceRegion::NotPassedText = QStringLiteral("This booking has not passed the validation.");
const QString TBookingInsuranceRegion::RevalidateQuestion =
    QStringLiteral("This booking has already been validated, are you sure you wish to re-validate");
const QString TBookingInsuranceRegion::RivalOffText =
    QStringLiteral("This Vehicle IS NOT insured by RIVAL INSURANCE SERVICES LTD");

// One replaceable check serves both covers; the caller passes the security item, topic and message
// that tell them apart. The function object is shared by the whole program, and the default
// refuses when there is no security object.
TBookingInsuranceRegion::TCoverOffRight& TBookingInsuranceRegion::CoverOffRight()
{
    static TCoverOffRight right = [](const QString& AItem, const QString& ATopic, const QString& AMessage,
                                     const QString& ABookingNo) {
        TdmSecurity* security = GetSecurity();
        if (!security)
            return false;
        const QString site = TdmSecurity::CurrentSite()();
        return security->CheckSecurityItem(AItem, site, AMessage, ATopic, ABookingNo, site, true, false, true,
                                           QStringLiteral("Booking/Rental :"), AMessage);
    };
    return right;
}

// Creates no controls. They come later from Build, which is why UpdateInsurancePanel tests lcgHOI
// before doing anything.
TBookingInsuranceRegion::TBookingInsuranceRegion(TBookingWindow* AWindow)
    : QObject(AWindow), m_window(AWindow), m_booking(AWindow->Booking())
{}

// Depends on nothing but AState, so a case can be worked out on paper. Outside the classic layout,
// a pre-hire booking with VIS registered, cover kind 2, no client insurance and the tab active
// gets the VIS group with validation enabled, the hire company panel and no Rival button. Flags
// not assigned on a path keep the values of a new TOffer.
TBookingInsuranceRegion::TOffer TBookingInsuranceRegion::Offer(const TState& AState)
{
    TOffer offer;
    // Outside the classic layout the Rival button gives way to VIS where that is registered; the
    // classic layout shows it either way. RivalInvisible hides it in both.
    offer.RivalVisible = (AState.Classic || !AState.VisRegistered) && !AState.RivalInvisible;
    offer.RivalEnabled = AState.RivalEnabled;
    // The classic layout has no insurance product group.
    offer.VisVisible = !AState.Classic && AState.VisRegistered && (!AState.ClientInsurance || AState.VisCoiEnabled);
    const bool preHireOrCentral = AState.PreHire || AState.Central;
    // Client insurance returns early, so the hire company flags are not set: the two panels are
    // alternatives.
    if (AState.ClientInsurance) {
        offer.ClientInsuranceShown = true;
        offer.PolicyEnabled = true;
        offer.UseHireCompanyEnabled = preHireOrCentral;
        return offer;
    }
    if (offer.VisVisible && AState.InsuranceTabActive) {
        // Validation needs a cover already chosen, and any kind other than 0 will do. Choosing one
        // needs only the pre-hire status, so the tick comes first and the validation second.
        offer.VisValidateEnabled = AState.RivalInsurance != 0 && AState.PreHire;
        offer.VisRequiredEnabled = AState.PreHire;
    }
    offer.HireCompanyShown = true;
    offer.RivalActiveEnabled = AState.PreHire && !AState.RivalSwitchOffHidden;
    // The layouts differ for a booking that is neither pre-hire nor in or after the hire, such as
    // a central one: the excess is open in the classic layout and locked in the other.
    offer.ExcessEnabled = AState.Classic ? !AState.DuringOrAfterHire : AState.PreHire && !AState.TariffSystem2;
    offer.UseClientEnabled = preHireOrCentral;
    offer.QuestionsEnabled = true;
    return offer;
}

// True for the rows that stay visible. The test is on the start of the status without regard to
// case, so "Quoted" and "DECLINED" are hidden, while "Active" and an empty status are shown.
bool TBookingInsuranceRegion::ShownWhenQuotesHidden(const QString& AStatus)
{
    return !AStatus.startsWith(u"Quote", Qt::CaseInsensitive) && !AStatus.startsWith(u"Decline", Qt::CaseInsensitive);
}

// Creates the four groups as children of the tab, which owns and deletes them. The window's data
// sources are bound here, so they must exist already. It also installs the tab's layout and so is
// meant to run once per tab.
void TBookingInsuranceRegion::Build(QWidget* ATab)
{
    TDataSource* booking = m_window->dsBooking;
    const auto button = [](QWidget* AParent, const char* AName, const QString& ACaption) {
        return NewButton(AParent, AName, ACaption);
    };

    lcgHOI = new QGroupBox(QStringLiteral("Hire Company Insurance"), ATab);
    lcgHOI->setObjectName(QStringLiteral("lcgHOI"));
    auto* hoi = new QFormLayout(lcgHOI);
    dedSecondId = BoundEdit(lcgHOI, "dedSecondId", booking, QStringLiteral("Second Id"), true);
    dedInsExcess = BoundEdit(lcgHOI, "dedInsExcess", booking, QStringLiteral("Insurance_XS"), false);
    hoi->addRow(QStringLiteral("2nd ID"), dedSecondId);
    hoi->addRow(QStringLiteral("Insurance Excess"), dedInsExcess);
    btnUseClientInsurance = button(lcgHOI, "btnUseClientInsurance", QStringLiteral("Use Client Insurance"));
    pbRival = button(lcgHOI, "pbRival", QStringLiteral("Rival Insurance"));
    btnInsuranceQuestions = button(lcgHOI, "btnInsuranceQuestions", QStringLiteral("Insurance Questions"));
    auto* hoiButtons = new QHBoxLayout();
    for (QWidget* w : std::initializer_list<QWidget*>{btnUseClientInsurance, pbRival, btnInsuranceQuestions})
        hoiButtons->addWidget(w);
    hoi->addRow(hoiButtons);

    lcgCOI = new QGroupBox(QStringLiteral("Client Insurance"), ATab);
    lcgCOI->setObjectName(QStringLiteral("lcgCOI"));
    auto* coi = new QFormLayout(lcgCOI);
    dedPolicyNo = BoundEdit(lcgCOI, "dedPolicyNo", m_window->dsBkInsurance, QStringLiteral("Policy No"), true);
    dedInsuranceCompany =
        BoundEdit(lcgCOI, "dedInsuranceCompany", m_window->dsBkInsurance, QStringLiteral("Insurance Company"), true);
    coi->addRow(QStringLiteral("Policy No."), dedPolicyNo);
    coi->addRow(QStringLiteral("Company"), dedInsuranceCompany);
    btnPolicy = button(lcgCOI, "btnPolicy", QStringLiteral("Policy"));
    btnUseHireCompanyInsurance =
        button(lcgCOI, "btnUseHireCompanyInsurance", QStringLiteral("Use Hire Company Insurance"));
    auto* coiButtons = new QHBoxLayout();
    coiButtons->addWidget(btnPolicy);
    coiButtons->addWidget(btnUseHireCompanyInsurance);
    coi->addRow(coiButtons);

    lcgVIS = new QGroupBox(m_booking->GetVISProductName(), ATab);
    lcgVIS->setObjectName(QStringLiteral("lcgVIS"));
    auto* vis = new QVBoxLayout(lcgVIS);
    grdVISHistory = NewGrid(lcgVIS, "grdVISHistory", m_window->dsVISHistory,
                            {{"policy_no", "Policy No"},
                             {"insurance_cost", "Cost"},
                             {"EXCESS_COST", "Excess"},
                             {"status", "Status"},
                             {"Outcome", "Result"},
                             {"FROM_DT", "From"},
                             {"TO_DT", "To"},
                             {"QUOTE_DT", "Quoted"}});
    // The callback receives true for ticking and false for unticking, and its second argument says
    // which cover is meant: false is VIS, true is Rival.
    ckVISActive = new TGuardedDBCheckBox(lcgVIS, [this](bool ATicking) { return AllowCoverChange(ATicking, false); });
    ckVISActive->setObjectName(QStringLiteral("ckVISActive"));
    ckVISActive->setText(QStringLiteral("Required for this Booking"));
    ckVISActive->SetDataSource(booking);
    ckVISActive->SetDataField(QStringLiteral("rival_insurance"));
    // This box stores 2 and the Rival box stores 1 in the same field, with 0 for none in both.
    // Ticking one overwrites the other's value, so a booking holds one kind of cover at a time.
    ckVISActive->SetValueChecked(2);
    ckVISActive->SetValueUnchecked(0);
    ckVISHideDeclined = new QCheckBox(QStringLiteral("Hide Quotes"), lcgVIS);
    ckVISHideDeclined->setObjectName(QStringLiteral("ckVISHideDeclined"));
    // Set before the toggled signal is connected at the end of this method, so no filter is
    // applied yet. UpdateInsurancePanel applies it once the history is open.
    ckVISHideDeclined->setChecked(true);
    ckGreenCardApplied = new QCheckBox(QStringLiteral("Green Card Applied"), lcgVIS);
    ckGreenCardApplied->setObjectName(QStringLiteral("ckGreenCardApplied"));
    // For display only; UpdateInsurancePanel sets the tick from the booking.
    ckGreenCardApplied->setEnabled(false);
    // Qt reads a single ampersand in button text as a shortcut marker, so it is doubled to show
    // one.
    pbVISValidate =
        button(lcgVIS, "pbVISValidate", m_booking->GetVISProductName() + QStringLiteral(" Validate && Quote"));
    auto* visControls = new QHBoxLayout();
    for (QWidget* w :
         std::initializer_list<QWidget*>{ckVISActive, ckVISHideDeclined, ckGreenCardApplied, pbVISValidate})
        visControls->addWidget(w);
    vis->addLayout(visControls);
    vis->addWidget(grdVISHistory);

    gbRival = new QGroupBox(QStringLiteral("Rival"), ATab);
    gbRival->setObjectName(QStringLiteral("gbRival"));
    auto* rival = new QVBoxLayout(gbRival);
    // The reference belongs to the vehicle row and not to the booking row; ValidateNow reads the
    // same field.
    dedRivalRef = BoundEdit(gbRival, "dedRivalRef", m_window->dsVehicles, QStringLiteral("rival_ref"), true);
    dckRivalInsuranceActive =
        new TGuardedDBCheckBox(gbRival, [this](bool ATicking) { return AllowCoverChange(ATicking, true); });
    dckRivalInsuranceActive->setObjectName(QStringLiteral("dckRivalInsuranceActive"));
    dckRivalInsuranceActive->setText(QStringLiteral("Active"));
    dckRivalInsuranceActive->SetDataSource(booking);
    dckRivalInsuranceActive->SetDataField(QStringLiteral("rival_insurance"));
    dckRivalInsuranceActive->SetValueChecked(1);
    dckRivalInsuranceActive->SetValueUnchecked(0);
    btnCheckData = button(gbRival, "btnCheckData", QStringLiteral("Check Data"));
    btnRivalDone = button(gbRival, "btnRivalDone", QStringLiteral("Done"));
    btnValidateNow = button(gbRival, "btnValidateNow", QStringLiteral("Validate Now"));
    grdInsuranceHistory =
        NewGrid(gbRival, "grdInsuranceHistory", m_window->dsInsuranceHistory,
                {{"INSURANCE_ACTION", "Action"}, {"INSURANCE_ACTION_DT", "Date"}, {"COMMENTS", "Comment"}});
    auto* rivalTop = new QHBoxLayout();
    rivalTop->addWidget(new QLabel(QStringLiteral("Ref :"), gbRival));
    for (QWidget* w : std::initializer_list<QWidget*>{dedRivalRef, dckRivalInsuranceActive, btnCheckData,
                                                      btnValidateNow, btnRivalDone})
        rivalTop->addWidget(w);
    rival->addLayout(rivalTop);
    rival->addWidget(grdInsuranceHistory);
    // Stays out of sight until the Rival Insurance button opens it, and the Done button closes it
    // again. The panel pass does not change its visibility.
    gbRival->hide();

    auto* layout = new QVBoxLayout(ATab);
    auto* top = new QHBoxLayout();
    top->addWidget(lcgHOI);
    top->addWidget(lcgCOI);
    layout->addLayout(top);
    layout->addWidget(lcgVIS);
    layout->addWidget(gbRival);

    // Changing the type of insurance switches panels, so these buttons go through Run, which
    // updates the panels afterwards. Policy and Insurance Questions go without that pass.
    connect(btnUseClientInsurance, &TQuorvelButton::Click, this,
            [this] { Run(&TBookingInsuranceRegion::UseClientInsurance); });
    connect(btnUseHireCompanyInsurance, &TQuorvelButton::Click, this,
            [this] { Run(&TBookingInsuranceRegion::UseHireCompanyInsurance); });
    connect(btnPolicy, &TQuorvelButton::Click, this,
            [this] { ShowingFailure([this] { m_booking->EditBookingInsurance(); }); });
    connect(btnInsuranceQuestions, &TQuorvelButton::Click, this,
            [this] { ShowingFailure([this] { m_booking->AskClientInsuranceQuestions(); }); });
    connect(pbRival, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { ShowRivalPanel(); }); });
    connect(btnCheckData, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { CheckData(); }); });
    connect(btnValidateNow, &TQuorvelButton::Click, this, [this] { ShowingFailure([this] { ValidateNow(); }); });
    connect(btnRivalDone, &TQuorvelButton::Click, this, [this] {
        gbRival->hide();
        gbRival->setEnabled(false);
    });
    connect(pbVISValidate, &TQuorvelButton::Click, this, [this] { Run(&TBookingInsuranceRegion::ValidateVIS); });
    // The clicked signal follows the user and not a value loaded from the dataset. The row is
    // posted before the panel pass, so that the pass works from the stored cover.
    for (TDBCheckBox* cover : {ckVISActive, dckRivalInsuranceActive})
        connect(cover, &QCheckBox::clicked, this, [this] {
            TCSBOOKING::PostIfEditing(m_booking->qryBooking());
            UpdateInsurancePanel();
        });
    connect(ckVISHideDeclined, &QCheckBox::toggled, this, [this] { ApplyQuoteFilter(); });
}

// Takes a snapshot for Offer. It reads fields of the booking dataset, so the caller has to make
// sure that it is open, as UpdateInsurancePanel does.
TBookingInsuranceRegion::TState TBookingInsuranceRegion::CurrentState()
{
    TState state;
    TQuorvelConfigManager* config = QuorvelConfigManager();
    state.VisRegistered = m_booking->VisRegistered;
    state.VisCoiEnabled = config->VISSettingsConfigGroup()->GetVISCOIEnabled();
    state.RivalEnabled = m_booking->RivalEnabled;
    state.RivalInvisible = m_booking->RivalInvisible;
    // The field marks client insurance with -1. Any other value, 1 included, counts as hire
    // company insurance.
    state.ClientInsurance = FieldInt(m_booking->qryBooking(), QStringLiteral("Use_Client_INS")) == -1;
    state.PreHire = m_booking->GetStatusIsPreHire();
    state.Central = m_booking->GetStatusIsCentral();
    state.TariffSystem2 = m_booking->GetTariffSystem() == 2;
    state.RivalInsurance = m_booking->GetRivalInsurance();
    // The VIS controls depend on the active page, so a change of page needs a new panel pass
    // before they open.
    state.InsuranceTabActive = m_window->pgeMisc->ActivePage() == m_window->tsInsurance;
    state.RivalSwitchOffHidden = config->RivalConfigGroup()->GetRivalSwitchOffPerBookingHidden();
    state.Classic = m_window->ClassicLayout();
    state.DuringOrAfterHire = m_booking->GetStatusIsDuringHire() || m_booking->GetStatusIsAfterHire();
    return state;
}

void TBookingInsuranceRegion::UpdateInsurancePanel()
{
    // Covers three moments when there is nothing sound to show: before Build, during a reload and
    // while the booking dataset is closed.
    if (!lcgHOI || m_booking->Reloading || !m_booking->qryBooking()->Active())
        return;
    const TState state = CurrentState();
    const TOffer offer = Offer(state);
    pbRival->setVisible(offer.RivalVisible);
    pbRival->setEnabled(offer.RivalEnabled);
    lcgVIS->setVisible(offer.VisVisible);
    lcgCOI->setVisible(offer.ClientInsuranceShown);
    lcgCOI->setEnabled(offer.ClientInsuranceShown);
    lcgHOI->setVisible(offer.HireCompanyShown);
    btnPolicy->setEnabled(offer.PolicyEnabled);
    btnUseHireCompanyInsurance->setEnabled(offer.UseHireCompanyEnabled);
    btnUseClientInsurance->setEnabled(offer.UseClientEnabled);
    btnInsuranceQuestions->setEnabled(offer.QuestionsEnabled);
    dedInsExcess->SetReadOnly(!offer.ExcessEnabled);
    SetControlColor(dedInsExcess, offer.ExcessEnabled ? clWindow : clBtnFace);
    pbVISValidate->setEnabled(offer.VisValidateEnabled);
    ckVISActive->setEnabled(offer.VisRequiredEnabled);
    dckRivalInsuranceActive->setEnabled(offer.RivalActiveEnabled);
    // Follows the tick itself and not the offer, so it has to be refreshed after each click on the
    // box; the click handler in Build does that.
    btnValidateNow->setEnabled(dckRivalInsuranceActive->isChecked());
    // The history is opened only when the user can see it, so passes made on other pages do not
    // run it. It must be open before it is handed to the data source, and the filter works on the
    // data source's dataset, so it comes third.
    if (offer.VisVisible && state.InsuranceTabActive && !state.ClientInsurance) {
        m_booking->OpenVISHistory();
        m_window->dsVISHistory->SetDataSet(m_booking->GetVISHistory());
        ApplyQuoteFilter();
        ckGreenCardApplied->setChecked(m_booking->GetGreenCardApplied());
    }
}

// Returns true to let the tick change. Ticking, a reload and the removal of a cover that the
// booking does not hold pass without a question.
bool TBookingInsuranceRegion::AllowCoverChange(bool ATicking, bool ARival)
{
    // Both 1 and -1 count as Rival cover, and 2 as VIS. With kind 1, unticking the VIS box
    // therefore asks nothing, while unticking the Rival box needs the right.
    const int kind = m_booking->GetRivalInsurance();
    // The classic layout asks whatever the booking's kind of insurance holds.
    const bool covered = ARival ? m_window->ClassicLayout() || kind == 1 || kind == -1 : kind == 2;
    if (ATicking || m_booking->Reloading || !covered)
        return true;
    const QString product = m_booking->GetVISProductName();
    // Starts as a refusal, so a check that throws before it answers leaves the cover on.
    bool allowed = false;
    ShowingFailure([&] {
        allowed = ARival
                      ? CoverOffRight()(QStringLiteral("frmBooking.dckRivalInsuranceActive"),
                                        QStringLiteral("Booking/RivalInsuranceActive"),
                                        QStringLiteral("Rival Insurance Active"), m_booking->GetBookingNo())
                      : CoverOffRight()(QStringLiteral("frmBooking.ckVISActive"), QStringLiteral("Booking/ckVISActive"),
                                        QStringLiteral("VIS Insurance Active"), m_booking->GetBookingNo());
    });
    // The notice that cover ends appears only once the removal is permitted.
    if (allowed)
        ShowMessage(ARival ? RivalOffText : QStringLiteral("This Booking will NOT be covered by ") + product + u'.');
    return allowed;
}

// Needs a dataset behind the history source and does nothing until there is one. It runs when the
// history is opened and each time the tick changes.
void TBookingInsuranceRegion::ApplyQuoteFilter()
{
    TDataSet* history = m_window->dsVISHistory->DataSet();
    if (!history)
        return;
    // A history without a status column is shown in full. The callback captures nothing, so it
    // does not depend on this object staying alive while the dataset keeps it.
    history->SetOnFilterRecord([](TDataSet* ADataSet, bool& AAccept) {
        TField* status = ADataSet->FindField(QStringLiteral("status"));
        AAccept = !status || ShownWhenQuotesHidden(status->AsString());
    });
    // The callback stays installed either way; the tick only switches filtering on or off.
    history->SetFiltered(ckVISHideDeclined->isChecked());
}

// The panel pass sits outside ShowingFailure, so it is not part of the guarded action and brings
// the controls into line with the booking once the action has been tried.
void TBookingInsuranceRegion::Run(void (TBookingInsuranceRegion::*AAction)())
{
    ShowingFailure([&] { (this->*AAction)(); });
    UpdateInsurancePanel();
}

// The result of the check, if any, is not looked at, so it can stop the change only by throwing.
// It must therefore come before the call that changes the booking.
void TBookingInsuranceRegion::UseClientInsurance()
{
    m_booking->CheckCanChangeInsuranceType();
    m_booking->UseClientInsurance(true);
}

// Passes the same check as the way to client insurance, so neither direction gets round the rule.
void TBookingInsuranceRegion::UseHireCompanyInsurance()
{
    m_booking->CheckCanChangeInsuranceType();
    m_booking->RemoveClientInsurance();
}

// Enabling is needed as well as showing, because the Done button disables the panel when it hides
// it.
void TBookingInsuranceRegion::ShowRivalPanel()
{
    gbRival->show();
    gbRival->setEnabled(true);
}

void TBookingInsuranceRegion::CheckData()
{
    // A booking without the Rival cover has nothing to validate: say so instead of an empty box.
    if (!m_booking->GetIsRivalCover())
        throw Exception(NotPassedText);
    // A normal return counts as passed. A failed validation has to arrive as an exception, which
    // skips the message below.
    m_booking->ValidateRivalInsurance();
    ShowMessage(PassedText);
}

// Saves first, so the validation works on the stored booking; the save stands even if the user
// then declines to validate again.
void TBookingInsuranceRegion::ValidateNow()
{
    m_booking->SaveBooking();
    m_booking->GotoFirstBookVehicle();
    // A reference on the first vehicle means that the booking was validated before, hence the
    // question. Blanks alone count as no reference.
    if (!FieldText(m_booking->qryBookVehicle(), QStringLiteral("rival_ref")).trimmed().isEmpty()) {
        if (MessageDlg(RevalidateQuestion, mtConfirmation, mbYesNo) != mrYes)
            return;
        // The old reference goes before the new validation starts. If CheckData then throws,
        // nothing here puts it back.
        m_booking->ClearRivalRef();
    }
    CheckData();
}

// Enquiries, unconfirmed bookings and central ones are refused before any quote is requested.
// Started through Run, so the exception is raised inside ShowingFailure.
void TBookingInsuranceRegion::ValidateVIS()
{
    if (m_booking->GetStatusIsEnquiry() || m_booking->GetStatus() == u"UNCONFIRMED" || m_booking->GetStatusIsCentral())
        throw Exception(m_booking->GetVISProductName()
                        + QStringLiteral(" cannot be processed on an unconfirmed booking."));
    m_booking->QuoteVISNow();
    // Opened again after the quote so that the grid can show its result. The whole window is
    // refreshed next, as a quote may affect more than this tab.
    m_booking->OpenVISHistory();
    m_window->DoAllUI();
}

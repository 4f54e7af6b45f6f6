/*
 * Builds and runs the window in which an accident report is filled in, signed off and sent, or a
 * stored one is viewed. The edits are tied by field name to the claim's dataset through one data
 * source, so filling the claim also fills the window. The constructor only builds the widgets;
 * Prepare has to run before use, because it starts a new claim where one is wanted and attaches
 * the edits. SendDetails then leads through agreement, mandatory fields, sign-off, validation and
 * sending, and leaves the window read-only once the report is sent.
 */
#include "UfrmPersonalInjuryClaimReporting.h"

#include "UfrmPersonalInjuryClaimReportingAdditionalDrivers.h"
#include "uPersonalInjuryClaim.h"
#include "uPersonalInjuryClaimReportingUIManager.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uPersonalInjuryClaimConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/help/uWebPane.h"
#include "Source/security/uCheckMandatory.h"
#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/Dialogs.h"
#include "ui/ShowingErrors.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// Creates a control that knows its field but has no data source yet. Bind supplies that from its
// own list, so a control made here must be added there as well or it stays without data.
template <class T>
T* Bound(QWidget* AParent, const char* AName, const char* AField)
{
    auto* control = new T(AParent);
    control->setObjectName(QString::fromLatin1(AName));
    control->SetDataField(QString::fromLatin1(AField));
    return control;
}

// Date edits need their own builder because the constructor takes the kind as a second argument,
// which Bound does not pass. The data source comes from Bind, as for the other controls.
TDBDateTimeEdit* DateTimeEdit(QWidget* AParent, const char* AName, const char* AField, TDateTimeKind AKind)
{
    auto* edit = new TDBDateTimeEdit(AParent, AKind);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->SetDataField(QString::fromLatin1(AField));
    edit->SetFillOnExit(false);
    return edit;
}

QPushButton* Button(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* button = new QPushButton(ACaption, AParent);
    button->setObjectName(QString::fromLatin1(AName));
    return button;
}

// The toolbar creates the action and owns it, so the returned pointer must not be deleted.
QAction* Action(QToolBar* ABar, const char* AName, const QString& ACaption)
{
    QAction* action = ABar->addAction(ACaption);
    action->setObjectName(QString::fromLatin1(AName));
    return action;
}

// Fetched at each use rather than kept in a member, so an address changed in the settings while
// the window is open takes effect at the next press.
TPersonalInjuryClaimConfigGroup* Settings()
{
    return QuorvelConfigManager()->PersonalInjuryClaimConfigGroup();
}

// Decoded with fromLatin1, so the text has to stay within Latin-1. The label recognises the tags
// and renders it as rich text. It stands above the web pane and can be read even when the page
// does not load.
const char* const FaqText =
    "<p><b>Free early help after an accident</b></p>"
    "<p>When a customer has been hurt in an accident that was not their fault, our partner can arrange free early "
    "physiotherapy and help with the claim, so that they recover sooner.</p>"
    "<p><b>What to do at the desk</b></p>"
    "<ol><li>Complete this accident details report with the customer, and only with the customer's agreement.</li>"
    "<li>Tell the customer to expect a call from the partner within 24 hours on weekdays, or within 48 hours at "
    "weekends.</li>"
    "<li>Tell your manager that a report has been made.</li></ol>";

} // namespace

// Does not touch the claim beyond keeping the pointer, so a window that has been constructed but
// not prepared shows no data. The claim must outlive the window. Widgets are given Qt parents,
// which delete them.
TfrmPersonalInjuryClaimReporting::TfrmPersonalInjuryClaimReporting(TPersonalInjuryClaim* AClaim,
                                                                   const QString& ABookingNo,
                                                                   const QString& AClientNo,
                                                                   const QString& ARegistrationNo, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_claim(AClaim), m_bookingNo(ABookingNo), m_clientNo(AClientNo),
      m_registrationNo(ARegistrationNo), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmPersonalInjuryClaimReporting"));
    SetCaption(QStringLiteral("Accident Details Report"));

    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    acSendDetails = Action(tbMain, "acSendDetails", QStringLiteral("Send Details"));
    acAccidentDetails = Action(tbMain, "acAccidentDetails", QStringLiteral("Accident Details"));
    // The details page is the first one shown, so there is nothing to go back to until ShowPage
    // enables this action.
    acAccidentDetails->setEnabled(false);
    acFAQ = Action(tbMain, "acFAQ", QStringLiteral("F.A.Q."));
    acSellingNotes = Action(tbMain, "acSellingNotes", QStringLiteral("Selling Notes"));
    acClose = Action(tbMain, "acClose", QStringLiteral("&Close"));

    pcMain = new QStackedWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    tsDetails = new QWidget(pcMain);
    tsDetails->setObjectName(QStringLiteral("tsDetails"));

    gbAccidentDetails = new QGroupBox(QStringLiteral("Accident Details"), tsDetails);
    gbAccidentDetails->setObjectName(QStringLiteral("gbAccidentDetails"));
    // The date and the time edit share the ACCIDENT_DATE field and each handles one part of it: a
    // value of 46000.5 is day 46000 in the first and 12:00 in the second. There is no separate
    // time field to keep in step.
    dedAccidentDate = DateTimeEdit(gbAccidentDetails, "dedAccidentDate", "ACCIDENT_DATE", dtkDate);
    dedAccidentTime = DateTimeEdit(gbAccidentDetails, "dedAccidentTime", "ACCIDENT_DATE", dtkTime);
    edLocation = Bound<TDBEdit>(gbAccidentDetails, "edLocation", "ACCIDENT_LOCATION");
    mmCircumstances = Bound<TDBMemo>(gbAccidentDetails, "mmCircumstances", "ACCIDENT_CIRCUMSTANCES");
    cbPassengers = Bound<TDBCheckBox>(gbAccidentDetails, "cbPassengers", "PASSENGERS_IN_VEHICLE");
    cbPassengers->setText(QStringLiteral("Passengers In Car"));
    // A tick is stored as -1, not 1, so a query or comparison that looks for 1 would miss it.
    cbPassengers->SetValueChecked(-1);
    cbPassengers->SetValueUnchecked(0);
    pnlAgree = new QFrame(gbAccidentDetails);
    pnlAgree->setObjectName(QStringLiteral("pnlAgree"));
    // Without this the panel would not paint its own Window colour, and PaintAgreePanel would have
    // no visible effect.
    pnlAgree->setAutoFillBackground(true);
    // The tick box has no data field, so the panel is given by hand the yellow that marks required
    // fields.
    PaintAgreePanel(clYellow);
    ckAgree = new QCheckBox(QStringLiteral("Agree data to be sent"), pnlAgree);
    ckAgree->setObjectName(QStringLiteral("ckAgree"));
    (new QHBoxLayout(pnlAgree))->addWidget(ckAgree);
    auto* when = new QHBoxLayout;
    when->addWidget(dedAccidentDate);
    when->addWidget(new QLabel(QStringLiteral("Time"), gbAccidentDetails));
    when->addWidget(dedAccidentTime);
    auto* accident = new QFormLayout(gbAccidentDetails);
    accident->addRow(QStringLiteral("Date"), when);
    accident->addRow(QStringLiteral("Location"), edLocation);
    accident->addRow(QStringLiteral("Circumstances"), mmCircumstances);
    accident->addRow(QString(), cbPassengers);
    accident->addRow(pnlAgree);

    gbVehicleDetails = new QGroupBox(QStringLiteral("Vehicle Details"), tsDetails);
    gbVehicleDetails->setObjectName(QStringLiteral("gbVehicleDetails"));
    edMake = Bound<TDBEdit>(gbVehicleDetails, "edMake", "VEHICLE_MAKE");
    edModel = Bound<TDBEdit>(gbVehicleDetails, "edModel", "VEHICLE_MODEL");
    edRegNo = Bound<TDBEdit>(gbVehicleDetails, "edRegNo", "VEHICLE_REG_NO");
    mmDamage = Bound<TDBMemo>(gbVehicleDetails, "mmDamage", "VEHICLE_DAMAGE_DETAILS");
    btnPopulateVehicle = Button(gbVehicleDetails, "btnPopulateVehicle", QStringLiteral("Populate Vehicle Details"));
    auto* vehicle = new QFormLayout(gbVehicleDetails);
    vehicle->addRow(QStringLiteral("Make"), edMake);
    vehicle->addRow(QStringLiteral("Model"), edModel);
    vehicle->addRow(QStringLiteral("Reg No"), edRegNo);
    vehicle->addRow(QStringLiteral("Damage To Vehicle"), mmDamage);
    vehicle->addRow(QString(), btnPopulateVehicle);

    gbDriverDetails = new QGroupBox(QStringLiteral("Driver Details"), tsDetails);
    gbDriverDetails->setObjectName(QStringLiteral("gbDriverDetails"));
    edFirstName = Bound<TDBEdit>(gbDriverDetails, "edFirstName", "DRIVER_FIRST_NAME");
    edSurname = Bound<TDBEdit>(gbDriverDetails, "edSurname", "DRIVER_SURNAME");
    edAddress1 = Bound<TDBEdit>(gbDriverDetails, "edAddress1", "DRIVER_ADDRESS_LINE_1");
    edAddress2 = Bound<TDBEdit>(gbDriverDetails, "edAddress2", "DRIVER_ADDRESS_LINE_2");
    edTown = Bound<TDBEdit>(gbDriverDetails, "edTown", "DRIVER_ADDRESS_TOWN");
    edCounty = Bound<TDBEdit>(gbDriverDetails, "edCounty", "DRIVER_ADDRESS_COUNTY");
    edPostCode = Bound<TDBEdit>(gbDriverDetails, "edPostCode", "DRIVER_ADDRESS_POSTCODE");
    edPhone = Bound<TDBEdit>(gbDriverDetails, "edPhone", "DRIVER_TEL_NO");
    edMobile = Bound<TDBEdit>(gbDriverDetails, "edMobile", "DRIVER_MOBILE_NO");
    edEmail = Bound<TDBEdit>(gbDriverDetails, "edEmail", "DRIVER_EMAIL");
    dedDOB = DateTimeEdit(gbDriverDetails, "dedDOB", "DRIVER_DOB", dtkDate);
    mmInjuries = Bound<TDBMemo>(gbDriverDetails, "mmInjuries", "DRIVER_INJURIES");
    btnPopulateClient = Button(gbDriverDetails, "btnPopulateClient", QStringLiteral("Populate Client Details"));
    btnLookupAdditionalDrivers =
        Button(gbDriverDetails, "btnLookupAdditionalDrivers", QStringLiteral("Lookup Additional Drivers"));
    auto* driver = new QFormLayout(gbDriverDetails);
    driver->addRow(QStringLiteral("First Name"), edFirstName);
    driver->addRow(QStringLiteral("Surname"), edSurname);
    driver->addRow(QStringLiteral("Address 1"), edAddress1);
    driver->addRow(QStringLiteral("Address 2"), edAddress2);
    driver->addRow(QStringLiteral("Town"), edTown);
    driver->addRow(QStringLiteral("County"), edCounty);
    driver->addRow(QStringLiteral("PostCode"), edPostCode);
    driver->addRow(QStringLiteral("Phone"), edPhone);
    driver->addRow(QStringLiteral("Mobile"), edMobile);
    driver->addRow(QStringLiteral("Email"), edEmail);
    driver->addRow(QStringLiteral("Date of Birth"), dedDOB);
    driver->addRow(QStringLiteral("Any Injuries Details Known"), mmInjuries);
    auto* driverButtons = new QHBoxLayout;
    driverButtons->addWidget(btnPopulateClient);
    driverButtons->addWidget(btnLookupAdditionalDrivers);
    driver->addRow(driverButtons);

    auto* details = new QGridLayout(tsDetails);
    details->addWidget(gbAccidentDetails, 0, 0);
    details->addWidget(gbVehicleDetails, 1, 0);
    // The driver group spans both rows of the second column, beside the accident and vehicle
    // groups.
    details->addWidget(gbDriverDetails, 0, 1, 2, 1);

    tsFAQ = new QWidget(pcMain);
    tsFAQ->setObjectName(QStringLiteral("tsFAQ"));
    auto* faqText = new QLabel(QString::fromLatin1(FaqText), tsFAQ);
    faqText->setObjectName(QStringLiteral("lblFAQ"));
    faqText->setWordWrap(true);
    wbFAQ = new TWebPane(tsFAQ);
    wbFAQ->setObjectName(QStringLiteral("wbFAQ"));
    auto* faq = new QVBoxLayout(tsFAQ);
    faq->addWidget(faqText);
    faq->addWidget(wbFAQ, 1);

    tsSellingNotes = new QWidget(pcMain);
    tsSellingNotes->setObjectName(QStringLiteral("tsSellingNotes"));
    auto* notesText = new QLabel(QStringLiteral("Selling Notes Here"), tsSellingNotes);
    wbSellingNotes = new TWebPane(tsSellingNotes);
    wbSellingNotes->setObjectName(QStringLiteral("wbSellingNotes"));
    auto* notes = new QVBoxLayout(tsSellingNotes);
    notes->addWidget(notesText);
    notes->addWidget(wbSellingNotes, 1);

    // A stacked widget shows the first page added, so the details page goes in first. Later
    // switches go by widget pointer and do not depend on the order.
    pcMain->addWidget(tsDetails);
    pcMain->addWidget(tsFAQ);
    pcMain->addWidget(tsSellingNotes);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbMain);
    layout->addWidget(pcMain, 1);
    resize(980, 620);

    // Handlers that reach the claim, the settings or a web pane may throw, and an exception must
    // not travel through Qt's signal delivery. ShowingErrors turns it into a message and the
    // window stays open. The two plain lambdas only switch a page or set the modal result.
    connect(acSendDetails, &QAction::triggered, this, ShowingErrors([this] { SendDetails(); }));
    connect(acAccidentDetails, &QAction::triggered, this, [this] { ShowAccidentDetails(); });
    connect(acFAQ, &QAction::triggered, this, ShowingErrors([this] { ShowFAQ(); }));
    connect(acSellingNotes, &QAction::triggered, this, ShowingErrors([this] { ShowSellingNotes(); }));
    // Closing gives mrCancel even after a successful send, because SendDetails sets no modal
    // result. A caller cannot tell from the result whether the report went out.
    connect(acClose, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    connect(btnPopulateVehicle, &QPushButton::clicked, this, ShowingErrors([this] { PopulateVehicleDetails(); }));
    connect(btnPopulateClient, &QPushButton::clicked, this, ShowingErrors([this] { PopulateClientDetails(); }));
    connect(btnLookupAdditionalDrivers, &QPushButton::clicked, this,
            ShowingErrors([this] { LookupAdditionalDrivers(); }));
}

// Defined here because the header only forward-declares TDataSource, and the unique_ptr needs the
// complete type to delete it.
TfrmPersonalInjuryClaimReporting::~TfrmPersonalInjuryClaimReporting() = default;

// Points the data source at the claim's dataset, then every field control at the data source.
// Prepare calls this after NewClaim for a new report, so the dataset asked for is that of the
// started claim.
void TfrmPersonalInjuryClaimReporting::Bind()
{
    m_source->SetDataSet(m_claim->GetDataset());
    for (TDBControl* control : std::initializer_list<TDBControl*>{
             dedAccidentDate, dedAccidentTime, edLocation, mmCircumstances, cbPassengers, edMake, edModel, edRegNo,
             mmDamage, edFirstName, edSurname, edAddress1, edAddress2, edTown, edCounty, edPostCode, edPhone, edMobile,
             edEmail, dedDOB, mmInjuries})
        control->SetDataSource(m_source.get());
}

// The form goes through the dialog presenter instead of being executed directly, which lets a test
// stand in for the user.
TModalResult TfrmPersonalInjuryClaimReporting::Execute(bool ANewReport)
{
    Prepare(ANewReport);
    return DialogPresenter().ShowModalForm(*this);
}

// For a new report the order matters: the claim is started for the booking before client, vehicle
// and site are written into it. A stored claim is bound as it was loaded and nothing is written to
// it.
void TfrmPersonalInjuryClaimReporting::Prepare(bool ANewReport)
{
    if (ANewReport) {
        m_claim->NewClaim(m_bookingNo);
        Bind();
        // A booking number alone is enough for a new report. An empty client or registration
        // number skips its lookup and leaves those fields to be typed or filled by the buttons.
        if (!m_clientNo.isEmpty())
            m_claim->PopulateFromClient(m_clientNo);
        if (!m_registrationNo.isEmpty())
            m_claim->PopulateFromVehicle(m_registrationNo);
        // Without the global cache the reporting site is simply not set here, and the rest of the
        // preparation goes on.
        if (TGlobalCC* cache = GlobalCC())
            m_claim->SetReportingSite(cache->GetSiteName(cache->GetThisSiteID()));
        // Only a new report gets its required fields coloured; in a read-only one there is nothing
        // left to fill in.
        TCheckMandatory::MarkRequiredFields(this);
    } else {
        Bind();
    }
    SetEditable(ANewReport);
    pcMain->setCurrentWidget(tsDetails);
}

// Switches the whole window between editing and viewing. Send Details is hidden, not just
// disabled, because ShowAccidentDetails enables the action again on each return to the details
// page, and a hidden one stays out of reach.
void TfrmPersonalInjuryClaimReporting::SetEditable(bool AEditable)
{
    m_editable = AEditable;
    acSendDetails->setVisible(AEditable);
    // Direct children are enough: disabling pnlAgree also disables the tick box inside it. The row
    // labels are children of the group too, so they turn grey along with their edits. The group
    // boxes themselves stay enabled.
    for (QGroupBox* group : {gbAccidentDetails, gbVehicleDetails, gbDriverDetails})
        for (QWidget* child : group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            child->setEnabled(AEditable);
    if (!AEditable)
        PaintAgreePanel(clBtnFace);
}

// Sets the colour twice on purpose: SetControlColor records it for GetControlColor to report, and
// the palette makes it visible.
void TfrmPersonalInjuryClaimReporting::PaintAgreePanel(TColor AColor)
{
    SetControlColor(pnlAgree, AColor);
    // A panel shows its colour as its background.
    QPalette palette = pnlAgree->palette();
    // clBtnFace stands for the theme's button colour, so it is taken from the form's palette;
    // other colours are converted to RGB. The explicit this-> is needed because the local variable
    // hides the palette() method.
    palette.setColor(QPalette::Window, AColor == clBtnFace ? this->palette().color(QPalette::Button)
                                                           : TColorToQColor(ColorToRGB(AColor)));
    pnlAgree->setPalette(palette);
}

// Each step runs only if the one before it passed: agreement, mandatory fields, sign-off, the
// claim's validation, sending. The password is therefore asked for only when the fields are
// complete. One result object carries the message of whichever check failed down to the end.
void TfrmPersonalInjuryClaimReporting::SendDetails()
{
    // The agreement comes first and ends the method by itself, so without it no field is checked,
    // no password asked for and nothing stored or sent.
    if (!ckAgree->isChecked()) {
        ShowMessage(QStringLiteral("The client must agree for the data to be sent."));
        return;
    }
    TValidationResult result;
    TCheckMandatory::CheckControls(this, result);
    if (result.Ok) {
        // The signing-off user; a refused or cancelled password leaves the report unsigned,
        // which the checks then name.
        QString signer;
        try {
            // The first pair of parentheses fetches the replaceable sign-off function, the second
            // calls it.
            signer = TPersonalInjuryClaimReportingUIManager::SignOff()();
        } catch (const Exception&) {
            signer.clear();
        }
        // Written even when empty, so that a refused password also removes the signer of an
        // earlier attempt. If user-1 signed, the sending failed and the next sign-off is refused,
        // the claim must not still carry user-1.
        m_claim->SetSalesPersonID(signer);
        m_claim->Validate(result);
        if (result.Ok) {
            // A failed send leaves by exception, which skips the two lines below: the report stays
            // editable for another try and the success message is not shown. The wrapper around
            // the action shows the error.
            m_claim->Send();
            SetEditable(false);
            ShowMessage(QStringLiteral("The report has been successfully logged."));
        }
    }
    if (!result.Message.isEmpty())
        ShowMessage(result.Message);
}

// The counterpart of ShowPage: the two actions swap their enabled state, so a report can be sent
// only from the page on which its data is visible.
void TfrmPersonalInjuryClaimReporting::ShowAccidentDetails()
{
    pcMain->setCurrentWidget(tsDetails);
    acAccidentDetails->setEnabled(false);
    acSendDetails->setEnabled(true);
}

// Shared by the two document pages. The page is switched before the pane navigates, so if loading
// throws, the text above the pane is already on show and the way back is enabled.
void TfrmPersonalInjuryClaimReporting::ShowPage(QWidget* APage, TWebPane* APane, const QString& AURL)
{
    pcMain->setCurrentWidget(APage);
    acAccidentDetails->setEnabled(true);
    acSendDetails->setEnabled(false);
    // Loads only when the address differs from the one the pane holds. Opening the F.A.Q., going
    // back and opening it again fetches it once, while an address changed in between is loaded.
    if (APane->LocationURL() != AURL)
        APane->Navigate(AURL);
}

void TfrmPersonalInjuryClaimReporting::ShowFAQ()
{
    ShowPage(tsFAQ, wbFAQ, Settings()->GetPersonalInjuryClaimURLDocFAQ());
}

void TfrmPersonalInjuryClaimReporting::ShowSellingNotes()
{
    ShowPage(tsSellingNotes, wbSellingNotes, Settings()->GetPersonalInjuryClaimURLDocSellingNotes());
}

// Uses the registration number given to the constructor, not what has since been typed into
// edRegNo.
void TfrmPersonalInjuryClaimReporting::PopulateVehicleDetails()
{
    m_claim->PopulateFromVehicle(m_registrationNo);
}

// Goes back to the client given to the constructor, so it also undoes the choice of an additional
// driver.
void TfrmPersonalInjuryClaimReporting::PopulateClientDetails()
{
    m_claim->PopulateFromClient(m_clientNo);
}

void TfrmPersonalInjuryClaimReporting::LookupAdditionalDrivers()
{
    // The drivers must be loaded before the picker is constructed, because its constructor takes
    // the dataset for its grid.
    m_claim->LoadAdditionalDrivers(m_bookingNo);
    TfrmPersonalInjuryClaimReportingAdditionalDrivers pick(m_claim, this);
    // The modal result is not needed: on Select the picker has already written the driver into the
    // claim, and the bound edits show it.
    DialogPresenter().ShowModalForm(pick);
}

#pragma once

#include "uClientFields.h"

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QList>

#include <functional>
#include <memory>

class QCheckBox;
class QFormLayout;
class QHBoxLayout;
class QVBoxLayout;
class QDoubleSpinBox;
class QLineEdit;
class QLabel;
class QPushButton;
class TDataGrid;
class QTabWidget;
class QToolButton;
class TDBEdit;
class TDataSet;
class TResolveBatch;
class TAttributeDefinition;
class TAttributeValueReadWriter;
class TClientRiskButton;
class TframeEntityAttributeEditor;
class TFuelPriceGridFrame;
class TframeClientBillingSchedule;
class TframeClientConsolidatedInvoices;
class TframeClientGraceDayConfigurations;
class TframeSplitBillingClientConfiguration;
class TframeWebAccess;
class TDataSource;
class TDBLookupComboBox;
class TdmClient;

VCL_DECLARE_EXCEPTION(EfrmClient, Exception)

// The common base of the private and company client windows: keeps the client data module,
// loads the client's billing configurations when shown and notes tracked changes on save.
class TfrmClient : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmClient(TdmClient* ADataModule, QWidget* AParent = nullptr);
    ~TfrmClient() override;

    virtual void LoadBillingScheduleFrame() = 0;
    virtual void LoadBillingFrame() = 0;
    virtual void SaveBillingSchedule() = 0;
    // Opens the client's account and loads its web users into the web access frame.
    virtual void LoadWebAccess();
    // The web access frame saves while its tab is shown.
    void SaveWebAccess();
    virtual void AddWebAccessToSave(TResolveBatch& ABatch);
    // The tracked fields that changed, for the audit note.
    virtual QString GetChangeAuditText() { return QString(); }
    virtual bool HasTrackedChanges() = 0;
    // The window's save checks in order, ending in FinishSave when they pass.
    virtual void Save() = 0;

    QString GetClientNo();
    void FormShow();
    // Before an OK save: with CLIENT_DETAILS_TRACK_CHANGES on and tracked changes, the
    // "frmClient.OK" right is checked and a "CLIENT_MOD" note written; a refusal raises
    // EfrmClient "Client details save cancelled".
    void AuditSave();
    // The check half of AuditSave: the note text to write once the client is stored, empty
    // when none is due; a refused right raises as AuditSave does.
    QString CheckAudit();
    // The note, when there is one, joins the save.
    void AddAuditNote(TResolveBatch& ABatch, const QString& ANoteText);

    // The end of a save once the window's own checks passed, shared by both client windows:
    // the close check, the dependants' checks and the audit right first, so that a refusal
    // writes nothing; then the client row, the audit note and the dependent rows (attribute
    // values, web access, billing schedule, pages, frames) are stored in one transaction; then
    // the window closes with OK.
    void FinishSave();
    // Whether the window may close with OK; the base form's mandatory check unless replaced.
    virtual bool CanCloseWithOk();
    static QString BuildChangeNoteText(const QString& AUserName, const QString& AChanges);

    // Whole years and whole days between two moments: the span in days, time of day
    // included, divided by 365.25 (years) and truncated.
    static int WholeYears(TDateTime AFrom, TDateTime ATo);
    static int WholeDays(TDateTime AFrom, TDateTime ATo);
    // The age of the record in whole years at ANow; "0" without a date of birth (one not after
    // 31 December 1899 counts as none).
    static QString AgeText(TDataSet* ADataSet, TDateTime ANow);
    // A date field's value, 0 when null.
    static TDateTime DateOf(TDataSet* ADataSet, const char* AField);
    // The checks the private and driver windows share; each shows its message and returns
    // false when it fails. The DVLA test: at least 16 years old at a test of "Issued By" "DVLA".
    static bool PassesDvlaTestAge(TDataSet* ADataSet);
    // A yellow occupation button asks for an occupation picked from the list.
    static bool PassesOccupationPick(QWidget* AButton, TDataSet* ADataSet);
    // The licence-check date of the record, on yellow once CLIENT_DETAILS_LICENCE_CHECK_LASTS_FOR_WEEKS
    // weeks have passed since the check (never with a negative setting).
    static void PaintLicenceCheck(QLabel* ALabel, TDataSet* ADataSet, TDateTime ANow);
    // "Check": asks for a password ("User not authorised" when none is given), records the check
    // on the record of the kind for that user and writes the audit record AItem under ATopic.
    static void RecordLicenceCheck(TdmClient* AClients, int AClientKind, const QString& AItem, const QString& ATopic,
                                   const QString& AClientNo);
    // The e-mail edit with its mail button, which is on only while the text is a valid address
    // and opens the desktop's mail program on a message from the hire company.
    static QHBoxLayout* EmailRow(QWidget* AOwner, QLineEdit* AEmail);
    // "mailto:" + address + "?subject=Email from " + company + "&body=" + three line breaks + company,
    // the subject and body percent-encoded.
    static QString MailToUrl(const QString& AAddress, const QString& ACompanyName);
    // The penalty points: the grid (Date, Code as code and description, Fine, Points, Ban (months)),
    // New, Delete after "Delete record?", and the focused row's code from the conviction codes.
    static QWidget* PointsPanel(QWidget* AOwner, TDataSource* APoints, TDataGrid*& AGrid);
    // The documents of the role; a failure shows the documents tab.
    static bool PassesDocumentCheck(TdmClient* AClients, int ARole, QTabWidget* ATabs, QWidget* ADocumentsTab);

    // A field whose change goes into the audit note, with the note line's prefix.
    struct TTrackedField
    {
        const char* Field;
        const char* Prefix;
    };
    // One line per changed field: prefix, old value, "\" to \"", new value and '"', each
    // ended by CR LF but the country line.
    static QString ChangeLines(TDataSet* ADataSet, const QList<TTrackedField>& AFields);
    // True only in edit state when one of the fields differs from its old value.
    static bool TrackedChanged(TDataSet* ADataSet, const QList<TTrackedField>& AFields);

    // Grace-minute override and discount: shown from the record on load, written back on save
    // (an unticked override clears the minutes, a discount of 0 is stored as null).
    void LoadGraceAndDiscount(QCheckBox* AOverride, QLineEdit* AMinutes, QDoubleSpinBox* ADiscount);
    void SaveGraceAndDiscount();
    void OverrideGraceClicked();
    // "On Stop" toggles "ClientStatus" between 0 and -1; the button is red while on stop.
    void ToggleOnStop();
    void PaintOnStop(QPushButton* AButton);

    // The "Web Access" tab on the window's tabs, shown only for a client that is stored.
    void AddWebAccessTab(QTabWidget* ATabs);
    TframeWebAccess* WebAccessFrame() const { return m_webAccess; }
    // The "Fuel" tab with the client's own fuel prices, loaded when the tab is first opened; the
    // frame answers only while the data module allows account edits. A client not stored yet
    // has no prices to keep, so the tab stays hidden for it.
    void AddFuelTab(QTabWidget* ATabs, bool AShown);
    void LoadFuelPrices();
    // "Grace Days" and "Split Billing" with "Allow Split Billing" and "Split Bill By Default", each
    // loaded when its tab is first opened and stored with the client. Like the web user, their
    // rows hang off a stored client, so the tabs stay hidden for a new one.
    void AddGraceDayAndSplitBillingTabs(QTabWidget* ATabs);
    void LoadGraceDays();
    void LoadSplitBilling();
    TframeClientGraceDayConfigurations* GraceDaysFrame() const { return m_graceDays; }
    TframeSplitBillingClientConfiguration* SplitBillingFrame() const { return m_splitBilling; }
    QWidget* GraceDaysTab() const { return m_graceDaysTab; }
    QWidget* SplitBillingTab() const { return m_splitBillingTab; }

    // "Find Postcode" and "Copy" for one address block (0 licence, 1 contact, 2 employer or
    // head office) of the record of the kind; a failed lookup is shown.
    static void AddAddressButtons(QWidget* AOwner, QFormLayout* AForm, TdmClient* AClients, int AClientKind,
                                  int AAddressType);

    // The photo with "Take Photo" below it, shown as the program ini's "AppSvr" / "ShowGrabber" says
    // (true unless set; the value is written back).
    static QVBoxLayout* PhotoColumn(QWidget* AOwner, QWidget* APhoto, TdmClient* AClients, int AClientKind,
                                    QPushButton*& ATakePhoto);

    // "&Attributes": the client's attribute values for the client type's definitions, written
    // once the client is stored; a mandatory attribute left empty stops the save before anything
    // is stored.
    void AddAttributesTab(QTabWidget* ATabs, const QString& AClientType);
    TframeEntityAttributeEditor* AttributesFrame() const { return m_attributes; }

    // "Referrer" and the contact address's "Country", chosen from the lookup cache's referrers
    // and ISO countries (empty lists without a cache).
    TDBLookupComboBox* ReferrerLookup();
    TDBLookupComboBox* CountryLookup();

    // "Consolidated Invoicing": "Enabled" and the client's consolidated invoices, loaded when the
    // window is shown for a stored client.
    void AddConsolidatedInvoicingTab(QTabWidget* ATabs);
    TframeClientConsolidatedInvoices* ConsolidatedInvoicesFrame() const { return m_consolidated; }

    // "Billing": the client's interim-billing schedule and "Contract As", bound when the window is
    // shown (the GLOBAL ones stand in while the client has none) and saved with the client.
    QWidget* AddBillingTab(QTabWidget* ATabs);
    TframeClientBillingSchedule* BillingScheduleFrame() const { return m_billingSchedule; }

    // A tab that a later subsystem fills through IClientWindowPages; disabled while it does not.
    QWidget* AddNeighbourTab(QTabWidget* ATabs, const QString& ACaption);

    // The client's kind for the data module (private or company).
    virtual int ClientKind() const = 0;
    // The second row of buttons: Account, Insurance, Additional Drivers, View Notes, Risk Check
    // and Make Risk Report; all ask for a stored client.
    QHBoxLayout* BuildActionBar();
    // "Account": the mandatory check, the account window, then whether account access is offered.
    void EditAccount();
    // The Reports drop-down: one item per stored user-defined query whose text begins with
    // "@:client_id", run for this client; the drop-down is enabled only with an item.
    void BuildReportsMenu();
    // "New Task" and "View Tasks && Notes" of a client or driver, through the note screens;
    // enabled for a stored client while the note screens are there.
    static QPushButton* NewTaskButton(QWidget* AOwner, bool AStored, std::function<QString()> AClientNo);
    static QPushButton* ViewNotesButton(QWidget* AOwner, bool AStored, std::function<QString()> AClientNo);
    // "Insurance": the client's insurance details.
    virtual void EditInsurance();
    // "Risk Check": the synchronous check; with entries the risk window opens and the button
    // turns red, without them "No risk information found for this client.".
    void RunRiskCheck();
    // The background check at show; the button turns red when it finds entries.
    void StartRiskCheck();
    void PaintRiskCheck(bool AHasEntries);
    // "Make Risk Report": the risk report page of the client at the current site opens; it
    // only reads, so nothing of the window is stored.
    void MakeRiskReport();
    // The checks of the window's save that come before the audit step; true when they pass.
    virtual bool PassesSaveChecks() { return true; }
    // "Internal Client (No VAT)" and "Pass Control to Site" ask for their right; a refusal puts
    // the field back as it was and stores the record, silently.
    void GuardRightsSwitch(QCheckBox* ABox, const QString& AItem, const QString& ACaption, const QString& AFormCaption,
                           const QString& ATopic, const QString& AAction, const QString& AField);
    // The grace minutes and discount from the record, and the guards of "Internal Client (No VAT)"
    // ("<form>.NO_VAT", shown under ANoVatCaption), "Pass Control to Site" ("<form>.RetailClient",
    // under ARetailCaption) and "Default COI".
    void LoadSettings(const QString& AFormName, const QString& ANoVatCaption, const QString& ARetailCaption);
    // "Default COI" needs insurance details of the client.
    void GuardDefaultCOI(QCheckBox* ABox);
    // The rights check of the switches; the program's rights module unless replaced.
    std::function<bool(const QString& AItem, const QString& ACaption, const QString& AFormCaption,
                       const QString& ATopic, const QString& AAction)>
        CheckSwitchRight;

    QPushButton* btnAccount = nullptr;
    QPushButton* btnInsurance = nullptr;
    QPushButton* btnAdditionalDrivers = nullptr;
    QPushButton* btnViewNotes = nullptr;
    QPushButton* btnRiskCheck = nullptr;
    QPushButton* btnMakeRiskReport = nullptr;
    QPushButton* btnNewTask = nullptr;
    QToolButton* btnReports = nullptr;
    QCheckBox* chkAllowSplitBilling = nullptr;
    QCheckBox* chkSplitBillByDefault = nullptr;
    TClientRiskButton* RiskButton() const { return m_risk.get(); }
    TFuelPriceGridFrame* FuelFrame() const { return m_fuelFrame; }
    QWidget* FuelTab() const { return m_fuelTab; }
    bool WebAccessShown() const;

    TdmClient* ClientModule() const { return m_clients; }
    TDataSource* dsClient() const { return m_dsClient.get(); }

    // The rights check; true when allowed, AUserName the user who confirmed. The program's
    // rights module unless replaced.
    std::function<bool(const QString& AClientNo, QString& AUserName)> CheckSaveRight;

    // The controls both client windows show alike, made by BuildTopBar and AddGraceAndAccountRef.
    TDBEdit* edtClientNo = nullptr;
    TDBEdit* edtAccountNo = nullptr;
    QDoubleSpinBox* seDiscount = nullptr;
    QPushButton* btnOnStop = nullptr;
    QPushButton* btnRegisterPortalUser = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QCheckBox* chkGraceOverride = nullptr;
    TDBEdit* edtGraceMinutes = nullptr;
    TDBEdit* edtAccountRef = nullptr;

protected:
    // What the two window kinds' billing operations do alike.
    void LoadBillingSchedulePage();
    void LoadBillingConfigurationPage();
    void SaveBillingPage(TResolveBatch* ABatch = nullptr);
    const TClientFields& Fields() const { return m_fields; }
    TDataSet* Client() const;
    // Client No, Account No, the discount under its caption, On Stop, then Register Portal
    // User, Save and Cancel; On Stop, Save and Cancel are wired.
    QHBoxLayout* BuildTopBar(const QString& ADiscountCaption);
    // The grace-minutes override with its minutes, and the read-only "Account Ref" shown only
    // with CLIENT_ACCOUNT_REF_ENABLED.
    void AddGraceAndAccountRef(QFormLayout* AForm);
    void showEvent(QShowEvent* AEvent) override;
    // Checks of the dependent rows that must pass before anything is stored (web access).
    virtual void CheckDependents();
    // The client row through the data module, added to the window's save.
    virtual void AddClientToSave(TResolveBatch& ABatch) { (void)ABatch; }
    void AddAttributeValuesToSave(TResolveBatch& ABatch);
    // The rows of the pages and configuration frames that hang off the client.
    virtual void AddDependentsToSave(TResolveBatch& ABatch);

private:
    QCheckBox* m_graceOverride = nullptr;
    QLineEdit* m_graceMinutes = nullptr;
    QDoubleSpinBox* m_discount = nullptr;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_webAccessTab = nullptr;
    TframeWebAccess* m_webAccess = nullptr;
    QWidget* m_fuelTab = nullptr;
    TFuelPriceGridFrame* m_fuelFrame = nullptr;
    QWidget* m_graceDaysTab = nullptr;
    QWidget* m_splitBillingTab = nullptr;
    TframeClientGraceDayConfigurations* m_graceDays = nullptr;
    TframeSplitBillingClientConfiguration* m_splitBilling = nullptr;
    TframeClientConsolidatedInvoices* m_consolidated = nullptr;
    TframeClientBillingSchedule* m_billingSchedule = nullptr;
    std::unique_ptr<TClientRiskButton> m_risk;
    TframeEntityAttributeEditor* m_attributes = nullptr;
    QList<QWidget*> m_neighbourPages;
    std::unique_ptr<TAttributeDefinition> m_attributeDefinitions;
    std::unique_ptr<TAttributeValueReadWriter> m_attributeValues;
    bool m_fuelLoaded = false;
    bool m_alertsShown = false;
    TdmClient* m_clients;
    std::unique_ptr<TDataSource> m_dsClient;
    std::unique_ptr<TDataSource> m_referrers;
    std::unique_ptr<TDataSource> m_countries;
    TClientFields m_fields;
};

/*
 * Edits everything kept for one site: address, bank and company data, accounting codes, e-mail
 * texts, default rates and weekly operating hours. EditSite is the entry point that loads the
 * site, fills the rate boxes, runs the form and refreshes the client cache after a save. Most
 * editors are bound straight to the site row, but the rate boxes and the operating hours are not
 * and are carried over by code. The seven days share one set of hour editors, so the day on show
 * must be stored before another is shown or the form is saved. Save then resolves the row and the
 * hours together.
 */
#include "Source/organisation/UfrmSetupSiteDetails.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uResolveBatch.h"
#include "Common/uSunAccountsConfigGroup.h"
#include "Common/uWebBookingsConfigGroup.h"
#include "Source/organisation/uSite.h"
#include "Source/organisation/uSiteManager.h"
#include "Source/organisation/uSiteOperatingHours.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "vcl/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// One bound editor: the label shown beside it and the dataset column behind it. The caption also
// supplies the editor's object name, so rewording it renames the control.
struct TEditorSpec
{
    const char* Caption;
    const char* Field;
};

} // namespace

TfrmSetupSiteDetails::TfrmSetupSiteDetails(TDataSet* ASiteRow, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_siteRow(ASiteRow), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmSetupSiteDetails"));
    SetCaption(QStringLiteral("Setup Site Details"));
    m_source->SetDataSet(ASiteRow);
    m_source->SetAutoEdit(true);
    // Adds a labelled, bound editor for each entry to a new form layout on the parent. The layout
    // is returned so that callers can append rows that are not plain text editors.
    auto form = [this](QWidget* AParent, std::initializer_list<TEditorSpec> AEditors) {
        auto* layout = new QFormLayout(AParent);
        for (const TEditorSpec& e : AEditors) {
            auto* edit = new TDBEdit(AParent);
            // Spaces, slashes and dots are removed from the caption, so "Nominal A/C Ref" gives
            // edtNominalACRef.
            edit->setObjectName(QStringLiteral("edt")
                                + QString::fromLatin1(e.Caption).remove(u' ').remove(u'/').remove(u'.'));
            edit->SetDataSource(m_source.get());
            edit->SetDataField(QString::fromLatin1(e.Field));
            layout->addRow(QString::fromLatin1(e.Caption), edit);
        }
        return layout;
    };
    auto* site = new QGroupBox(QStringLiteral("Site"), this);
    QFormLayout* siteForm = form(site, {{"Site Name", "Site Name"},
                                        {"Address 1", "Address 1"},
                                        {"Address 2", "Address 2"},
                                        {"Address 3", "Address 3"},
                                        {"Address 4", "Address 4"},
                                        {"Postcode", "Address 5"},
                                        {"Telephone No", "Telephone No"},
                                        {"Fax No", "Fax No"},
                                        {"Email From Name", "EMAIL_FROM_NAME"},
                                        {"Email Address", "EMAIL_ADDRESS"},
                                        {"Dept Code", "DeptCode"},
                                        {"Cash Nom Code", "CashAccount_Nom_Code"},
                                        {"Nominal A/C Ref", "NOMINAL_ACCOUNT_REF"}});
    // Finds the mandatory editors by the object names derived from their captions. A name that
    // matches nothing is skipped silently, so a changed caption needs the same change here to keep
    // its yellow colour.
    for (const char* mandatory : {"edtSiteName", "edtAddress1", "edtAddress3", "edtPostcode", "edtTelephoneNo"})
        if (auto* w = site->findChild<QWidget*>(QString::fromLatin1(mandatory)))
            SetControlColor(w, clYellow);
    // Neither rate box is bound to the row: EditSite fills and selects them, and Save writes the
    // chosen texts back.
    cbDefaultTariffRate = new QComboBox(site);
    cbDefaultTariffRate->setObjectName(QStringLiteral("cbDefaultTariffRate"));
    cbDefaultWebRate = new QComboBox(site);
    cbDefaultWebRate->setObjectName(QStringLiteral("cbDefaultWebRate"));
    siteForm->addRow(QStringLiteral("Default Tariff Rate"), cbDefaultTariffRate);
    siteForm->addRow(QStringLiteral("Default Web Rate"), cbDefaultWebRate);
    auto* mobile = new TDBCheckBox(site);
    mobile->setObjectName(QStringLiteral("chkMobileEnabled"));
    mobile->setText(QStringLiteral("Mobile Enabled"));
    mobile->SetDataSource(m_source.get());
    mobile->SetDataField(QStringLiteral("MOBILE_ENABLED"));
    // Disabled, so the row's value is displayed but cannot be changed from here.
    mobile->setEnabled(false);
    chkMobileEnabled = mobile;
    siteForm->addRow(QString(), mobile);

    auto* bank = new QGroupBox(QStringLiteral("Bank Details"), this);
    form(bank, {{"Bank Name", "BANK_NAME"},
                {"Account Name", "ACCOUNT_NAME"},
                {"Branch Name", "ADDRESS_LINE_1"},
                {"Sort Code", "SORT_CODE"},
                {"Account No", "ACCOUNT_NO"}});
    auto* company = new QGroupBox(QStringLiteral("Company Details"), this);
    // Captions and columns differ here: the company name is kept in "Contact Name" and the VAT
    // number in "Modem No".
    form(company, {{"Company Name", "Contact Name"},
                   {"Company No", "company_no"},
                   {"Vat No", "Modem No"},
                   {"Website Address", "WEBSITE_ADDRESS"}});

    auto* hours = new QGroupBox(QStringLiteral("Operating Hours"), this);
    tabDays = new QTabBar(hours);
    tabDays->setObjectName(QStringLiteral("tabDays"));
    // The order of the tabs is part of the data mapping: tab index plus 1 is the stored WEEK_DAY,
    // from Monday 1 to Sunday 7.
    for (const char* day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
        tabDays->addTab(QString::fromLatin1(day));
    edtOpeningTime = new QTimeEdit(hours);
    edtOpeningTime->setObjectName(QStringLiteral("edtOpeningTime"));
    edtOpeningTime->setDisplayFormat(QStringLiteral("HH:mm"));
    edtClosingTime = new QTimeEdit(hours);
    edtClosingTime->setObjectName(QStringLiteral("edtClosingTime"));
    edtClosingTime->setDisplayFormat(QStringLiteral("HH:mm"));
    chkSiteOpen = new QCheckBox(QStringLiteral("&Site Open"), hours);
    chkSiteOpen->setObjectName(QStringLiteral("chkSiteOpen"));
    auto* hoursLayout = new QVBoxLayout(hours);
    hoursLayout->addWidget(tabDays);
    auto* hoursForm = new QFormLayout;
    hoursForm->addRow(QStringLiteral("Opening Time"), edtOpeningTime);
    hoursForm->addRow(QStringLiteral("Closing Time"), edtClosingTime);
    hoursForm->addRow(QString(), chkSiteOpen);
    hoursLayout->addLayout(hoursForm);
    // Connected after the tabs are added, because adding the first tab already changes the current
    // index. The day being left is stored first, as ShowDay overwrites the editors it is read
    // from. A negative m_shownDay means that no day has been shown yet and there is nothing to
    // store.
    connect(tabDays, &QTabBar::currentChanged, this, [this](int AIndex) {
        if (m_shownDay >= 0)
            StoreDay();
        ShowDay(AIndex);
    });

    pcDetails = new QTabWidget(this);
    pcDetails->setObjectName(QStringLiteral("pcDetails"));
    // Makes a memo bound to one column; the tab or layout it is added to takes it over as its
    // parent.
    auto memoPage = [this](const char* AField) {
        auto* memo = new TDBMemo(this);
        memo->SetDataSource(m_source.get());
        memo->SetDataField(QString::fromLatin1(AField));
        return memo;
    };
    pcDetails->addTab(memoPage("SPECIAL_DETAILS"), QStringLiteral("Special Details (Email Footer)"));
    auto* batch = new QWidget(this);
    QFormLayout* batchForm = form(batch, {{"Subject", "BATCH_EMAIL_SUBJECT"}});
    batchForm->addRow(QStringLiteral("Body"), memoPage("BATCH_EMAIL_BODY"));
    pcDetails->addTab(batch, QStringLiteral("Batch Email"));
    tsSunExport = new QWidget(this);
    form(tsSunExport, {{"Credit Card Control Account", "CREDIT_CARD_CONTROL_ACCOUNT"},
                       {"Cash/Cheque Control Account", "CASH_CHEQUE_CONTROL_ACCOUNT"},
                       {"Cash Invoice/Credit Control Account", "CASH_INVOICE_CREDIT_CONTROL_ACC"},
                       {"Deposit Control Account", "DEPOSIT_CONTROL_ACCOUNT"},
                       {"VAT Nominal Code", "VATNomCode"}});
    pcDetails->addTab(tsSunExport, QStringLiteral("Sun Export"));
    // Both columns of this page are also bound on the Sun Export page under other captions. The
    // two pages are alternatives, and showEvent makes only one of them visible.
    tsSagePayments = new QWidget(this);
    form(tsSagePayments, {{"Cash Bank Account No", "CASH_CHEQUE_CONTROL_ACCOUNT"},
                          {"Card Bank Account No", "CREDIT_CARD_CONTROL_ACCOUNT"}});
    pcDetails->addTab(tsSagePayments, QStringLiteral("Sage Payments"));

    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSave, &QPushButton::clicked, this, &TfrmSetupSiteDetails::Save);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* top = new QHBoxLayout;
    top->addWidget(site);
    auto* right = new QVBoxLayout;
    right->addWidget(bank);
    right->addWidget(company);
    right->addWidget(hours);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pcDetails);
    layout->addLayout(buttons);
}

TfrmSetupSiteDetails::~TfrmSetupSiteDetails() = default;

// Runs the form modally and returns its result. The rate boxes should be filled beforehand, as
// EditSite does, because the form does not load them itself.
int TfrmSetupSiteDetails::ShowSetup()
{
    return ShowModal();
}

// Loads the sites, places the dataset on the wanted one and edits that row in a modal form. An
// unknown id throws before any form is created. The site object is local to this call, so after
// Cancel the edits left in its row are discarded with it.
int TfrmSetupSiteDetails::EditSite(const QString& ASiteID)
{
    std::unique_ptr<TSite> sites = SiteManager()->NewSite();
    sites->LoadAllSites(true);
    // Not only a check: Locate also moves the dataset to the row that the form will edit.
    if (!sites->Locate(QStringLiteral("Site ID"), ASiteID))
        throw Exception(QStringLiteral("Site \"%1\" not found").arg(ASiteID));
    // Declared after the site object and therefore destroyed before it, so the form's data source
    // does not outlive its dataset.
    TfrmSetupSiteDetails form(sites->GetDataset());
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> rates(
        layer->CreateQuery(nullptr, QStringLiteral("TfrmSetup.SetupDefaultWebRateCombobox")));
    layer->OpenQuery(rates.get(), {}, true, rlkFromComment);
    // One query result serves both boxes, and First rewinds it for the second. The stored rate is
    // then looked up by its text; when it is not in the list findText gives -1 and the box shows
    // no selection.
    for (const auto& [combo, field] : {std::pair{form.cbDefaultWebRate, "DEFAULT_WEB_RATE"},
                                       std::pair{form.cbDefaultTariffRate, "Default_Tar_Rate"}}) {
        combo->clear();
        for (rates->First(); !rates->Eof(); rates->Next())
            combo->addItem(rates->FieldByName(QStringLiteral("Rate"))->AsString());
        combo->setCurrentIndex(
            combo->findText(sites->GetDataset()->FieldByName(QString::fromLatin1(field))->AsString()));
    }
    const int result = form.ShowSetup();
    // The cached sites are out of date only after a save. GlobalCC may return null, in which case
    // there is no cache to refresh.
    if (result == mrOk)
        if (TGlobalCC* cache = GlobalCC())
            cache->RefreshSites();
    return result;
}

// Fits the pages to the configuration each time the form is shown, then opens the first page. The
// first day is loaded only once, so showing the form again does not overwrite hours that are still
// in the editors.
void TfrmSetupSiteDetails::showEvent(QShowEvent* AEvent)
{
    TfrmBaseFormClass::showEvent(AEvent);
    const bool sun = QuorvelConfigManager()->SunAccountsConfigGroup()->GetSunAccountsEnabled();
    // The same flag drives both pages in opposite ways, so exactly one of Sun Export and Sage
    // Payments is visible.
    pcDetails->setTabVisible(pcDetails->indexOf(tsSunExport), sun);
    pcDetails->setTabVisible(pcDetails->indexOf(tsSagePayments), !sun);
    chkMobileEnabled->setVisible(true);
    pcDetails->setCurrentIndex(0);
    if (m_shownDay < 0)
        ShowDay(tabDays->currentIndex());
}

// Adds one weekday, numbered 1 to 7, with the hours configured for web bookings. m_hours must
// already exist, which both callers ensure. The dataset is left on the new row, and ShowDay relies
// on that to read the values straight afterwards.
void TfrmSetupSiteDetails::AppendDefaultDay(int AWeekDay)
{
    TWeeklyOperatingHours defaults;
    QuorvelConfigManager()->WebBookingsConfigGroup()->GetOperatingHours(defaults);
    const TOperatingHours& day = defaults.GetDay(AWeekDay);
    m_hours->Append();
    m_hours->SetSiteID(m_siteRow->FieldByName(QStringLiteral("Site ID"))->AsString());
    m_hours->SetWeekDay(AWeekDay);
    m_hours->SetOpenTime(day.OpeningTime);
    m_hours->SetCloseTime(day.ClosingTime);
    // Equal opening and closing times stand for a closed day: 00:00 to 00:00 is stored as closed,
    // 08:00 to 17:00 as open.
    m_hours->SetIsOpen(day.OpeningTime.ToQTime() != day.ClosingTime.ToQTime());
    m_hours->Post();
}

// Loads the site's hours on first use and hands out the same object from then on, so edits to
// different days gather in one place until Save. The form keeps ownership; callers get a plain
// pointer.
TSiteOperatingHours* TfrmSetupSiteDetails::OperatingHours()
{
    if (!m_hours) {
        m_hours = TSiteOperatingHoursManager::GetInstance()->NewSiteOperatingHours();
        m_hours->LoadSiteOperatingHoursForSite(m_siteRow->FieldByName(QStringLiteral("Site ID"))->AsString());
        // A site without any hours gets a full default week. If only some days are missing,
        // ShowDay adds each one when its tab is opened.
        if (m_hours->IsEmpty())
            for (int day = 1; day <= 7; ++day)
                AppendDefaultDay(day);
        m_hours->First();
    }
    return m_hours.get();
}

// Loads one day into the shared editors, creating it from the defaults if the site has no row for
// it. Tab index 2, Wednesday, looks for WEEK_DAY 3.
void TfrmSetupSiteDetails::ShowDay(int ATabIndex)
{
    TSiteOperatingHours* hours = OperatingHours();
    if (!hours->Locate(QStringLiteral("WEEK_DAY"), ATabIndex + 1))
        AppendDefaultDay(ATabIndex + 1);
    // Remembered so that StoreDay knows which day the editors belong to, as the tab bar has
    // already moved on when a change is reported.
    m_shownDay = ATabIndex;
    chkSiteOpen->setChecked(hours->GetIsOpen());
    edtOpeningTime->setTime(hours->GetOpenTime().ToQTime());
    edtClosingTime->setTime(hours->GetCloseTime().ToQTime());
}

// Writes the shared editors back to the day they were loaded from. It locates the row by
// m_shownDay and not by the current tab, and does nothing if that day has no row.
void TfrmSetupSiteDetails::StoreDay()
{
    TSiteOperatingHours* hours = OperatingHours();
    if (!hours->Locate(QStringLiteral("WEEK_DAY"), m_shownDay + 1))
        return;
    hours->SetIsOpen(chkSiteOpen->isChecked());
    // The editors hold only a time of day, so it is converted to the TDateTime the hours object
    // takes; ShowDay converts the other way.
    hours->SetOpenTime(TDateTime::FromQTime(edtOpeningTime->time()));
    hours->SetCloseTime(TDateTime::FromQTime(edtClosingTime->time()));
    hours->Post();
}

// Gathers what is not bound to the row, meaning the day on show and the two rates, and then
// resolves the row and the hours as one batch. The form closes with mrOk only after all of that
// has gone through.
void TfrmSetupSiteDetails::Save()
{
    // Other days were stored when their tab was left; the one still on show has had no tab change
    // to store it.
    if (m_shownDay >= 0)
        StoreDay();
    // The rates are set by code, so the row may still be in browse state if no bound editor was
    // used. A row already being edited or inserted keeps its state.
    if (m_siteRow->State() != dsEdit && m_siteRow->State() != dsInsert)
        m_siteRow->Edit();
    m_siteRow->FieldByName(QStringLiteral("DEFAULT_WEB_RATE"))->SetAsString(cbDefaultWebRate->currentText());
    m_siteRow->FieldByName(QStringLiteral("Default_Tar_Rate"))->SetAsString(cbDefaultTariffRate->currentText());
    // The site row and its hours in one transaction: a refusal stores neither.
    TResolveBatch batch;
    batch.AddChanged(m_siteRow);
    batch.AddObject(OperatingHours());
    batch.Resolve();
    // Comes after Resolve so that the new revision and the dropped site cache follow a completed
    // store. Doing this earlier could let old values be cached again.
    TSiteOperatingHoursManager::GetInstance()->UpdateRevision();
    SiteManager()->DropCachedSites();
    SetModalResult(mrOk);
}

/*
 * Builds an address form in code and lets its owner decide which dataset columns feed it. The
 * constructor creates the editors, the country list and the form layout; Bind then attaches the
 * editors to one data source. The postcode lookup writes through bound fields where there are any
 * and into the bare editors otherwise. The variant with phones appends its rows to the same layout
 * and reuses the same binding step. Yellow marks a control that must be filled, so painting and
 * validation have to stay in step.
 */
#include "Source/organisation/fraAddressSevenLine.h"

#include "ClientCommon/uGlobalCC.h"
#include "Source/organisation/UdmPostcodes.h"
#include "Source/security/uCheckMandatory.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace {

TDBEdit* newEdit(QWidget* AParent, const char* AName)
{
    auto* edit = new TDBEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    return edit;
}

} // namespace

TframeAddressSevenLine::TframeAddressSevenLine(QWidget* AParent)
    : TQuorvelFrame(AParent),
      m_countries(std::make_unique<TDataSource>()),
      m_postcodes(std::make_unique<TDMPostcodes>())
{
    setObjectName(QStringLiteral("frameAddressSevenLine"));
    edtLine1 = newEdit(this, "edtLine1");
    edtLine2 = newEdit(this, "edtLine2");
    edtLine3 = newEdit(this, "edtLine3");
    edtTown = newEdit(this, "edtTown");
    edtCounty = newEdit(this, "edtCounty");
    edtPostcode = newEdit(this, "edtPostcode");
    cbCountry = new TDBLookupComboBox(this);
    cbCountry->setObjectName(QStringLiteral("cbCountry"));
    // Without a global cache the country source is left with no dataset, and the rest of the frame
    // is still built.
    if (TGlobalCC* cache = GlobalCC())
        m_countries->SetDataSet(cache->GetISOCountries());
    cbCountry->SetListSource(m_countries.get());
    cbCountry->SetKeyField(QStringLiteral("ISO_COUNTRY_PKEY"));
    cbCountry->SetListField(QStringLiteral("COUNTRY_NAME"));
    btnPostcodeLookup = new QPushButton(QStringLiteral("Lookup"), this);
    btnPostcodeLookup->setObjectName(QStringLiteral("btnPostcodeLookup"));
    connect(btnPostcodeLookup, &QPushButton::clicked, this, &TframeAddressSevenLine::LookupPostcode);

    // The frame's own design paints the lines an address cannot do without.
    for (QWidget* w : {static_cast<QWidget*>(edtLine1), static_cast<QWidget*>(edtTown),
                       static_cast<QWidget*>(edtPostcode), static_cast<QWidget*>(cbCountry)})
        SetControlColor(w, clYellow);

    m_layout = new QFormLayout(this);
    m_layout->addRow(QStringLiteral("Line 1"), edtLine1);
    m_layout->addRow(QStringLiteral("Line 2"), edtLine2);
    m_layout->addRow(QStringLiteral("Line 3"), edtLine3);
    m_layout->addRow(QStringLiteral("Town"), edtTown);
    m_layout->addRow(QStringLiteral("County"), edtCounty);
    auto* postcode = new QHBoxLayout;
    postcode->addWidget(edtPostcode);
    postcode->addWidget(btnPostcodeLookup);
    m_layout->addRow(QStringLiteral("Postcode"), postcode);
    m_layout->addRow(QStringLiteral("Country"), cbCountry);
}

TframeAddressSevenLine::~TframeAddressSevenLine() = default;

// Shows or hides the editor's whole row, label included, by whether a column name was given. The
// editor must sit directly in a row of m_layout, because the row is found by the widget. An empty
// name returns before the binding is touched.
void TframeAddressSevenLine::BindEdit(TDBEdit* AEdit, TDataSource* ASource, const QString& AField)
{
    m_layout->setRowVisible(AEdit, !AField.isEmpty());
    if (AField.isEmpty())
        return;
    AEdit->SetDataSource(ASource);
    AEdit->SetDataField(AField);
}

void TframeAddressSevenLine::Bind(TDataSource* ASource, const TAddressColumns& AColumns)
{
    BindEdit(edtLine1, ASource, AColumns.Line1);
    BindEdit(edtLine2, ASource, AColumns.Line2);
    BindEdit(edtLine3, ASource, AColumns.Line3);
    BindEdit(edtTown, ASource, AColumns.Town);
    BindEdit(edtCounty, ASource, AColumns.County);
    // The postcode editor shares its row with the Lookup button through a nested layout, so its
    // row cannot be found by the widget as BindEdit does. It is bound here directly instead.
    if (!AColumns.Postcode.isEmpty()) {
        edtPostcode->SetDataSource(ASource);
        edtPostcode->SetDataField(AColumns.Postcode);
    }
    m_layout->setRowVisible(cbCountry, !AColumns.Country.isEmpty());
    if (!AColumns.Country.isEmpty()) {
        cbCountry->SetDataSource(ASource);
        cbCountry->SetDataField(AColumns.Country);
    }
    // An address without a country column has no country to ask for; the frame check
    // tests enabled yellow controls whether shown or not.
    cbCountry->setEnabled(!AColumns.Country.isEmpty());
    // The constructor painted the combo yellow, so the colour is set both ways here: a later Bind
    // with a country column makes it mandatory again.
    SetControlColor(cbCountry, AColumns.Country.isEmpty() ? clWindow : clYellow);
}

TValidationResult TframeAddressSevenLine::Validate()
{
    TValidationResult result;
    TCheckMandatory::CheckControls(this, result);
    return result;
}

void TframeAddressSevenLine::SetMandatoryColours()
{
    TCheckMandatory::MarkRequiredFields(this);
}

// Throws before anything is written, so a failed lookup leaves the address as the user typed it.
void TframeAddressSevenLine::LookupPostcode()
{
    TPostcodeAddress address;
    const int result = m_postcodes->LookupPostcode(edtPostcode->text(), address);
    if (result != pcNoError)
        throw EPostcodeException(FormatPostcodeError(result, GetPostcodeErrorText(result)));
    const std::pair<TDBEdit*, QString> lines[] = {{edtLine1, address.Line1},
                                                  {edtLine2, address.Line2},
                                                  {edtTown, address.Town},
                                                  {edtCounty, address.County},
                                                  {edtPostcode, address.Postcode}};
    for (const auto& [edit, text] : lines) {
        // The field route needs a source, a dataset and a resolved field; an editor lacking one of
        // them, such as one that was never bound, gets plain text.
        if (TDataSource* source = edit->DataSource(); source && source->DataSet() && edit->Field()) {
            TDataSet* ds = source->DataSet();
            // A field can be written only while its dataset is editing or inserting. The first
            // bound line starts the edit and later lines find it running; a row being inserted
            // stays an insert.
            if (ds->State() != dsEdit && ds->State() != dsInsert)
                ds->Edit();
            edit->Field()->SetAsString(text);
        } else {
            edit->setText(text);
        }
    }
}

// The base constructor has already built the layout, so these rows land below Country.
TframeAddressWithPhone::TframeAddressWithPhone(QWidget* AParent) : TframeAddressSevenLine(AParent)
{
    setObjectName(QStringLiteral("frameAddressWithPhone"));
    edtTelNo = newEdit(this, "edtTelNo");
    edtFaxNo = newEdit(this, "edtFaxNo");
    edtAltTelNo = newEdit(this, "edtAltTelNo");
    // Only the main telephone starts as mandatory; fax and the alternative number are optional.
    SetControlColor(edtTelNo, clYellow);
    Layout()->addRow(QStringLiteral("Tel. No."), edtTelNo);
    Layout()->addRow(QStringLiteral("Fax No."), edtFaxNo);
    Layout()->addRow(QStringLiteral("Alt. Tel. No."), edtAltTelNo);
}

// Each number follows the rule of BindEdit, so an owner without an alternative telephone passes an
// empty name and that row disappears.
void TframeAddressWithPhone::BindPhones(TDataSource* ASource, const QString& ATelephone, const QString& AFax,
                                        const QString& AAltTelephone)
{
    BindEdit(edtTelNo, ASource, ATelephone);
    BindEdit(edtFaxNo, ASource, AFax);
    BindEdit(edtAltTelNo, ASource, AAltTelephone);
}

/*
 * Shows the contacts of one company in a grid narrowed to a single site, and opens a modal form to
 * add or edit one. SetContact supplies the dataset and SetBasedAtKey the site; both end in
 * ApplyFilter, as does the active-only box. The grid and the edit form work on the same TContact
 * object, so the row that is current in the grid is the row being edited.
 */
#include "Source/organisation/fraContacts.h"

#include "Source/organisation/UfrmContactDetails.h"
#include "Source/organisation/uContact.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TframeContacts::TframeContacts(QWidget* AParent) : QWidget(AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frameContacts"));
    grdContacts = new TDataGrid(this);
    grdContacts->setObjectName(QStringLiteral("grdContacts"));
    grdContacts->SetFilterRowVisible(false);
    grdContacts->AddColumn(QStringLiteral("FIRST_NAME"), QStringLiteral("First Name"))->SetReadOnly(true);
    grdContacts->AddColumn(QStringLiteral("LAST_NAME"), QStringLiteral("Last Name"))->SetReadOnly(true);
    TGridColumn* active = grdContacts->AddColumn(QStringLiteral("CONTACT_ACTIVE"), QStringLiteral("Active"));
    active->SetKind(gckCheckBox);
    // Active is stored as -1 and inactive as 0; the filter compares with the same -1, so the two
    // have to change together.
    active->SetCheckedValue(-1);
    active->SetUncheckedValue(0);
    grdContacts->AddColumn(QStringLiteral("BASED_AT_ADDRESS_PKEY"), QStringLiteral("Site"), 0, false);
    grdContacts->SetDataSource(m_source.get());

    chkViewActiveOnly = new QCheckBox(QStringLiteral("View Active Only"), this);
    chkViewActiveOnly->setObjectName(QStringLiteral("chkViewActiveOnly"));
    btnNewContact = new QPushButton(QStringLiteral("New Contact"), this);
    btnNewContact->setObjectName(QStringLiteral("btnNewContact"));
    btnEditContact = new QPushButton(QStringLiteral("Edit Contact"), this);
    btnEditContact->setObjectName(QStringLiteral("btnEditContact"));
    connect(chkViewActiveOnly, &QCheckBox::toggled, this, [this] { ApplyFilter(); });
    connect(btnNewContact, &QPushButton::clicked, this, &TframeContacts::NewContact);
    connect(btnEditContact, &QPushButton::clicked, this, &TframeContacts::EditContact);

    auto* tools = new QHBoxLayout;
    tools->addWidget(btnNewContact);
    tools->addWidget(btnEditContact);
    tools->addStretch();
    tools->addWidget(chkViewActiveOnly);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(grdContacts);
}

TframeContacts::~TframeContacts() = default;

// A null contact detaches the grid from its dataset, and ApplyFilter then has nothing to do.
void TframeContacts::SetContact(TContact* AContact, const QString& ACompanyKey)
{
    m_contact = AContact;
    m_companyKey = ACompanyKey;
    m_source->SetDataSet(AContact ? AContact->GetDataset() : nullptr);
    ApplyFilter();
}

void TframeContacts::SetBasedAtKey(const QString& ABasedAtKey)
{
    m_basedAtKey = ABasedAtKey;
    ApplyFilter();
}

void TframeContacts::ApplyFilter()
{
    TDataSet* ds = m_source->DataSet();
    if (!ds)
        return;
    // The filter is switched off while the callback is replaced and on again afterwards, so that
    // the rows are tested against the new conditions.
    ds->SetFiltered(false);
    const bool activeOnly = chkViewActiveOnly->isChecked();
    // The lambda holds copies of the key and the box state, so a change to either has no effect
    // until ApplyFilter runs again. With the box ticked and key "A", a row with -1 and "A" is
    // shown, while 0 with "A" or -1 with "B" is not.
    const QString key = m_basedAtKey;
    // A row being added stays visible until it is posted.
    ds->SetOnFilterRecord([activeOnly, key](TDataSet* ADataSet, bool& AAccept) {
        AAccept =
            (!activeOnly || ADataSet->FieldByName(QStringLiteral("CONTACT_ACTIVE"))->AsString() == QLatin1String("-1"))
            && ADataSet->FieldByName(QStringLiteral("BASED_AT_ADDRESS_PKEY"))->AsString() == key;
    });
    ds->SetFiltered(true);
}

int TframeContacts::VisibleCount() const
{
    TDataSet* ds = m_source->DataSet();
    return ds && ds->Active() ? ds->RecordCount() : 0;
}

void TframeContacts::NewContact()
{
    if (!m_contact)
        throw Exception(QStringLiteral("FContact may not be nil."));
    // The new contact is given the company and the site selected now, so both must be set before
    // the button is of use.
    m_contact->AddContact(m_companyKey, m_basedAtKey);
    EditStep();
}

// Without a contact object the count is 0, so this path ends in the exception of NewContact.
void TframeContacts::EditContact()
{
    if (VisibleCount() > 0)
        EditStep();
    else
        NewContact();
}

// Blocks until the form is closed; its result is not looked at here.
void TframeContacts::EditStep()
{
    TfrmContactDetails form(m_contact);
    form.ShowModal();
}

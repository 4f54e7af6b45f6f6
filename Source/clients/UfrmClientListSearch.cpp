/*
 * Collects client search fields and writes them straight into the data module's shared criteria.
 * CopyToCriteria runs whenever an edit is finished or a category button toggles, so the criteria
 * follow the controls while the window is open. The closing methods then set the criteria's
 * Searched flag and a modal result, by which the opener can tell a search from a new driver or a
 * cancel.
 */
#include "UfrmClientListSearch.h"

#include "UdmClient.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmClientListSearch::TfrmClientListSearch(TdmClient* AClients, int AKind, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_clients(AClients)
{
    setObjectName(QStringLiteral("frmClientListSearch"));
    SetCaption(QStringLiteral("Client List Search"));
    auto edit = [this](const char* AName) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        connect(e, &QLineEdit::editingFinished, this, &TfrmClientListSearch::CopyToCriteria);
        return e;
    };
    edtClientNo = edit("edtClientNo");
    edtAccountNo = edit("edtAccountNo");
    edtName = edit("edtName");
    edtForenames = edit("edtForenames");
    edtLicenceNo = edit("edtLicenceNo");
    edtPostCode = edit("edtPostCode");
    auto* category = new QGroupBox(QStringLiteral("Category"), this);
    category->setObjectName(QStringLiteral("rgCategory"));
    rbPrivate = new QRadioButton(QStringLiteral("Private"), category);
    rbCompany = new QRadioButton(QStringLiteral("Company"), category);
    rbBoth = new QRadioButton(QStringLiteral("Both"), category);
    // Set before the toggled signals are connected, so this does not yet run CopyToCriteria.
    rbBoth->setChecked(true);
    auto* categoryLayout = new QHBoxLayout(category);
    for (QRadioButton* b : {rbPrivate, rbCompany, rbBoth}) {
        categoryLayout->addWidget(b);
        connect(b, &QRadioButton::toggled, this, &TfrmClientListSearch::CopyToCriteria);
    }
    auto button = [this](const char* AName, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    btnOK = button("btnOK", QStringLiteral("OK"));
    btnNewPersonal = button("btnNewPersonal", QStringLiteral("New Personal"));
    btnNewCompany = button("btnNewCompany", QStringLiteral("New Company"));
    btnNewAddDriver = button("btnNewAddDriver", QStringLiteral("New Additional Driver"));
    btnCancel = button("btnCancel", QStringLiteral("Cancel"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmClientListSearch::Search);
    connect(btnNewAddDriver, &QPushButton::clicked, this, &TfrmClientListSearch::NewAdditionalDriver);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmClientListSearch::Cancel);
    connect(btnNewPersonal, &QPushButton::clicked, this, [this] {
        QString number;
        m_clients->NewPersonalClient(number);
    });
    connect(btnNewCompany, &QPushButton::clicked, this, [this] {
        QString number;
        m_clients->NewCompanyClient(number);
    });

    const bool driver = AKind == TdmClient::ckDriver;
    btnNewPersonal->setVisible(!driver);
    btnNewCompany->setVisible(!driver);
    btnNewAddDriver->setVisible(driver);
    if (driver) {
        // Fires toggled on the buttons, and so CopyToCriteria, which reads all six edits; they
        // must exist by now. ClientType goes from 2 to 0, and disabling the group below keeps the
        // user from changing it.
        rbPrivate->setChecked(true);
        category->setEnabled(false);
    }

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Client No"), edtClientNo);
    fields->addRow(QStringLiteral("Account No"), edtAccountNo);
    fields->addRow(QStringLiteral("Name"), edtName);
    fields->addRow(QStringLiteral("Forename(s)"), edtForenames);
    fields->addRow(QStringLiteral("Licence No"), edtLicenceNo);
    fields->addRow(QStringLiteral("Post Code"), edtPostCode);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnNewPersonal, btnNewCompany, btnNewAddDriver})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(category);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    edtName->setFocus();
    // Overwrites criteria left by an earlier search with this window's starting values; Searched
    // is not touched.
    CopyToCriteria();
}

void TfrmClientListSearch::CopyToCriteria()
{
    TClientSearchCriteria& c = m_clients->SearchCriteria();
    // Gives 0 for Private, 1 for Company and 2 for Both. One change of category toggles two
    // buttons and so copies twice, which does no harm because each run rereads all the controls.
    c.ClientType = rbPrivate->isChecked() ? 0 : rbCompany->isChecked() ? 1 : 2;
    c.ClientNo = edtClientNo->text();
    c.AccountNo = edtAccountNo->text();
    c.Name = edtName->text();
    c.Forenames = edtForenames->text();
    c.LicenceNo = edtLicenceNo->text();
    c.PostCode = edtPostCode->text();
}

void TfrmClientListSearch::Search()
{
    // Copies once more because editingFinished comes only on Return or loss of focus: text still
    // being typed when OK is triggered from the keyboard may not have been copied yet.
    CopyToCriteria();
    m_clients->SearchCriteria().Searched = true;
    SetModalResult(SearchResult);
}

void TfrmClientListSearch::NewAdditionalDriver()
{
    // Clears the flag so that the criteria, which stay filled in, are not taken for a requested
    // search.
    m_clients->SearchCriteria().Searched = false;
    SetModalResult(NewAddDriverResult);
}

void TfrmClientListSearch::Cancel()
{
    m_clients->SearchCriteria().Searched = false;
    SetModalResult(mrCancel);
}

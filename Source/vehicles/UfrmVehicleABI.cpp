/*
 * Lets the user search the ABI codes by model text and year and pick one. Search has the data
 * module fill its query, which the grid shows through the window's data source; Select then asks
 * the module to apply the choice. The module belongs to the caller and takes the outcome, so the
 * window itself reports only mrOk or mrCancel. RegisterVehicleABIForm ties the window to the
 * module's class name, so it can be opened for a module by that name.
 */
#include "UfrmVehicleABI.h"

#include "UdmABICodes.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/qmUtils.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmVehicleABI::TfrmVehicleABI(TdmABICodes* ADataModule, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_dm(ADataModule), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmVehicleABI"));
    SetCaption(QStringLiteral("ABI Vehicle Picker"));
    resize(760, 480);
    edtModel = new TEdit(this);
    edtModel->setObjectName(QStringLiteral("edtModel"));
    edtModel->SetCharCase(ecUpperCase);
    seYear = new QSpinBox(this);
    seYear->setObjectName(QStringLiteral("seYear"));
    seYear->setRange(0, 3000);
    btnSearch = new QPushButton(QStringLiteral("Search"), this);
    btnSelect = new QPushButton(QStringLiteral("Select"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    grdABI = new TDataGrid(this);
    grdABI->setObjectName(QStringLiteral("grdABI"));
    grdABI->SetEditing(false);
    const std::pair<const char*, const char*> columns[] = {{"MAKE", "Make"},
                                                           {"MODEL", "Model"},
                                                           {"CC", "cc"},
                                                           {"MADE", "Years"},
                                                           {"MARK", "Mark"},
                                                           {"INSGROUP", "Ins. Group"},
                                                           {"IMMOBILISER", "Immobiliser"},
                                                           {"DOOR_PLAN", "Door Plan"},
                                                           {"FUEL", "Fuel"},
                                                           {"GEARS", "Gears"}};
    for (const auto& [field, caption] : columns) {
        TGridColumn* column = grdABI->AddColumn(QString::fromLatin1(field), QString::fromLatin1(caption));
        // Rows grouped by make (the make is the group's row), each make's by insurance group, highest first.
        if (qstrcmp(field, "MAKE") == 0) {
            column->SetGroupIndex(0);
            column->SetSortOrder(soAscending);
            column->SetVisible(false);
        } else if (qstrcmp(field, "INSGROUP") == 0) {
            column->SetSortOrder(soDescending);
        }
    }
    lblStatus = new QLabel(this);
    pnlRefine = new QLabel(QStringLiteral("Max records : Please refine your Search"), this);
    pnlRefine->setVisible(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Model"), this));
    top->addWidget(edtModel, 1);
    top->addWidget(new QLabel(QStringLiteral("Year"), this));
    top->addWidget(seYear);
    top->addWidget(btnSearch);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(pnlRefine);
    bottom->addWidget(lblStatus, 1);
    bottom->addWidget(btnSelect);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdABI, 1);
    layout->addLayout(bottom);

    // The grid is connected once, for the life of the window, so qABI has to give the same data
    // set at each search.
    m_source->SetDataSet(m_dm->qABI());
    grdABI->SetDataSource(m_source.get());
    // Takes a member function, so Search and Select fit alike and Search's return value is
    // dropped. An exception ends in a message instead of leaving the slot.
    auto guarded = [this](auto AStep) {
        return [this, AStep] {
            try {
                (this->*AStep)();
            } catch (const std::exception& e) {
                ShowMessage(ExceptionMessage(e));
            }
        };
    };
    connect(btnSearch, &QPushButton::clicked, this, guarded(&TfrmVehicleABI::Search));
    connect(edtModel, &QLineEdit::returnPressed, this, guarded(&TfrmVehicleABI::Search));
    connect(btnSelect, &QPushButton::clicked, this, guarded(&TfrmVehicleABI::Select));
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Comes last, since it needs the year box and the model field to exist.
    Prepare(QDate::currentDate().year());
}

TfrmVehicleABI::~TfrmVehicleABI()
{
    // The data source is a member and goes before the base class deletes the grid, so the grid is
    // detached here.
    grdABI->SetDataSource(nullptr);
}

void TfrmVehicleABI::Prepare(int ACurrentYear)
{
    // The search starts five years back: in 2030 the box shows 2025.
    seYear->setValue(ACurrentYear - 5);
    edtModel->setFocus();
}

// Returns false only when the text is refused; a search without matches still returns true.
bool TfrmVehicleABI::Search()
{
    const QString text = edtModel->text().trimmed();
    if (text.isEmpty()) {
        MessageDlg(QStringLiteral("Please enter some search criteria, i.e. V* will load Vauxhalls, Volvos and VWs."),
                   mtWarning, {mbOK});
        edtModel->setFocus();
        return false;
    }
    // Outer spaces no longer count at this point, so " V " is refused as one character, while "V*"
    // has two and passes.
    if (text.size() == 1) {
        MessageDlg(QStringLiteral("Please enter more than 1 characters"), mtWarning, {mbOK});
        edtModel->setFocus();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    m_dm->Search(text, seYear->value());
    const int rows = m_dm->qABI()->RecordCount();
    m_dm->qABI()->SortOn(QStringLiteral("MAKE"));
    // The time shown covers the search, the count and the sort.
    lblStatus->setText(QStringLiteral("%1 records loaded in %2ms.").arg(rows).arg(clock.elapsed()));
    // A result of exactly MaxRows is taken as cut off, so the hint also appears when the matches
    // happen to number just that many.
    pnlRefine->setVisible(rows == TdmABICodes::MaxRows);
    if (rows == 0)
        edtModel->setFocus();
    else
        btnSelect->setFocus();
    return true;
}

void TfrmVehicleABI::Select()
{
    TDataSet* codes = m_dm->qABI();
    if (!codes->Active() || codes->IsEmpty())
        return;
    const QString text = QStringLiteral("Do you wish to select ")
                         + codes->FieldByName(QStringLiteral("MAKE"))->AsString() + QStringLiteral(", ")
                         + codes->FieldByName(QStringLiteral("MODEL"))->AsString();
    if (MessageDlg(text, mtWarning, mbYesNo) != mrYes)
        return;
    // No record is passed: the question above and the choice both rest on the current record of
    // the module's query.
    m_dm->ApplySelection();
    SetModalResult(mrOk);
}

void RegisterVehicleABIForm()
{
    TFormManager::RegisterForm(QStringLiteral("TdmABICodes"), [](TComponent* ADataModule) {
        // A null module or one of another class gives null from the cast, and the caller gets
        // false as it does after a cancel. True means that a code was applied, as Select sets mrOk
        // after ApplySelection.
        auto* dm = qobject_cast<TdmABICodes*>(ADataModule);
        if (!dm)
            return false;
        TfrmVehicleABI form(dm);
        return form.ShowModal() == mrOk;
    });
}

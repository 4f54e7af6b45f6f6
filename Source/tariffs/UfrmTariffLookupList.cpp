/*
 * Shows a data set in a grid that cannot be edited and has one closing button. The base class
 * builds the window, and the derived classes add their columns to its grid in their constructors.
 * Execute() then attaches the caller's data set and runs the dialog modally. The data reaches the
 * grid through m_source, which belongs to the form, while the data set stays the caller's.
 */
#include "Source/tariffs/UfrmTariffLookupList.h"

#include "memtable/DataSource.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The grid is connected to m_source before there is a data set or a column. Derived constructors
// can use grdList because this constructor has finished by then.
TfrmTariffLookupList::TfrmTariffLookupList(const QString& AName, const QString& ACaption, const QString& ACloseCaption,
                                           QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_source(std::make_unique<TDataSource>())
{
    setObjectName(AName);
    SetCaption(ACaption);
    resize(720, 420);
    grdList = new TDataGrid(this);
    grdList->setObjectName(QStringLiteral("grdList"));
    grdList->SetEditing(false);
    grdList->SetDataSource(m_source.get());
    btnClose = new QPushButton(ACloseCaption, this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // The button ends the modal loop with mrOk whatever its caption, so Close and Done give the
    // same result.
    SetModalResultOnClick(btnClose, mrOk);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdList, 1);
    layout->addLayout(buttons);
}

TfrmTariffLookupList::~TfrmTariffLookupList()
{
    // m_source is destroyed right after this body, but the grid is a child widget and lives until
    // the base class destructor. Detaching it here keeps it from holding a pointer to a deleted
    // source.
    grdList->SetDataSource(nullptr);
}

// The data set must outlive the modal loop, as the grid reads from it while the dialog is open. It
// stays attached after the return, until another call replaces it or the form goes.
int TfrmTariffLookupList::Execute(TDataSet* ADataSet)
{
    m_source->SetDataSet(ADataSet);
    return ShowModal();
}

TfrmViewItemsDesc::TfrmViewItemsDesc(QWidget* AOwner)
    : TfrmTariffLookupList(QStringLiteral("frmViewItemsDesc"), QStringLiteral("Items Description"),
                           QStringLiteral("Close"), AOwner)
{
    // AddColumn returns the new column, which lets the sort order be set in the same statement.
    // The list starts with the highest Item_Ref on top.
    grdList->AddColumn(QStringLiteral("Item_Ref"), QStringLiteral("Item Ref"), 80)->SetSortOrder(soDescending);
    grdList->AddColumn(QStringLiteral("Description"), QStringLiteral("Description"), 200);
    grdList->AddColumn(QStringLiteral("Category"), QStringLiteral("Category"), 70);
    grdList->AddColumn(QStringLiteral("Charge_Category"), QStringLiteral("Charge Method"), 90);
    grdList->AddColumn(QStringLiteral("VAT_Rating"), QStringLiteral("VAT Rating (Band 1)"), 110);
    grdList->AddColumn(QStringLiteral("Upto_NoDays1"), QStringLiteral("Max Days (Band 1)"), 110);
    grdList->AddColumn(QStringLiteral("VAT_Rating2"), QStringLiteral("VAT Rating (Band 2)"), 110);
}

TfrmTemplateDef::TfrmTemplateDef(QWidget* AOwner)
    : TfrmTariffLookupList(QStringLiteral("frmTemplateDef"), QStringLiteral("Template List"), QStringLiteral("Close"),
                           AOwner)
{
    grdList->AddColumn(QStringLiteral("Tmpl_Ref"), QStringLiteral("Tmpl Ref"), 160);
    grdList->AddColumn(QStringLiteral("Description"), QStringLiteral("Description"), 300);
}

TfrmViewRates::TfrmViewRates(QWidget* AOwner)
    : TfrmTariffLookupList(QStringLiteral("frmViewRates"), QStringLiteral("Tariff List"), QStringLiteral("Done"),
                           AOwner)
{
    // Sorted like the items list, with the highest Tmpl_Ref first.
    grdList->AddColumn(QStringLiteral("Tmpl_Ref"), QStringLiteral("Tmpl Ref"), 160)->SetSortOrder(soDescending);
    grdList->AddColumn(QStringLiteral("Group"), QStringLiteral("Group"), 70);
    grdList->AddColumn(QStringLiteral("Rate"), QStringLiteral("Rate"), 90);
    grdList->AddColumn(QStringLiteral("Valid_From"), QStringLiteral("Valid Form"), 90);
    grdList->AddColumn(QStringLiteral("INS_XS_NOCDW"), QStringLiteral("Ins. XS (no CDW)"), 110);
    grdList->AddColumn(QStringLiteral("INS_XS_WITHCDW"), QStringLiteral("Ins. XS (with CDW)"), 110);
}

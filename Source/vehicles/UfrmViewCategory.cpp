/*
 * Edits one category row in a modal dialog. The text edits and the type list write through
 * m_source straight into the dataset the caller passes in, so that dataset must already stand on
 * the wanted row. The two Select buttons hand the same dataset and a field name to m_frogs, which
 * takes the choice from there. Ok closes only after Accept has passed, and neither Ok nor Cancel
 * posts or cancels the row here, so the caller must act on the modal result.
 */
#include "UfrmViewCategory.h"

#include "uVehicleFrogs.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/qmUtils.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmViewCategory::TfrmViewCategory(TDataSet* ACategories, TFrogList* AExteriorFrogs, TFrogList* AInteriorFrogs,
                                   QWidget* AOwner)
    : TfrmQuorvelForm(AOwner),
      m_source(std::make_unique<TDataSource>()),
      m_types(std::make_unique<TDataSource>()),
      m_frogs(std::make_unique<TVehicleFrogs>(AExteriorFrogs, AInteriorFrogs))
{
    setObjectName(QStringLiteral("frmViewCategory"));
    SetCaption(QStringLiteral("Category"));
    m_source->SetDataSet(ACategories);
    // Without the global cache the type list has no dataset to list from, but the rest of the
    // dialog is still built.
    if (TGlobalCC* cache = GlobalCC())
        m_types->SetDataSet(cache->mtVehCategoryType);
    // Returns the control in its own type, so creating, binding and assigning it fit in one
    // expression.
    auto bound = [this](auto* AControl, const char* AName, const char* AField) {
        AControl->setObjectName(QString::fromLatin1(AName));
        AControl->SetDataSource(m_source.get());
        AControl->SetDataField(QString::fromLatin1(AField));
        return AControl;
    };
    edtCategoryID = bound(new TDBEdit(this), "edtCategoryID", "VEH_CATEGORY_PKEY");
    edtCategoryID->setVisible(false);
    // The state is read once, here, so the dataset must already be in insert mode when a new
    // category is opened.
    edtCategoryID->setEnabled(ACategories->State() == dsInsert);
    edtDescription = bound(new TDBEdit(this), "edtDescription", "CATEGORY");
    cbType = bound(new TDBLookupComboBox(this), "cbType", "CATEGORY_TYPE");
    cbType->SetListSource(m_types.get());
    cbType->SetKeyField(QStringLiteral("CATEGORY_TYPE"));
    cbType->SetListField(QStringLiteral("DESCRIPTION"));
    edtMinDailyRevenue = bound(new TDBEdit(this), "edtMinDailyRevenue", "min_daily_revenue");
    edtExteriorFrog = bound(new TDBEdit(this), "edtExteriorFrog", "frog_id");
    edtInteriorFrog = bound(new TDBEdit(this), "edtInteriorFrog", "internal_frog_id");
    btnExteriorFrog = new QPushButton(QStringLiteral("Select"), this);
    btnExteriorFrog->setObjectName(QStringLiteral("btnExteriorFrog"));
    btnInteriorFrog = new QPushButton(QStringLiteral("Select"), this);
    btnInteriorFrog->setObjectName(QStringLiteral("btnInteriorFrog"));
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Description"), edtDescription);
    form->addRow(QStringLiteral("Type"), cbType);
    form->addRow(QStringLiteral("Min Daily Revenue"), edtMinDailyRevenue);
    auto withButton = [](QWidget* AEdit, QPushButton* AButton) {
        auto* row = new QHBoxLayout;
        row->addWidget(AEdit, 1);
        row->addWidget(AButton);
        return row;
    };
    form->addRow(QStringLiteral("Exterior Frog"), withButton(edtExteriorFrog, btnExteriorFrog));
    form->addRow(QStringLiteral("Interior Frog"), withButton(edtInteriorFrog, btnInteriorFrog));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (Accept())
            SetModalResult(mrOk);
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // The inner closure runs long after the constructor has returned, so it copies all it needs.
    // AField may stay a bare pointer because the callers pass string literals, while ACategories
    // must outlive the dialog. Errors are caught inside because Qt does not support exceptions
    // leaving a slot.
    auto choose = [this, ACategories](TVehicleFrogs::TKind AKind, const char* AField) {
        return [this, ACategories, AKind, AField] {
            try {
                m_frogs->Choose(AKind, ACategories, QString::fromLatin1(AField));
            } catch (const std::exception& e) {
                ShowMessage(ExceptionMessage(e));
            }
        };
    };
    connect(btnExteriorFrog, &QPushButton::clicked, this, choose(TVehicleFrogs::fkExterior, "frog_id"));
    connect(btnInteriorFrog, &QPushButton::clicked, this, choose(TVehicleFrogs::fkInterior, "internal_frog_id"));
}

TfrmViewCategory::~TfrmViewCategory() = default;

bool TfrmViewCategory::Accept()
{
    // Blanks do not count: a description of three spaces trims to nothing and is refused.
    if (!edtDescription->text().trimmed().isEmpty())
        return true;
    MessageDlg(QStringLiteral("DESCRIPTION is mandatory."), mtWarning, {mbOK});
    edtDescription->setFocus();
    return false;
}

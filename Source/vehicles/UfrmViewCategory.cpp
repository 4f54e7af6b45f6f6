#include "UfrmViewCategory.h"

#include "ClientCommon/uGlobalCC.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmViewCategory::TfrmViewCategory(TDataSet* ACategories, TFrogList*, TFrogList*, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_source(std::make_unique<TDataSource>()), m_types(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmViewCategory"));
    SetCaption(QStringLiteral("Category"));
    m_source->SetDataSet(ACategories);
    if (TGlobalCC* cache = GlobalCC())
        m_types->SetDataSet(cache->mtVehCategoryType);
    auto bound = [this](auto* AControl, const char* AName, const char* AField) {
        AControl->setObjectName(QString::fromLatin1(AName));
        AControl->SetDataSource(m_source.get());
        AControl->SetDataField(QString::fromLatin1(AField));
        return AControl;
    };
    edtCategoryID = bound(new TDBEdit(this), "edtCategoryID", "VEH_CATEGORY_PKEY");
    edtCategoryID->setVisible(false);
    edtCategoryID->setEnabled(ACategories->State() == dsInsert);
    edtDescription = bound(new TDBEdit(this), "edtDescription", "CATEGORY");
    cbType = bound(new TDBLookupComboBox(this), "cbType", "CATEGORY_TYPE");
    cbType->SetListSource(m_types.get());
    cbType->SetKeyField(QStringLiteral("CATEGORY_TYPE"));
    cbType->SetListField(QStringLiteral("DESCRIPTION"));
    edtMinDailyRevenue = bound(new TDBEdit(this), "edtMinDailyRevenue", "min_daily_revenue");
    edtExteriorFrog = bound(new TDBEdit(this), "edtExteriorFrog", "frog_id");
    edtInteriorFrog = bound(new TDBEdit(this), "edtInteriorFrog", "internal_frog_id");
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Description"), edtDescription);
    form->addRow(QStringLiteral("Type"), cbType);
    form->addRow(QStringLiteral("Min Daily Revenue"), edtMinDailyRevenue);
    form->addRow(QStringLiteral("Exterior Frog"), edtExteriorFrog);
    form->addRow(QStringLiteral("Interior Frog"), edtInteriorFrog);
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
}

TfrmViewCategory::~TfrmViewCategory() = default;

bool TfrmViewCategory::Accept()
{
    if (!edtDescription->text().trimmed().isEmpty())
        return true;
    MessageDlg(QStringLiteral("DESCRIPTION is mandatory."), mtWarning, {mbOK});
    edtDescription->setFocus();
    return false;
}

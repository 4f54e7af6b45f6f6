#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSet;
class TDataSource;

// A read-only look-up list over one query of the set-up module, closed with OK.
class TfrmTariffLookupList : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmTariffLookupList(const QString& AName, const QString& ACaption, const QString& ACloseCaption,
                         QWidget* AOwner = nullptr);
    ~TfrmTariffLookupList() override;

    int Execute(TDataSet* ADataSet);

    TDataGrid* grdList = nullptr;
    QPushButton* btnClose = nullptr;

private:
    std::unique_ptr<TDataSource> m_source;
};

// "Items Description": the chargeable items.
class TfrmViewItemsDesc : public TfrmTariffLookupList
{
    Q_OBJECT
public:
    explicit TfrmViewItemsDesc(QWidget* AOwner = nullptr);
};

// "Template List": the tariff templates.
class TfrmTemplateDef : public TfrmTariffLookupList
{
    Q_OBJECT
public:
    explicit TfrmTemplateDef(QWidget* AOwner = nullptr);
};

// "Tariff List": the tariffs.
class TfrmViewRates : public TfrmTariffLookupList
{
    Q_OBJECT
public:
    explicit TfrmViewRates(QWidget* AOwner = nullptr);
};

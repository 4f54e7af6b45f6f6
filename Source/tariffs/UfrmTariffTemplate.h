#pragma once

#include "Common/qmExceptions.h"
#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QAction;
class QCheckBox;
class QListWidget;
class QPushButton;
class TDataGrid;
class TDataSource;
class TDBCheckBox;
class TDBEdit;
class TDescItem;
class TkbmMemTable;
class TPageControl;
class TTariffTemplate;
class TToolBar;

VCL_DECLARE_EXCEPTION(EfrmTariffTemplate, Exception)

// "Tariff Template": a template's name, the priority of its specific periods, its chargeable
// items and its periods. Changes stay in the caller's object until saved.
class TfrmTariffTemplate : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmTariffTemplate(QWidget* AOwner = nullptr);
    ~TfrmTariffTemplate() override;

    // OK when saved or closed unchanged, Cancel when the changes were discarded.
    int Execute(TTariffTemplate* ATemplate);

    void AddSelectedItems();
    void RemoveSelectedItems();
    void MovePriorityUp();
    void MovePriorityDown();
    // False when the mandatory fields are not filled.
    bool SaveTemplate();
    void SetupCharges();
    void AddPeriod();
    void DeletePeriod();
    void EditPeriod();
    void CloseTemplate();
    QString PriorityText() const;
    // The items the template may still take.
    TkbmMemTable* AvailableItems() const { return m_available.get(); }

    TToolBar* tbActions = nullptr;
    QAction* actSaveTemplate = nullptr;
    QAction* actSetupCharges = nullptr;
    QAction* actHelp = nullptr;
    QAction* actClose = nullptr;
    TPageControl* pcTemplate = nullptr;
    TDBEdit* edtTmplRef = nullptr;
    TDBEdit* edtDescription = nullptr;
    QListWidget* lstPriority = nullptr;
    QPushButton* btnPriorityUp = nullptr;
    QPushButton* btnPriorityDown = nullptr;
    TDBCheckBox* chkExactMatch = nullptr;
    TDataGrid* grdAvailableItems = nullptr;
    TDataGrid* grdSelectedItems = nullptr;
    QPushButton* btnAddItem = nullptr;
    QPushButton* btnRemoveItem = nullptr;
    TDataGrid* grdPeriods = nullptr;
    QAction* actAddPeriod = nullptr;
    QAction* actDeletePeriod = nullptr;
    QAction* actEditPeriod = nullptr;

public slots:
    void reject() override;

private:
    TDescItem* AllItems();
    void BuildAvailableItems();
    void RefilterAvailable();
    void MovePriority(int AStep);

    TTariffTemplate* m_template = nullptr;
    std::unique_ptr<TDescItem> m_allItems;
    std::unique_ptr<TkbmMemTable> m_available;
    std::unique_ptr<TDataSource> m_headerSource, m_itemSource, m_periodSource, m_availableSource;
    QString m_priorityText;
    bool m_closing = false;
};

#pragma once

#include "Common/qmExceptions.h"
#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QWidget;
class TDataGrid;
class TDataSource;
class TfrmTariffCopyProgress;
class TkbmMemTable;
class TQuorvelBusinessObject;
class TTariff;
class TTariffListUIHelper;
class TTariffTemplate;
class TToolBar;

VCL_DECLARE_EXCEPTION(EfrmTariffList, Exception)

// "Tariff List": tariffs found by the criteria, to create, copy, edit, delete, deactivate and
// convert into a rate card (edit mode), or to pick the tariff another depends on (selection).
class TfrmTariffList : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmTariffList(bool AEditMode, QWidget* AOwner = nullptr);
    ~TfrmTariffList() override;

    // Both borrowed; ABaseTariff (selection mode) is the tariff being edited.
    int Execute(TTariff* ATariff, TTariff* ABaseTariff);

    bool EditMode() const { return m_editMode; }
    TTariff* Tariffs() const { return m_tariffs; }
    TTariff* BaseTariff() const { return m_baseTariff; }
    TTariffListUIHelper* Helper() const { return m_helper.get(); }
    TTariffTemplate* TemplateNames();
    TTariffTemplate* TemplateChooser();

    void Search();
    void NewTariff();
    void EditCurrentTariff(bool ALoadPriceCells);
    void DeleteCurrentTariff();
    void DeactivateSelected();
    void CopyCurrentTariff();
    // Every tariff of the current rate under ANewRate; each copy is saved whole on its own.
    void CopyTariffs(const QString& ANewRate);
    void ConvertRateCard();
    // The rate card the last conversion made.
    QString LastRateCardKey() const { return m_lastRateCardKey; }
    void CloseList();
    void ConfirmSelection();
    void UpdateActions();
    // Binds the grid to the tariff object's current dataset and shows the count.
    void BindGrid(int ACount);

    TToolBar* tbActions = nullptr;
    TDataGrid* grdTariffs = nullptr;
    QWidget* pnlSearch = nullptr;
    QWidget* pnlCriteria = nullptr;
    QPushButton* btnSearch = nullptr;
    QLabel* lblStatus = nullptr;
    QMenu* pmTariffs = nullptr;
    QAction* actNewTariff = nullptr;
    QAction* actCopyTariff = nullptr;
    QAction* actEditTariff = nullptr;
    QAction* actDeleteTariff = nullptr;
    QAction* actOK = nullptr;
    QAction* actCancel = nullptr;
    QAction* actFindTariffs = nullptr;
    QAction* actConvertRateCard = nullptr;
    QAction* actClose = nullptr;
    QAction* actDeactivate = nullptr;

signals:
    // The copy-all loop's progress window, once shown.
    void CopyProgressShown(TfrmTariffCopyProgress* AProgress);

public slots:
    void reject() override;

private:
    QList<int> SelectedRecords();

    bool m_editMode;
    TTariff* m_tariffs = nullptr;
    TTariff* m_baseTariff = nullptr;
    std::unique_ptr<TTariffListUIHelper> m_helper;
    std::unique_ptr<TTariffTemplate> m_templateNames;
    std::unique_ptr<TTariffTemplate> m_templateChooser;
    std::unique_ptr<TQuorvelBusinessObject> m_vehicleGroups;
    std::unique_ptr<TDataSource> m_source;
    QString m_lastRateCardKey;
    bool m_closing = false;
};

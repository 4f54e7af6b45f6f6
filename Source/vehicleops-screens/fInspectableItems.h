#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QAction;
class QComboBox;
class TDataGrid;
class TDataSource;
class TInspectableItemDisplay;
class TMWClientQuery;
class TToolBar;

// "Inspectable Items": the ticks of one level ("System", "Vehicle Category", "Make Model",
// "Vehicle") and entity. Unsaved ticks are never dropped: a reload and the close ask first.
class TfrmInspectableItems : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // AFixed: the entity stays when the type changes, and the item list shows only it.
    TfrmInspectableItems(int ALevel, const QString& AEntityID, bool AFixed, QWidget* AOwner = nullptr);
    ~TfrmInspectableItems() override;

    void ShowItems();
    // The type's level, lookup and list.
    void TypeChanged(const QString& AType);
    void ItemChosen();
    void Reload();
    void SaveItems();
    // Asks to save unsaved changes; false when the user cancelled nothing (always true here).
    void AskToSave();

    TInspectableItemDisplay* Display() const { return m_display.get(); }
    QString EntityID() const { return m_entityID; }

    TToolBar* tbActions = nullptr;
    QAction *actClose = nullptr, *actSave = nullptr, *actDelete = nullptr, *actLoad = nullptr;
    QComboBox* cbType = nullptr;
    QComboBox* cbItem = nullptr;
    TDataGrid* grdItems = nullptr;

protected:
    void closeEvent(QCloseEvent* AEvent) override;

private:
    static int LevelOfType(const QString& AType);
    void FillItems();

    int m_level;
    QString m_entityID;
    bool m_fixed;
    std::unique_ptr<TInspectableItemDisplay> m_display;
    std::unique_ptr<TMWClientQuery> m_lookup;
    std::unique_ptr<TDataSource> m_source;
    bool m_filling = false;
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class TDataSet;

// The vehicle windows' attribute frames, made by the attributes subsystem and registered in the
// composition root. Each panel's widget is a child of the parent it was made for.
class IVehicleAttributeSearchPanel
{
public:
    virtual ~IVehicleAttributeSearchPanel() = default;
    virtual QWidget* Widget() = 0;
    // The condition of the values entered, empty when none.
    virtual QString BuildSearchSQL() const = 0;
};

class IVehicleAttributeEditorPanel
{
public:
    virtual ~IVehicleAttributeEditorPanel() = default;
    virtual QWidget* Widget() = 0;
    // Puts the values of the vehicle key given at creation into their rows and returns the
    // rows, which the caller stores with the vehicle; refuses (raises) before any write.
    virtual QList<TDataSet*> StageValues() = 0;
};

class IVehicleAttributePanels
{
public:
    virtual ~IVehicleAttributePanels() = default;
    // The search frame for entity type "VEHICLE".
    virtual std::unique_ptr<IVehicleAttributeSearchPanel> CreateSearchPanel(QWidget* AParent) = 0;
    // The editor of one vehicle: its sub-type pairs ("VEHICLE_CATEGORY_TYPE", id) and
    // ("VEHICLE_MODEL", model), its datasets and the exclusions "MILEAGE", "POOL_HIRE", "CROSS_HIRE".
    virtual std::unique_ptr<IVehicleAttributeEditorPanel> CreateEditorPanel(QWidget* AParent, const QString& AStockCode,
                                                                            const QString& ACategoryTypeID,
                                                                            const QString& AModel, TDataSet* AStats,
                                                                            TDataSet* AVehicle) = 0;
};

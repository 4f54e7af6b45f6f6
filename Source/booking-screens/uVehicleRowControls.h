#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class TDBCheckBox;
class TDBComboBox;
class TDBMemo;
class TDataSource;

// Bound controls of the vehicle-row windows (changeover, changeover details, brokered vehicle).
namespace VehicleRowControls {

TDBCheckBox* BoundCheck(QWidget* AParent, const char* AName, const QString& ACaption, TDataSource* ASource, const char* AField);
TDBComboBox* BoundList(QWidget* AParent, const char* AName, const QStringList& AItems, TDataSource* ASource, const char* AField);
TDBMemo* BoundMemo(QWidget* AParent, const char* AName, TDataSource* ASource, const char* AField);

} // namespace VehicleRowControls

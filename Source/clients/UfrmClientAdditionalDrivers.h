#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSource;
class TkbmMemTable;
class TClientAdditionalDrivers;

// A client's standing list of drivers: who is a default driver, who the primary one.
class TfrmClientAdditionalDrivers : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmClientAdditionalDrivers(TClientAdditionalDrivers* AList, const QString& AClientNo, QWidget* AOwner = nullptr);
    ~TfrmClientAdditionalDrivers() override;

    // Picks a private client that is not listed yet and appends it.
    void AddDriver();
    void RemoveDriver();
    void ViewDriver();
    // The current row becomes the only primary driver, and a default one.
    void SetPrimary();
    void Save();
    void CancelChanges();

    TDataGrid* grdDrivers = nullptr;
    QPushButton* btnAddDriver = nullptr;
    QPushButton* btnRemoveDriver = nullptr;
    QPushButton* btnViewDriver = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TClientAdditionalDrivers* m_list;
    QString m_clientNo;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TkbmMemTable> m_copy;
    bool m_settingPrimary = false;
};

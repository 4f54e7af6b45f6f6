#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class QRadioButton;
class TDataGrid;
class TDataSource;
class TdmTags;

// The bulk update's action dialog: per tag what to do with the answers of the given clients.
class TfrmTagBulkUpdate : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // AClientNumbers: the client numbers joined by ", ".
    TfrmTagBulkUpdate(TdmTags* ATags, const QString& AClientNumbers, QWidget* AOwner = nullptr);
    ~TfrmTagBulkUpdate() override;

    // "NO_CHANGE", "YES", "NO", "DONT_KNOW" or "DELETE" for the current tag.
    void SetAction(const QString& AAction);
    // The pairs tag key "=" action of every tag with an action, as comma text.
    QString ActionPairs();
    void Update();

    TDataGrid* grdTags = nullptr;
    QList<QRadioButton*> rbActions;
    QPushButton* btnUpdate = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void ShowAction();

    TdmTags* m_tags;
    QString m_clientNumbers;
    std::unique_ptr<TDataSource> m_source;
};

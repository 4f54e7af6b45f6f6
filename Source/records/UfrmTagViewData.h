#pragma once

#include "Source/security/UfrmToolBarForm.h"

#include <memory>

class QAction;
class QLabel;
class QRadioButton;
class TDataGrid;
class TDataSource;
class TdmTags;

// "Tags": the entity's tag answers; continuing saves them when every required one is given.
class TfrmTagViewData : public TfrmToolBarForm
{
    Q_OBJECT
public:
    TfrmTagViewData(TdmTags* ATags, const QString& ACaption, QWidget* AOwner = nullptr);
    ~TfrmTagViewData() override;

    // The answer of the current row: "YES", "NO" or "DONT_KNOW"; posted at once.
    void SetAnswer(const QString& AValue);
    void Continue();

    QLabel* lblCaption = nullptr;
    TDataGrid* grdTags = nullptr;
    QRadioButton* rbYes = nullptr;
    QRadioButton* rbNo = nullptr;
    QRadioButton* rbDontKnow = nullptr;
    QAction* actContinue = nullptr;
    QAction* actCancel = nullptr;

private:
    void ShowAnswer();

    TdmTags* m_tags;
    std::unique_ptr<TDataSource> m_source;
};

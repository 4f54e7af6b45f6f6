#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QLabel;
class QPushButton;
class TDataGrid;
class TDataSource;
class TdmGroupQuestions;

// "Group Questions": the group's questions on the left, the rest of the pool on the right.
// "Done" saves both; closing otherwise drops what was not saved.
class TfrmGroupQuestions : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmGroupQuestions(TdmGroupQuestions* AModule, QWidget* AOwner = nullptr);
    ~TfrmGroupQuestions() override;

    void Link();
    void Unlink();
    void NewQuestion();
    void Done();

    QLabel* lblLinked;
    TDataGrid* grdLinked;
    TDataGrid* grdAvailable;
    QPushButton* btnLink;
    QPushButton* btnUnlink;
    QPushButton* btnNewQuestion;
    QPushButton* btnDone;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    void UpdateButtons();

    TdmGroupQuestions* m_module;
    std::unique_ptr<TDataSource> m_linked;
    std::unique_ptr<TDataSource> m_available;
};

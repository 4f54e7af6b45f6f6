#pragma once

#include "AllocationChart/fDailyDiary.h"

class QTabBar;

// "Tasks Daily Diary": the daily diary window with three tabs, the booking diary, the VOR
// diary and the tasks diary, one diary object at a time.
class TfrmDailyDiaryTasks : public TfrmDailyDiaryNew
{
    Q_OBJECT
public:
    TfrmDailyDiaryTasks(QWidget* AOwner, TDailyDiary* ADiary);

    TModalResult ShowDiary(TDateTime ADate);
    // Frees the current diary object and shows the tab's own.
    void ChangeTab(int AIndex);

    QTabBar* tabDiaries = nullptr;
    TDataGrid* grdTasks = nullptr;
    QAction *actViewClient, *actViewInvoice, *actViewNote, *actPrintNote;
    QCheckBox* cbViewSupplierTasks = nullptr;

protected:
    void SetUpView() override;
    void ShowCounts() override;
    void RememberKey(QString& AKey) override;
    void LocateKey(const QString& AKey) override;
    TDataGrid* CurrentGrid() const override;

private:
    void FilterSupplierTasks();
    void UpdateTaskActions();
    QString NoteKey() const;
};

#pragma once

#include "UfrmQuorvelForm.h"
#include "ui/Dialogs.h"
#include "vcl/DateTime.h"

#include <QPointer>

#include <functional>

class QAction;
class QObject;
class TDataGrid;
class TDataSet;
class TDataSource;
class TLayoutGroup;
class TSideBar;
class TToolBar;
class TdmBaseDataClass;

// The base of the data-entry and list windows: binds a window to the data module that
// serves it, marks and checks mandatory fields, walks them with Ctrl+Tab, gives F5 and
// Ctrl+A hooks, keeps the main grid's layout and offers a grid side bar on Alt+F12.
// Colour is the contract: a yellow control is mandatory.
class TfrmBaseFormClass : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    // A window without a data module.
    explicit TfrmBaseFormClass(QWidget* AOwner = nullptr);
    // The data module's window: the module owns it (it is freed with the module) and ds1
    // shows the module's ClientQuery1. ADataModule may be nullptr.
    TfrmBaseFormClass(TdmBaseDataClass* ADataModule, QWidget* AParent);
    ~TfrmBaseFormClass() override;

    bool CreatedWithDataModule() const { return m_createdWithDataModule; }
    TdmBaseDataClass* DataModule() const;
    TDataSource* ds1() const { return m_ds1; }
    // The data module for windows built with one, else the parent.
    QObject* GetOwnerForm() override;
    // Shown above the window that is active when it opens (FORCE_FORM_AUTO_POPUP).
    bool PopupModeAuto() const { return m_popupModeAuto; }

    // The window's main grid and the view the side bar works on (the grid when unset).
    QPointer<TDataGrid> Grid;
    QPointer<TDataGrid> GridView;
    TDataGrid* SideBarView() const;

    // False for a yellow, enabled control of a checked kind that is empty (edits, combo
    // boxes, lookup combo boxes and date edits also visible and over an open dataset; memos
    // and plain edits visible).
    static bool IsMandatoryFilled(QObject* AComponent);
    // At the first unfilled mandatory control shows "Check Mandatory Fields" and answers false.
    bool CheckMandatoryFields();
    // Paints yellow each bound edit, combo, lookup combo and date edit whose field is Required.
    void MarkRequiredFields();
    // Paints yellow every control whose Tag is between 1 and ALevel.
    void MarkTaggedMandatoryFields(int ALevel);

    // Focuses the next (previous) enabled, visible, yellow control by tab path, wrapping
    // round; nothing without an active control or a mandatory one.
    void FocusNextMandatory(bool AForward);

    void LoadGridLayout(const QString& AFileName);
    // Loads GetGridLayoutFileName from the program folder when it names a file there.
    void LoadDefaultGridLayout();
    void SaveGridLayout(const QString& AFileName);

    TSideBar* dxSideBar1 = nullptr;
    bool SideBarShown() const { return m_sideBarWidth > 0; }
    void ToggleSideBar();

    QObject* ActionList1 = nullptr;
    QAction *acLoadGrid, *acSaveGrid, *acExpand, *acCollapse, *acGroups, *acFooters, *acColumns, *acSummary;

    virtual void RefreshData() {}
    virtual void SelectAll() {}
    virtual QString GetGridLayoutFileName() { return QString(); }
    virtual QString GetGridLayoutFileFilter() { return QString(); }
    virtual void ShowError(const QString& AText);

    static TModalResult MessageDlgWithDefault(const QString& AText, TMsgDlgType ADlgType, TMsgDlgButtons AButtons,
                                              TMsgDlgBtn ADefaultButton);
    static TModalResult MessageDlg(const QString& AText, TMsgDlgType ADlgType, TMsgDlgButtons AButtons);
    static void ShowInformation(const QString& AText);

    void ShowHelp();
    void ReopenDataSet();
    static void EnsureEditState(TDataSource* ADataSource);
    static void SetFieldTime(TDataSet* ADataSet, const QString& AFieldName, TDateTime ATime);
    static TDateTime StrToDateOrToday(const QString& AText);
    static TDateTime StrToTimeOrNow(const QString& AText);
    // The time, 0 for an empty text, 23:59:59 for "23:59"; an unreadable text gives the
    // "Default AM" time of the Setup table settings (or of ADefaultTime).
    static TDateTime StrToTimeOrDefault(const QString& AText);
    static TDateTime StrToTimeOrDefault(const QString& AText, const std::function<TDateTime()>& ADefaultTime);

    void DisableAllControls();
    static void DisableChildControls(QWidget* AContainer);
    static void EnableChildControls(QWidget* AContainer);
    static void HideDisabledChildControls(QWidget* AGroupBox);
    static void DisableLayoutGroupControls(TLayoutGroup* AGroup);
    static void EnableLayoutGroupControls(TLayoutGroup* AGroup);
    static void SetLayoutGroupEnabled(TLayoutGroup* AGroup, bool AEnabled);
    static void ShowEnabledLayoutItems(TLayoutGroup* AGroup);
    static void AddToolButtonForAction(TToolBar* AToolBar, QAction* AAction);

protected:
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void HotKey(int id) override;
    // Registers Alt+F12 and fills the side bar when the window has a grid.
    virtual void FormShow();
    // The window became active; AByMouse for a click.
    virtual void Activated(bool AByMouse);
    // Where the side bar starts from the top (below a tool bar).
    virtual int SideBarTop() const { return 0; }
    // Lays out the side bar (and what descendants place around the content).
    virtual void PlaceChrome();

    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    void CreateWithDataModule(TdmBaseDataClass* ADataModule);
    void CreateSideBarActions();
    void FillSideBar();
    void PromptLayoutFile(bool ASave);
    void EditSummaries();

    bool m_createdWithDataModule = false;
    bool m_popupModeAuto = false;
    QPointer<TdmBaseDataClass> m_dataModule;
    TDataSource* m_ds1 = nullptr;
    int m_sideBarWidth = 0;
    bool m_chromeMargins = false;
};

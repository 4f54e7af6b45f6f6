#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <QMap>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDateTimePicker;
class TPageControl;
class TSecurityButton;
class TSideBar;
class TSideBarItem;
class TTabSheet;
class TdmStandardReports;

// "Standard Reports": a side bar of the reports in four groups and one page per report, each
// gathering its report's selection and running it through the data module.
class TfrmStandardReports : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmStandardReports(TdmStandardReports* ADataModule, QWidget* AParent = nullptr);

    TSideBar* sbReports;
    TPageControl* pcReports;
    TSecurityButton* pbClose;

    // A control of the window by its name (tests and the road walk them).
    template <typename T>
    T* Control(const QString& AName) const
    {
        return findChild<T*>(AName);
    }

    void FormShow();
    void pcReportsChange();
    void sbReportsChangeSelectedItem(TSideBarItem* AItem);
    void cmbGroupChange();
    void cmbRateChange();
    void cbVatChange();

    // The form of TdmStandardReports for TFormManager.
    static void RegisterForm();
    // The front screen's "Run Standard Reports": a data module shown through the form manager.
    static void ShowStandardReports();

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    QString GetSiteIdFromEdit(const QString& AEdit) const;
    void SelectSiteIntoEdit(const QString& AEdit);
    void ShowCurrentSiteInEdit(const QString& AEdit);
    void ShowAllSitesInEdit(const QString& AEdit);
    void DisableAnalysisReports();
    void EnableAnalysisReports();

    // Page building.
    TTabSheet* NewPage(int AIndex, const QString& ACaption);
    void AddSiteField(TTabSheet* APage, const QString& ALabel, const QString& AEdit);
    void AddDates(TTabSheet* APage, int AIndex);
    TSecurityButton* AddButton(TTabSheet* APage, const QString& AName, const QString& ACaption,
                               std::function<void()> AClick);
    QCheckBox* AddCheck(TTabSheet* APage, const QString& AName, const QString& ACaption);
    QComboBox* AddList(TTabSheet* APage, const QString& AName, const QString& ALabel, const QStringList& AItems,
                       bool AEditable = false);
    QLineEdit* AddEdit(TTabSheet* APage, const QString& AName, const QString& ALabel, const QString& ANote = {});
    void BuildPages();
    void AskExportFile(const std::function<void(const QString&)>& AExport, bool ASavedMessage);

    TDateTime From(int APage) const;
    TDateTime To(int APage) const;
    QString Text(const QString& AControl) const;
    bool Checked(const QString& AControl) const;
    void SetMonth(int APage);

    TdmStandardReports* m_dm;
    bool m_shown = false;
};

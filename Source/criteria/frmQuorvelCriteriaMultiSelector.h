#pragma once

#include "ui/Forms.h"

#include <QPointer>

class QCheckBox;
class QPushButton;
class TDataSet;
class TTreeList;
class TframeQuorvelCriteriaSiteMultiSelector;

// A check list of names; Value is the values of the ticked rows, each quoted: 'A','B'.
class TfrmQuorvelCriteriaMultiSelector : public TForm
{
    Q_OBJECT
    Q_PROPERTY(QString Value READ Value WRITE SetValue)
public:
    explicit TfrmQuorvelCriteriaMultiSelector(QWidget* AParent = nullptr);

    // Fills the list and sorts it; made apart from the constructor so that the overrides run.
    void Initialize();

    QString Value() const;
    void SetValue(const QString&) {}
    void AddItem(const QString& ADisplayText, const QString& AValue);
    void SelectAll();

    TTreeList* tlMultiSelect;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnSelectAll;

protected:
    virtual void LoadItems() {}
    // Adds one row per record: AFirst + ", " + ASecond as text (AFirst alone without a
    // second field), AValueField as value.
    void AddRows(TDataSet* ADataSet, const QString& AFirst, const QString& ASecond, const QString& AValueField);
    QLayout* ButtonRow() const { return m_buttonRow; }

private:
    QLayout* m_buttonRow;
};

class TfrmQuorvelCriteriaSiteMultiSelector : public TfrmQuorvelCriteriaMultiSelector
{
    Q_OBJECT
public:
    explicit TfrmQuorvelCriteriaSiteMultiSelector(QWidget* AParent = nullptr);

    QPushButton* btnOtherSites;

protected:
    void LoadItems() override;

private:
    TframeQuorvelCriteriaSiteMultiSelector* Frame() const;
    void LoadAllSites();
    bool m_allSites = false;
};

class TfrmQuorvelCriteriaGroupMultiSelector : public TfrmQuorvelCriteriaMultiSelector
{
    Q_OBJECT
public:
    explicit TfrmQuorvelCriteriaGroupMultiSelector(QWidget* AParent = nullptr);

    QCheckBox* ckHideArchived;

protected:
    void LoadItems() override;
};

class TfrmQuorvelCriteriaRateMultiSelector : public TfrmQuorvelCriteriaMultiSelector
{
    Q_OBJECT
public:
    explicit TfrmQuorvelCriteriaRateMultiSelector(QWidget* AParent = nullptr);

protected:
    void LoadItems() override;
};

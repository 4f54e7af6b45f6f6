#pragma once

#include <QFrame>

class QLineEdit;
class TQuorvelButton;
class TfrmQuorvelCriteriaMultiSelector;

// A read-only summary of a choice with a "..." button that opens a check-list dialog. Value
// is a list of quoted keys ('A','B'), empty for the default.
class TframeQuorvelCriteriaMultiSelector : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString Value READ Value WRITE SetValue)
public:
    using TDialogClass = TfrmQuorvelCriteriaMultiSelector* (*)(QWidget* AOwner);

    explicit TframeQuorvelCriteriaMultiSelector(QWidget* AParent = nullptr);

    QString Value() const { return m_value; }
    // A text without a single quote is quoted first; an empty one resets to the default.
    void SetValue(const QString& AValue);
    void ResetToDefault();
    // The "..." button: the dialog's value when it closes with OK.
    void Select();
    // What the edit shows for a value: the keys without their quotes, joined by ", ".
    static QString DisplayText(const QString& AValue);

    QLineEdit* edtSelection;
    TQuorvelButton* btnSelect;

protected:
    virtual TDialogClass GetDialogClass() const = 0;
    virtual QString GetDefaultValue() const { return QString(); }
    virtual QString GetDefaultCaption() const { return QString(); }

private:
    QString m_value;
};

class TframeQuorvelCriteriaSiteMultiSelector : public TframeQuorvelCriteriaMultiSelector
{
    Q_OBJECT
public:
    explicit TframeQuorvelCriteriaSiteMultiSelector(QWidget* AParent = nullptr);

    bool ManagedSitesOnly() const { return m_managedSitesOnly; }
    void SetManagedSitesOnly(bool AValue) { m_managedSitesOnly = AValue; }
    bool SingleSite() const { return m_singleSite; }
    // Choosing exactly one site; the frame starts again from its default.
    void SetSingleSite(bool AValue);

protected:
    TDialogClass GetDialogClass() const override;
    QString GetDefaultValue() const override;
    QString GetDefaultCaption() const override { return QStringLiteral("All Sites"); }

private:
    bool m_managedSitesOnly = true;
    bool m_singleSite = false;
};

class TframeQuorvelCriteriaGroupMultiSelector : public TframeQuorvelCriteriaMultiSelector
{
    Q_OBJECT
public:
    explicit TframeQuorvelCriteriaGroupMultiSelector(QWidget* AParent = nullptr);

protected:
    TDialogClass GetDialogClass() const override;
    QString GetDefaultCaption() const override { return QStringLiteral("All Groups"); }
};

class TframeQuorvelCriteriaRateMultiSelector : public TframeQuorvelCriteriaMultiSelector
{
    Q_OBJECT
public:
    explicit TframeQuorvelCriteriaRateMultiSelector(QWidget* AParent = nullptr);

protected:
    TDialogClass GetDialogClass() const override;
    QString GetDefaultCaption() const override { return QStringLiteral("All Rates"); }
};

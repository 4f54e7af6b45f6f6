#pragma once

#include <QDate>
#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class TframeQuorvelCriteriaSiteMultiSelector;

// The controls a report dialog page may hold, registered by class name so that a page that
// names them can be shown: each is a widget whose Qt properties are what the page carries.
class TReportDialogControls
{
public:
    struct TClass
    {
        QString ClassName;
        QString Description;
        QSize DefaultSize; // empty: the editor's own
        std::function<QWidget*(QWidget* AParent)> Create;
    };
    // Raises Exception "Report dialog control %1 already registered" for a second one.
    static void Register(const TClass& AClass);
    static const TClass* Find(const QString& AClassName);
    static QList<TClass> Classes();
    // The five of this library (the pivot grid among them); once.
    static void RegisterStandardControls();
};

// A date without time, starting at today. AutoToday travels for the server.
class TfrxQVDateEditControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QDate Date READ Date WRITE SetDate)
    Q_PROPERTY(bool AutoToday READ AutoToday WRITE SetAutoToday)
public:
    explicit TfrxQVDateEditControl(QWidget* AParent = nullptr);
    QDate Date() const;
    void SetDate(const QDate& ADate);
    bool AutoToday() const { return m_autoToday; }
    void SetAutoToday(bool AValue) { m_autoToday = AValue; }

private:
    QDateEdit* m_edit;
    bool m_autoToday = false;
};

// Sites: a comma list of quoted site keys ('A1','B2'), chosen in the site multi-select dialog;
// empty when none is chosen.
class TfrxSiteSelectorControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Sites READ Sites WRITE SetSites)
public:
    explicit TfrxSiteSelectorControl(QWidget* AParent = nullptr);
    QString Sites() const;
    void SetSites(const QString& ASites);
    TframeQuorvelCriteriaSiteMultiSelector* Selector() const { return m_selector; }

private:
    TframeQuorvelCriteriaSiteMultiSelector* m_selector;
};

// A masked edit: a non-empty RegEx makes the mask a regular expression; an empty one leaves it.
class TfrxQVEditControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(QString RegEx READ RegEx WRITE SetRegEx)
public:
    explicit TfrxQVEditControl(QWidget* AParent = nullptr);
    QVariant Value() const;
    void SetValue(const QVariant& AValue);
    QString RegEx() const { return m_regEx; }
    void SetRegEx(const QString& ARegEx);
    QLineEdit* Edit() const { return m_edit; }

private:
    QLineEdit* m_edit;
    QString m_regEx;
};

class TfrxQVCheckboxControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
public:
    explicit TfrxQVCheckboxControl(QWidget* AParent = nullptr);
    bool Checked() const;
    void SetChecked(bool AValue);

private:
    QCheckBox* m_check;
};

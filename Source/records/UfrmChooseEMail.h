#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "EMail": the sender, recipients, subject and body of a note e-mail.
class TfrmChooseEMail : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmChooseEMail(QWidget* AParent = nullptr);

    // True when the user pressed OK; the arguments then hold the dialog's values (the sender
    // only when it was made editable).
    static bool Execute(QString& AFromAddress, QString& AToAddress, bool& AStoreAddress, QString& ASubject,
                        QString& ABody, bool& ABccRentalCompany, bool ACanStore, bool ASubjectEnabled,
                        bool ABodyEnabled);

    // Spaces removed, entries split at commas, each a valid address (letters of either case,
    // a last label of two or more letters); ACleaned gets them joined by commas. An empty
    // list passes. False at the first entry that fails.
    static bool CheckAddressList(const QString& AText, QString& ACleaned);

    void Fill(const QString& AFromAddress, const QString& AToAddress, const QString& ASubject, const QString& ABody,
              bool ABccRentalCompany, bool ACanStore, bool ASubjectEnabled, bool ABodyEnabled);
    // OK: both address lists must pass ("Invalid From Email Address", "Invalid To Email Address").
    void Ok();

    QLineEdit* edtFrom = nullptr;
    QPushButton* btnModify = nullptr;
    QLineEdit* edtTo = nullptr;
    QLineEdit* edtSubject = nullptr;
    QPlainTextEdit* memBody = nullptr;
    QCheckBox* chkStoreAddress = nullptr;
    QCheckBox* chkBccRentalCompany = nullptr;
};

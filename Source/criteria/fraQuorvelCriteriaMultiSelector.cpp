/*
 * Keeps a choice as SQL text in m_value and shows a readable form of it in a disabled edit. Select
 * creates the dialog the subclass names, initialises it before showing it, and passes an accepted
 * value to SetValue, which stores it or falls back to the subclass's defaults. Each subclass
 * constructor calls ResetToDefault itself, because virtual calls made in the base constructor
 * would not reach the subclass's overrides.
 */
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"

#include "ClientCommon/uQuorvelAppClientApplication.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/criteria/frmQuorvelCriteriaMultiSelector.h"
#include "vcl/StrUtils.h"

#include <QLineEdit>

#include <memory>

namespace {

// The address of a constructor cannot be taken, so this wraps one in a plain function that fits
// TDialogClass.
template <class T>
TfrmQuorvelCriteriaMultiSelector* NewDialog(QWidget* AOwner)
{
    return new T(AOwner);
}

} // namespace

TframeQuorvelCriteriaMultiSelector::TframeQuorvelCriteriaMultiSelector(QWidget* AParent) : QFrame(AParent)
{
    setFixedSize(144, 21);
    edtSelection = new QLineEdit(this);
    edtSelection->setObjectName(QStringLiteral("edtSelection"));
    edtSelection->setGeometry(0, 0, 121, 21);
    edtSelection->setReadOnly(true);
    edtSelection->setEnabled(false);
    btnSelect = new TQuorvelButton(this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setText(QStringLiteral("..."));
    btnSelect->setGeometry(123, 0, 21, 21);
    connect(btnSelect, &TQuorvelButton::Click, this, &TframeQuorvelCriteriaMultiSelector::Select);
}

void TframeQuorvelCriteriaMultiSelector::ResetToDefault()
{
    m_value = GetDefaultValue();
    edtSelection->setText(GetDefaultCaption());
}

void TframeQuorvelCriteriaMultiSelector::SetValue(const QString& AValue)
{
    QString value = AValue;
    // HQ becomes 'HQ', while 'HQ','NTH' passes unchanged. An unquoted HQ,NTH would become the
    // single literal 'HQ,NTH'.
    if (!value.isEmpty() && !value.contains(u'\''))
        value = QuotedStr(value);
    if (value.isEmpty()) {
        ResetToDefault();
        return;
    }
    m_value = value;
    edtSelection->setText(DisplayText(value));
}

QString TframeQuorvelCriteriaMultiSelector::DisplayText(const QString& AValue)
{
    // The value is SQL text ('HQ','NTH'); the user reads the keys themselves.
    QStringList keys;
    // Each pass skips separators and then reads one key. For example, 'A''B','C' yields the keys
    // A'B and C, shown as A'B, C.
    qsizetype pos = 0;
    while (pos < AValue.size()) {
        while (pos < AValue.size() && (AValue[pos] == u',' || AValue[pos].isSpace()))
            ++pos;
        if (pos >= AValue.size())
            break;
        if (AValue[pos] == u'\'') {
            QString key;
            for (++pos; pos < AValue.size(); ++pos) {
                if (AValue[pos] == u'\'') {
                    // A doubled quote stands for one quote inside the key; this step and the
                    // loop's own increment move past both characters.
                    if (pos + 1 < AValue.size() && AValue[pos + 1] == u'\'') {
                        key += u'\'';
                        ++pos;
                        continue;
                    }
                    // The break bypasses the loop's increment, so the closing quote is stepped
                    // over here; otherwise the outer loop would take it for an opening one.
                    ++pos;
                    break;
                }
                key += AValue[pos];
            }
            keys.append(key);
        } else {
            // An unquoted key runs to the next comma or the end. The position stays on the comma,
            // which the separator loop then skips.
            const qsizetype comma = AValue.indexOf(u',', pos);
            const qsizetype end = comma < 0 ? AValue.size() : comma;
            keys.append(AValue.mid(pos, end - pos).trimmed());
            pos = end;
        }
    }
    return keys.join(QStringLiteral(", "));
}

void TframeQuorvelCriteriaMultiSelector::Select()
{
    // The frame goes in as the dialog's parent, and the site dialog casts that parent back to read
    // its options.
    std::unique_ptr<TfrmQuorvelCriteriaMultiSelector> dialog(GetDialogClass()(this));
    dialog->Initialize();
    // OK with nothing ticked gives an empty value, which SetValue turns into a reset to the
    // default.
    if (dialog->ShowModal() == mrOk)
        SetValue(dialog->Value());
}

TframeQuorvelCriteriaSiteMultiSelector::TframeQuorvelCriteriaSiteMultiSelector(QWidget* AParent)
    : TframeQuorvelCriteriaMultiSelector(AParent)
{
    ResetToDefault();
}

void TframeQuorvelCriteriaSiteMultiSelector::SetSingleSite(bool AValue)
{
    // Must be set before the reset, because GetDefaultValue reads it.
    m_singleSite = AValue;
    ResetToDefault();
}

TframeQuorvelCriteriaMultiSelector::TDialogClass TframeQuorvelCriteriaSiteMultiSelector::GetDialogClass() const
{
    return &NewDialog<TfrmQuorvelCriteriaSiteMultiSelector>;
}

QString TframeQuorvelCriteriaSiteMultiSelector::GetDefaultValue() const
{
    return m_singleSite ? QuotedStr(CurrentSiteID()) : QString();
}

TframeQuorvelCriteriaGroupMultiSelector::TframeQuorvelCriteriaGroupMultiSelector(QWidget* AParent)
    : TframeQuorvelCriteriaMultiSelector(AParent)
{
    ResetToDefault();
}

TframeQuorvelCriteriaMultiSelector::TDialogClass TframeQuorvelCriteriaGroupMultiSelector::GetDialogClass() const
{
    return &NewDialog<TfrmQuorvelCriteriaGroupMultiSelector>;
}

TframeQuorvelCriteriaRateMultiSelector::TframeQuorvelCriteriaRateMultiSelector(QWidget* AParent)
    : TframeQuorvelCriteriaMultiSelector(AParent)
{
    ResetToDefault();
}

TframeQuorvelCriteriaMultiSelector::TDialogClass TframeQuorvelCriteriaRateMultiSelector::GetDialogClass() const
{
    return &NewDialog<TfrmQuorvelCriteriaRateMultiSelector>;
}

/*
 * Runs the standard input query while an application-wide event filter turns plain edit boxes into
 * password boxes.
 */
#include "ClientCommon/uPasswordInputQuery.h"

#include "ui/Dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

namespace {

// Masks the plain edit boxes of each window shown or activated while it is installed.
class TMaskingWatch : public QObject
{
public:
    TMaskingWatch() { qApp->installEventFilter(this); }
    ~TMaskingWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::WindowActivate || AEvent->type() == QEvent::Show) {
            auto* widget = qobject_cast<QWidget*>(AWatched);
            // Only top-level windows count, and findChildren searches their whole child tree, so
            // boxes nested in panels are reached too.
            if (widget && widget->isWindow() && widget->objectName() != QLatin1String("frmBooking"))
                for (QLineEdit* edit : widget->findChildren<QLineEdit*>())
                    if (edit->echoMode() == QLineEdit::Normal)
                        edit->setEchoMode(QLineEdit::Password);
        }
        // The event is passed on, so masking never swallows it.
        return QObject::eventFilter(AWatched, AEvent);
    }
};

} // namespace

bool TPasswordInputQuery::Execute(const QString& ACaption, const QString& APrompt, QString& AValue)
{
    // Must exist before the query opens its window; its destructor removes the filter even when
    // InputQuery raises.
    TMaskingWatch watch;
    return InputQuery(ACaption, APrompt, AValue);
}

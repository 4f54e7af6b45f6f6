#include "InProcessAppClient.h"
#include "TestDatabases.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The items the client's code names: literal item names ("frmBooking.LockVehicle") and the
// secured controls and actions of each window (the window's name, ".", the control's name).
// A control built in a unit without a window of its own (a frame, a region, a dialog base)
// takes the windows of the units that include its header.
class TClientItemScan
{
public:
    explicit TClientItemScan(const QString& ARoot)
    {
        for (const char* dir : {"Source", "ClientCommon", "App"}) {
            QDirIterator it(QDir(ARoot).filePath(QString::fromLatin1(dir)), {QStringLiteral("*.cpp")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (path.contains(QLatin1String("/tests/")) || path.contains(QLatin1String("/testsupport/")))
                    continue;
                TUnit unit;
                unit.Source = Read(path);
                unit.Header = Read(path.left(path.size() - 4) + QStringLiteral(".h"));
                m_units.insert(path, unit);
            }
        }
    }

    bool Empty() const { return m_units.isEmpty(); }

    // Item name -> the units naming it.
    QHash<QString, QStringList> Items() const
    {
        static const QRegularExpression literal(QStringLiteral(R"re("((?:frm|form)[A-Za-z0-9]+\.[A-Za-z0-9_.]+)")re"));
        static const QRegularExpression declared(QStringLiteral(
            R"re((?:TQuorvelButton|TSecurityButton|TQuorvelCheckBox|TQuorvelRadioButton|TQuorvelDBCheckBox|TqmSecurityAction)\s*\*\s*([\w\s,*]+?)\s*[;=])re"));
        static const QRegularExpression separators(QStringLiteral(R"([,\s*]+)"));
        QHash<QString, QStringList> items;
        for (auto it = m_units.cbegin(); it != m_units.cend(); ++it) {
            const QString unit = QFileInfo(it.key()).fileName();
            for (const QRegularExpressionMatch& m : literal.globalMatch(it->Source))
                items[m.captured(1)].append(unit);
            QSet<QString> controls;
            for (const QRegularExpressionMatch& m : declared.globalMatch(it->Header + it->Source))
                for (const QString& name : m.captured(1).split(separators, Qt::SkipEmptyParts))
                    if (it->Source.contains(u'"' + name + u'"'))
                        controls.insert(name);
            if (controls.isEmpty())
                continue;
            for (const QString& form : FormsOf(it.key(), 0))
                for (const QString& control : controls)
                    items[form.section(u'_', 0, 0) + u'.' + control].append(unit);
        }
        return items;
    }

private:
    struct TUnit
    {
        QString Source;
        QString Header;
    };

    static QString Read(const QString& APath)
    {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The windows a unit names itself, else those of the units that include its header.
    QSet<QString> FormsOf(const QString& APath, int ADepth) const
    {
        static const QRegularExpression own(QStringLiteral(
            R"re((?<![\w>.])setObjectName\(QStringLiteral\("((?:frm|form)\w*)"\)\)|:\s*T\w+\("((?:frm|form)\w*)")re"));
        QSet<QString> forms;
        for (const QRegularExpressionMatch& m : own.globalMatch(m_units.value(APath).Source))
            forms.insert(m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
        if (!forms.isEmpty() || ADepth > 2)
            return forms;
        const QString include = u'/' + QFileInfo(APath).completeBaseName() + QStringLiteral(".h\"");
        const QString sameDir = u'"' + QFileInfo(APath).completeBaseName() + QStringLiteral(".h\"");
        for (auto it = m_units.cbegin(); it != m_units.cend(); ++it) {
            if (it.key() == APath)
                continue;
            const QString text = it->Source + it->Header;
            if (text.contains(QStringLiteral("#include ") + sameDir)
                || (text.contains(include) && text.contains(QLatin1String("#include"))))
                forms += FormsOf(it.key(), ADepth + 1);
        }
        return forms;
    }

    QHash<QString, TUnit> m_units;
};

} // namespace

// An item the seed does not know is registered at its first use and, granted to no role, is
// refused to all but administrators: every item the client names must be seeded.
TEST(SecuredItemsTest, EveryItemTheClientNamesIsKnownToTheSeed)
{
    const TClientItemScan scan(QStringLiteral(QUORVEL_APPSERVER_DIR "/.."));
    ASSERT_FALSE(scan.Empty());
    const QHash<QString, QStringList> items = scan.Items();
    // The booking search's OK, whose missing item once left the branch's search doing nothing.
    ASSERT_TRUE(items.contains(QStringLiteral("frmSearchBookList.pbOK")));
    ASSERT_TRUE(items.contains(QStringLiteral("frmConfirmBookingDialog.btnYes"))); // a window named by its base
    TTestDatabase db{TSqlBackend::SQLite};
    TInProcessAppClient app(db.UrlText());
    QSet<QString> seeded;
    for (const QVariantList& row : RunOnServer(app.Server(), QStringLiteral("SELECT ITEMNAME FROM SECCONITEMS")).Rows)
        seeded.insert(row.value(0).toString());
    QStringList unknown;
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        if (!seeded.contains(it.key()))
            unknown.append(it.key() + QStringLiteral(" (") + it.value().join(u' ') + u')');
    unknown.sort();
    EXPECT_EQ(unknown.join(u'\n').toStdString(), "");
}

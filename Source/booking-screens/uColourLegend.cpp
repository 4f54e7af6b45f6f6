#include "Source/booking-screens/uColourLegend.h"

#include "ClientCommon/uGlobalCC.h"
#include "ui/ControlColor.h"
#include "vcl/IniFiles.h"

#include <QFileInfo>
#include <QPalette>
#include <QWidget>

TColourLegend::TColourLegend(const QString& ASection) : m_section(ASection) {}

void TColourLegend::SetItems(const QStringList& ANames)
{
    m_names = ANames;
    m_colours.clear();
    for (const QString& name : ANames)
        m_colours.insert(name.toUpper(), DefaultColour(name));
}

TColor TColourLegend::DefaultColour(const QString& AName)
{
    static const QHash<QString, TColor> defaults = {
        {QStringLiteral("CENTRAL"), 0xFFC0C0},     {QStringLiteral("UNKNOWN"), clSilver},
        {QStringLiteral("UNCONFIRMED"), 0xC0FFFF}, {QStringLiteral("BOOKING"), 0x80FF80},
        {QStringLiteral("OVERDUE_PU"), 0x0080FF},  {QStringLiteral("CHECKING OUT"), 0xFFFF80},
        {QStringLiteral("ON HIRE"), 0xFF8000},     {QStringLiteral("POSSIBLEEXT"), 0xFF80FF},
        {QStringLiteral("OVERDUE_CI"), clRed},     {QStringLiteral("RETURNED"), 0x80C0FF},
        {QStringLiteral("CHECKED IN"), 0xC0C0C0},  {QStringLiteral("OFF_FLEET"), clGray},
        {QStringLiteral("LOCKED"), clMaroon},      {QStringLiteral("OUTOFGROUP"), clFuchsia},
    };
    return defaults.value(AName.toUpper(), clSilver);
}

void TColourLegend::LoadColours(const QString& AFileName)
{
    QString file = AFileName;
    if (file.isEmpty() && GlobalCC())
        file = GlobalCC()->GetApplicationPath() + QStringLiteral("Colours.ini");
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    TIniFile ini(file);
    for (const QString& name : m_names) {
        const QString key = name.toUpper();
        m_colours.insert(key, ini.ReadInteger(m_section, name, m_colours.value(key, DefaultColour(name))));
    }
}

TColor TColourLegend::ColourOf(const QString& AName) const
{
    return m_colours.value(AName.trimmed().toUpper(), clNone);
}

void TColourLegend::ApplyToEdit(QWidget* AEdit, const QString& AName) const
{
    const TColor colour = ColourOf(AName);
    if (colour == clNone) {
        SetControlColor(AEdit, clWindow);
        return;
    }
    SetControlColor(AEdit, colour);
    const int green = (colour >> 8) & 0xFF;
    QPalette palette = AEdit->palette();
    palette.setColor(QPalette::Text, green > 128 ? Qt::black : Qt::white);
    AEdit->setPalette(palette);
}

/*
 * Pairs status names with colours and colours controls by status. SetItems builds the list with
 * positional defaults; LoadColours then replaces them from the user's ini file, and SaveColours
 * writes the list back. SetItems must run before LoadColours, since loading only walks the
 * existing items, and running it again drops the loaded colours until the next load.
 */
#include "Source/booking-screens/uColourLegend.h"

#include "ClientCommon/uGlobalCC.h"
#include "Common/GlobConfig.h"
#include "ui/ControlColor.h"

#include <QPalette>
#include <QWidget>

#include <array>

TColourLegend::TColourLegend(QObject*, const QString& ASection) : m_section(ASection) {}

QString TColourLegend::FileName()
{
    return TGlobalCC::GetUserFilesPath() + QStringLiteral("QuorvelCols.ini");
}

TColor TColourLegend::DefaultColour(int APosition)
{
    // TColor holds its bytes as 0x00BBGGRR, so 0x0040C0 is red 192, green 64, blue 0. A negative
    // position counts as 0, and position 16 wraps to entry 0.
    static constexpr std::array<TColor, 16> defaults = {
        0x0040C0, 0x00C0C0, 0xC0C0FF, 0xFFFFFF, 0x80C0FF, 0x80C0FF, 0xFFFF80, 0x0080FF,
        0x0000FF, 0xFF80FF, 0x808080, 0x000000, 0x0000FF, 0x2FFFAD, 0x408D00, 0x00FFFF};
    // Longer legends repeat the table rather than leave later statuses black.
    return defaults[static_cast<std::size_t>(APosition < 0 ? 0 : APosition) % defaults.size()];
}

void TColourLegend::SetItems(const QStringList& ANames)
{
    m_items.clear();
    for (int i = 0; i < ANames.size(); ++i)
        m_items.append({ANames.at(i), DefaultColour(i)});
}

QStringList TColourLegend::Items() const
{
    QStringList names;
    for (const auto& item : m_items)
        names << item.first;
    return names;
}

void TColourLegend::LoadColours()
{
    const QString file = FileName();
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i].second = ReadIniInteger(file, m_section, m_items.at(i).first, DefaultColour(i));
}

void TColourLegend::SaveColours() const
{
    const QString file = FileName();
    for (const auto& item : m_items)
        WriteIniInteger(file, m_section, item.first, item.second);
}

TColor TColourLegend::ColourOf(const QString& AName) const
{
    for (const auto& item : m_items)
        if (item.first == AName)
            return item.second;
    return 0;
}

TColor TColourLegend::TextColourFor(TColor AColour)
{
    // Shifting by 8 leaves the green byte lowest: 0x0040C0 gives 64, so white text; 0x80C0FF gives
    // 192, so black.
    return ((AColour >> 8) & 0xFF) <= 128 ? TColor(0xFFFFFF) : TColor(0x000000);
}

void TColourLegend::ApplyToEdit(QWidget* AEdit, const QString& AName) const
{
    const TColor colour = ColourOf(AName);
    SetControlColor(AEdit, colour);
    // Taken after SetControlColor, so that writing the palette back does not undo a background set
    // through it.
    QPalette palette = AEdit->palette();
    const QColor text = TColorToQColor(TextColourFor(colour));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    AEdit->setPalette(palette);
}

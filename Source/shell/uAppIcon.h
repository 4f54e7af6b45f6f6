#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// The program's icon ("APPICON"), drawn at the sizes a desktop asks for.
QIcon LoadAppIcon();
// The front screen's branding: the icon with the product name, on white.
QPixmap BrandingLogo(const QSize& ASize);

#pragma once

#include <QString>

// The sender of the hire company's own e-mail to its clients: the signed-in site's
// EMAIL_ADDRESS when EMAIL_FROM_SITE_EMAIL_ADDRESS is on and the site has one, else
// EMAIL_DEFAULT_FROM_EMAIL_ADDRESS.
QString HireCompanySenderAddress();

// The hire company's COMPANY_NAME; empty when it cannot be read.
QString HireCompanyName();

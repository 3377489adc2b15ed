#pragma once

#include <QString>

namespace examora::base {

// The maker's addresses, kept in one place. The update base can be set at build time
// (-DEXAMORA_UPDATE_BASE=...); it ends with "/" and is followed by the product's folder name.
QString updateBaseUrl();
// The release marker of a product folder: base, folder name, "/Predate.ini".
QString updateMarkerUrl(const QString& productFolder);

QString mainSiteUrl();    // the maker's main web site
QString fieldSiteUrl();   // the maker's site for this exam field
QString onlineBankUrl();  // the same site, written with a trailing "/"
QString mobileSiteUrl();  // the maker's site for mobile phones

// Texts of the status bar's brand panels.
QString siteLine();
QString slogan();

// The updater beside the executable.
QString updaterFileName();

}  // namespace examora::base

/*
 * Supplies the maker's web addresses and the brand texts as fixed strings; only the update base
 * can be changed, by a definition given at build time.
 */
#include "ShellConfig.h"

#ifndef EXAMORA_UPDATE_BASE
// Used only when the build defines no update base of its own.
#define EXAMORA_UPDATE_BASE "http://update.quillary.example/examora/"
#endif

namespace examora::base {

QString updateBaseUrl() { return QStringLiteral(EXAMORA_UPDATE_BASE); }

QString updateMarkerUrl(const QString& productFolder) {
    // The folder is appended directly to the base, so a base "B/" and folder "Ab" give
    // "B/Ab/Predate.ini".
    return updateBaseUrl() + productFolder + QStringLiteral("/Predate.ini");
}

QString mainSiteUrl() { return QStringLiteral("http://www.quillary.example"); }
QString fieldSiteUrl() { return QStringLiteral("http://wsz.quillary.example"); }
QString onlineBankUrl() { return fieldSiteUrl() + QStringLiteral("/"); }
QString mobileSiteUrl() { return QStringLiteral("http://m.quillary.example"); }

QString siteLine() { return QStringLiteral("官方网站：www.quillary.example"); }
QString slogan() { return QStringLiteral("加油！"); }

}  // namespace examora::base

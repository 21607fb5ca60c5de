#include "app/dialogs/Help.h"

#include "app/dialogs/DesktopLauncher.h"
#include "app/model/LanguageTable.h"
#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

THelp1* Help1 = nullptr;

namespace {

constexpr int kMaxAddressLength = 519;
// "Help-file cannot open !"
constexpr int kMsgHelpCannotOpen = 4;
constexpr int kHintLongMs = 20000;
constexpr int kHintShortMs = 10000;

bool IsWebAddress(const QString& address) {
    // "https:" too: an address the maker moved to https must not get a second scheme in front.
    return address.contains(QLatin1String("http:"), Qt::CaseInsensitive) ||
           address.contains(QLatin1String("https:"), Qt::CaseInsensitive);
}

} // namespace

QString OnlineHelpAddress(int brandIndex, const QString& configuredUrl, const QString& webAddress) {
    QString address = configuredUrl;
    if (!IsWebAddress(address)) {
        if (brandIndex == 0) {
            address = QLatin1String(kDeviceFileDownloadPage);
        } else {
            // The brand table's domains already begin with "www.".
            const QString host = webAddress.startsWith(QLatin1String("www."), Qt::CaseInsensitive)
                                     ? webAddress
                                     : QStringLiteral("www.") + webAddress;
            address = QStringLiteral("http://") + host + address;
        }
    }
    return address.left(kMaxAddressLength);
}

QString BrandManualName(int brandIndex, const QString& languageCode) {
    if (brandIndex == 0 && languageCode == QLatin1String("GER"))
        return QStringLiteral("QNTL_Manual.pdf");
    if (brandIndex == kBrandHomePageOnly && languageCode == QLatin1String("GER"))
        return QStringLiteral("OEM-E-BA-D-0003-00.pdf");
    if (brandIndex == kBrandHomePageOnly && languageCode == QLatin1String("ENG"))
        return QStringLiteral("OEM-E-BA-GB-0003-00.pdf");
    return {};
}

QString ManualPath(const QString& programDir, const QString& name) {
    const QDir dir(WithTrailingSlash(programDir) + QStringLiteral("OpManuals"));
    if (!dir.exists())
        return {};
    // The name stays below the folder: no empty, "." or ".." part.
    const QString relative = ToLocalSeparators(name);
    const QStringList parts = relative.split(QLatin1Char('/'));
    if (std::any_of(parts.begin(), parts.end(), [](const QString& part) {
            return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
        }))
        return {};
    const QString path = FindPathNoCase(dir.absolutePath(), relative);
    if (!QFileInfo(path).isFile())
        return {};
    // A link inside the folder must not lead out of it.
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(dir.absolutePath()).canonicalFilePath() + QLatin1Char('/');
    return real.startsWith(root) ? path : QString();
}

QString BrandHelpAddress() {
    if (BrandIndex == kBrandHomePageOnly)
        return BrandWebAddress;
    const IniFile ini(ConfigFileName(Config.ProgramDir, BrandTitle));
    const QString url = ini.ReadString(QStringLiteral("Help"), QStringLiteral("Url"), BrandTitle);
    return OnlineHelpAddress(BrandIndex, url, BrandWebAddress);
}

THintStyle HintStyleFor(const QString& controlName) {
    THintStyle style;
    const auto apply = [&style](int ms, QColor colour) { style = {true, ms, colour}; };
    // Later matches override earlier ones.
    if (controlName.contains(QLatin1String("HelpInfo")))
        apply(kHintLongMs, QColor(0x00, 0xFF, 0xFF));
    if (controlName.contains(QLatin1String("Bez1")))
        apply(kHintShortMs, QColor(0xFF, 0xFF, 0x00));
    if (controlName.contains(QLatin1String("Label7")))
        apply(kHintShortMs, QColor(0xFF, 0xFF, 0x00));
    if (controlName.contains(QLatin1String("ListLogFile")))
        apply(kHintLongMs, QColor(0x00, 0xFF, 0xFF));
    return style;
}

THelp1::THelp1(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Help1"));
}

void THelp1::ShowOnlineHelp() {
    if (BrandIndex == kBrandHomePageOnly) {
        AppDialogs().Message(DialogKind::Error,
                             QStringLiteral("Please visit out homepage : ") + BrandWebAddress +
                                 QLatin1Char(' '),
                             Ok);
        return;
    }
    const QString address = BrandHelpAddress();
    // Without a browser the user gets the address to open elsewhere.
    if (!AppLauncher().OpenUrl(QUrl(address)))
        AppDialogs().Message(DialogKind::Error,
                             LanguageText(kMsgHelpCannotOpen) + QLatin1Char('\n') + address, Ok);
}

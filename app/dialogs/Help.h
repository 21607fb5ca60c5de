// Online help, the manuals and the hint colours. The online help opens in the user's web browser:
// the browser is a window of its own, so the help window of the program is not shown around it.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <cstdint>

// The brand row whose help is only its home page.
inline constexpr int kBrandHomePageOnly = 4;
// The maker's download page for device description files (brand row 0).
inline constexpr const char* kDeviceFileDownloadPage =
    "https://www.zequent.com/downloads/device-description-files";

// The address of the online help for brand `brandIndex` (not row 4): `configuredUrl` ([Help] Url,
// the brand title when missing) as it stands when it is already a web address, else row 0's
// download page, or "http://" + the brand's web domain + `configuredUrl` for the other rows. Cut
// to 519 characters.
QString OnlineHelpAddress(int brandIndex, const QString& configuredUrl, const QString& webAddress);

// Where the selected brand's help is on the web: its home page for row 4, otherwise the online
// help address of the configuration file ([Help] Url, nothing written).
QString BrandHelpAddress();

// The manual the help button opens for the brand and language; empty: none.
QString BrandManualName(int brandIndex, const QString& languageCode);

// The file `name` (from a type file or the brand) inside `programDir` + "OpManuals/", looked up
// without regard to case; empty when it does not exist or would lie outside that folder.
QString ManualPath(const QString& programDir, const QString& name);

// How the hint of a control is shown, by the control's name.
struct THintStyle {
    bool Special = false; // false: the defaults
    int HideTimeoutMs = 0;
    QColor Colour;
};
THintStyle HintStyleFor(const QString& controlName);

class THelp1 : public QObject {
    Q_OBJECT
public:
    explicit THelp1(QObject* parent = nullptr);
    // Row 4: an error box with the home page. Otherwise opens the help address in the browser.
    void ShowOnlineHelp();
};

// The instance the start-up form list creates.
extern THelp1* Help1;

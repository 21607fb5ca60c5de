// The main window's side of a type-file load: the group pages on `PageControl1`, one row per
// parameter, the device picture and file date on the general page, and the buttons and menus the
// file switches on. The reader calls these page steps through `TypeFileSink`; the steps that
// belong to other views of the window (graphs, single-value display, joystick page, firmware
// window) are handed on to the views registered with AddViews.
#pragma once

#include "app/model/TypeFileReader.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

class QLabel;
class QWidget;
class TMain;
class TPrmCombo;
class TPrmItem;

// Row geometry of the page steps: every row starts at this left edge; the rows of one group are
// stacked from this top in steps of this many pixels.
inline constexpr int kRowLeft = 20;
inline constexpr int kRowTop = 20;
inline constexpr int kRowPitch = 30;
int RowTopOf(int rowIndex);

// What the page steps need of the window's other views. Every hook does nothing by default; a
// view overrides what it owns and registers itself with TPageBuilder::AddViews.
class TPageViews {
public:
    virtual ~TPageViews() = default;

    // While a load empties the model.
    virtual void ClearGraphics() {}
    virtual void CloseValueDisplay() {}
    virtual void ResetJoystickParameters() {}
    // A row was built: the joystick page's sheet (number 0x5000) and its parameters (0x5000 to
    // 0x5FFF, with the low 16 bits of the PC value).
    virtual void SetJoystickSheet(QWidget* sheet) { (void)sheet; }
    virtual void SetJoystickParameter(std::uint16_t prmNo, std::uint16_t value) {
        (void)prmNo;
        (void)value;
    }
    // Double-click on the name of a cyclic or computed row: the single-value display for it.
    virtual void OpenValueDisplay(TPrmCombo& row) { (void)row; }
    // The firmware window's file label ("File not found !") and start label.
    virtual void ShowFirmwareFileNotLoaded(const QString& text) { (void)text; }
    virtual void ShowFirmwareStartAddress(const QString& text) { (void)text; }
    // Loads the firmware image the type file names (checksum compared, no table header); true
    // when it could be loaded.
    virtual bool LoadFirmwareImage(const TTypeFileSettings& settings) {
        (void)settings;
        return false;
    }
    // After the parameters were read.
    virtual void BuildCamList() {}
    virtual void DrawJoystickCurve() {}
    virtual bool HasGraphics() const { return false; }
};

// Built by TMain::CreatePageControl and owned by the main window, of which it is a child object;
// it is the window's `TypeFileView` and the rows' host while it lives.
class TPageBuilder : public QObject, public TypeFileSink {
public:
    explicit TPageBuilder(TMain& window);
    ~TPageBuilder() override;

    // Views are called in the order they were added; not owned.
    void AddViews(TPageViews* views);
    void RemoveViews(TPageViews* views);

    // The single-value display for the row, by every view that has one.
    void OpenValueDisplay(TPrmCombo& row);

    // The joystick curve picture shown last (none once its page is gone).
    QPointer<QLabel> JoystickImage;

    // TypeFileSink, in the order the reader calls it.
    void Trace(const QString& step) override;
    void HideInfoAndFirmwareButtons() override;
    void ShowDevicePicture(const QString& picturePath) override;
    void ClearGraphics() override;
    void CloseValueDisplay() override;
    void ResetJoystickParameters() override;
    void ShowManualMenus(const TTypeFileSettings& settings) override;
    void ShowFileDate(const QString& date) override;
    void AddGroupPage(const QString& caption, std::uint8_t kind) override;
    void AddParameterRow(TPrmItem* item, int rowIndex) override;
    void ShowFirmwareFileNotLoaded() override;
    void ShowFirmwareStartAddress(std::uint32_t address) override;
    void OfferFirmwareImage(const TTypeFileSettings& settings) override;
    void SetupParameterFileDialog() override;
    void ShowHelpButtons(const TTypeFileSettings& settings) override;
    void ShowDeviceCommands(const TTypeFileSettings& settings) override;
    void ShowParameterStateLoaded() override;
    void ShowFirmwareButtonForTables() override;
    void EnableOnlineFunctions() override;
    void DisableOnlineFunctions() override;
    void BuildCamList() override;
    void DrawJoystickCurve() override;
    void ShowTypeFileHint(const QString& typeFileName) override;
    void ShowSendButtons() override;
    void HideEmptySheets() override;
    bool HasGraphics() const override;
    void RefreshRowsAfterLoad() override;

private:
    class RowHost;

    void ShowFirmwareButton();

    TMain& Window;
    QList<TPageViews*> Views;
    std::unique_ptr<RowHost> Host;
};

// The main window. Its members are grouped by concern; several .cpp files define them.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;

class TMain : public QMainWindow {
    Q_OBJECT
public:
    // Runs the start-up steps: brand, command line, system version, model lists, configuration.
    explicit TMain(QWidget* parent = nullptr);
    // Frees the model lists.
    ~TMain() override;

    // Start-up, brand and command line (Main.cpp)
    void ReadProgInfo();
    // The start switches of the command line and the remote client; see StartSwitches.h.
    uint16_t CheckStartPrm();
    void ProgrammVersion1Click();
    // The monotonic counter in seconds.
    static double CounterSeconds();
    // Blocks the UI thread for `seconds`, processing no events.
    static void BusyWait(double seconds);

    bool NewLibraryAllowed = true; // the system allows the newer library build
    bool AutoProgMode = false;     // switch "autoprog"
    bool AskDeviceNumber = false;  // switch "devadr"

    // Online state: flags the other parts of the program set
    bool OnlineActive = false;
    bool Timer1Busy = false;
    bool TakeDeviceValues = false;
    bool ConfirmDifferences = false;

    // Device view state set up at start-up
    bool LogExpertMode = false;
    QString ZQICText;
    bool SecurityCopyOn = false;

    // Menus
    QMenu* Datei1 = nullptr;
    QMenu* RecentFiles = nullptr;
    QMenu* Extra1 = nullptr;
    QAction* Graphic1 = nullptr;
    QAction* Umrechnungaktiv1 = nullptr;
    QMenu* Hilfe1 = nullptr;
    QAction* OnlineHilfe1 = nullptr;
    QAction* Hilfedatei1 = nullptr;
    QAction* ProgrammVersion1 = nullptr;
    // Service popup of the type file's date label (switch "hex")
    QMenu* PopupMenu1 = nullptr;
    QAction* ShowZQFile1 = nullptr;
    QAction* EditZQFile1 = nullptr;

    // Toolbar
    QToolBar* ToolBar1 = nullptr;
    QToolButton* HelpButton = nullptr;
    QToolButton* ZQICButton = nullptr;
    QLabel* ZQICValue = nullptr;

    // Device view
    QLabel* DevFileDate = nullptr;
    QLabel* ArtLabel = nullptr;
    QLabel* SerLabel = nullptr;

    // Status bar: panel 0 link texts, 1 parameter state and progress, 2 online state and clock
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanels[3] = {};

private:
    void CreateControls();
    void ReadConfiguration();
};

extern TMain* Main;

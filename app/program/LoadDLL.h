// The library-loading form: shown at start-up, it loads and binds the device-link library named by
// the configuration after a short delay, and it switches the library on request. What belongs to
// the main window (its online controls, the trace list, the online flag, the configuration values)
// it reaches through `LoadDLLHost`.
#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>

class QLabel;
class QTimer;

// What the form shows and where it finds the library; the main window's configuration values.
struct TLoadDLLSettings {
    QString ProgramDir; // with a trailing "/"
    QString DllName;    // library name without folder and ".so"
    int BrandIndex = 0;
    QString BrandTitle;
    QString ProgVersion;
    QString LinkOption; // "ZQ TCP/IP", "USB-HID" or a serial option
    QString PortName;
    QString LanguageCode; // "GER", "ENG", ...
};

// The main window's side of the library binding.
class LoadDLLHost {
public:
    virtual ~LoadDLLHost() = default;
    // Enable / disable the online menu item `Online1` and the button `OnlineButton`.
    virtual void EnableOnlineFunctions() = 0;
    virtual void DisableOnlineFunctions() = 0;
    // Appends a line to the program's trace list.
    virtual void TraceStep(const QString& text) = 0;
    // A link is open (`OnlineActive`): the library must not be switched.
    virtual bool IsOnline() const = 0;
    virtual TLoadDLLSettings LoadDLLSettings() const = 0;
    // Another library has been bound: `DllName` := name, the about box shows it.
    virtual void DllNameChanged(const QString& name) = 0;
};

class TLoadDLL : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDefaultLoadDelayMs = 2000;

    explicit TLoadDLL(LoadDLLHost& host, QWidget* owner = nullptr);
    // The instance that bound the library frees it.
    ~TLoadDLL() override;

    // Start-up: enables `Timer1` and shows the form modally until the library has been loaded.
    void ShowAndLoad();
    // Delay between showing the form and loading (2000 ms; tests shorten it).
    void SetLoadDelay(int milliseconds);

    // Loads `ProgramDir` + "DLLs/" + name + ".so" and binds it; true when bound completely. While
    // online nothing happens (false). A library bound before stays bound until the new one is
    // bound completely, and stays when it is not.
    bool LoadAPI(const QString& name);
    // Frees the library (when one is loaded), clears the pointers and `DllLoaded`.
    void UnloadAPI();
    // Enables the online functions and sets `DllLoaded`, only while a library is bound completely.
    void EnableOnlineFunctions();
    // Disables the online functions and clears `DllLoaded`.
    void DisableOnlineFunctions();

    LoadDLLHost& Host() const { return HostWindow; }

    // Shrinks the form by 96 / `dpi` on screens of more than 96 pixels per logical inch.
    void ScaleForDpi(int dpi);

    QLabel* DLL_Label = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* ComPortLabel = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* DLLOptionLabel = nullptr;
    QTimer* Timer1 = nullptr;
    QList<QPixmap> ImageList1; // language flags: GER, ENG, ITA, FRA, ESP, SWE, SUO
    QList<QPixmap> ImageList2; // brand logos by brand row

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    void Timer1Timer();

    LoadDLLHost& HostWindow;
    bool HoldsLibrary = false;
};

// The instance the start-up form list creates. It never loads a library; the one that does is
// created and owned by the main window. Both act on the one binding (`DeviceLinkApi()`).
extern TLoadDLL* LoadDLL;

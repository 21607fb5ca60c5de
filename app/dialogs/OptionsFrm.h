// The parameter options dialog: shows the data of each parameter of the loaded device type and,
// with the start switch "hex", lets the user change whether a parameter is visible, read-only,
// read cyclically and recorded in a graph. Closing it puts the choices on the rows and hands the
// graph marks to the recording. The rules are in ParameterOptions.h.
//
// The main window's `Optionen1` fills `ListBox1` and shows the dialog modally; tests may also
// call FormActivate and the handlers without showing it.
#pragma once

#include <QDialog>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QWidget;
class TMain;
class TOptionsGraphics;

class TOptionsFrm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsFrm(TMain& window);
    ~TOptionsFrm() override;

    void FormCreate();
    // Runs on every showing.
    void FormActivate();
    void ListBox1Click();
    void CheckBoxVisibleClick();
    // Also the click handler of `OptimizedCyle`.
    void CheckBoxGraficClick();
    void CheckBoxReadOnlyClick();
    void CheckBoxCyclicClick();
    void AllVisibleButtonClick();
    void AllReadOnlyButtonClick();
    void NoGrafButtonClick();
    void Button1Click(); // "Original": the type file again
    void Button2Click(); // "OK"
    void RemoteButtonClick();
    void CheckBox1Click();
    // Every way of closing comes here; false keeps the dialog open.
    bool FormClose();

    // Puts access types and cycle times on the rows: hints, double-click and disabled value boxes.
    // True when at least one parameter has a positive cycle time.
    bool ApplyOptionsToRows();

    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QWidget* OptionsPanel = nullptr;
    QCheckBox* OptimizedCyle = nullptr; // read by the single-value display
    QCheckBox* CheckBoxGrafic = nullptr;
    QCheckBox* CheckBoxVisible = nullptr;
    QCheckBox* CheckBoxReadOnly = nullptr;
    QCheckBox* CheckBoxCyclic = nullptr;
    QPushButton* Button2 = nullptr;
    QWidget* ButtonPanel = nullptr;
    QPushButton* NoGrafButton = nullptr;
    QPushButton* AllVisibleButton = nullptr;
    QPushButton* AllReadOnlyButton = nullptr;
    QPushButton* Button1 = nullptr;
    QGroupBox* PrmGroupBox = nullptr;
    QLabel* TypLabel = nullptr;
    QLabel* LenLabel = nullptr;
    QLabel* AccessLabel = nullptr;
    QLabel* SelectLabel = nullptr;
    QLabel* MinLabel = nullptr;
    QLabel* MaxLabel = nullptr;
    QLabel* ActValueLabel = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* RemoteButton = nullptr;

    void done(int result) override;

protected:
    void showEvent(class QShowEvent* event) override;

private:
    class TWindowGraphics;

    // The parameter of the selected line; none when no parameter has its name.
    class TPrmItem* SelectedItem() const;
    TOptionsGraphics& Graphics();

    TMain& Window;
    std::unique_ptr<TWindowGraphics> OwnGraphics;
};

// The program's one options dialog, owned by the main window; created on first use.
extern TOptionsFrm* OptionsFrm;
TOptionsFrm& OptionsForm(TMain& window);

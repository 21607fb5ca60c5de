// The graphic options form: for each of the five graphics the optional second curve of its chart
// (another graphic's values times or plus a factor), and the sample time of the recording in
// steps of 50 ms, which it keeps in the configuration file.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class GraphicBuffers;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QGroupBox;

// "Please select parameter for Curve 2 !", "Curve 2 activate", "Scalefactor curve 2",
// "X-Axis : Time", "Curve 1 : ", "Curve 2 : "
inline constexpr int kMsgSelectCurveTwo = 105;
inline constexpr int kMsgCurveTwoActivate = 106;
inline constexpr int kMsgScalefactorCurveTwo = 107;
inline constexpr int kMsgXAxisTime = 102;
inline constexpr int kMsgCurveOne = 103;
inline constexpr int kMsgCurveTwo = 104;

inline constexpr int32_t kMinGraphSampleTime = 1;
inline constexpr int32_t kMaxGraphSampleTime = 1200;

struct GraphicCurveOption {
    bool curve2Enabled = false;
    QString curve2Name;
    int32_t curve2Graphic = 0; // 1..5, 0 for none
    float scaleFactor = 1.0f;
    bool additive = false;
};

// The sample time the form's edit gives: nothing for a text that is no integer, else the value
// clamped into 1..1200 and whether it had to be.
struct SampleTimeEntry {
    int32_t Value = kMinGraphSampleTime;
    bool Clamped = false;
};
std::optional<SampleTimeEntry> ReadSampleTimeEntry(const QString& text);

class TGraficOption : public QDialog {
public:
    TGraficOption(QWidget* parent, const GraphicBuffers& graphics);

    // Record of graphic n = 1..5 (defaults for any other n).
    bool Curve2Enabled(int n) const { return Record(n).curve2Enabled; }
    float ScaleFactor(int n) const { return Record(n).scaleFactor; }
    int32_t Curve2Graphic(int n) const { return Record(n).curve2Graphic; }
    QString Curve2Name(int n) const { return Record(n).curve2Name; }
    bool Additive(int n) const { return Record(n).additive; }

    void ResetCurveOptions();
    // Record `index` 0..4 (graphics 1..5); any other index is ignored.
    void SetCurveOption(int index, bool enabled, int32_t curve2Graphic, float factor,
                        const QString& name, bool additive);

    void FormCreate();
    void FormActivate();
    void RadioButtonClick(int k);
    void Button1Click();
    void Button2Click();
    // False keeps the form open.
    bool FormClose();

    QListWidget* ListBox1 = nullptr;
    std::array<QRadioButton*, 5> RadioButtons{};
    QLabel* NameLabel = nullptr;
    QLabel* XLabel = nullptr;
    QLabel* Y1Label = nullptr;
    QLabel* Y2Label = nullptr;
    QLabel* ScaleFactorLabel = nullptr;
    QLineEdit* EditScaleFactor = nullptr;
    QPushButton* Button1 = nullptr;
    QRadioButton* Addierer = nullptr;
    QRadioButton* Multiplier = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QLineEdit* EditGrafSampleTime = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(class QShowEvent* event) override;
    void done(int result) override;

private:
    const GraphicCurveOption& Record(int n) const;
    int CheckedGraphic() const;

    const GraphicBuffers& Graphics;
    std::array<GraphicCurveOption, 5> Records;
};

// The program's instance, made with the main window's graph mode; null before.
extern TGraficOption* GraficOption;

// The about box: program version and build, the bound device-link library, the system version and
// the brand's maker line. Clicks on the logo are a hidden switch: the fifth shows the graph menu,
// the ninth, while online, turns the box into a snapshot of the telegram statistics.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QPushButton;

// The statistics rows 4 and 5: the average telegrams per second and the line performance.
struct TTelegramRates {
    QString Average;     // "---" without online time
    QString Performance; // "Good" above 20, "Low" below 19, "OK" for 19 and 20, "---"
};
// The average is (good + failed) / seconds in unsigned 32-bit arithmetic, truncated.
TTelegramRates TelegramRates(uint32_t good, uint32_t failed, int32_t onlineSeconds);

class TProgInfo : public QDialog {
    Q_OBJECT
public:
    explicit TProgInfo(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void FormActivate();
    void Image1Click();
    void DLL_LabelDblClick();
    void Button1Click();
    void ShowTelegramStatistics();

    // Clicks on the logo since the box was last activated.
    int32_t ClickCount = 0;

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* DLL_Label = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* UserLabel = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void SetTitleBlue(bool blue);
    // The box grows with its texts, which change while it is shown.
    void FitToTexts();
};

// The build stamp "(Sep  5 2019,14:03:27)": the date and time this program was built.
QString BuildStampText();

// The instance the start-up form list creates.
extern TProgInfo* ProgInfo;

// The progress window that long graphic, diagnostic and ASCII file transfers show while they work.
#pragma once

#include "app/files/GraphicValueFile.h"

#include <QDialog>

class QLabel;
class QProgressBar;

class TGrafProgFrm : public QDialog, public GraphicFileProgress {
public:
    explicit TGrafProgFrm(QWidget* parent);

    void FormCreate();
    void FormActivate();

    // GraphicFileProgress: caption and label set, the bar from 0 to `maximum`, the form shown.
    void Begin(const QString& caption, const QString& label, int32_t maximum) override;
    // The bar is painted at once whenever it moves by a visible step: the transfer runs on the
    // window's thread and lets no event through until it ends.
    void Step(int32_t position) override;
    void End() override;

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

protected:
    void showEvent(class QShowEvent* event) override;

private:
    int ShownPercent = -1;
};

// The program's instance, made with the main window's graph mode; null before.
extern TGrafProgFrm* GrafProgFrm;

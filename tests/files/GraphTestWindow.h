// A main window with graph mode offered ("graf" on the command line), its page control and graph
// mode built, and dialogs answered by script; graphics are added as the options dialog adds them.
#pragma once

#include "app/files/GraphMode.h"
#include "app/model/LanguageTable.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "app/program/Trace.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class GraphWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The start-up keeps its configuration in the current directory.
        QDir::setCurrent(Dir.path());
        SetCommandLine({QStringLiteral("/opt/zq/Quantrel"), QStringLiteral("graf")});
        RemoteEnableFlags = 0;
        Config = TConfiguration();
        Config.ProgramDir = Dir.path() + QLatin1Char('/');
        StartTrace();
        Window = std::make_unique<TMain>();
        SetLanguage(QStringLiteral("ENG"));
        Window->CreatePageControl();
        Window->CreateGraphMode();
        Mode = Window->GraphMode;
        Window->resize(1000, 700);
        Window->show();
        Config.GraphSampleTime = 1;
        Dialogs.History.clear();
    }
    void TearDown() override {
        Window.reset();
        SetCommandLine({});
        QDir::setCurrent(Previous);
    }

    // Adds graphics named after `names` and records `count` samples: sample i of graphic k is
    // `valueOf(k, i)`.
    void Record(const QStringList& names, int32_t count,
                const std::function<int32_t(int, int32_t)>& valueOf) {
        for (int k = 0; k < names.size(); ++k)
            Mode->AddGraphic(names[k], uint16_t(0x100 + k));
        GraphicBuffers& graphics = Window->Graphics;
        for (int32_t i = 0; i < count; ++i) {
            for (int k = 1; k <= names.size(); ++k)
                graphics.StoreGraphicSample(valueOf(k, i), 0x100 + k - 1);
            graphics.NextGraphicSample(Config.GraphSampleTime);
        }
    }

    QTemporaryDir Dir;
    QString Previous = QDir::currentPath();
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
    TGraphMode* Mode = nullptr;
};

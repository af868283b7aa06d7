// SPDX-License-Identifier: MIT
// What the viewer's suites share with the folder browser's (program folders,
// recorded messages, drops) and a started viewer window.
#pragma once

#include <QString>
#include <memory>

#include "Unit1.h"
#include "browser_support.h"

namespace viewertest {

// Records every message and gives `yes` to every question.
class AnsweringSink : public browsertest::RecordingSink {
public:
    bool Confirm(QWidget*, const QString& text) override {
        messages << text;
        return yes;
    }
    bool yes = false;
};

inline std::unique_ptr<veru::TForm1> StartedViewer(const browsertest::ProgramFolder& folder,
                                                   const QList<QByteArray>& arguments = {}) {
    auto window = std::make_unique<veru::TForm1>(folder.path());
    window->Start(arguments);
    return window;
}

}  // namespace viewertest

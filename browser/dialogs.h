// SPDX-License-Identifier: MIT
// The file and folder dialogs of the folder browser go through this seam, so
// tests can answer them without a window waiting for a click.
#pragma once

#include <QString>

class QWidget;

namespace kelvara {

class DialogSink {
public:
    virtual ~DialogSink() = default;
    // A save dialog proposing `proposed`; the dialog itself asks before an
    // existing file is replaced.  "" when cancelled.
    virtual QString SaveFileName(QWidget* parent, const QString& proposed, const QString& filter) = 0;
    // An open dialog for a program file.  "" when cancelled.
    virtual QString ProgramFileName(QWidget* parent, const QString& filter) = 0;
    // The folder picker, opening at `start`: the chosen folder without a
    // trailing "/", or "" when cancelled.
    virtual QString FolderName(QWidget* parent, const QString& start) = 0;
};

// The sink in use: the real dialogs, unless a test installed its own.
DialogSink& Dialogs();
// Installs `sink` (not owned); nullptr restores the real dialogs.
void SetDialogSink(DialogSink* sink);

}  // namespace kelvara

// SPDX-License-Identifier: MIT
// Qt's own texts (dialog buttons, the file dialogs) in the user's language.
#pragma once

#include <QLocale>

class QTranslator;

namespace kvx::desktop {

// Installs Qt's translations for `locale` from Qt's translations folder; the
// translator is owned by the application.  nullptr when Qt has none for the
// locale (its texts then stay English).
QTranslator* LoadQtTranslations(const QLocale& locale = QLocale::system());

}  // namespace kvx::desktop

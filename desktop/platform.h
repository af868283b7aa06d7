// SPDX-License-Identifier: MIT
// Services of the desktop the programs need, in their Linux form.
#pragma once

#include <string>

namespace kvx::desktop {

// The logged-on user's name (at most 64 characters); "" when unknown.
std::string UserName();

// The default listed folder: the user's home folder, with a trailing '/'.
std::string DefaultFolder();

}  // namespace kvx::desktop

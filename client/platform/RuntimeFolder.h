#pragma once
// The folder of the client's per-user runtime files (pid files, the single-instance lock).
#include <QString>

namespace platform {

// $XDG_RUNTIME_DIR/orvanet, or /tmp/orvanet-<uid> without a runtime folder; made on first use
// and kept private to the user.
QString privateRuntimeFolder();

}  // namespace platform

// What the tool throws when its output cannot be written.

#pragma once

namespace cli {

// Carries errno.
struct WriteError {
  int error;
};

}  // namespace cli
